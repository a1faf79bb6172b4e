// The whole-screen snapshot of the Win32 backend, timed where it runs (Wine
// or Windows), beside the system's part of it: a bare BitBlt of the whole
// screen into a DIB section, and of a quarter of it. Each line gives the
// median of 40 calls in wall time and the CPU time of this process per call;
// the X server's or the system's own share is not in the CPU figure. The
// difference between the snapshot and the bare whole-screen BitBlt is ours.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "image/canvas.h"
#include "platform/win32/win32_platform.h"

namespace {

double CpuMs() {
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto ms = [](const FILETIME& t) { return (double(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e4; };
    return ms(kernel) + ms(user);
}

// Times `call` and prints one line; false when a call failed.
bool Time(const char* what, const std::function<bool()>& call) {
    constexpr int kCalls = 40;
    for (int i = 0; i < 3; ++i) call();  // storage and caches come to be
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> wall;
    bool all_done = true;
    const double cpu_start = CpuMs();
    for (int i = 0; i < kCalls; ++i) {
        QueryPerformanceCounter(&start);
        all_done = call() && all_done;
        QueryPerformanceCounter(&end);
        wall.push_back(double(end.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart));
    }
    const double cpu_per_call = (CpuMs() - cpu_start) / kCalls;
    std::sort(wall.begin(), wall.end());
    std::printf("%s: median %.2f ms wall (min %.2f, max %.2f), %.2f ms CPU of this process%s\n", what,
                wall[kCalls / 2], wall.front(), wall.back(), cpu_per_call, all_done ? "" : " (some calls failed)");
    std::fflush(stdout);
    return all_done;
}

// A BitBlt of the screen's top left width x height into a DIB section of
// that size, in one call or in bands, without the copy into a picture.
class BareBlt {
public:
    BareBlt(int width, int height) : width_(width), height_(height), band_(height) {
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = width;
        header.biHeight = -height;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        HDC screen = GetDC(nullptr);
        bitmap_ = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits_, nullptr, 0);
        ReleaseDC(nullptr, screen);
    }
    ~BareBlt() {
        if (bitmap_) DeleteObject(bitmap_);
    }
    // rows: the height of each BitBlt, the screen read in bands of it.
    explicit BareBlt(int width, int height, int rows) : BareBlt(width, height) { band_ = rows; }
    bool operator()() const {
        if (!bitmap_) return false;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(memory, bitmap_);
        BOOL copied = TRUE;
        for (int top = 0; top < height_; top += band_)
            copied = BitBlt(memory, 0, top, width_, std::min(band_, height_ - top), screen, 0, top, SRCCOPY | CAPTUREBLT) &&
                     copied;
        SelectObject(memory, old);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        GdiFlush();
        return copied;
    }

private:
    int width_, height_, band_;
    HBITMAP bitmap_ = nullptr;
    void* bits_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    static platform::win32::Win32Platform os(GetModuleHandleW(nullptr));
    const int width = os.ScreenWidth(), height = os.ScreenHeight();
    if (argc == 3) {
        // "probe_snapshot ROWS COUNT": only COUNT bare BitBlts of the whole
        // screen in bands of ROWS, for measuring the X server's share from
        // outside.
        const BareBlt bands(width, height, std::max(1, std::atoi(argv[1])));
        for (int i = std::atoi(argv[2]); i > 0; --i) bands();
        return 0;
    }
    std::printf("screen %dx%d\n", width, height);
    bool ok = Time("snapshot", [&] { return !os.SnapshotScreen().empty(); });
    const BareBlt whole(width, height), quarter(width / 2, height / 2);
    ok = Time("bare BitBlt of the whole screen", std::cref(whole)) && ok;
    ok = Time("bare BitBlt of a quarter of it", std::cref(quarter)) && ok;
    for (int rows : {64, 32, 17, 8}) {
        const BareBlt bands(width, height, rows);
        char what[64];
        std::snprintf(what, sizeof what, "bare BitBlt of the whole screen in bands of %d rows", rows);
        ok = Time(what, std::cref(bands)) && ok;
    }
    // The passes of a capture tick over the whole screen, in this process's
    // C runtime and code generation.
    image::Picture a = os.SnapshotScreen(), b = a, frame;
    Time("memcmp of two equal snapshots", [&] {
        return std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(uint32_t)) == 0;
    });
    Time("copy of a snapshot, made opaque", [&] {
        image::CopyOpaque(a.pixels.data(), a.width, a.height, b);
        return true;
    });
    Time("copy of the whole screen into a frame", [&] {
        frame.Reshape(a.width, a.height);
        return !image::CopyRect(a, {0, 0, a.width, a.height}, frame, 0xFFFFFFFFu).empty();
    });
    return ok ? 0 : 1;
}
