// Canvases on screen: painting the dirty part of the surface, the crosshair
// and the mouse events. Also the small helpers the units share.
#include "platform/win32/units.h"

#include <windowsx.h>

namespace platform::win32 {

std::wstring WindowText(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    // One extra unit for the terminator that GetWindowTextW writes.
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(hwnd, &text[0], n + 1);
    // The length can overstate the copied text, so the string is cut to the count actually copied;
    // 0 or failure gives an empty string.
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    return text;
}

int Modifiers() {
    int mods = 0;
    // A negative state means the key is down. The bits are Shift 1, Ctrl 2, Alt 4, so Ctrl+Shift
    // gives 3.
    if (GetKeyState(VK_SHIFT) < 0) mods |= 1;
    if (GetKeyState(VK_CONTROL) < 0) mods |= 2;
    if (GetKeyState(VK_MENU) < 0) mods |= 4;
    return mods;
}

LRESULT CALLBACK CanvasProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* canvas = reinterpret_cast<CanvasUnit*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages that arrive before the CanvasUnit is stored in GWLP_USERDATA get default handling.
    if (!canvas) return DefWindowProcW(hwnd, message, wparam, lparam);
    Win32Window* window = canvas->window();
    switch (message) {
        case WM_ERASEBKGND:
            // Reports the background as erased, leaving Paint to cover all of rcPaint.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            canvas->Paint(dc, ps.rcPaint);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETCURSOR:
            if (LOWORD(lparam) == HTCLIENT) {
                SetCursor(LoadCursorW(nullptr, canvas->crosshair() ? IDC_CROSS : IDC_ARROW));
                // Returning TRUE keeps the default handling from resetting the cursor, since the
                // class has none.
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN:
            // Capture keeps moves and the button-up coming while a drag leaves the canvas.
            SetCapture(hwnd);
            Raise(window, canvas->onMouseDown, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), Modifiers());
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == hwnd) ReleaseCapture();
            Raise(window, canvas->onMouseUp, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), Modifiers());
            return 0;
        case WM_MOUSEMOVE:
            Raise(window, canvas->onMouseMove, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), Modifiers());
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace platform::win32
