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

// Bits of a colour table holding `entries` entries (at least 2 entries).
int ColorTableBits(int entries);

// The file's global colour table. Screens repeat their colours from frame to
// frame, so images whose colours are there (or fit in its free entries) leave
// out a table of their own. It only grows: indices handed out stay valid,
// and it is written out when the file is.
struct GlobalPalette {
    ExactPalette colors{256};
    // Entries to write: one spare past the colours when there is room, as
    // an image may have taken it as its transparent index.
    int entries() const { return colors.size() < 256 ? colors.size() + 1 : 256; }
};

struct EncodedImage {
    std::vector<uint8_t> bytes;  // image descriptor, colour table if any, image data
    bool transparent = false;    // the graphic control extension names transparent_index
    uint8_t transparent_index = 0;
    bool lossy = false;          // colours were reduced
};

// An image of reduced colours between FrameEncoder::Quantize and Code.
// Its substitutes point into `palette` and into the frame's pixels: it
// stays in place, and the pixels stay alive, until it is coded.
struct ReducedImage {
    Rect placed;
    bool any_same = false;  // unchanged pixels take the index past the palette
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indices;  // placed.width * placed.height
    // Per pixel, an index that shows it as well as `indices` does: an
    // unchanged pixel may be drawn transparent or in its own colour.
    std::vector<uint8_t> alternates;
    bool lossy_lzw = false;        // code with `substitutes`
    Substitutes substitutes;
};

// How close reduced images stay to the screen, 0..100. At 100 every
// pixel of a reduced image shows its nearest palette colour; lower values
// trade closeness for bytes in photo-like areas. The default keeps every
// frame of the real-screen benchmark at least as close as ffmpeg's
// screen-tuned output (PSNR +1.6 dB, SSIM +0.0007 or more) and draws no
// streaks.
constexpr int kDefaultQuality = 75;

class FrameEncoder {
public:
    FrameEncoder();
    void SetQuality(int quality);
    // Encodes `after` inside `rect`; `before` is what the viewer shows now,
    // and pixels equal in both may be left transparent. Both buffers have
    // rows of `stride` pixels and are addressed with the rect's coordinates;
    // `placed` is where the image goes on screen (same size).
    // The exact ways first: false, leaving `image` alone, when the area has
    // too many colours. `any_same` tells whether some pixel is unchanged;
    // when false is returned, whether one may be (the scan stops once the
    // colours overflow: Quantize, which compares every pixel anyway, finds
    // out).
    // `global` may be null; colours the chosen image adds to it are kept.
    bool EncodeExact(const uint32_t* before, const uint32_t* after, int stride, Rect rect, Rect placed,
                     GlobalPalette* global, EncodedImage& image, bool& any_same);
    // Otherwise reduced colours with a table of their own, in two steps that
    // may run on different threads. Quantize builds the palette (from this
    // encoder's last one when the colours allow) and the indices: images go
    // through one encoder in order. `rect` addresses the buffers, `placed` is
    // where the image goes on screen (same size); `any_same` is false when
    // no pixel is unchanged (EncodeExact's answer). Code needs nothing but
    // the image.
    void Quantize(const uint32_t* before, const uint32_t* after, int stride, Rect rect, Rect placed, bool any_same,
                  ReducedImage& image);
    static void Code(const ReducedImage& image, LzwWriter& lzw, EncodedImage& out);

    // A fully transparent image: placeholder and continuation frames.
    static EncodedImage Transparent(Rect rect);

private:
    enum class Keep { All, Changed };
    // Reduce, row by row: colours into the quantizer, then indices out
    // (with the error of photo-like images, for lossy coding).
    struct MapState {
        uint8_t clear = 0;  // index of unchanged pixels
        int64_t error = 0;
        int64_t reduced = 0;  // changed pixels
    };
    // Both write or read a row's spans from `span` on and return where the
    // next row's begin. CountRow adds the row's unchanged pixels to
    // `unchanged`; kPhoto: the quantizer was photo-like before the row.
    template <bool kAnySame, bool kPhoto>
    uint32_t* CountRow(const uint32_t* a, const uint32_t* b, int width, uint32_t* span, size_t& unchanged);
    template <bool kPhoto>
    const uint32_t* MapRow(const uint32_t* a, int width, const uint32_t* span, uint8_t* out, uint8_t* alt,
                           MapState& map);
    void KeepRow(const uint32_t* a, int x, int end, int width, uint8_t* out, uint8_t* alt, uint8_t clear);
    // The rows CountRow went through, as spans: end << 1, plus kUnchanged
    // for unchanged pixels; else a run of one colour. At most one per pixel.
    static constexpr uint32_t kUnchanged = 1;
    std::vector<uint32_t> spans_;
    // Fills indices_ from `palette`; with Keep::Changed unchanged pixels get
    // `transparent`.
    void Index(const uint32_t* before, const uint32_t* after, int stride, Rect rect, const ExactPalette& palette,
               Keep keep, uint8_t transparent);
    // Writes the image of indices_; a null `colors` means the global table is used.
    void Emit(Rect rect, const std::vector<uint32_t>* colors, int entries, EncodedImage& image);
    static void WriteImage(Rect rect, const std::vector<uint32_t>* colors, int entries, const uint8_t* indices,
                           const uint8_t* alternates, const Substitutes* subs, LzwWriter& lzw, EncodedImage& image);
    bool KeepSmaller(EncodedImage& best, bool& have_best, EncodedImage& candidate);
    // Encodes with the global table grown by the colours of `needed` it
    // lacks; the table is left as it was. False if they do not fit.
    bool TryGlobal(const uint32_t* before, const uint32_t* after, int stride, Rect rect, Rect placed,
                   GlobalPalette& global, const ExactPalette& needed, Keep keep, EncodedImage& out);

    int photo_colors_ = 256;   // palette entries of photo-like images, see SetQuality
    int lossy_tolerance_ = 0;  // 0: no lossy LZW
    int lossy_floor_ = 0;
    int masking_ = 0;          // Substitutes::masking
    ExactPalette all_colors_{256};
    ExactPalette changed_colors_{255};
    Quantizer quantizer_;
    LzwWriter lzw_;
    std::vector<uint8_t> indices_;
};

}  // namespace gif
