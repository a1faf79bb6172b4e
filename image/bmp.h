#pragma once
// BMP files: the screen snapshot and canvas format of the recorder.
//
// Decoding accepts BITMAPINFOHEADER and the V2..V5 headers with 1/4/8-bit
// palettes, 16/24/32-bit pixels, bottom-up or top-down rows, BI_RGB and
// BI_BITFIELDS. Every size and offset is checked against the buffer; anything
// that does not fit is an error, never a read past the end. Alpha in the file
// is ignored: screen captures often store 0 there, so every decoded pixel is
// opaque.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "image/picture.h"

namespace image {

enum class BmpError {
    None,
    Truncated,          // shorter than the headers it announces
    NotBmp,             // no "BM" signature
    BadHeader,          // unknown info header size, planes != 1
    BadSize,            // zero, negative or too large width/height
    UnsupportedFormat,  // bit count or compression not handled
    BadPalette,         // palette count larger than the bit depth allows or past the end
    PixelsOutOfRange,   // pixel rows run past the end of the data
};

const char* BmpErrorText(BmpError e);

// Largest picture accepted, in pixels per side and in total.
constexpr int kMaxBmpSide = 32768;
constexpr uint64_t kMaxBmpPixels = uint64_t(1) << 27;

// What the headers say, after every check DecodeBmp makes before it takes
// memory for pixels: whether a file is worth decoding.
struct BmpInfo {
    int width = 0, height = 0;
    int bits_per_pixel = 0;
    // Where the pixel rows lie: two files whose bytes before the rows are
    // the same show the same pixels wherever their row bytes are the same.
    size_t pixel_offset = 0;
    size_t stride = 0;      // bytes from one row to the next, padding included
    bool top_down = false;  // row 0 of the file is the top row of the picture

    // Where the picture's row y, counted from the top, begins in the file.
    size_t RowOffset(int y) const { return pixel_offset + stride * size_t(top_down ? y : height - 1 - y); }
};
std::optional<BmpInfo> ReadBmpInfo(const uint8_t* data, size_t size, BmpError* error = nullptr);

std::optional<Picture> DecodeBmp(const uint8_t* data, size_t size, BmpError* error = nullptr);
// The same into `picture`, reusing its pixel storage when it is large
// enough (frame after frame of one size then costs no allocation). On
// failure `picture` is left as it was.
bool DecodeBmp(const uint8_t* data, size_t size, Picture& picture, BmpError* error = nullptr);
// Only the picture's rows [first, first + count), counted from the top,
// into `rows` (as wide as the picture, `count` high), in the same way.
// A range outside the picture is BadSize.
bool DecodeBmpRows(const uint8_t* data, size_t size, int first, int count, Picture& rows,
                   BmpError* error = nullptr);

// 32-bit bottom-up BI_RGB file with a BITMAPINFOHEADER; pixels stored as
// they are in the picture (B, G, R, A bytes). Empty when the file would
// exceed the format's 4 GiB (or what this process can hold in one block)
// or the picture lacks pixels for its size.
std::vector<uint8_t> EncodeBmp(const Picture& picture);

}  // namespace image
