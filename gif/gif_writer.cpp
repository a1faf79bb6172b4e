/*
 * Appends the fixed parts of a GIF89a file to a byte vector: the header with its global table, the
 * loop and comment extensions, each image's control extension, and transparent continuation
 * frames.
 */
#include "gif/gif_writer.h"

#include <algorithm>

#include "base/little_endian.h"
#include "gif/frame_encoder.h"

namespace gif {
namespace {

constexpr uint8_t kDisposeNone = 1;  // leave the image in place

}  // namespace

// An empty table gives 0 bits, which PutHeader writes as no global colour table.
int GlobalTableBits(const std::vector<uint32_t>& global) {
    return global.empty() ? 0 : ColorTableBits(int(global.size()));
}

void PutHeader(int width, int height, const std::vector<uint32_t>& global, int table_bits, std::vector<uint8_t>& out) {
    for (char c : {'G', 'I', 'F', '8', '9', 'a'}) out.push_back(uint8_t(c));
    base::AppendLe16(out, uint16_t(width));
    base::AppendLe16(out, uint16_t(height));
    if (table_bits == 0) {
        out.push_back(0x70);  // no global colour table, 8-bit colour resolution
    } else {
        // 0xF0 sets the table flag and 8-bit resolution; the low bits hold table_bits - 1, so a
        // 256-entry table gives 0xF7.
        out.push_back(uint8_t(0xF0 | (table_bits - 1)));
    }
    out.push_back(0);  // background index
    out.push_back(0);  // no aspect ratio
    // Pads the table to 1 << table_bits entries with black, writing red, green and blue from bits
    // 16, 8 and 0.
    for (int i = 0; table_bits > 0 && i < (1 << table_bits); ++i) {
        const uint32_t c = i < int(global.size()) ? global[i] : 0;
        out.push_back(uint8_t(c >> 16));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c));
    }
}

void PutExtensions(const GifHeaderInfo& header, std::vector<uint8_t>& out) {
    if (header.flags & 1) {
        const uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E',
                                '2',  '.',  '0',  0x03, 0x01, 0x00, 0x00, 0x00};
        out.insert(out.end(), loop, loop + sizeof loop);
    }
    if (!header.comment.empty()) {
        out.push_back(0x21);
        out.push_back(0xFE);
        const auto* text = reinterpret_cast<const uint8_t*>(header.comment.data());
        // Sub-blocks of at most 255 bytes, then a zero terminator: 600 bytes go out as 255, 255
        // and 90.
        for (size_t pos = 0; pos < header.comment.size(); pos += 255) {
            const size_t n = std::min<size_t>(255, header.comment.size() - pos);
            out.push_back(uint8_t(n));
            out.insert(out.end(), text + pos, text + pos + n);
        }
        out.push_back(0);
    }
}

void PutControl(uint16_t delay, bool transparent, uint8_t index, std::vector<uint8_t>& out) {
    // Disposal sits in bits 2 to 4 of the packed byte; bit 0 flags the transparent index.
    const uint8_t ext[] = {0x21, 0xF9, 0x04, uint8_t((kDisposeNone << 2) | (transparent ? 1 : 0))};
    out.insert(out.end(), ext, ext + sizeof ext);
    base::AppendLe16(out, uint16_t(delay));
    out.push_back(index);
    out.push_back(0);
}

void PutContinuations(const std::vector<uint16_t>& delays, std::vector<uint8_t>& out) {
    if (delays.size() < 2) return;
    // Each delay past the first gets a transparent 1x1 image, so the screen stays unchanged while
    // that time passes.
    const std::vector<uint8_t> pixel = FrameEncoder::Transparent(Rect{0, 0, 1, 1}).bytes;
    for (size_t k = 1; k < delays.size(); ++k) {
        PutControl(delays[k], true, 0, out);
        out.insert(out.end(), pixel.begin(), pixel.end());
    }
}

}  // namespace gif
