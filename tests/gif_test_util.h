/*
 * Decodes GIF bytes with giflib and replays them on a canvas the way a viewer does, so tests can
 * check the pictures shown and their durations, not just the file's structure. DecodeGif feeds the
 * bytes to giflib through ReadFromMemory, collects comments and the loop count with
 * ScanExtensions, and draws each image in turn, applying transparency and disposal. The remaining
 * helpers read files back, build unique temporary paths, wire a GifEncoder to real files, measure
 * PSNR and make repeatable test pictures.
 */
#pragma once
// Reading our GIFs back with giflib, an independent decoder, and replaying
// them the way a viewer does.
#include <gif_lib.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gif/gif_encoder.h"
#include "image/picture.h"
#include "platform/posix/files.h"

namespace giftest {

// Position, size and control data of one image as stored; transparent stays -1 when there is no
// graphics control block or it names no transparent index.
struct DecodedImage {
    int left = 0, top = 0, width = 0, height = 0;
    int disposal = 0;
    int delay = 0;
    int transparent = -1;
    bool local_table = false;
};

// One picture the viewer shows and for how long (hundredths).
struct Shown {
    image::Picture picture;  // 0 where nothing has been drawn
    int64_t duration = 0;
};

struct DecodedGif {
    bool ok = false;
    int width = 0, height = 0;
    std::string comment;  // all comment extensions, sub-blocks joined
    bool has_loop = false;
    // -1 until a loop sub-block is read, so has_loop can be true while this stays -1.
    int loop_count = -1;
    std::vector<DecodedImage> images;
    std::vector<Shown> shown;  // canvas after each image, merged when equal
};

// giflib input callback: UserData holds a data pointer and the count of bytes left; each call
// copies at most n, advances both and returns how many it copied, fewer than asked once the data
// runs out.
inline int ReadFromMemory(GifFileType* gif, GifByteType* out, int n) {
    auto* src = static_cast<std::pair<const uint8_t*, size_t>*>(gif->UserData);
    const size_t take = std::min<size_t>(size_t(n), src->second);
    std::memcpy(out, src->first, take);
    src->first += take;
    src->second -= take;
    return int(take);
}

// giflib keeps an extension's sub-blocks as separate blocks marked CONTINUE_EXT_FUNC_CODE, so
// last_function carries the function they continue and a comment split over sub-blocks is appended
// whole.
inline void ScanExtensions(const ExtensionBlock* blocks, int count, DecodedGif& out) {
    int last_function = -1;
    bool in_netscape = false;
    for (int i = 0; i < count; ++i) {
        const ExtensionBlock& b = blocks[i];
        const int function = b.Function == CONTINUE_EXT_FUNC_CODE ? last_function : b.Function;
        if (b.Function != CONTINUE_EXT_FUNC_CODE) {
            last_function = b.Function;
            // An application extension with the 11-byte identifier NETSCAPE2.0 is the looping
            // extension; its identifier block is not content, hence the continue.
            in_netscape = b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                          std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0;
            if (in_netscape) {
                out.has_loop = true;
                continue;
            }
        }
        if (function == COMMENT_EXT_FUNC_CODE) out.comment.append(reinterpret_cast<char*>(b.Bytes), b.ByteCount);
        // The loop sub-block is three bytes, 1 then a little-endian count: bytes 1, 5, 0 give 5
        // and bytes 1, 0, 1 give 256.
        if (in_netscape && b.Function == CONTINUE_EXT_FUNC_CODE && b.ByteCount == 3 && b.Bytes[0] == 1)
            out.loop_count = b.Bytes[1] | (b.Bytes[2] << 8);
    }
}

inline DecodedGif DecodeGif(const std::vector<uint8_t>& bytes) {
    DecodedGif out;
    std::pair<const uint8_t*, size_t> src(bytes.data(), bytes.size());
    int err = 0;
    GifFileType* gif = DGifOpen(&src, ReadFromMemory, &err);
    // If giflib cannot open or fully read the bytes, ok stays false.
    if (!gif) return out;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &err);
        return out;
    }
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    // The canvas starts at 0 everywhere, meaning never drawn.
    image::Picture canvas(out.width, out.height, 0u);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& im = gif->SavedImages[i];
        ScanExtensions(im.ExtensionBlocks, im.ExtensionBlockCount, out);
        DecodedImage d;
        d.left = im.ImageDesc.Left;
        d.top = im.ImageDesc.Top;
        d.width = im.ImageDesc.Width;
        d.height = im.ImageDesc.Height;
        d.local_table = im.ImageDesc.ColorMap != nullptr;
        GraphicsControlBlock gcb;
        // Images without a graphics control block keep disposal 0, delay 0 and no transparent
        // index.
        if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
            d.disposal = gcb.DisposalMode;
            d.delay = gcb.DelayTime;
            d.transparent = gcb.TransparentColor;
        }
        out.images.push_back(d);
        // A local colour table takes precedence over the global one.
        const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
        // Kept so DISPOSE_PREVIOUS can restore the canvas as it was before this image.
        const image::Picture before = canvas;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                const int idx = im.RasterBits[y * d.width + x];
                const int cx = d.left + x, cy = d.top + y;
                // Transparent pixels and pixels outside the logical screen leave the canvas
                // untouched.
                if (idx == d.transparent || cx >= out.width || cy >= out.height) continue;
                // An index past the table, or no table at all, draws black.
                const GifColorType c = map && idx < map->ColorCount ? map->Colors[idx] : GifColorType{0, 0, 0};
                canvas.at(cx, cy) = image::Rgb(c.Red, c.Green, c.Blue);
            }
        // An image that leaves the canvas unchanged adds its delay to the previous shown picture,
        // so durations per distinct picture compare equal however the images are split.
        if (!out.shown.empty() && out.shown.back().picture.pixels == canvas.pixels) {
            out.shown.back().duration += d.delay;
        } else {
            out.shown.push_back(Shown{canvas, d.delay});
        }
        // Disposal runs after the canvas was recorded, so it only affects what the next image
        // draws on; background disposal clears the rectangle to 0, clipped to the screen.
        if (d.disposal == DISPOSE_BACKGROUND) {
            for (int y = d.top; y < std::min(out.height, d.top + d.height); ++y)
                for (int x = d.left; x < std::min(out.width, d.left + d.width); ++x) canvas.at(x, y) = 0;
        } else if (d.disposal == DISPOSE_PREVIOUS) {
            canvas = before;
        }
    }
    // Extensions that follow the last image are scanned as well.
    ScanExtensions(gif->ExtensionBlocks, gif->ExtensionBlockCount, out);
    DGifCloseFile(gif, &err);
    out.ok = true;
    return out;
}

