// The X11 backend's whole-screen snapshot timed on the current display:
// through MIT-SHM (what the program uses) and through XGetImage (the
// fallback, as a remote display forces it) in the same run, alternating so
// that both see the same machine. Prints the median wall time and this
// process's CPU time per snapshot of each, and their ratio. The X server's
// own share is not in the CPU figures.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/x11/screen_reader.h"

// After our headers: Xlib's macros (None) would clash with their names.
#include <X11/Xlib.h>

namespace {

double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Timing {
    std::vector<double> wall_ms;
    double cpu_ms = 0;
    bool all_read = true;
    double Median() {
        std::sort(wall_ms.begin(), wall_ms.end());
        return wall_ms[wall_ms.size() / 2];
    }
};

void TimeSnapshot(platform::x11::ScreenReader& reader, image::Picture& picture, Timing& timing) {
    const double cpu = CpuMs();
    const auto start = std::chrono::steady_clock::now();
    timing.all_read = reader.Snapshot(picture) && timing.all_read;
    const auto end = std::chrono::steady_clock::now();
    timing.cpu_ms += CpuMs() - cpu;
    timing.wall_ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
}

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    bool all_read = false;
    {
        platform::x11::ScreenReader shm(display), plain(display);
        plain.DisableSharedMemory();
        image::Picture a, b;
        for (int i = 0; i < 3; ++i) shm.Snapshot(a), plain.Snapshot(b);  // segment and pictures come to be
        constexpr int kSnapshots = 40;
        Timing through_shm, through_get_image;
        for (int i = 0; i < kSnapshots; ++i) {
            TimeSnapshot(shm, a, through_shm);
            TimeSnapshot(plain, b, through_get_image);
        }
        const bool used_shm = shm.UsedSharedMemory();
        std::printf("snapshot of %dx%d, %d each:\n", shm.Width(), shm.Height(), kSnapshots);
        std::printf("  MIT-SHM%s:  median %.2f ms wall, %.2f ms CPU of this process\n",
                    used_shm ? "" : " (not available)", through_shm.Median(), through_shm.cpu_ms / kSnapshots);
        std::printf("  XGetImage: median %.2f ms wall, %.2f ms CPU of this process\n", through_get_image.Median(),
                    through_get_image.cpu_ms / kSnapshots);
        std::printf("  MIT-SHM / XGetImage: %.2f wall, %.2f CPU\n", through_shm.Median() / through_get_image.Median(),
                    through_shm.cpu_ms / through_get_image.cpu_ms);
        all_read = through_shm.all_read && through_get_image.all_read;
    }  // the readers let go of the display before it closes
    XCloseDisplay(display);
    return all_read ? 0 : 1;
}
