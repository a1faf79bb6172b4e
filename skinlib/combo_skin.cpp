// Drop-down lists ("ComboBox" with CBS_DROPDOWNLIST). Combo boxes with an
// edit field keep their stock drawing.
#include "skinlib/paint.h"
#include "skinlib/skinlib.h"

namespace skinlib {
namespace {

// The low two style bits hold the combo type (simple 1, drop-down 2, drop-down list 3).
bool IsDropDownList(HWND combo) {
    return (GetWindowLongW(combo, GWL_STYLE) & 3) == CBS_DROPDOWNLIST;
}

// While the list is open, the face uses the pressed look. The arrow takes the border plus 12
// scaled pixels at the right, and the selected item is drawn between the left inset and the arrow.
void Paint(HWND combo, HDC target) {
    RECT client;
    GetClientRect(combo, &client);
    if (client.right <= 0 || client.bottom <= 0) return;
    Buffer buffer(target, client);
    HDC dc = buffer.dc();
    const bool dropped = SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
    const Style s = ScaledStyle(combo, StyleOf(skinfile::kComboBox, StateOf(combo, dropped)));
    PaintBackdrop(combo, dc, client);
    PaintShape(dc, client, s);

    // The whole list opens at a click, so the arrow needs no button's width:
    // a narrow 64-pixel list shows "500毫秒" whole.
    RECT arrow = client;
    arrow.left = arrow.right - s.border_width - Scaled(combo, 12);
    DrawDownArrow(dc, arrow, s.mark);

    RECT text = client;
    text.left += Scaled(combo, 3) + s.border_width;
    text.right = arrow.left - Scaled(combo, 1);
    const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // With no selection (CB_ERR), or an item that is empty or 512 characters or longer, only the
    // face and the arrow are drawn.
    if (selected != CB_ERR) {
        const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, selected, 0);
        if (length > 0 && length < 512) {
            wchar_t item[512];
            SendMessageW(combo, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(item));
            HGDIOBJ old = SelectControlFont(combo, dc);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, ToColorref(s.text));
            DrawTextW(dc, item, static_cast<int>(length), &text,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            SelectObject(dc, old);
        }
    }
    // The focus ring leaves out the arrow strip and is hidden while the list is open.
    if (GetFocus() == combo && !dropped) {
        RECT ring = client;
        ring.right = arrow.left;
        InflateRect(&ring, -(s.border_width + Scaled(combo, 2)), -(s.border_width + Scaled(combo, 2)));
        DrawFocus(dc, ring, s.text);
    }
}

bool MayChangeLook(UINT message) {
    switch (message) {
        case WM_SETFOCUS: case WM_KILLFOCUS: case WM_ENABLE: case WM_SETFONT: case WM_SETTEXT:
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_KEYDOWN: case WM_CHAR:
        case WM_MOUSEWHEEL: case WM_CAPTURECHANGED: case WM_COMMAND: case WM_SIZE:
        case CB_SETCURSEL: case CB_SELECTSTRING: case CB_RESETCONTENT: case CB_DELETESTRING:
        case CB_SHOWDROPDOWN: case CB_SETITEMHEIGHT:
            return true;
        default:
            return false;
    }
}

}  // namespace

LRESULT CALLBACK ComboProc(HWND combo, UINT message, WPARAM wparam, LPARAM lparam) {
    // Combo boxes with an edit field, and every combo while no skin is active, go straight to the
    // stock procedure.
    if (!Active() || !IsDropDownList(combo)) return CallOriginal(combo, message, wparam, lparam);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(combo, &ps);
            Paint(combo, dc);
            EndPaint(combo, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            Paint(combo, reinterpret_cast<HDC>(wparam));
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEMOVE:
        case WM_MOUSELEAVE:
            if (TrackHot(combo, message)) InvalidateRect(combo, nullptr, FALSE);
            break;
        // ListBrush is made in SkinH_AttachRes from the same list face colour as the text
        // background. The library owns it, so it is not deleted here.
        case WM_CTLCOLORLISTBOX: {
            // The dropped list asks its combo box for colours.
            const Style& list = StyleOf(skinfile::kList, skinfile::kNormal);
            HDC dc = reinterpret_cast<HDC>(wparam);
            SetTextColor(dc, ToColorref(list.text));
            SetBkColor(dc, ToColorref(list.face_top));
            return reinterpret_cast<LRESULT>(ListBrush());
        }
    }
    const LRESULT result = CallOriginal(combo, message, wparam, lparam);
    // The repaint comes after the stock procedure has run, so it shows the new selection, focus or
    // dropped state.
    if (MayChangeLook(message)) InvalidateRect(combo, nullptr, FALSE);
    return result;
}

}  // namespace skinlib
