// Per-monitor dpi on the systems that have it, the system dpi elsewhere.
// Needs nothing but user32 and gdi32: the skin library builds it in too.
#include "platform/win32/dpi.h"

#include "platform/dpi_scale.h"

namespace platform::win32 {
namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

// A user32 export that older systems lack, or nullptr.
template <class Fn>
Fn User32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

}  // namespace

int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : platform::kLayoutDpi;
}

int DpiOfWindow(HWND hwnd) {
    static const auto get_dpi_for_window = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (get_dpi_for_window && hwnd) {
        const UINT dpi = get_dpi_for_window(hwnd);
        if (dpi > 0) return static_cast<int>(dpi);
    }
    return SystemDpi();
}

bool MessageFontForDpi(int dpi, LOGFONTW* font) {
    static const auto for_dpi = User32Function<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (for_dpi && for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi))) {
        *font = metrics.lfMessageFont;
        return true;
    }
    // The system's metrics are at the system dpi.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return false;
    *font = metrics.lfMessageFont;
    font->lfHeight = MulDiv(font->lfHeight, dpi, SystemDpi());
    return true;
}

}  // namespace platform::win32
