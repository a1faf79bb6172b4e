#pragma once
// A rectangle in pixels: where something is and how large.

namespace image {

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    constexpr bool empty() const { return width <= 0 || height <= 0; }
};

constexpr bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}
constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

}  // namespace image
