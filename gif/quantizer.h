#pragma once
// Colour reduction for areas with more colours than a GIF palette holds:
// median cut over the exact colours (or a 15-bit histogram when there are
// thousands), refined by one k-means round, in RGB weighted by how visible
// each channel's error is. No dithering: screen content is mostly flat and
// dither noise costs bytes and shimmers.
#include <cstddef>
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
    const std::vector<uint32_t>& palette() const { return palette_; }
    // Index in the last built palette of the colour nearest to `color`.
    uint8_t Map(uint32_t color);
    // More distinct colours were added than are tracked exactly: photo-like
    // content rather than drawn UI.
    bool photo_like() const { return exact_overflow_; }
    // Weighted squared distance between a colour and a palette entry.
    int Distance(uint32_t color, int index) const {
        const uint32_t p = palette_[size_t(index)];
        const int dr = int((color >> 16) & 255) - int((p >> 16) & 255);
        const int dg = int((color >> 8) & 255) - int((p >> 8) & 255);
        const int db = int(color & 255) - int(p & 255);
        return 3 * dr * dr + 4 * dg * dg + 2 * db * db;  // the weights of quantizer.cpp
    }

private:
    struct Bin {
        uint32_t count, r, g, b;
    };
    // Palette sorted by green, the heaviest channel: a search starts at the
    // nearest green and stops once green alone is farther than the best.
    void Sort();
    int Nearest(int r, int g, int b) const;
    struct Entry {
        int r, g, b, index;
    };
    std::vector<Entry> sorted_;
    int start_[256] = {};  // first sorted entry with green >= value

    // Exact colours with their counts while there are few of them: a few
    // hundred colours can share a handful of histogram cells, and cell means
    // would then throw away palette entries that are free.
    static constexpr int kExactLimit = 4096;
    static constexpr int kExactSlots = 16384;
    std::vector<uint32_t> exact_keys_;  // 0 = empty
    std::vector<uint32_t> exact_counts_;
    std::vector<uint32_t> exact_used_;
    // Palette index of each exact colour, found on first use (-1: not yet).
    // The cell cache below would give every colour of a cell the entry of
    // the first one mapped, which blurs drawn content whose palette holds
    // colours only a level or two apart.
    std::vector<int16_t> exact_index_;
    bool exact_overflow_ = false;
    uint32_t last_color_ = 0;
    uint32_t last_slot_ = 0;

    // Histogram cells the last built palette was made for. Consecutive
    // frames of a scroll or a drag hold nearly the same colours: when a new
    // histogram adds next to none, that palette and its nearest-colour
    // cache are kept instead of built again.
    std::vector<uint8_t> built_cells_;
    int built_max_ = 0;
    bool built_photo_ = false;

    std::vector<Bin> bins_;
    std::vector<uint16_t> used_;
    std::vector<uint32_t> palette_;
    std::vector<int16_t> cache_;
};

}  // namespace gif
