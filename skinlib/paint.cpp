/*
 * Holds the drawing helpers that the skinned control procedures share, with colours kept as
 * 0xRRGGBB. Gradients are filled one line at a time, and shapes are drawn through regions in
 * device units, so they also work inside a Buffer whose window origin is moved. Buffer draws
 * off-screen and copies to the target when destroyed. PaintBackdrop redraws the root window's face
 * and any group box face beneath a control, which lets controls blend into the skinned window.
 * Radii, borders and offsets are scaled to the window's DPI.
 */
#include "skinlib/paint.h"

#include "platform/win32/dpi.h"
#include "platform/dpi_scale.h"

namespace skinlib {
namespace {

// Shift 16 gives red, 8 green and 0 blue, as ToColorref uses them.
uint8_t Channel(uint32_t rgb, int shift) { return static_cast<uint8_t>(rgb >> shift); }

// Each channel moves linearly from a toward b by num/den, and a den of zero counts as 1. For
// example, blending black toward 0x0000FF with num 1 and den 2 gives blue 255 * 1 / 2 = 127.
uint32_t Blend(uint32_t a, uint32_t b, int num, int den) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int x = Channel(a, shift), y = Channel(b, shift);
        out |= static_cast<uint32_t>(x + (y - x) * num / (den ? den : 1)) << shift;
    }
    return out;
}

// One line at a time: no msimg32 needed, and exact colours at both ends.
void Gradient(HDC dc, const RECT& r, uint32_t from, uint32_t to, bool horizontal) {
    const int length = horizontal ? r.right - r.left : r.bottom - r.top;
    if (length <= 0) return;
    if (from == to) {
        HBRUSH brush = CreateSolidBrush(ToColorref(from));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        return;
    }
    // Line i gets i/(length - 1) of the way, so the first line is exactly `from` and the last
    // exactly `to`. A single line has a den of 0, counted as 1 with num 0, and gets `from`.
    for (int i = 0; i < length; ++i) {
        RECT line = r;
        if (horizontal) {
            line.left = r.left + i;
            line.right = line.left + 1;
        } else {
            line.top = r.top + i;
            line.bottom = line.top + 1;
        }
        HBRUSH brush = CreateSolidBrush(ToColorref(Blend(from, to, i, length - 1)));
        FillRect(dc, &line, brush);
        DeleteObject(brush);
    }
}

// The region call takes a corner diameter, hence twice the radius. Ellipse and rounded regions are
// widened by one at the right and bottom; plain rectangles are not.
HRGN ShapeRegion(const RECT& r, const Style& style, Shape shape) {
    if (shape == Shape::kEllipse) return CreateEllipticRgn(r.left, r.top, r.right + 1, r.bottom + 1);
    if (style.radius == 0) return CreateRectRgn(r.left, r.top, r.right, r.bottom);
    const int d = style.radius * 2;
    return CreateRoundRectRgn(r.left, r.top, r.right + 1, r.bottom + 1, d, d);
}

// RGN_AND keeps any clipping the caller already set, such as a caption or sibling exclusion, while
// confining the gradient to the shape.
void FillRegion(HDC dc, HRGN region, const RECT& r, const Style& style) {
    if (style.flags & skinfile::kNoFill) return;
    const int saved = SaveDC(dc);
    ExtSelectClipRgn(dc, region, RGN_AND);
    Gradient(dc, r, style.face_top, style.face_bottom, style.flags & skinfile::kHorizontalGradient);
    RestoreDC(dc, saved);
}

}  // namespace

// Channels are swapped because COLORREF holds blue in its high byte: 0x336699 becomes RGB(0x33,
// 0x66, 0x99).
COLORREF ToColorref(uint32_t rgb) { return RGB(Channel(rgb, 16), Channel(rgb, 8), Channel(rgb, 0)); }

// Moving the window origin to the area's top-left lets callers draw in the target's own
// coordinates. The Buffer must be destroyed while the target DC is still valid, before EndPaint.
Buffer::Buffer(HDC target, const RECT& area) : target_(target), area_(area) {
    dc_ = CreateCompatibleDC(target);
    bitmap_ = CreateCompatibleBitmap(target, area.right - area.left, area.bottom - area.top);
    old_bitmap_ = SelectObject(dc_, bitmap_);
    SetWindowOrgEx(dc_, area.left, area.top, nullptr);
}

