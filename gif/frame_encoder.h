#pragma once
// Turns the changed part of a frame into one GIF image (descriptor, local
// colour table, LZW data), choosing the cheapest of the ways to write it.
#include <cstdint>
#include <vector>

#include "gif/exact_palette.h"
#include "gif/frame_diff.h"
#include "gif/lzw_writer.h"
#include "gif/quantizer.h"

namespace gif {

struct EncodedImage {
    std::vector<uint8_t> bytes;  // image descriptor, local colour table, image data
    bool transparent = false;    // the graphic control extension names transparent_index
    uint8_t transparent_index = 0;
    bool lossy = false;          // colours were reduced
};

class FrameEncoder {
public:
    FrameEncoder();
    // Encodes `after` inside `rect`. `before` is what the viewer shows now;
    // pixels equal in both may be left transparent. Both buffers have rows
    // of `stride` pixels and are addressed with the rect's coordinates.
    EncodedImage Encode(const uint32_t* before, const uint32_t* after, int stride, Rect rect);

    // A fully transparent image: placeholder and continuation frames.
    static EncodedImage Transparent(Rect rect);

private:
    void Emit(Rect rect, const std::vector<uint32_t>& colors, int color_count, EncodedImage& image);

    ExactPalette all_colors_{256};
    ExactPalette changed_colors_{255};
    Quantizer quantizer_;
    LzwWriter lzw_;
    std::vector<uint8_t> indices_;
};

}  // namespace gif
