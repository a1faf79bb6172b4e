#pragma once
// The rectangle in which a new frame differs from what is on screen.
#include <cstdint>

#include "image/rect.h"

namespace gif {

// The pixel rectangle of the canvases: left, top, width, height.
using image::Rect;

// Smallest rectangle holding every pixel where `before` and `after` differ;
// empty when they are equal. Both are width x height, rows packed.
Rect ChangedRect(const uint32_t* before, const uint32_t* after, int width, int height);

// First x in [from, to) where a[x] != b[x], or `to`. Quick over long equal
// stretches (unchanged background), and no slower than a plain loop over
// a few equal pixels.
int SkipSame(const uint32_t* a, const uint32_t* b, int from, int to);

}  // namespace gif
