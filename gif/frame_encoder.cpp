#include "gif/frame_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/little_endian.h"
#include "gif/color_distance.h"

namespace gif {
namespace {

// Lower quality settings let reduced photo-like images stray further from
// the screen. Both only in photo-like images: drawn content (text) keeps
// its colours.
// - Lossy LZW: an index that would end the current string may be swapped
//   for a palette colour within up to kLevelsAtHalf levels per channel of
//   the pixel (at quality kFewerColoursFrom and below) when that lets the
//   string go on.
// - Below quality kFewerColoursFrom, the palette has fewer entries: half
//   as many every kQualityPerHalving points. Fewer colours band gradients
//   as any 256-colour palette does, only sooner; they draw no streaks.
//   (Pixels taking the colour on their left when within a few levels,
//   tried instead, streaked dark photo backgrounds.) Per byte saved they
//   cost less PSNR and SSIM than stronger lossy codes, which therefore
//   stop growing where the colours start falling.
constexpr double kLevelsAtHalf = 12.5;
constexpr int kFewerColoursFrom = 50;
constexpr double kQualityPerHalving = 15.0;
constexpr int kFewestColours = 16;
// Lossy codes only where texture hides them: a substitute may be no
// farther from the pixel than half the distance to its left or upper
// neighbour (in percent). Smooth areas (gradients, white) keep their
// nearest colours, and with them SSIM: at quality 60 (runs on) the window
// drag lost 0.0165 SSIM without this and 0.0027 with it, for 0.60 against
// 0.76 of ffmpeg's bytes; the page scroll 0.71 at -0.71 dB against 0.82 at
// +0.77 dB. Below the default the reach widens, up to kMaskingAtHalf at
// kFewerColoursFrom: textured areas then take more of the lossy codes,
// which cost less PSNR and SSIM per byte there than fewer colours do
// (page scroll at matched quality 0.807 -> 0.797 of gifsicle's bytes,
// window drag 0.911 -> 0.893); flat areas still keep their colours.
constexpr int kMasking = 50;
constexpr int kMaskingAtHalf = 200;
// Substitutes are looked for this much farther from the mapped colour, as
// the pixel itself may lie between two palette entries.
constexpr int kSubstituteReach = 4;
// The error lossy LZW may add, in percent of the image's error before it
// (PSNR falls by at most 10 log10(1 + share / 100)), and never past a
// floor of mean error per pixel that scales with the tolerance. Unchanged
// pixels never take a lossy code.
constexpr int kLossyShare = 500;
constexpr double kLossyFloorPerLevel2 = 1.5;

// Palette entries within `tolerance` of each entry, nearest first. Only
// entries whose green alone is within it are weighed: they are walked in
// order of green, outward from each entry.
void FindSubstitutes(const std::vector<uint32_t>& palette, int entries, int tolerance, Substitutes& subs) {
    for (int p = 0; p < 256; ++p) subs.count[p] = 0;
    auto green = [&](int p) { return int((palette[size_t(p)] >> 8) & 255); };
    int by_green[256];
    for (int p = 0; p < entries; ++p) by_green[p] = p;
    std::sort(by_green, by_green + entries, [&](int x, int y) { return green(x) < green(y); });
    std::pair<int, int> near[256];
    for (int at = 0; at < entries; ++at) {
        const int p = by_green[at];
        const int g = green(p);
        int n = 0;
        auto weigh = [&](int o) {
            const int dg = green(o) - g;
            if (kWeightG * dg * dg > tolerance) return false;
            const int d = ColorDistance(palette[size_t(p)], palette[size_t(o)]);
            if (d <= tolerance) near[n++] = {d, o};
            return true;
        };
        for (int o = at - 1; o >= 0 && weigh(by_green[o]); --o) {
        }
        for (int o = at + 1; o < entries && weigh(by_green[o]); ++o) {
        }
        // Entries of equal distance by index, as the pairs compare.
        const int keep = std::min(n, Substitutes::kMax);
        std::partial_sort(near, near + keep, near + n);
        for (int k = 0; k < keep; ++k) {
            subs.list[p][k] = uint8_t(near[k].second);
            subs.gap[p][k] = near[k].first;
        }
        subs.count[p] = uint8_t(keep);
    }
}

}  // namespace

int ColorTableBits(int entries) {
    int bits = 1;
    while ((1 << bits) < entries) ++bits;
    return bits;
}

FrameEncoder::FrameEncoder() { SetQuality(kDefaultQuality); }

void FrameEncoder::SetQuality(int quality) {
    quality = std::clamp(quality, 0, 100);
    const double levels = (100 - std::max(quality, kFewerColoursFrom)) * kLevelsAtHalf / (100 - kFewerColoursFrom);
    lossy_tolerance_ = int(kLevelDistance * levels * levels);
    const double halvings = std::max(0, kFewerColoursFrom - quality) / kQualityPerHalving;
    photo_colors_ = std::max(kFewestColours, int(256 * std::exp2(-halvings) + 0.5));
    lossy_floor_ = int(kLossyFloorPerLevel2 * levels * levels);
    const int below_default = std::clamp(kDefaultQuality - quality, 0, kDefaultQuality - kFewerColoursFrom);
    masking_ = kMasking + (kMaskingAtHalf - kMasking) * below_default / (kDefaultQuality - kFewerColoursFrom);
}

void FrameEncoder::Emit(Rect rect, const std::vector<uint32_t>* colors, int entries, EncodedImage& image) {
    WriteImage(rect, colors, entries, indices_.data(), nullptr, nullptr, lzw_, image);
}

void FrameEncoder::WriteImage(Rect rect, const std::vector<uint32_t>* colors, int entries, const uint8_t* indices,
                              const uint8_t* alternates, const Substitutes* subs, LzwWriter& lzw,
                              EncodedImage& image) {
    const int bits = ColorTableBits(entries);
    std::vector<uint8_t>& out = image.bytes;
    out.clear();
    out.push_back(0x2C);
    base::AppendLe16(out, uint16_t(rect.left));
    base::AppendLe16(out, uint16_t(rect.top));
    base::AppendLe16(out, uint16_t(rect.width));
    base::AppendLe16(out, uint16_t(rect.height));
    if (colors) {
        out.push_back(uint8_t(0x80 | (bits - 1)));  // local colour table, not interlaced
        for (int i = 0; i < (1 << bits); ++i) {
            const uint32_t c = i < int(colors->size()) ? (*colors)[i] : 0;
            out.push_back(uint8_t(c >> 16));
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c));
        }
    } else {
        out.push_back(0);
    }
    lzw.Encode(indices, size_t(rect.width) * size_t(rect.height), MinCodeSize(1 << bits), out, subs, alternates);
}

