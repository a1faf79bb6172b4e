#pragma once
// A picture in memory: 32-bit pixels, top-down rows, no padding.
// Each pixel is 0xAARRGGBB, which is the byte order B, G, R, A on a
// little-endian machine: the layout of a 32-bit Windows DIB.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace image {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height values, row 0 at the top

    Picture() = default;
    Picture(int w, int h, uint32_t fill = 0xFF000000u)
        : width(w > 0 ? w : 0), height(h > 0 ? h : 0),
          pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

    bool empty() const { return width == 0 || height == 0; }
    // No pixels; the storage stays for the next Reshape.
    void clear() {
        width = height = 0;
        pixels.clear();
    }
    // A new size in the storage the picture has, which grows only when it
    // must. Pixels already there keep their old, now meaningless, values.
    void Reshape(int w, int h) {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const uint32_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
    uint32_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
};

// Copies `count` top-down rows of 32-bit pixels, as wide as `into`, into
// its rows from `first` on, each pixel made opaque (screen captures often
// leave alpha 0).
inline void CopyOpaqueRows(const uint32_t* rows, int count, Picture& into, int first) {
    uint32_t* out = into.row(first);
    for (size_t i = 0, n = size_t(count) * size_t(into.width); i < n; ++i) out[i] = rows[i] | 0xFF000000u;
}

// Fills `into` with `width` x `height` top-down rows, made opaque, in the
// storage `into` has: frame after frame of one size allocates nothing.
inline void CopyOpaque(const uint32_t* rows, int width, int height, Picture& into) {
    into.Reshape(width, height);
    if (!into.empty()) CopyOpaqueRows(rows, height, into, 0);
}

inline uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

}  // namespace image
