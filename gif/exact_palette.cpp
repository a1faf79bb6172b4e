/*
 * Keeps the distinct colours of an area in the order first added, with a 1024-slot open-addressed
 * table mapping each colour to its place in colors_. Once an Add finds the palette full, it stays
 * overflowed until Clear.
 */
#include "gif/exact_palette.h"

#include <algorithm>

namespace gif {

ExactPalette::ExactPalette(int limit) : limit_(limit), keys_(kSlots, 0), values_(kSlots, 0) {
    colors_.reserve(size_t(limit) + 1);
}

void ExactPalette::Clear() {
    // Only keys need resetting: values_ is read only where a key matches.
    std::fill(keys_.begin(), keys_.end(), 0u);
    colors_.clear();
    overflowed_ = false;
    last_color_ = 0;
}

bool ExactPalette::Add(uint32_t color) {
    // Once overflowed, even colours already held return false.
    if (overflowed_) return false;
    if (color == last_color_) return true;  // runs are the common case on screens
    uint32_t s = Slot(color);
    while (keys_[s] != 0) {
        if (keys_[s] == color) {
            last_color_ = color;
            return true;
        }
        // Linear probing; the mask wraps the slot because kSlots is a power of two.
        s = (s + 1) & (kSlots - 1);
    }
    if (int(colors_.size()) >= limit_) {
        overflowed_ = true;
        return false;
    }
    keys_[s] = color;
    values_[s] = uint16_t(colors_.size());
    colors_.push_back(color);
    last_color_ = color;
    return true;
}

void ExactPalette::Truncate(int n) {
    if (n >= size()) return;
    // Open addressing has no delete, so the table is rebuilt; re-adding in order keeps indices 0
    // to n-1.
    std::vector<uint32_t> keep(colors_.begin(), colors_.begin() + n);
    Clear();
    for (uint32_t c : keep) Add(c);
}

int ExactPalette::IndexOf(uint32_t color) const {
    uint32_t s = Slot(color);
    while (keys_[s] != 0) {
        if (keys_[s] == color) return values_[s];
        s = (s + 1) & (kSlots - 1);
    }
    return -1;
}

}  // namespace gif
