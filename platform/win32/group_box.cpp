// The group box container: forwards its children's notifications to the
// top-level window and shows the window's background behind the units.
#include "platform/win32/group_box.h"

namespace platform::win32 {
namespace {

bool IsForwarded(UINT message) {
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORSCROLLBAR:
            return true;
        default:
            return false;
    }
}

// A child that shows its parent's background: the parent (or a skin on it)
// erases the child's area as if the child were not there.
void PaintParentBackground(HWND hwnd, HDC dc) {
    HWND parent = GetParent(hwnd);
    POINT origin{0, 0};
    MapWindowPoints(hwnd, parent, &origin, 1);
    POINT old{};
    OffsetWindowOrgEx(dc, origin.x, origin.y, &old);
    SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SetWindowOrgEx(dc, old.x, old.y, nullptr);
}

}  // namespace

LRESULT CALLBACK Win32Window::GroupProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (IsForwarded(message)) {
        HWND root = GetAncestor(hwnd, GA_ROOT);
        if (root && root != hwnd) return SendMessageW(root, message, wparam, lparam);
    }
    HWND frame = reinterpret_cast<HWND>(GetWindowLongPtrW(hwnd, kGroupFrame));
    switch (message) {
        case WM_ERASEBKGND: {
            // Not WS_CLIPCHILDREN: the hosted frame does not fill its inside,
            // so only the units are kept out of the erase.
            HDC dc = reinterpret_cast<HDC>(wparam);
            const int saved = SaveDC(dc);
            for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                if (child == frame || !IsWindowVisible(child)) continue;
                RECT rect;
                GetWindowRect(child, &rect);
                MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&rect), 2);
                ExcludeClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
            }
            PaintParentBackground(hwnd, dc);
            RestoreDC(dc, saved);
            return 1;
        }
        case WM_PRINTCLIENT:
            PaintParentBackground(hwnd, reinterpret_cast<HDC>(wparam));
            return 0;
        case WM_SETFONT:
            SetWindowLongPtrW(hwnd, kGroupFont, static_cast<LONG_PTR>(wparam));
            if (frame) SendMessageW(frame, WM_SETFONT, wparam, lparam);
            return 0;
        case WM_GETFONT:
            return GetWindowLongPtrW(hwnd, kGroupFont);
        case WM_SETTEXT: {
            LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
            if (frame) SendMessageW(frame, WM_SETTEXT, wparam, lparam);
            return result;
        }
        case WM_ENABLE:
            if (frame) EnableWindow(frame, wparam ? TRUE : FALSE);
            break;
        case WM_SIZE:
            if (frame) SetWindowPos(frame, nullptr, 0, 0, LOWORD(lparam), HIWORD(lparam), SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace platform::win32