// An open failure yields an empty vector, the same as an empty file.
inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

inline bool FileExists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

inline std::string TempDir() {
    const char* dir = std::getenv("TMPDIR");
    return dir ? dir : "/tmp";
}

// A fresh path under the system temporary directory.
inline std::string TempPath(const std::string& name) {
    // The process id and a per-process counter keep paths apart across concurrent test runs and
    // repeated names within one run.
    static int counter = 0;
    return TempDir() + "/tovrik_gif_test_" + std::to_string(::getpid()) + "_" +
           std::to_string(counter++) + "_" + name;
}

// An encoder on real files: its recordings kept in the temporary
// directory, its GIFs put in place in one step.
class FileEncoder : public gif::GifEncoder {
public:
    FileEncoder() {
        gif::FileSink sink;
        // Scratch recordings are unique files in the temporary directory, and saved GIFs are
        // written through WriteFileAtomically.
        sink.create_scratch = [] { return platform::posix::CreateUniqueFile(TempDir(), "tovrik_gif_test_", ".rec"); };
        sink.write_file = platform::posix::WriteFileAtomically;
        SetFileSink(std::move(sink));
    }
};

// Peak signal-to-noise ratio over R, G, B of two pictures of one size.
inline double Psnr(const image::Picture& a, const image::Picture& b) {
    // Compares the channels at bits 0, 8 and 16 of each pixel; b must have at least as many pixels
    // as a.
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int s = 0; s < 24; s += 8) {
            const double d = double((a.pixels[i] >> s) & 255) - double((b.pixels[i] >> s) & 255);
            sum += d * d;
        }
    const double mse = sum / (3.0 * a.pixels.size());
    // Identical pictures give an mse of 0, whose log would be infinite, so they score 99; an mse
    // of 65.025 gives 10 times log10 of 1000, which is 30.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Small deterministic generator for test pictures.
struct Rng {
    uint32_t s;
    // A xorshift state of 0 stays 0 forever, so seed 0 becomes 1.
    explicit Rng(uint32_t seed) : s(seed ? seed : 1) {}
    // One 32-bit xorshift step with shifts 13, 17 and 5; the same seed always gives the same
    // sequence.
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
};

}  // namespace giftest
