#pragma once
// How far apart two colours are, for every choice the encoder makes between
// colours: building a palette, mapping pixels to it, and the lossy codes
// that swap one entry for another. One measure, so that what the palette
// minimises is what the mapping and the swaps are held to.
#include <cstdint>

namespace gif {

// Channel weights. Weighing green most and blue least (as luminance does)
// left the photos of real screens with a lower SSIM than a plain distance:
// the quality measures weigh R, G and B alike.
constexpr int kWeightR = 3, kWeightG = 3, kWeightB = 3;

// Weighted squared distance of one level on every channel.
constexpr int kLevelDistance = kWeightR + kWeightG + kWeightB;

// The distance of colours whose channels differ by dr, dg and db: for
// searches that hold colours as channels already.
inline int ChannelDistance(int dr, int dg, int db) {
    return kWeightR * dr * dr + kWeightG * dg * dg + kWeightB * db * db;
}

// Weighted squared distance between two 0x??RRGGBB colours (alpha ignored).
inline int ColorDistance(uint32_t a, uint32_t b) {
    return ChannelDistance(int((a >> 16) & 255) - int((b >> 16) & 255), int((a >> 8) & 255) - int((b >> 8) & 255),
                           int(a & 255) - int(b & 255));
}

}  // namespace gif
