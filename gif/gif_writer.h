#pragma once
// The blocks of a GIF89a file, laid out piece by piece so that a file can
// be written as its images arrive.
#include <cstdint>
#include <vector>

#include "gif/gif_encoder.h"

namespace gif {

// One image of the animation and how long it stays on screen.
struct FrameRecord {
    std::vector<uint8_t> image;  // descriptor, local colour table, image data
    bool transparent = false;
    uint8_t transparent_index = 0;
    int64_t delay_cs = 0;
    bool ready = true;  // false while a helper thread is still encoding it
    bool failed = false;  // could not be encoded: stands in as a transparent pixel
};

constexpr uint8_t kTrailer = 0x3B;

// Bits of the global colour table written for `global` (0xFFRRGGBB): 0 for none.
int GlobalTableBits(const std::vector<uint32_t>& global);
// "GIF89a", the logical screen, and a global colour table of 2^table_bits
// entries (none for 0) from `global`, padded with black.
void PutHeader(int width, int height, const std::vector<uint32_t>& global, int table_bits, std::vector<uint8_t>& out);
// The loop and comment extensions the header asks for.
void PutExtensions(const GifHeaderInfo& header, std::vector<uint8_t>& out);
// A frame's graphic control extension (disposal "do not dispose": each
// image paints over the last), then comes its image.
void PutControl(uint16_t delay, bool transparent, uint8_t index, std::vector<uint8_t>& out);
// What follows a frame's image for the further delays of its plan:
// transparent one-pixel frames that keep long times intact.
void PutContinuations(const std::vector<uint16_t>& delays, std::vector<uint8_t>& out);

}  // namespace gif
