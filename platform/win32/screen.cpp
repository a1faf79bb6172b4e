// Screen size, pointer position and snapshots of the screen or a part of it
// as pictures.
#include <algorithm>

#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {
namespace {

constexpr size_t kBandBytes = 128 * 1024;

}  // namespace

int Win32Platform::ScreenWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
int Win32Platform::ScreenHeight() const { return GetSystemMetrics(SM_CYSCREEN); }

Point Win32Platform::PointerPosition() const {
    POINT p{};
    if (!GetCursorPos(&p)) NoteLastError("GetCursorPos");
    return Point{p.x, p.y};
}

image::Picture& Win32Platform::SnapshotScreen() {
    image::Rect taken;
    return SnapshotScreenArea({0, 0, ScreenWidth(), ScreenHeight()}, taken);
}

// Reading the screen costs more than in proportion to its area (under Wine a
// quarter of a 1920 x 1080 screen takes about a sixth of the time), so a
// part is read on its own.
image::Picture& Win32Platform::SnapshotScreenArea(const image::Rect& area, image::Rect& taken) {
    const image::Rect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    taken = image::Intersect(area, screen);
    // An area wholly off the screen: the whole screen, as a caller without
    // an area would see it.
    if (taken.empty()) taken = screen;
    if (taken.empty() || !CaptureScreen(taken)) {
        taken = {};
        snapshot_.clear();
    }
    return snapshot_;
}

bool Win32Platform::CaptureScreen(const image::Rect& part) {
    // In bands of at most kBandBytes, through a DIB section of one band:
    // under Wine each BitBlt from the screen is one X image in a buffer of
    // its own, and a buffer as large as a screen is mapped afresh and
    // faulted in at every call. A 1920 x 1080 screen in one call costs about
    // twice the CPU of the same pixels in bands, in this process and in the
    // X server (bench/probe_snapshot.cpp); and a band is still in the cache
    // when it is copied into the picture.
    const int width = part.width;
    const int height = std::min(part.height, std::max(1, int(kBandBytes / (size_t(width) * 4))));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = -height;  // top-down, the row order of a picture
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    const size_t pixel_bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    header.biSizeImage = static_cast<DWORD>(pixel_bytes);

    HDC screen = GetDC(nullptr);
    if (!screen) {
        NoteLastError("GetDC");
        return false;
    }
    // One DIB section for as long as the part keeps its size.
    if (!snapshot_bitmap_ || snapshot_width_ != width || snapshot_height_ != height) {
        if (snapshot_bitmap_) DeleteObject(snapshot_bitmap_);
        snapshot_bits_ = nullptr;
        snapshot_bitmap_ = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                            &snapshot_bits_, nullptr, 0);
        if (!snapshot_bitmap_) {
            NoteLastError("CreateDIBSection");
            ReleaseDC(nullptr, screen);
            snapshot_width_ = snapshot_height_ = 0;
            return false;
        }
        snapshot_width_ = width;
        snapshot_height_ = height;
    }
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, snapshot_bitmap_);
    snapshot_.Reshape(part.width, part.height);
    BOOL copied = TRUE;
    for (int top = 0; copied && top < part.height; top += height) {
        const int rows = std::min(height, part.height - top);
        copied = BitBlt(memory, 0, 0, width, rows, screen, part.left, part.top + top, SRCCOPY | CAPTUREBLT);
        GdiFlush();  // the bits are read next
        if (copied) image::CopyOpaqueRows(static_cast<const uint32_t*>(snapshot_bits_), rows, snapshot_, top);
    }
    if (!copied) NoteLastError("BitBlt");
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return copied;
}

}  // namespace platform::win32
