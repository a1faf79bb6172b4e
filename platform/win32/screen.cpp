// Screen size, pointer position and the whole-screen snapshot as a picture.
#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

int Win32Platform::ScreenWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
int Win32Platform::ScreenHeight() const { return GetSystemMetrics(SM_CYSCREEN); }

Point Win32Platform::PointerPosition() const {
    POINT p{};
    if (!GetCursorPos(&p)) NoteLastError("GetCursorPos");
    return Point{p.x, p.y};
}

image::Picture& Win32Platform::SnapshotScreen() {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (width > 0 && height > 0 && CaptureScreen(width, height))
        image::CopyOpaque(static_cast<const uint32_t*>(snapshot_bits_), width, height, snapshot_);
    else
        snapshot_.clear();
    return snapshot_;
}

bool Win32Platform::CaptureScreen(int width, int height) {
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
    // One DIB section for as long as the screen keeps its size.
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
    BOOL copied = BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY | CAPTUREBLT);
    if (!copied) NoteLastError("BitBlt");
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    GdiFlush();
    return copied;
}

}  // namespace platform::win32
