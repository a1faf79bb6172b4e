#pragma once
// The distinct colours of a picture area, while there are few enough of them
// to be written without loss.
#include <cstdint>
#include <vector>

namespace gif {

class ExactPalette {
public:
    explicit ExactPalette(int limit = 256);
    void Clear();
    // Adds an opaque 0xFFRRGGBB colour. Returns false once the palette holds
    // more than `limit` colours; it then stops growing.
    bool Add(uint32_t color);
    bool overflowed() const { return overflowed_; }
    int size() const { return int(colors_.size()); }
    const std::vector<uint32_t>& colors() const { return colors_; }
    // Forgets every colour after the first n.
    void Truncate(int n);
    // Index of a colour that was added; -1 if it never was.
    int IndexOf(uint32_t color) const;

private:
    static constexpr int kSlots = 1024;  // power of two, at most 1/4 full
    static uint32_t Slot(uint32_t color) { return (color * 2654435761u) >> 22; }

    int limit_;
    bool overflowed_ = false;
    uint32_t last_color_ = 0;
    std::vector<uint32_t> keys_;   // 0 = empty (inputs are always opaque)
    std::vector<uint16_t> values_;
    std::vector<uint32_t> colors_;
};

}  // namespace gif
