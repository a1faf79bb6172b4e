// Text labels ("Static" with a text style). Pictures, frames and
// owner-drawn statics keep their stock drawing.
#include "skinlib/paint.h"
#include "skinlib/skinlib.h"

namespace skinlib {
namespace {

// SS_SIMPLE and SS_LEFTNOWORDWRAP count as labels but are drawn single-line by Paint.
bool IsTextLabel(LONG style) {
    switch (style & SS_TYPEMASK) {
        case SS_LEFT: case SS_CENTER: case SS_RIGHT: case SS_SIMPLE: case SS_LEFTNOWORDWRAP:
            return true;
        default:
            return false;
    }
}

// Returns before the Buffer exists when the client area is empty. Backdrop, shape and text all go
// into the buffer, which copies them to target when it goes out of scope at the end.
void Paint(HWND label, HDC target) {
    RECT client;
    GetClientRect(label, &client);
    if (client.right <= 0 || client.bottom <= 0) return;
    const LONG style = GetWindowLongW(label, GWL_STYLE);
    Buffer buffer(target, client);
    HDC dc = buffer.dc();
    // Labels only ever use the normal or the disabled style, never hot, pressed or focused.
    const Style s = ScaledStyle(
        label, StyleOf(skinfile::kLabel, IsWindowEnabled(label) ? skinfile::kNormal : skinfile::kDisabled));
    PaintBackdrop(label, dc, client);
    PaintShape(dc, client, s);

    UINT format = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
        case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
        case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
        case SS_LEFT: format |= DT_LEFT | DT_WORDBREAK; break;
        default: format |= DT_LEFT | DT_SINGLELINE; break;
    }
    // DT_VCENTER works only with DT_SINGLELINE. SS_CENTER with SS_CENTERIMAGE becomes DT_CENTER,
    // DT_SINGLELINE and DT_VCENTER.
    if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    if (style & SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
    DrawControlText(label, dc, client, format, s.text);
}

}  // namespace

// The test runs on every message, so a skin attached later or a change of style takes effect from
// the next message on.
LRESULT CALLBACK StaticProc(HWND label, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!Active() || !IsTextLabel(GetWindowLongW(label, GWL_STYLE)))
        return CallOriginal(label, message, wparam, lparam);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(label, &ps);
            Paint(label, dc);
            EndPaint(label, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            Paint(label, reinterpret_cast<HDC>(wparam));
            return 0;
        // Reports the background as erased, since Paint covers the whole client area with the
        // backdrop.
        case WM_ERASEBKGND:
            return 1;
    }
    const LRESULT result = CallOriginal(label, message, wparam, lparam);
    // These messages change what the label shows, so it is repainted without erasing.
    if (message == WM_SETTEXT || message == WM_ENABLE || message == WM_SETFONT || message == WM_SIZE ||
        message == WM_UPDATEUISTATE)
        InvalidateRect(label, nullptr, FALSE);
    return result;
}

}  // namespace skinlib