void FrameEncoder::Index(const uint32_t* before, const uint32_t* after, int stride, Rect rect,
                         const ExactPalette& palette, Keep keep, uint8_t transparent) {
    const std::vector<uint32_t>& colors = palette.colors();
    uint8_t* out = indices_.data();
    uint32_t last = 0;
    uint8_t last_index = 0;
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const uint32_t* a = after + size_t(y) * stride;
        const uint32_t* b = before + size_t(y) * stride;
        for (int x = rect.left; x < rect.left + rect.width; ++x) {
            if (keep == Keep::Changed && a[x] == b[x]) {
                // An unchanged pixel may as well continue the run before it
                // when that run's colour is its own: longer runs, fewer codes.
                const uint8_t prev = out > indices_.data() ? out[-1] : transparent;
                *out++ = (prev != transparent && prev < colors.size() && colors[prev] == a[x]) ? prev : transparent;
                continue;
            }
            if (a[x] != last) {
                last = a[x];
                last_index = uint8_t(palette.IndexOf(last));
            }
            *out++ = last_index;
        }
    }
}

bool FrameEncoder::KeepSmaller(EncodedImage& best, bool& have_best, EncodedImage& candidate) {
    const bool better = !have_best || candidate.bytes.size() < best.bytes.size();
    if (better) best = std::move(candidate);
    have_best = true;
    return better;
}

