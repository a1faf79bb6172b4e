#pragma once
// Rows of 3-byte B, G, R pixels (24-bit BMP, most screen grabs) to opaque
// 0xFFRRGGBB pixels.
#include <cstdint>

namespace image {

// Converts `count` pixels starting at `bgr` into `out`. Reads no byte past
// bgr + 3 * count: the last row of a file may end its buffer.
void BgrRowToPixels(const uint8_t* bgr, int count, uint32_t* out);

}  // namespace image