Buffer::~Buffer() {
    // The origin is reset first so that source point (0, 0) of the copy is the bitmap's top-left
    // corner.
    SetWindowOrgEx(dc_, 0, 0, nullptr);
    BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top, dc_, 0, 0,
           SRCCOPY);
    SelectObject(dc_, old_bitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

// Fills the whole rectangle with no shape clipping; kNoFill leaves it untouched.
void FillFace(HDC dc, const RECT& r, const Style& style) {
    if (style.flags & skinfile::kNoFill) return;
    Gradient(dc, r, style.face_top, style.face_bottom, style.flags & skinfile::kHorizontalGradient);
}

// Regions ignore the window origin, so the rectangle is moved into device units and the origin set
// to 0 while the region is used. For example, in a Buffer whose area starts at x 5, a rectangle at
// x 5 becomes device x 0. The border is framed inside the region, border_width thick each way.
void PaintShape(HDC dc, const RECT& r, const Style& style, Shape shape) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    // Regions are in device units; buffers move the logical origin.
    POINT origin;
    GetWindowOrgEx(dc, &origin);
    RECT device = r;
    OffsetRect(&device, -origin.x, -origin.y);
    HRGN region = ShapeRegion(device, style, shape);
    const int saved = SaveDC(dc);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    FillRegion(dc, region, device, style);
    if (style.border_width) {
        HBRUSH brush = CreateSolidBrush(ToColorref(style.border));
        FrameRgn(dc, region, brush, style.border_width, style.border_width);
        DeleteObject(brush);
    }
    RestoreDC(dc, saved);
    DeleteObject(region);
}

bool IsGroupBox(HWND window) {
    wchar_t name[16];
    if (!GetClassNameW(window, name, 16) || lstrcmpiW(name, L"Button") != 0) return false;
    return (GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// The frame starts half the font height down, so the caption straddles the top line; the control's
// own font is measured.
RECT GroupFrame(HWND group, const RECT& client) {
    HDC dc = GetDC(group);
    HGDIOBJ old = SelectControlFont(group, dc);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(group, dc);
    RECT frame = client;
    frame.top += metrics.tmHeight / 2;
    return frame;
}

// The root window's whole client area is mapped into the control's coordinates and filled, so a
// gradient continues across controls as if they were transparent. Clipping keeps the paint inside
// the control. When the window style has kNoFill, the system button face is used.
void PaintBackdrop(HWND control, HDC dc, const RECT& client) {
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);

    HWND root = GetAncestor(control, GA_ROOT);
    RECT root_client;
    GetClientRect(root, &root_client);
    MapWindowPoints(root, control, reinterpret_cast<POINT*>(&root_client), 2);
    const Style& window = StyleOf(skinfile::kWindow, skinfile::kNormal);
    if (window.flags & skinfile::kNoFill) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    } else {
        FillFace(dc, root_client, window);
    }

    // Group boxes are siblings drawn beneath the controls they hold (or the
    // control's parent); their face shows behind the control.
    RECT mine;
    GetWindowRect(control, &mine);
    // A sibling group box counts as behind the control when its window rectangle holds the
    // control's centre. The control's own enabled state picks the group box style for both sibling
    // and parent group boxes.
    const POINT centre = {(mine.left + mine.right) / 2, (mine.top + mine.bottom) / 2};
    HWND parent = GetParent(control);
    const Style& group = StyleOf(skinfile::kGroupBox, IsWindowEnabled(control) ? skinfile::kNormal
                                                                               : skinfile::kDisabled);
    if (parent && !(group.flags & skinfile::kNoFill)) {
        for (HWND other = GetWindow(control, GW_HWNDFIRST); other; other = GetWindow(other, GW_HWNDNEXT)) {
            if (other == control || !IsWindowVisible(other) || !IsGroupBox(other)) continue;
            RECT bounds;
            GetWindowRect(other, &bounds);
            if (!PtInRect(&bounds, centre)) continue;
            RECT inside;
            GetClientRect(other, &inside);
            RECT frame = GroupFrame(other, inside);
            MapWindowPoints(other, control, reinterpret_cast<POINT*>(&frame), 2);
            Style face = ScaledStyle(control, group);
            face.border_width = 0;
            PaintShape(dc, frame, face);
        }
        if (IsGroupBox(parent)) {
            RECT inside;
            GetClientRect(parent, &inside);
            RECT frame = GroupFrame(parent, inside);
            MapWindowPoints(parent, control, reinterpret_cast<POINT*>(&frame), 2);
            Style face = ScaledStyle(control, group);
            face.border_width = 0;
            PaintShape(dc, frame, face);
        }
    }
    RestoreDC(dc, saved);
}

