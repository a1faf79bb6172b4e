#pragma once
// The rectangle in which a new frame differs from what is on screen.
#include <cstdint>

namespace gif {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// Smallest rectangle holding every pixel where `before` and `after` differ;
// empty when they are equal. Both are width x height, rows packed.
Rect ChangedRect(const uint32_t* before, const uint32_t* after, int width, int height);

}  // namespace gif
