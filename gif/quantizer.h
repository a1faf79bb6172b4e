#pragma once
// Colour reduction for areas with more colours than a GIF palette holds:
// median cut over a 15-bit histogram, refined by a few k-means rounds, in
// RGB weighted by how visible each channel's error is. No dithering: screen
// content is mostly flat and dither noise costs bytes and shimmers.
#include <cstdint>
#include <vector>

namespace gif {

class Quantizer {
public:
    Quantizer();
    void Clear();
    void Add(uint32_t color);
    // Up to max_colors opaque colours (0xFFRRGGBB) for what was added.
    const std::vector<uint32_t>& Build(int max_colors);
    // Index in the last built palette of the colour nearest to `color`.
    uint8_t Map(uint32_t color);

private:
    struct Bin {
        uint32_t count, r, g, b;
    };
    uint8_t Nearest(int r, int g, int b) const;

    std::vector<Bin> bins_;
    std::vector<uint16_t> used_;
    std::vector<uint32_t> palette_;
    std::vector<int16_t> cache_;
};

}  // namespace gif
