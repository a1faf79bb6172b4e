#include "gif/frame_diff.h"

#include <cstring>

namespace gif {

Rect ChangedRect(const uint32_t* before, const uint32_t* after, int width, int height) {
    const size_t row = size_t(width);
    const size_t row_bytes = row * 4;
    int top = 0;
    while (top < height && std::memcmp(before + row * top, after + row * top, row_bytes) == 0) ++top;
    if (top == height) return Rect{};
    int bottom = height - 1;
    while (bottom > top && std::memcmp(before + row * bottom, after + row * bottom, row_bytes) == 0) --bottom;

    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const uint32_t* a = before + row * y;
        const uint32_t* b = after + row * y;
        int x = 0;
        while (x < left && a[x] == b[x]) ++x;
        if (x == width) continue;  // unchanged row between changed ones
        if (x < left) left = x;
        int xr = width - 1;
        while (xr > right && a[xr] == b[xr]) --xr;
        if (xr > right) right = xr;
    }
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace gif
