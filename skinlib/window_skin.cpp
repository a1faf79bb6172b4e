// Backgrounds of top-level windows.
#include "skinlib/paint.h"
#include "skinlib/skinlib.h"

namespace skinlib {
namespace {

// Captioned, opaque windows whose class has a background (or dialogs): a
// window with no class brush, a layered one or a caption-less popup (menus,
// drop-down lists, overlays) paints its own background.
bool TakesSkinnedBackground(HWND window) {
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    const LONG ex_style = GetWindowLongW(window, GWL_EXSTYLE);
    if ((style & WS_CHILD) || (style & WS_CAPTION) != WS_CAPTION || (ex_style & WS_EX_LAYERED)) return false;
    if (GetClassLongPtrW(window, GCLP_HBRBACKGROUND)) return true;
    wchar_t name[16];
    return GetClassNameW(window, name, 16) && lstrcmpW(name, L"#32770") == 0;
}

}  // namespace

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!Active() || !TakesSkinnedBackground(window)) return CallOriginal(window, message, wparam, lparam);
    const Style& s = StyleOf(skinfile::kWindow, skinfile::kNormal);
    switch (message) {
        case WM_ERASEBKGND:
            if (!(s.flags & skinfile::kNoFill)) {
                RECT client;
                GetClientRect(window, &client);
                FillFace(reinterpret_cast<HDC>(wparam), client, s);
                return 1;
            }
            break;
        case WM_SIZE:
            // A gradient stretches with the window: all of it changes.
            if (s.face_top != s.face_bottom) InvalidateRect(window, nullptr, TRUE);
            break;
    }
    return CallOriginal(window, message, wparam, lparam);
}

}  // namespace skinlib
