#pragma once
// Lays out a GIF89a file from encoded images.
#include <cstdint>
#include <deque>
#include <vector>

#include "gif/gif_encoder.h"

namespace gif {

// One image of the animation and how long it stays on screen.
struct FrameRecord {
    std::vector<uint8_t> image;  // descriptor, local colour table, image data
    bool transparent = false;
    uint8_t transparent_index = 0;
    int64_t delay_cs = 0;
};

// A GIF file as pieces: the bytes written here (header, extensions,
// trailer) and the images of the frame records, which stay where they are.
struct GifPieces {
    std::vector<uint8_t> glue;
    std::vector<uint8_t> continuation;  // the image of continuation frames
    ByteSpans parts;                    // valid while this and the records live
};

// Header, loop and comment extensions, every frame with its graphic control
// extension (disposal "do not dispose": each image paints over the last),
// trailer. Delays go through PlanDelays.
// `global` holds the global colour table (0xFFRRGGBB), empty for none.
void WriteGif(const GifHeaderInfo& header, const std::vector<uint32_t>& global,
              const std::deque<FrameRecord>& frames, GifPieces& file);

}  // namespace gif
