#include "gif/gif_writer.h"

#include <algorithm>
#include <cstring>

#include "gif/frame_encoder.h"
#include "gif/frame_timing.h"

namespace gif {
namespace {

constexpr uint8_t kDisposeNone = 1;  // leave the image in place

void Put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutControl(std::vector<uint8_t>& out, uint16_t delay, bool transparent, uint8_t index) {
    const uint8_t ext[] = {0x21, 0xF9, 0x04, uint8_t((kDisposeNone << 2) | (transparent ? 1 : 0))};
    out.insert(out.end(), ext, ext + sizeof ext);
    Put16(out, delay);
    out.push_back(index);
    out.push_back(0);
}

}  // namespace

void WriteGif(const GifHeaderInfo& header, const std::vector<uint32_t>& global,
              const std::deque<FrameRecord>& frames, GifPieces& file) {
    // Pieces by source and offset until the glue is complete: it may move
    // while it grows.
    struct Piece {
        const std::vector<uint8_t>* source;
        size_t offset, size;
    };
    std::vector<Piece> pieces;
    std::vector<uint8_t>& out = file.glue;
    out.clear();
    size_t glued = 0;  // glue bytes already in a piece
    auto glue_piece = [&] {
        if (out.size() > glued) pieces.push_back(Piece{&out, glued, out.size() - glued});
        glued = out.size();
    };

    for (char c : {'G', 'I', 'F', '8', '9', 'a'}) out.push_back(uint8_t(c));
    Put16(out, header.width);
    Put16(out, header.height);
    if (global.empty()) {
        out.push_back(0x70);  // no global colour table, 8-bit colour resolution
        out.push_back(0);     // background index
        out.push_back(0);     // no aspect ratio
    } else {
        const int bits = ColorTableBits(int(global.size()));
        out.push_back(uint8_t(0xF0 | (bits - 1)));
        out.push_back(0);
        out.push_back(0);
        for (int i = 0; i < (1 << bits); ++i) {
            const uint32_t c = i < int(global.size()) ? global[i] : 0;
            out.push_back(uint8_t(c >> 16));
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c));
        }
    }

    if (header.flags & 1) {
        const uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E',
                                '2',  '.',  '0',  0x03, 0x01, 0x00, 0x00, 0x00};
        out.insert(out.end(), loop, loop + sizeof loop);
    }
    if (!header.comment.empty()) {
        out.push_back(0x21);
        out.push_back(0xFE);
        const auto* text = reinterpret_cast<const uint8_t*>(header.comment.data());
        for (size_t pos = 0; pos < header.comment.size(); pos += 255) {
            const size_t n = std::min<size_t>(255, header.comment.size() - pos);
            out.push_back(uint8_t(n));
            out.insert(out.end(), text + pos, text + pos + n);
        }
        out.push_back(0);
    }

    std::vector<int64_t> wanted;
    wanted.reserve(frames.size());
    for (const FrameRecord& f : frames) wanted.push_back(f.delay_cs);
    const auto plan = PlanDelays(wanted);

    std::vector<uint8_t>& continuation = file.continuation;
    continuation.clear();
    for (size_t i = 0; i < frames.size(); ++i) {
        const FrameRecord& f = frames[i];
        PutControl(out, plan[i][0], f.transparent, f.transparent_index);
        glue_piece();
        pieces.push_back(Piece{&f.image, 0, f.image.size()});
        for (size_t k = 1; k < plan[i].size(); ++k) {
            if (continuation.empty()) continuation = FrameEncoder::Transparent(Rect{0, 0, 1, 1}).bytes;
            PutControl(out, plan[i][k], true, 0);
            glue_piece();
            pieces.push_back(Piece{&continuation, 0, continuation.size()});
        }
    }
    out.push_back(0x3B);
    glue_piece();

    file.parts.clear();
    for (const Piece& piece : pieces)
        if (piece.size > 0) file.parts.push_back(ByteSpan{piece.source->data() + piece.offset, piece.size});
}

}  // namespace gif
