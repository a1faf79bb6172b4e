// Push buttons, check boxes, radio buttons and group boxes ("Button" class).
#include "skinlib/paint.h"
#include "skinlib/skinlib.h"

namespace skinlib {
namespace {

// Picks which of the four painters draws a button; kNone leaves the button to its stock drawing.
enum class Kind { kNone, kPush, kCheck, kRadio, kGroup };

// Push-like check boxes and radio buttons are painted as push buttons, and PaintPush then shows a
// checked one as pressed. Owner-drawn and any other unlisted type fall through to kNone.
Kind KindOf(LONG style) {
    // Pictures and owner-drawn buttons keep their own drawing.
    if (style & (BS_BITMAP | BS_ICON)) return Kind::kNone;
    switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            return Kind::kPush;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return (style & BS_PUSHLIKE) ? Kind::kPush : Kind::kCheck;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return (style & BS_PUSHLIKE) ? Kind::kPush : Kind::kRadio;
        case BS_GROUPBOX:
            return Kind::kGroup;
        default:
            return Kind::kNone;
    }
}

// BS_CENTER is BS_LEFT and BS_RIGHT together, so the masked value is left, right, centre or zero;
// zero means no alignment was set and takes the fallback, which is centre for push buttons and
// left for check boxes and radio buttons.
UINT HorizontalAlignment(LONG style, UINT fallback) {
    switch (style & BS_CENTER) {
        case BS_LEFT: return DT_LEFT;
        case BS_RIGHT: return DT_RIGHT;
        case BS_CENTER: return DT_CENTER;
        default: return fallback;
    }
}

// DT_VCENTER only acts on single-line text, so multi-line labels are centred vertically by
// DrawLabel instead.
UINT LineFormat(LONG style) { return (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER; }

// Centres a block of wrapped text vertically, which DT_VCENTER cannot do.
void DrawLabel(HWND button, HDC dc, RECT r, UINT format, uint32_t colour) {
    // The wrapped height is measured with the control's own font and the top moved down by half
    // the spare room. For example, a 40-pixel rectangle holding 26 pixels of text gives a spare of
    // 14 and a top moved by 7. Text taller than the rectangle stays top-aligned.
    if (format & DT_WORDBREAK) {
        RECT measured = r;
        HGDIOBJ old = SelectControlFont(button, dc);
        wchar_t text[512];
        const int n = GetWindowTextW(button, text, 512);
        DrawTextW(dc, text, n, &measured, format | DT_CALCRECT);
        SelectObject(dc, old);
        const int spare = (r.bottom - r.top) - (measured.bottom - measured.top);
        if (spare > 0) r.top += spare / 2;
    }
    DrawControlText(button, dc, r, format, colour);
}

// Gives the rectangle the text actually covers, for the focus ring. For example, with an area from
// 10 to 110, text 40 wide and DT_CENTER, left becomes (10 + 110 - 40) / 2 = 40 and right 80. The
// text is always centred vertically, as in DrawLabel.
RECT TextBounds(HWND button, HDC dc, const RECT& area, UINT format) {
    RECT bounds = area;
    wchar_t text[512];
    const int n = GetWindowTextW(button, text, 512);
    HGDIOBJ old = SelectControlFont(button, dc);
    DrawTextW(dc, text, n, &bounds, format | DT_CALCRECT);
    SelectObject(dc, old);
    // DT_CALCRECT keeps the top-left; line it up the way the text is drawn.
    const int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    if (format & DT_CENTER) bounds.left = (area.left + area.right - w) / 2;
    if (format & DT_RIGHT) bounds.left = area.right - w;
    bounds.right = bounds.left + w;
    bounds.top = (area.top + area.bottom - h) / 2;
    bounds.bottom = bounds.top + h;
    return bounds;
}

// Checked or indeterminate counts as pressed, so a push-like check box stays down while it is set.
void PaintPush(HWND button, HDC dc, const RECT& client, LONG style) {
    const LRESULT state = SendMessageW(button, BM_GETSTATE, 0, 0);
    const bool pressed = (state & BST_PUSHED) || (state & (BST_CHECKED | BST_INDETERMINATE));
    const State look = StateOf(button, pressed);
    const Style s = ScaledStyle(button, StyleOf(skinfile::kButton, look));
    PaintBackdrop(button, dc, client);
    PaintShape(dc, client, s);

    const bool focused = GetFocus() == button;
    // StateOf ranks hot and pressed above focused, so a focused button under the mouse would lose
    // its focus colour. The inner ring keeps it visible then, and marks the default button at all
    // times.
    if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON || (focused && look != skinfile::kFocused)) {
        // The default button carries a second line in the focus colour.
        Style ring = ScaledStyle(button, StyleOf(skinfile::kButton, skinfile::kFocused));
        ring.flags |= skinfile::kNoFill;
        ring.border_width = static_cast<uint8_t>(Scaled(button, 1));
        RECT inner = client;
        // The ring sits just inside the main border, or one scaled pixel in when there is no
        // border. Reducing its radius by the same inset keeps the two sets of corners concentric.
        const int inset = s.border_width ? s.border_width : Scaled(button, 1);
        InflateRect(&inner, -inset, -inset);
        if (ring.radius > inset) ring.radius -= inset;
        PaintShape(dc, inner, ring);
    }

    RECT text = client;
    InflateRect(&text, -Scaled(button, 4), -Scaled(button, 2));
    // Moving the label one scaled pixel down and right makes the button look pushed in.
    if (look == skinfile::kPressed) OffsetRect(&text, Scaled(button, 1), Scaled(button, 1));
    const UINT format = HorizontalAlignment(style, DT_CENTER) | LineFormat(style);
    DrawLabel(button, dc, text, format, s.text);
    // The dotted ring sits three scaled pixels inside the border.
    if (focused && IsWindowEnabled(button)) {
        RECT ring = client;
        const int inset = s.border_width + Scaled(button, 3);
        InflateRect(&ring, -inset, -inset);
        DrawFocus(dc, ring, s.text);
    }
}

// The box is 13 pixels at 96 dpi, centred vertically, and BS_LEFTTEXT puts it on the right. For
// example, a 20-pixel-high client at 96 dpi puts the box top at (0 + 20 - 13) / 2 = 3.
void PaintCheckOrRadio(HWND button, HDC dc, const RECT& client, LONG style, bool radio) {
    const LRESULT state = SendMessageW(button, BM_GETSTATE, 0, 0);
    // Only BST_PUSHED counts as pressed here; the checked state is shown by the mark, not by the
    // face.
    const State look = StateOf(button, state & BST_PUSHED);
    const Style s = ScaledStyle(button, StyleOf(radio ? skinfile::kRadioButton : skinfile::kCheckBox, look));
    PaintBackdrop(button, dc, client);

    const int side = Scaled(button, 13);
    const bool box_right = style & BS_LEFTTEXT;
    RECT box;
    box.top = (client.top + client.bottom - side) / 2;
    box.bottom = box.top + side;
    box.left = box_right ? client.right - side : client.left;
    box.right = box.left + side;
    PaintShape(dc, box, s, radio ? Shape::kEllipse : Shape::kRounded);
    const LRESULT check = SendMessageW(button, BM_GETCHECK, 0, 0);
    if (check == BST_CHECKED) {
        if (radio) DrawDot(dc, box, s.mark);
        else DrawCheckMark(dc, box, s.mark);
    } else if (check == BST_INDETERMINATE && !radio) {
        RECT square = box;
        InflateRect(&square, -side / 4, -side / 4);
        Style fill;
        fill.face_top = fill.face_bottom = s.mark;
        PaintShape(dc, square, fill);
    }

    RECT text = client;
    const int gap = Scaled(button, 5);
    // The label starts five scaled pixels past the box, on whichever side the box is not.
    if (box_right) text.right = box.left - gap;
    else text.left = box.right + gap;
    const UINT format = HorizontalAlignment(style, DT_LEFT) | LineFormat(style);
    DrawLabel(button, dc, text, format, s.text);
    // The ring goes round the text itself, widened by two scaled pixels and raised by one, so a
    // button with no text gets no ring.
    if (GetFocus() == button && IsWindowEnabled(button) && GetWindowTextLengthW(button) > 0) {
        RECT ring = TextBounds(button, dc, text, format);
        InflateRect(&ring, Scaled(button, 2), Scaled(button, 1));
        DrawFocus(dc, ring, s.text);
    }
}

// The face is filled below the caption's mid-line, and the border is drawn separately with the
// caption's rectangle clipped out, so the line breaks behind the caption. The caption is shifted
// in by half the corner radius so that it clears a rounded corner.
void PaintGroup(HWND group, HDC dc, const RECT& client) {
    const Style s = ScaledStyle(
        group, StyleOf(skinfile::kGroupBox, IsWindowEnabled(group) ? skinfile::kNormal : skinfile::kDisabled));
    PaintBackdrop(group, dc, client);
    const RECT frame = GroupFrame(group, client);
    Style face = s;
    // With no border, this pass only fills; the outline comes from the kNoFill pass below.
    face.border_width = 0;
    PaintShape(dc, frame, face);

    RECT caption = client;
    caption.left += Scaled(group, 6) + s.radius / 2;
    caption.right -= Scaled(group, 6);
    const UINT format = DT_SINGLELINE | DT_LEFT | DT_TOP;
    RECT bounds = caption;
    bool has_caption = GetWindowTextLengthW(group) > 0;
    if (has_caption) {
        bounds = TextBounds(group, dc, caption, format);
        bounds.top = caption.top;
        // frame.top - client.top is half the text height, so this reaches the full text height
        // plus the border width below the client top, which covers the top line where the caption
        // crosses it.
        bounds.bottom = frame.top + (frame.top - client.top) + s.border_width;
        bounds.left -= Scaled(group, 2);
        bounds.right += Scaled(group, 2);
    }
    Style line = s;
    line.flags |= skinfile::kNoFill;
    // Saving and restoring the DC drops the caption exclusion before the caption itself is drawn.
    const int saved = SaveDC(dc);
    if (has_caption) ExcludeClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    PaintShape(dc, frame, line);
    RestoreDC(dc, saved);
    if (has_caption) DrawControlText(group, dc, caption, format, s.text);
}

// A group box is drawn beneath the controls it holds: its paint must not
// cover siblings that overlap it.
void ClipSiblings(HWND group, HDC dc) {
    // Every visible sibling overlapping the group box is clipped out of the DC, in z-order from
    // the first sibling. A sibling group box whose top-left is at or beyond ours encloses us and
    // stays unclipped. The siblings redraw the group face themselves through PaintBackdrop.
    RECT mine;
    GetWindowRect(group, &mine);
    for (HWND other = GetWindow(group, GW_HWNDFIRST); other; other = GetWindow(other, GW_HWNDNEXT)) {
        if (other == group || !IsWindowVisible(other)) continue;
        RECT r, overlap;
        GetWindowRect(other, &r);
        if (!IntersectRect(&overlap, &r, &mine)) continue;
        if (IsGroupBox(other) && r.left <= mine.left && r.top <= mine.top) continue;  // encloses us
        // A null source window means screen coordinates, so the overlap becomes group-client
        // coordinates.
        MapWindowPoints(nullptr, group, reinterpret_cast<POINT*>(&overlap), 2);
        ExcludeClipRect(dc, overlap.left, overlap.top, overlap.right, overlap.bottom);
    }
}

// A zero-sized client draws nothing. The sibling clip goes on the real DC before the Buffer is
// made, so it limits the Buffer's final copy. The Buffer copies to the screen when it leaves scope
// at the end of this function, so the control never shows half-drawn.
void Paint(HWND button, HDC dc, Kind kind) {
    RECT client;
    GetClientRect(button, &client);
    if (client.right <= 0 || client.bottom <= 0) return;
    const LONG style = GetWindowLongW(button, GWL_STYLE);
    if (kind == Kind::kGroup) ClipSiblings(button, dc);
    Buffer buffer(dc, client);
    switch (kind) {
        case Kind::kPush: PaintPush(button, buffer.dc(), client, style); break;
        case Kind::kCheck: PaintCheckOrRadio(button, buffer.dc(), client, style, false); break;
        case Kind::kRadio: PaintCheckOrRadio(button, buffer.dc(), client, style, true); break;
        case Kind::kGroup: PaintGroup(button, buffer.dc(), client); break;
        case Kind::kNone: break;
    }
}

// Messages after which the stock procedure may have drawn (some draw at once,
// outside WM_PAINT): the skinned look is put back by repainting.
bool MayChangeLook(UINT message) {
    // WM_MOUSEMOVE is listed here, but ButtonProc skips it after the call and repaints on mouse
    // moves only through hot tracking or capture.
    switch (message) {
        case BM_SETSTATE: case BM_SETCHECK: case BM_SETSTYLE: case BM_CLICK:
        case WM_SETFOCUS: case WM_KILLFOCUS: case WM_ENABLE: case WM_SETTEXT: case WM_SETFONT:
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_MOUSEMOVE:
        case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_CAPTURECHANGED:
        case WM_UPDATEUISTATE: case WM_SIZE:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The kind is read again on every message, since BM_SETSTYLE can change it. An inactive skin or an
// unskinned kind passes everything through.
LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wparam, LPARAM lparam) {
    const Kind kind = KindOf(GetWindowLongW(button, GWL_STYLE));
    if (kind == Kind::kNone || !Active()) return CallOriginal(button, message, wparam, lparam);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(button, &ps);
            Paint(button, dc, kind);
            EndPaint(button, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            Paint(button, reinterpret_cast<HDC>(wparam), kind);
            return 0;
        // Returning 1 without erasing avoids flicker, because Paint covers the whole client with
        // PaintBackdrop.
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEMOVE:
        case WM_MOUSELEAVE:
            // TrackHot returns true only when the hot flag changes, so entering or leaving causes
            // one repaint and not one per move. Group boxes have no hot look.
            if (kind != Kind::kGroup && TrackHot(button, message)) InvalidateRect(button, nullptr, FALSE);
            break;
    }
    // Every message except paint and erase still reaches the stock procedure, which keeps the
    // check state, focus, clicks and notifications working.
    const LRESULT result = CallOriginal(button, message, wparam, lparam);
    if (MayChangeLook(message) && message != WM_MOUSEMOVE) InvalidateRect(button, nullptr, FALSE);
    // While pressed, the pushed look follows the mouse in and out.
    if (message == WM_MOUSEMOVE && GetCapture() == button) InvalidateRect(button, nullptr, FALSE);
    return result;
}

}  // namespace skinlib