bool FrameEncoder::TryGlobal(const uint32_t* before, const uint32_t* after, int stride, Rect rect, Rect placed,
                             GlobalPalette& global, const ExactPalette& needed, Keep keep, EncodedImage& out) {
    const int had = global.colors.size();
    int missing = 0;
    for (uint32_t c : needed.colors()) missing += global.colors.IndexOf(c) < 0;
    if (had + missing > 256) return false;
    for (uint32_t c : needed.colors()) global.colors.Add(c);
    bool used[256] = {};
    int top = 0;
    for (uint32_t c : needed.colors()) {
        const int i = global.colors.IndexOf(c);
        used[i] = true;
        top = std::max(top, i);
    }
    out.transparent = keep == Keep::Changed;
    if (out.transparent) {
        // Any index this image does not draw with will do; the lowest keeps
        // the code size small.
        int t = 0;
        while (used[t]) ++t;
        out.transparent_index = uint8_t(t);
        top = std::max(top, t);
    }
    Index(before, after, stride, rect, global.colors, keep, out.transparent_index);
    Emit(placed, nullptr, top + 1, out);
    global.colors.Truncate(had);
    return true;
}

bool FrameEncoder::EncodeExact(const uint32_t* before, const uint32_t* after, int stride, Rect rect, Rect placed,
                               GlobalPalette* global, EncodedImage& result, bool& any_same) {
    all_colors_.Clear();
    changed_colors_.Clear();
    any_same = false;
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const uint32_t* a = after + size_t(y) * stride;
        const uint32_t* b = before + size_t(y) * stride;
        for (int x = rect.left; x < rect.left + rect.width; ++x) {
            if (a[x] != b[x]) {
                changed_colors_.Add(a[x]);
            } else {
                any_same = true;
            }
            all_colors_.Add(a[x]);
        }
        // Too many colours either way: the rows left may hold an unchanged
        // pixel, which Quantize sees as it counts them.
        if (changed_colors_.overflowed() && all_colors_.overflowed()) {
            if (y + 1 < rect.top + rect.height) any_same = true;
            break;
        }
    }

    indices_.resize(size_t(rect.width) * size_t(rect.height));
    EncodedImage best;
    bool have_best = false;
    const ExactPalette* grow_global_by = nullptr;

    // Exact colours from the global table: no table of its own.
    if (global && !all_colors_.overflowed()) {
        EncodedImage candidate;
        if (TryGlobal(before, after, stride, rect, placed, *global, all_colors_, Keep::All, candidate) &&
            KeepSmaller(best, have_best, candidate))
            grow_global_by = &all_colors_;
    }
    if (global && any_same && !changed_colors_.overflowed()) {
        EncodedImage candidate;
        if (TryGlobal(before, after, stride, rect, placed, *global, changed_colors_, Keep::Changed, candidate) &&
            KeepSmaller(best, have_best, candidate))
            grow_global_by = &changed_colors_;
    }
    // Exact colours, own table.
    if (!all_colors_.overflowed()) {
        EncodedImage candidate;
        Index(before, after, stride, rect, all_colors_, Keep::All, 0);
        Emit(placed, &all_colors_.colors(), all_colors_.size(), candidate);
        if (KeepSmaller(best, have_best, candidate)) grow_global_by = nullptr;
    }
    if (any_same && !changed_colors_.overflowed()) {
        EncodedImage candidate;
        candidate.transparent = true;
        candidate.transparent_index = uint8_t(changed_colors_.size());
        Index(before, after, stride, rect, changed_colors_, Keep::Changed, candidate.transparent_index);
        Emit(placed, &changed_colors_.colors(), changed_colors_.size() + 1, candidate);
        if (KeepSmaller(best, have_best, candidate)) grow_global_by = nullptr;
    }
    if (!have_best) return false;
    if (grow_global_by)
        for (uint32_t c : grow_global_by->colors()) global->colors.Add(c);
    result = std::move(best);
    return true;
}

