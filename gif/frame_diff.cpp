#include "gif/frame_diff.h"

#include <cstring>

namespace gif {
namespace {

// Pixels compared per memcmp: the C library compares blocks far faster
// than a loop of pixels, and only a block that differs is looked into.
constexpr int kBlock = 32;

// First x in [from, to) where the rows differ, or `to`.
int FirstDiff(const uint32_t* a, const uint32_t* b, int from, int to) {
    int x = from;
    while (to - x >= kBlock && std::memcmp(a + x, b + x, kBlock * 4) == 0) x += kBlock;
    while (x < to && a[x] == b[x]) ++x;
    return x;
}

// Last x in [from, to) where the rows differ, or from - 1.
int LastDiff(const uint32_t* a, const uint32_t* b, int from, int to) {
    int x = to;
    while (x - from >= kBlock && std::memcmp(a + x - kBlock, b + x - kBlock, kBlock * 4) == 0) x -= kBlock;
    while (x > from && a[x - 1] == b[x - 1]) --x;
    return x - 1;
}

// Equal pixels checked one by one before blocks are: the C library call
// costs more than a short stretch does.
constexpr int kShortStretch = 8;

}  // namespace

int SkipSame(const uint32_t* a, const uint32_t* b, int from, int to) {
    const int stop = to - from > kShortStretch ? from + kShortStretch : to;
    int x = from;
    while (x < stop && a[x] == b[x]) ++x;
    return x < stop || x == to ? x : FirstDiff(a, b, x, to);
}

Rect ChangedRect(const uint32_t* before, const uint32_t* after, int width, int height) {
    const size_t row = size_t(width);
    const size_t row_bytes = row * 4;
    int top = 0;
    while (top < height && std::memcmp(before + row * top, after + row * top, row_bytes) == 0) ++top;
    if (top == height) return Rect{};
    int bottom = height - 1;
    while (bottom > top && std::memcmp(before + row * bottom, after + row * bottom, row_bytes) == 0) --bottom;

    // Between top and bottom only the columns outside the changed ones so
    // far can widen the rectangle; mostly they are all unchanged, which one
    // comparison each tells.
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const uint32_t* a = before + row * y;
        const uint32_t* b = after + row * y;
        const bool same_left = std::memcmp(a, b, size_t(left) * 4) == 0;
        const int x = same_left ? left : FirstDiff(a, b, 0, left);
        if (x == width) continue;  // unchanged row between changed ones
        if (x < left) left = x;
        const bool same_right = std::memcmp(a + right + 1, b + right + 1, size_t(width - 1 - right) * 4) == 0;
        const int xr = same_right ? right : LastDiff(a, b, right + 1, width);
        if (xr > right) right = xr;
    }
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace gif
