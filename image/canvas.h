#pragma once
// A drawing surface: a background picture plus what was drawn over it.
// Every operation clips to the surface; nothing reads or writes outside it.
#include <cstdint>
#include <vector>

#include "image/picture.h"
#include "image/rect.h"

namespace image {

// Copies `from` of `source` into `into` at (0, 0), `into` keeping its size.
// Pixels of `into` that get nothing from the source (where `from` leaves the
// source or ends before `into` does) become `outside`. Returns the part that
// came from the source.
Rect CopyRect(const Picture& source, const Rect& from, Picture& into, uint32_t outside);
// Draws `picture` with its top-left corner at (x, y), only inside `within`:
// pixels whose alpha is 0 leave `into` unchanged, the others are drawn opaque.
Rect DrawMasked(Picture& into, const Picture& picture, int x, int y, const Rect& within);
// The part of two rectangles that lies in both; empty when none does.
Rect Intersect(const Rect& a, const Rect& b);

class Canvas {
public:
    int width() const { return content_.width; }
    int height() const { return content_.height; }
    const Picture& content() const { return content_; }

    // Resizing keeps the pixels that still fit; new area shows the background.
    void Resize(int width, int height);
    // The background shows wherever nothing is drawn and after Clear().
    void SetBackground(Picture background);
    // Returns the areas that changed: only what was drawn since the last
    // clear, so a small outline over a large picture costs little.
    std::vector<Rect> Clear();
    // Opaque copy of a picture with its top-left corner at (x, y).
    Rect DrawPicture(const Picture& picture, int x, int y);
    // Like DrawPicture, but pixels whose alpha is 0 leave the canvas unchanged.
    Rect DrawMasked(const Picture& picture, int x, int y);
    // A one-pixel solid line, both end points included.
    Rect DrawLine(int x1, int y1, int x2, int y2, uint32_t colour = 0xFF000000u);
    // Copies `from` of the source onto this canvas at (0, 0). Source pixels
    // outside the source surface are left as this canvas had them.
    Rect CopyFrom(const Canvas& source, const Rect& from);

private:
    void PaintBackground(const Rect& area);
    Rect Note(const Rect& drawn);
    std::vector<Rect> drawn_;  // areas drawn over the background since the last clear
    Picture background_;
    Picture content_;
};

}  // namespace image