// Screens repeat a colour along a row (backgrounds, text strokes), so
// pixels go to the quantizer a run at a time. With kAnySame, pixels equal
// in `b` are left out (and counted in `unchanged`). The row's runs and
// unchanged stretches are noted as spans for MapRow, which then reads
// neither `b` nor a pixel past a run's first.
template <bool kAnySame, bool kPhoto>
uint32_t* FrameEncoder::CountRow(const uint32_t* a, const uint32_t* b, int width, uint32_t* span, size_t& unchanged) {
    int x = 0;
    while (x < width) {
        const uint32_t c = a[x];
        if (kAnySame && c == b[x]) {
            const int from = x;
            x = SkipSame(a, b, x + 1, width);
            *span++ = uint32_t(x) << 1 | kUnchanged;
            unchanged += size_t(x - from);
            continue;
        }
        int end = x + 1;
        while (end < width && a[end] == c && !(kAnySame && b[end] == c)) ++end;
        if (kPhoto) {
            quantizer_.AddPhotoRun(c, uint32_t(end - x));
        } else {
            quantizer_.AddRun(c, uint32_t(end - x));
        }
        *span++ = uint32_t(end) << 1;
        x = end;
    }
    return span;
}

namespace {

// The end of the run of `color` (opaque, 0xFF alpha) from x on, before
// `end`: pixels of its RGB whatever their alpha. Four pixels per step.
int RunEnd(const uint32_t* a, int x, int end, uint32_t color) {
    const uint64_t mask = 0x00FFFFFF00FFFFFFu;
    const uint64_t both = (uint64_t(color) << 32 | color) & mask;
    while (end - x >= 4) {
        uint64_t four[2];
        std::memcpy(four, a + x, 16);
        if ((((four[0] ^ both) | (four[1] ^ both)) & mask) != 0) break;
        x += 4;
    }
    while (x < end && ((a[x] ^ color) & 0xFFFFFFu) == 0) ++x;
    return x;
}

// Bytes [x, x + n) of a row of `width`: `v`. Short runs take one 8-byte
// store, which may run past the run but not past the row: rows are
// written from left to right, so what lies past the run is written later.
inline void Fill(uint8_t* row, int x, int n, int width, uint8_t v) {
    if (n == 1) {
        row[x] = v;
    } else if (n <= 8 && width - x >= 8) {
        const uint64_t eight = uint64_t(v) * 0x0101010101010101u;
        std::memcpy(row + x, &eight, 8);
    } else {
        std::memset(row + x, v, size_t(n));
    }
}

}  // namespace

// Unchanged pixels [x, end) of a row: transparent, or the colour of the
// run on their left where that is exactly theirs (longer runs, fewer codes).
// Either way the other, when the palette holds their colour, is their
// alternate for the LZW coder. The run on the left is what `out` holds
// there: a changed run's index, or `clear`.
void FrameEncoder::KeepRow(const uint32_t* a, int x, int end, int width, uint8_t* out, uint8_t* alt, uint8_t clear) {
    const std::vector<uint32_t>& palette = quantizer_.palette();
    int prev = x > 0 && out[x - 1] != clear ? out[x - 1] : -1;
    while (x < end) {
        const uint32_t c = a[x] | 0xFF000000u;
        const int stop = RunEnd(a, x + 1, end, c);
        const int n = stop - x;
        if (prev >= 0 && palette[size_t(prev)] == c) {
            Fill(out, x, n, width, uint8_t(prev));
            Fill(alt, x, n, width, clear);
        } else {
            const uint8_t own = quantizer_.Map(c);
            Fill(out, x, n, width, clear);
            Fill(alt, x, n, width, palette[own] == c ? own : clear);
            prev = -1;
        }
        x = stop;
    }
}

// Pixels of one run get the index of its first pixel: they have its colour
// and, past the first, the run's own index to their left. `span` walks
// through the row's spans as CountRow noted them. kPhoto: the image is
// photo-like, and the error of its pixels is summed up for lossy coding.
template <bool kPhoto>
const uint32_t* FrameEncoder::MapRow(const uint32_t* a, int width, const uint32_t* span, uint8_t* out, uint8_t* alt,
                                     MapState& map) {
    const Quantizer::PhotoLookup lookup(quantizer_);
    int64_t error = 0;
    int last = -1;  // the last colour's index: a likely one for the next (it only saves time)
    int x = 0;
    while (x < width) {
        const uint32_t s = *span++;
        const int end = int(s >> 1);
        if (s & kUnchanged) {
            KeepRow(a, x, end, width, out, alt, map.clear);
            x = end;
            continue;
        }
        const uint32_t c = a[x];
        if (kPhoto) {
            const Quantizer::PhotoLookup::Mapped mapped = lookup.Map(c, last);
            last = mapped.index;
            error += int64_t(mapped.distance) * (end - x);
        } else {
            last = quantizer_.Map(c, last);
        }
        Fill(out, x, end - x, width, uint8_t(last));
        Fill(alt, x, end - x, width, uint8_t(last));
        x = end;
    }
    map.error += error;
    return span;
}

