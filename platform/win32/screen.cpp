// Screen size, pointer position and the whole-screen snapshot as BMP bytes.
#include <cstring>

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

Bytes Win32Platform::SnapshotScreen() {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (width <= 0 || height <= 0) return {};

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // bottom-up, the form every BMP reader takes
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    const size_t pixel_bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    header.biSizeImage = static_cast<DWORD>(pixel_bytes);

    HDC screen = GetDC(nullptr);
    if (!screen) {
        NoteLastError("GetDC");
        return {};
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
            return {};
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
    if (!copied) return {};

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixel_bytes);
    Bytes bytes(file.bfSize);
    std::memcpy(bytes.data(), &file, sizeof file);
    std::memcpy(bytes.data() + sizeof file, &header, sizeof header);
    std::memcpy(bytes.data() + file.bfOffBits, snapshot_bits_, pixel_bytes);
    return bytes;
}

}  // namespace platform::win32
