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
    int right = std::min(r.left + r.width, width);
    int bottom = std::min(r.top + r.height, height);
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.width = std::max(right - r.left, 0);
    r.height = std::max(bottom - r.top, 0);
    return r;
}

}  // namespace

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
    PaintBackground({0, keep_h, keep_w, height - keep_h});
}

void Canvas::SetBackground(Picture background) {
    background_ = std::move(background);
    drawn_.clear();
    PaintBackground({0, 0, content_.width, content_.height});
}

std::vector<Rect> Canvas::Clear() {
    std::vector<Rect> cleared;
    cleared.swap(drawn_);
    for (const Rect& r : cleared) PaintBackground(r);
    return cleared;
}

Rect Canvas::Note(const Rect& drawn) {
    constexpr size_t kMaxAreas = 16;
    if (drawn.empty()) return drawn;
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
            bool covered = x < background_.width && y < background_.height;
            row[x] = covered ? (background_.at(x, y) | 0xFF000000u) : kBlankColour;
        }
    }
}

Rect Canvas::DrawPicture(const Picture& picture, int x, int y) {
    Rect r = Clip({x, y, picture.width, picture.height}, content_.width, content_.height);
    if (r.empty()) return r;
    for (int row = r.top; row < r.top + r.height; ++row)
        std::memcpy(&content_.at(r.left, row), picture.row(row - y) + (r.left - x), sizeof(uint32_t) * r.width);
    return Note(r);
}

Rect Canvas::DrawMasked(const Picture& picture, int x, int y) {
    Rect r = Clip({x, y, picture.width, picture.height}, content_.width, content_.height);
    for (int row = r.top; row < r.top + r.height; ++row)
        for (int col = r.left; col < r.left + r.width; ++col) {
            uint32_t p = picture.at(col - x, row - y);
            if (p >> 24) content_.at(col, row) = p | 0xFF000000u;
        }
    return Note(r);
}

Rect Canvas::DrawLine(int x1, int y1, int x2, int y2, uint32_t colour) {
    // Bresenham; points off the surface are skipped, not clamped.
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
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
    Rect box{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1};
    return Note(Clip(box, content_.width, content_.height));
}

Rect Canvas::CopyFrom(const Canvas& source, const Rect& from) {
    // Destination (0, 0) receives source (from.left, from.top). Only the part
    // of `from` that lies on the source and fits this canvas is copied.
    Rect src = Clip(from, source.width(), source.height());
    Rect dst{src.left - from.left, src.top - from.top, src.width, src.height};
    dst = Clip(dst, content_.width, content_.height);
    const Rect whole{0, 0, content_.width, content_.height};
    if (dst.empty()) {
        PaintBackground(whole);
        return whole;
    }
    for (int row = 0; row < dst.height; ++row) {
        const uint32_t* in = source.content_.row(dst.top + from.top + row) + dst.left + from.left;
        std::memcpy(&content_.at(dst.left, dst.top + row), in, sizeof(uint32_t) * dst.width);
    }
    // The rest: the strips above and below the copied part, and beside it.
    const int below = dst.top + dst.height, right = dst.left + dst.width;
    const Rect rest[] = {{0, 0, whole.width, dst.top},
                         {0, below, whole.width, whole.height - below},
                         {0, dst.top, dst.left, dst.height},
                         {right, dst.top, whole.width - right, dst.height}};
    bool painted = false;
    for (const Rect& r : rest) {
        if (r.empty()) continue;
        PaintBackground(r);
        painted = true;
    }
    Note(dst);
    return painted ? whole : dst;
}

Picture Canvas::TakeContent(Picture storage) {
    Picture taken = std::move(content_);
    storage.Reshape(taken.width, taken.height);
    content_ = std::move(storage);
    drawn_.clear();
    Note({0, 0, content_.width, content_.height});
    return taken;
}

}  // namespace image
