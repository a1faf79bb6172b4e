#include "gif/frame_diff.h"

#include "image/pixel_compare.h"

namespace gif {
namespace {

// Equal pixels checked one by one before a longer comparison is set up:
// that costs more than a short stretch does.
constexpr int kShortStretch = 8;

}  // namespace

int SkipSame(const uint32_t* a, const uint32_t* b, int from, int to) {
    const int stop = to - from > kShortStretch ? from + kShortStretch : to;
    int x = from;
    while (x < stop && a[x] == b[x]) ++x;
    return x < stop || x == to ? x : image::FirstDifference(a, b, x, to);
}

Rect ChangedRect(const uint32_t* before, const uint32_t* after, int width, int height) {
    const size_t row = size_t(width);
    int top = 0;
    while (top < height && image::SamePixels(before + row * top, after + row * top, row)) ++top;
    if (top == height) return Rect{};
    int bottom = height - 1;
    while (bottom > top && image::SamePixels(before + row * bottom, after + row * bottom, row)) --bottom;

    // Between top and bottom only the columns outside the changed ones so
    // far can widen the rectangle; mostly they are all unchanged.
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const uint32_t* a = before + row * y;
        const uint32_t* b = after + row * y;
        const int x = image::FirstDifference(a, b, 0, left);
        if (x == width) continue;  // unchanged row between changed ones
        if (x < left) left = x;
        const int xr = image::LastDifference(a, b, right + 1, width);
        if (xr > right) right = xr;
    }
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace gif
