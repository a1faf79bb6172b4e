#include "gif/frame_encoder.h"

namespace gif {
namespace {

void Put16(std::vector<uint8_t>& out, int v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Bits of a colour table holding `count` entries (at least 2 entries).
int TableBits(int count) {
    int bits = 1;
    while ((1 << bits) < count) ++bits;
    return bits;
}

}  // namespace

FrameEncoder::FrameEncoder() = default;

void FrameEncoder::Emit(Rect rect, const std::vector<uint32_t>& colors, int color_count, EncodedImage& image) {
    const int bits = TableBits(color_count);
    std::vector<uint8_t>& out = image.bytes;
    out.clear();
    out.push_back(0x2C);
    Put16(out, rect.x);
    Put16(out, rect.y);
    Put16(out, rect.w);
    Put16(out, rect.h);
    out.push_back(uint8_t(0x80 | (bits - 1)));  // local colour table, not interlaced
    for (int i = 0; i < (1 << bits); ++i) {
        const uint32_t c = i < int(colors.size()) ? colors[i] : 0;
        out.push_back(uint8_t(c >> 16));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c));
    }
    lzw_.Encode(indices_.data(), size_t(rect.w) * size_t(rect.h), MinCodeSize(1 << bits), out);
}

EncodedImage FrameEncoder::Encode(const uint32_t* before, const uint32_t* after, int stride, Rect rect) {
    all_colors_.Clear();
    changed_colors_.Clear();
    bool any_same = false;
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const uint32_t* a = after + size_t(y) * stride;
        const uint32_t* b = before + size_t(y) * stride;
        for (int x = rect.x; x < rect.x + rect.w; ++x) {
            if (a[x] != b[x]) {
                changed_colors_.Add(a[x]);
            } else {
                any_same = true;
            }
            all_colors_.Add(a[x]);
        }
    }

    const size_t n = size_t(rect.w) * size_t(rect.h);
    indices_.resize(n);
    EncodedImage best;
    bool have_best = false;

    // Every pixel written, exact colours.
    if (!all_colors_.overflowed()) {
        uint8_t* out = indices_.data();
        uint32_t last = 0;
        uint8_t last_index = 0;
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            const uint32_t* a = after + size_t(y) * stride;
            for (int x = rect.x; x < rect.x + rect.w; ++x) {
                if (a[x] != last) {
                    last = a[x];
                    last_index = uint8_t(all_colors_.IndexOf(last));
                }
                *out++ = last_index;
            }
        }
        Emit(rect, all_colors_.colors(), all_colors_.size(), best);
        have_best = true;
    }

    // Unchanged pixels transparent, exact colours for the rest.
    if (any_same && !changed_colors_.overflowed()) {
        const uint8_t clear = uint8_t(changed_colors_.size());
        uint8_t* out = indices_.data();
        uint32_t last = 0;
        uint8_t last_index = 0;
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            const uint32_t* a = after + size_t(y) * stride;
            const uint32_t* b = before + size_t(y) * stride;
            for (int x = rect.x; x < rect.x + rect.w; ++x) {
                if (a[x] == b[x]) {
                    *out++ = clear;
                    continue;
                }
                if (a[x] != last) {
                    last = a[x];
                    last_index = uint8_t(changed_colors_.IndexOf(last));
                }
                *out++ = last_index;
            }
        }
        EncodedImage candidate;
        candidate.transparent = true;
        candidate.transparent_index = clear;
        Emit(rect, changed_colors_.colors(), clear + 1, candidate);
        if (!have_best || candidate.bytes.size() < best.bytes.size()) best = std::move(candidate);
        have_best = true;
    }
    if (have_best) return best;

    // Too many colours: reduce them. Unchanged pixels stay transparent so
    // that the colours already shown there do not shift from frame to frame.
    quantizer_.Clear();
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const uint32_t* a = after + size_t(y) * stride;
        const uint32_t* b = before + size_t(y) * stride;
        for (int x = rect.x; x < rect.x + rect.w; ++x)
            if (!any_same || a[x] != b[x]) quantizer_.Add(a[x]);
    }
    const std::vector<uint32_t>& palette = quantizer_.Build(any_same ? 255 : 256);
    const uint8_t clear = uint8_t(palette.size());
    uint8_t* out = indices_.data();
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const uint32_t* a = after + size_t(y) * stride;
        const uint32_t* b = before + size_t(y) * stride;
        for (int x = rect.x; x < rect.x + rect.w; ++x)
            *out++ = (any_same && a[x] == b[x]) ? clear : quantizer_.Map(a[x]);
    }
    best.lossy = true;
    best.transparent = any_same;
    best.transparent_index = any_same ? clear : 0;
    Emit(rect, palette, int(palette.size()) + (any_same ? 1 : 0), best);
    return best;
}

EncodedImage FrameEncoder::Transparent(Rect rect) {
    EncodedImage image;
    image.transparent = true;
    image.transparent_index = 0;
    FrameEncoder encoder;
    encoder.indices_.assign(size_t(rect.w) * size_t(rect.h), 0);
    encoder.Emit(rect, {0}, 2, image);
    return image;
}

}  // namespace gif