// A null WM_GETFONT reply means the system font, so DEFAULT_GUI_FONT stands in. The previous
// object is returned for the caller to select back.
HGDIOBJ SelectControlFont(HWND control, HDC dc) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    return SelectObject(dc, font);
}

// Text up to 255 characters uses the stack buffer, and longer text uses a heap buffer sized for
// the terminator. Only the characters actually read are drawn.
void DrawControlText(HWND control, HDC dc, RECT r, UINT format, uint32_t colour) {
    wchar_t small[256];
    wchar_t* text = small;
    const int length = GetWindowTextLengthW(control);
    if (length <= 0) return;
    if (length >= 256) {
        text = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, (length + 1) * sizeof(wchar_t)));
        if (!text) return;
    }
    const int got = GetWindowTextW(control, text, length + 1);
    HGDIOBJ old = SelectControlFont(control, dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToColorref(colour));
    DrawTextW(dc, text, got, &r, format);
    SelectObject(dc, old);
    if (text != small) HeapFree(GetProcessHeap(), 0, text);
}

int Scaled(HWND control, int pixels) { return platform::ScaleToDpi(pixels, platform::win32::DpiOfWindow(control)); }

// Only the radius and the border width depend on DPI; colours and flags are copied unchanged.
Style ScaledStyle(HWND control, const Style& style) {
    const int dpi = platform::win32::DpiOfWindow(control);
    Style scaled = style;
    scaled.radius = static_cast<uint8_t>(platform::ScaleToDpi(style.radius, dpi));
    scaled.border_width = static_cast<uint8_t>(platform::ScaleToDpi(style.border_width, dpi));
    return scaled;
}

// The tick's three points are fixed fractions of the box. For example, a 26-pixel box gives a pen
// 26 * 2 / 13 = 4 wide and a first point 5 right and 13 down from the corner.
void DrawCheckMark(HDC dc, const RECT& box, uint32_t colour) {
    const int w = box.right - box.left, h = box.bottom - box.top;
    // Two pixels in the 13-pixel box of 96 dpi.
    const int pen_width = MulDiv(w, 2, 13) > 1 ? MulDiv(w, 2, 13) : 1;
    HPEN pen = CreatePen(PS_SOLID, pen_width, ToColorref(colour));
    HGDIOBJ old = SelectObject(dc, pen);
    const POINT points[3] = {{box.left + w * 22 / 100, box.top + h * 50 / 100},
                             {box.left + w * 42 / 100, box.top + h * 70 / 100},
                             {box.left + w * 78 / 100, box.top + h * 28 / 100}};
    Polyline(dc, points, 3);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawDot(HDC dc, const RECT& box, uint32_t colour) {
    RECT dot = box;
    // Each side is inset by 30%, so a 13-pixel box gives an inset of 3 and a dot 7 across.
    const int inset = (box.right - box.left) * 3 / 10;
    InflateRect(&dot, -inset, -inset);
    Style fill;
    fill.face_top = fill.face_bottom = colour;
    PaintShape(dc, dot, fill, Shape::kEllipse);
}

void DrawDownArrow(HDC dc, const RECT& area, uint32_t colour) {
    const int cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
    // The triangle is two thirds of the area wide. For example, a 13-pixel area gives half = 4 and
    // points (cx - 4, cy - 2), (cx + 4, cy - 2) and (cx, cy + 3).
    const int half = (area.right - area.left) / 3;
    const POINT points[3] = {{cx - half, cy - half / 2}, {cx + half, cy - half / 2}, {cx, cy + half / 2 + 1}};
    HBRUSH brush = CreateSolidBrush(ToColorref(colour));
    HPEN pen = CreatePen(PS_SOLID, 1, ToColorref(colour));
    HGDIOBJ old_brush = SelectObject(dc, brush), old_pen = SelectObject(dc, pen);
    Polygon(dc, points, 3);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(brush);
    DeleteObject(pen);
}

void DrawFocus(HDC dc, const RECT& r, uint32_t colour) {
    // Dotted, in the text colour: DrawFocusRect's XOR can vanish on some faces.
    LOGBRUSH look = {BS_SOLID, ToColorref(colour), 0};
    // A cosmetic PS_ALTERNATE pen sets every other pixel, and the null brush leaves the inside
    // unpainted.
    HPEN pen = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &look, 0, nullptr);
    HGDIOBJ old_pen = SelectObject(dc, pen), old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
}

}  // namespace skinlib
