/*
 * Clips and copies 32-bit pictures onto one another, and keeps a Canvas whose content shows a
 * background picture under drawn pixels. Each Canvas drawing method clips its area to the content,
 * writes pixels and passes the written rectangle to Note, which records it in drawn_. Clear
 * repaints exactly the recorded rectangles from the background and hands them back. Resize and
 * SetBackground also repaint through PaintBackground, which shows white where the background
 * picture is smaller than the content.
 */
#include "image/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace image {
namespace {

constexpr uint32_t kBlankColour = 0xFFFFFFFFu;  // white where no background exists

// Intersects a rectangle with a width x height surface.
Rect Clip(Rect r, int width, int height) {
    // For example, {-5, 2, 10, 4} on an 8 x 8 surface becomes {0, 2, 5, 4}. A rectangle wholly off
    // the surface gets a width or height of 0.
    int right = std::min(r.left + r.width, width);
    int bottom = std::min(r.top + r.height, height);
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.width = std::max(right - r.left, 0);
    r.height = std::max(bottom - r.top, 0);
    return r;
}

// Copies what `from` of `source` holds into `into` at (0, 0); returns where.
Rect CopyOnto(const Picture& source, const Rect& from, Picture& into) {
    // Destination (0, 0) receives source (from.left, from.top). Only the part
    // of `from` that lies on the source and fits `into` is copied.
    Rect src = Clip(from, source.width, source.height);
    // dst is src measured from from's corner, which is where it lands in into. from {-2, 0, 5, 5}
    // on a 10 x 10 source gives src {0, 0, 3, 5} and dst {2, 0, 3, 5}, so into's columns 0 and 1
    // are untouched.
    Rect dst{src.left - from.left, src.top - from.top, src.width, src.height};
    dst = Clip(dst, into.width, into.height);
    if (dst.empty()) return dst;
    for (int row = 0; row < dst.height; ++row) {
        const uint32_t* in = source.row(dst.top + from.top + row) + dst.left + from.left;
        std::memcpy(into.row(dst.top + row) + dst.left, in, sizeof(uint32_t) * dst.width);
    }
    return dst;
}

// area must already lie inside into; CopyRect passes only strips of into.
void Fill(Picture& into, const Rect& area, uint32_t colour) {
    if (area.empty()) return;
    for (int y = area.top; y < area.top + area.height; ++y)
        std::fill(into.row(y) + area.left, into.row(y) + area.left + area.width, colour);
}

}  // namespace

// b's corner becomes the origin so that Clip can cut a to b's size; the result is then moved back.
Rect Intersect(const Rect& a, const Rect& b) {
    Rect r = Clip({a.left - b.left, a.top - b.top, a.width, a.height}, b.width, b.height);
    r.left += b.left;
    r.top += b.top;
    return r;
}

Rect CopyRect(const Picture& source, const Rect& from, Picture& into, uint32_t outside) {
    const Rect copied = CopyOnto(source, from, into);
    if (copied.empty()) {
        Fill(into, {0, 0, into.width, into.height}, outside);
        return copied;
    }
    // The strips above and below the copied part, then beside it.
    const int below = copied.top + copied.height, right = copied.left + copied.width;
    // The top and bottom strips span the full width and the side strips only the copied rows, so
    // the four strips and the copied rectangle tile into without overlap. Fill skips any strip of
    // zero size.
    Fill(into, {0, 0, into.width, copied.top}, outside);
    Fill(into, {0, below, into.width, into.height - below}, outside);
    Fill(into, {0, copied.top, copied.left, copied.height}, outside);
    Fill(into, {right, copied.top, into.width - right, copied.height}, outside);
    return copied;
}

Rect DrawMasked(Picture& into, const Picture& picture, int x, int y, const Rect& within) {
    // The rectangle starts as the picture's own area, so after clipping, col - x and row - y index
    // inside the picture.
    const Rect r = Intersect(Clip({x, y, picture.width, picture.height}, into.width, into.height), within);
    for (int row = r.top; row < r.top + r.height; ++row)
        for (int col = r.left; col < r.left + r.width; ++col) {
            uint32_t p = picture.at(col - x, row - y);
            // Only alpha 0 is transparent; any other alpha is drawn and forced to 255.
            if (p >> 24) into.at(col, row) = p | 0xFF000000u;
        }
    return r;
}

