#pragma once
// A drawing surface: a background picture plus what was drawn over it.
// Every operation clips to the surface; nothing reads or writes outside it.
#include <cstdint>
#include <vector>

#include "image/picture.h"

namespace image {

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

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
    // Copies `from` of the source onto this canvas at (0, 0). Pixels of this
    // canvas that get nothing from the source (where `from` leaves the source
    // or ends before this canvas does) show the background.
    Rect CopyFrom(const Canvas& source, const Rect& from);

    // Hands the whole content over without a copy. The canvas keeps its size
    // in the storage of `storage` (for example a picture an encoder is done
    // with), whose old pixels count as drawn until painted over.
    Picture TakeContent(Picture storage);

private:
    void PaintBackground(const Rect& area);
    Rect Note(const Rect& drawn);
    std::vector<Rect> drawn_;  // areas drawn over the background since the last clear
    Picture background_;
    Picture content_;
};

}  // namespace image
