#pragma once
// Drawing helpers shared by the control painters.
#include <windows.h>

#include "skinlib/skinlib.h"

namespace skinlib {

COLORREF ToColorref(uint32_t rgb);

// Paints into an off-screen bitmap and copies it to the target on
// destruction, so a control never shows half-drawn.
class Buffer {
public:
    Buffer(HDC target, const RECT& area);
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC target_;
    RECT area_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_bitmap_;
};

enum class Shape { kRounded, kEllipse };

// Face (unless the style says no fill) and border of a rounded rectangle or
// an ellipse.
void PaintShape(HDC dc, const RECT& r, const Style& style, Shape shape = Shape::kRounded);
void FillFace(HDC dc, const RECT& r, const Style& style);

// What lies behind a control: the top-level window's face, lined up with the
// window so gradients run on, and the face of a group box around it.
void PaintBackdrop(HWND control, HDC dc, const RECT& client);

// The frame of a group box: its line runs through the middle of the caption.
RECT GroupFrame(HWND group, const RECT& client);
bool IsGroupBox(HWND window);

// Selects the control's own font (or the default GUI font) into dc.
HGDIOBJ SelectControlFont(HWND control, HDC dc);
// Draws the window text; '&' underlines the access key unless no_prefix.
void DrawControlText(HWND control, HDC dc, RECT r, UINT format, uint32_t colour);

// Skins and the painters' own sizes are in 96-dpi pixels; a control on a
// monitor of another scale gets them times its dpi / 96.
int Scaled(HWND control, int pixels);
// The style with its corner radius and border width at the control's dpi.
Style ScaledStyle(HWND control, const Style& style);

// Marks scale with the box or area they are drawn in.
void DrawCheckMark(HDC dc, const RECT& box, uint32_t colour);
void DrawDot(HDC dc, const RECT& box, uint32_t colour);
void DrawDownArrow(HDC dc, const RECT& area, uint32_t colour);
void DrawFocus(HDC dc, const RECT& r, uint32_t colour);

}  // namespace skinlib