void Canvas::Resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == content_.width && height == content_.height) return;
    Picture resized(width, height, kBlankColour);
    int keep_w = std::min(width, content_.width), keep_h = std::min(height, content_.height);
    if (keep_w > 0)
        for (int y = 0; y < keep_h; ++y) std::memcpy(resized.row(y), content_.row(y), sizeof(uint32_t) * keep_w);
    content_ = std::move(resized);
    // The new strips on the right and at the bottom show the background.
    PaintBackground({keep_w, 0, width - keep_w, height});
    // The right strip spans the full new height and the bottom strip only the kept width, so
    // together they cover exactly the new area. When the canvas shrinks, both are empty.
    PaintBackground({0, keep_h, keep_w, height - keep_h});
}

void Canvas::SetBackground(Picture background) {
    background_ = std::move(background);
    // Repainting the whole content wipes every drawing, so the record of drawn areas starts empty.
    drawn_.clear();
    PaintBackground({0, 0, content_.width, content_.height});
}

std::vector<Rect> Canvas::Clear() {
    std::vector<Rect> cleared;
    // Swapping leaves drawn_ empty before repainting, and the returned list is exactly what was
    // repainted.
    cleared.swap(drawn_);
    for (const Rect& r : cleared) PaintBackground(r);
    return cleared;
}

Rect Canvas::Note(const Rect& drawn) {
    constexpr size_t kMaxAreas = 16;
    if (drawn.empty()) return drawn;
    // With 16 areas recorded, a 17th first merges all 16 into their bounding box, leaving two
    // entries. Clear then repaints the whole box, which may include pixels no drawing touched.
    if (drawn_.size() == kMaxAreas) {
        // Too many pieces: keep their bounding box instead.
        Rect box = drawn_[0];
        for (const Rect& r : drawn_) {
            int right = std::max(box.left + box.width, r.left + r.width);
            int bottom = std::max(box.top + box.height, r.top + r.height);
            box.left = std::min(box.left, r.left), box.top = std::min(box.top, r.top);
            box.width = right - box.left, box.height = bottom - box.top;
        }
        drawn_.assign(1, box);
    }
    drawn_.push_back(drawn);
    return drawn;
}

void Canvas::PaintBackground(const Rect& area) {
    Rect r = Clip(area, content_.width, content_.height);
    if (r.empty()) return;
    for (int y = r.top; y < r.top + r.height; ++y) {
        uint32_t* row = content_.row(y);
        for (int x = r.left; x < r.left + r.width; ++x) {
            // Background pixels are made opaque.
            bool covered = x < background_.width && y < background_.height;
            row[x] = covered ? (background_.at(x, y) | 0xFF000000u) : kBlankColour;
        }
    }
}

// Pixels are copied with their alpha byte unchanged.
Rect Canvas::DrawPicture(const Picture& picture, int x, int y) {
    Rect r = Clip({x, y, picture.width, picture.height}, content_.width, content_.height);
    if (r.empty()) return r;
    for (int row = r.top; row < r.top + r.height; ++row)
        std::memcpy(&content_.at(r.left, row), picture.row(row - y) + (r.left - x), sizeof(uint32_t) * r.width);
    return Note(r);
}

Rect Canvas::DrawMasked(const Picture& picture, int x, int y) {
    return Note(image::DrawMasked(content_, picture, x, y, {0, 0, content_.width, content_.height}));
}

Rect Canvas::DrawLine(int x1, int y1, int x2, int y2, uint32_t colour) {
    // Bresenham; points off the surface are skipped, not clamped.
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    // dy is kept negative so that err = dx + dy weighs both axes. From (0,0) to (3,1) the pixels
    // plotted are (0,0), (1,0), (2,1) and (3,1).
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    for (;;) {
        if (x >= 0 && y >= 0 && x < content_.width && y < content_.height) content_.at(x, y) = colour;
        if (x == x2 && y == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
    // The recorded area is the end points' bounding box clipped to the surface, so a line wholly
    // off the canvas records nothing.
    Rect box{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1};
    return Note(Clip(box, content_.width, content_.height));
}

Rect Canvas::CopyFrom(const Canvas& source, const Rect& from) {
    const Rect copied = CopyOnto(source.content_, from, content_);
    return copied.empty() ? copied : Note(copied);
}

}  // namespace image