void FrameEncoder::Quantize(const uint32_t* before, const uint32_t* after, int stride, Rect rect, Rect placed,
                            bool any_same, ReducedImage& image) {
    // Unchanged pixels stay transparent so that the colours already shown
    // there do not shift from frame to frame.
    image.placed = placed;
    image.indices.resize(size_t(rect.width) * size_t(rect.height));
    image.alternates.resize(image.indices.size());
    quantizer_.Clear();
    if (spans_.size() < image.indices.size()) spans_.resize(image.indices.size());
    uint32_t* span = spans_.data();
    size_t unchanged = 0;
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const size_t at = size_t(y) * stride + rect.left;
        const uint32_t *a = after + at, *b = before + at;
        if (quantizer_.photo_like()) {
            span = any_same ? CountRow<true, true>(a, b, rect.width, span, unchanged)
                            : CountRow<false, true>(a, b, rect.width, span, unchanged);
        } else {
            span = any_same ? CountRow<true, false>(a, b, rect.width, span, unchanged)
                            : CountRow<false, false>(a, b, rect.width, span, unchanged);
        }
    }
    any_same = unchanged > 0;
    image.any_same = any_same;
    // Photo-like areas take the palette size of the quality setting; drawn
    // content (fewer distinct colours) keeps all 256 entries.
    const bool photo = quantizer_.photo_like();
    const int colors = photo ? photo_colors_ : 256;
    image.palette = quantizer_.Build(any_same ? colors - 1 : colors);
    MapState map;
    map.clear = uint8_t(image.palette.size());
    map.reduced = int64_t(image.indices.size() - unchanged);
    const uint32_t* row_spans = spans_.data();
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const uint32_t* a = after + size_t(y) * stride + rect.left;
        uint8_t* out = &image.indices[size_t(y - rect.top) * rect.width];
        uint8_t* alt = &image.alternates[size_t(y - rect.top) * rect.width];
        row_spans = photo ? MapRow<true>(a, rect.width, row_spans, out, alt, map)
                          : MapRow<false>(a, rect.width, row_spans, out, alt, map);
    }
    image.lossy_lzw = photo && lossy_tolerance_ > 0;
    if (image.lossy_lzw) {
        const int64_t error = map.error, reduced = map.reduced;
        Substitutes& subs = image.substitutes;
        FindSubstitutes(image.palette, int(image.palette.size()), lossy_tolerance_ * kSubstituteReach, subs);
        subs.pixels = after + size_t(rect.top) * stride + rect.left;
        subs.width = rect.width;
        subs.stride = stride;
        subs.colors = image.palette.data();
        subs.tolerance = lossy_tolerance_;
        subs.masking = masking_;
        subs.budget = std::max<int64_t>(0, std::min(error * kLossyShare / 100, reduced * lossy_floor_ - error));
    }
}

void FrameEncoder::Code(const ReducedImage& image, LzwWriter& lzw, EncodedImage& out) {
    out.lossy = true;
    out.transparent = image.any_same;
    out.transparent_index = image.any_same ? uint8_t(image.palette.size()) : 0;
    const int entries = int(image.palette.size()) + (image.any_same ? 1 : 0);
    WriteImage(image.placed, &image.palette, entries, image.indices.data(),
               image.any_same ? image.alternates.data() : nullptr, image.lossy_lzw ? &image.substitutes : nullptr,
               lzw, out);
}

EncodedImage FrameEncoder::Transparent(Rect rect) {
    EncodedImage image;
    image.transparent = true;
    image.transparent_index = 0;
    FrameEncoder encoder;
    encoder.indices_.assign(size_t(rect.width) * size_t(rect.height), 0);
    const std::vector<uint32_t> colors = {0};
    encoder.Emit(rect, &colors, 2, image);
    return image;
}

}  // namespace gif
