/*
 * Turns BMP bytes into Picture pixels and back. Every decode entry point first runs ReadLayout,
 * which parses the headers, builds the channel masks and palette, and checks that every pixel row
 * lies inside the buffer. Only after it succeeds does DecodeRows write pixels, so a rejected file
 * leaves the caller's picture untouched. ReadBmpInfo stops after that check, and DecodeBmpRows
 * also checks the requested row range. EncodeBmp does not use the decoder and always writes 32-bit
 * bottom-up BI_RGB with a 40-byte info header.
 */
#include "image/bmp.h"

#include <algorithm>
#include <cstring>

#include "base/little_endian.h"
#include "image/bgr_row.h"

namespace image {
namespace {

// A 14-byte file header, then the format's compression codes BI_RGB, BI_BITFIELDS and
// BI_ALPHABITFIELDS.
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

using base::AppendLe16;
using base::AppendLe32;
using base::ReadLe16;
using base::ReadLe32;

int32_t ReadLeI32(const uint8_t* p) { return static_cast<int32_t>(ReadLe32(p)); }

// One colour channel described by a bit mask, scaled to 8 bits.
struct Channel {
    // shift is the position of the mask's lowest set bit and bits the length of the run from
    // there, so 0x7C00 gives shift 10 and bits 5.
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // Returns false when the set bits are not contiguous, e.g. 0x0505. A zero mask is accepted and
    // leaves bits at 0, so Get yields 0 for that channel.
    bool Set(uint32_t m) {
        mask = m;
        shift = 0;
        bits = 0;
        if (m == 0) return true;
        while (!((m >> shift) & 1u)) ++shift;
        uint32_t v = m >> shift;
        while (v & 1u) {
            ++bits;
            v >>= 1;
        }
        // Any set bit left after the run makes v non-zero.
        return v == 0;  // the mask must be one run of bits
    }
    // Scales the field to 0..255. Narrower fields are stretched, so a 5-bit 31 gives 255 and 16
    // gives 16 * 255 / 31 = 131. Wider fields keep their top 8 bits, so a 10-bit 1023 gives 255.
    uint32_t Get(uint32_t px) const {
        if (bits == 0) return 0;
        uint32_t v = (px & mask) >> shift;
        if (bits >= 8) return v >> (bits - 8);
        return v * 255u / ((1u << bits) - 1u);
    }
};

// Stores the error only when the caller asked for it and returns false, so each failure is a
// single return statement.
bool Fail(BmpError e, BmpError* error) {
    if (error) *error = e;
    return false;
}

}  // namespace

const char* BmpErrorText(BmpError e) {
    switch (e) {
        case BmpError::None: return "ok";
        case BmpError::Truncated: return "file is truncated";
        case BmpError::NotBmp: return "not a BMP file";
        case BmpError::BadHeader: return "unsupported or damaged BMP header";
        case BmpError::BadSize: return "bad picture size";
        case BmpError::UnsupportedFormat: return "unsupported bit count or compression";
        case BmpError::BadPalette: return "bad palette";
        case BmpError::PixelsOutOfRange: return "pixel data runs past the end of the file";
    }
    // Reached only by a value outside the enumerators.
    return "unknown error";
}

namespace {

// Everything the headers say, checked against the buffer before a pixel
// is decoded or any memory is taken for them.
struct Layout {
    int64_t width = 0, height = 0;
    bool top_down = false;
    uint16_t bpp = 0;
    uint32_t compression = 0;
    // pixel_offset is where the first file row starts. stride is the bytes per file row, rounded
    // up to a multiple of four.
    uint64_t pixel_offset = 0, stride = 0;
    Channel red, green, blue;
    // Filled only for 1, 4 and 8 bits per pixel, and then for all 2^bpp entries, so any index the
    // pixel bits can form is initialised.
    uint32_t palette[256];
};

// Fills `out` only with values it has checked. When it returns false, some fields may already be
// written, and no caller here uses them.
bool ReadLayout(const uint8_t* data, size_t size, Layout& out, BmpError* error) {
    // Reset first so that success reports None.
    if (error) *error = BmpError::None;
    // 18 bytes cover the file header and the info header's size field, which is read below.
    if (!data || size < kFileHeaderSize + 4) return Fail(BmpError::Truncated, error);
    if (data[0] != 'B' || data[1] != 'M') return Fail(BmpError::NotBmp, error);
    const uint64_t pixel_offset = ReadLe32(data + 10);
    const uint8_t* info = data + kFileHeaderSize;
    const uint32_t info_size = ReadLe32(info);
    if (info_size != 40 && info_size != 52 && info_size != 56 && info_size != 108 && info_size != 124)
        return Fail(BmpError::BadHeader, error);
    // Each accepted size is at least 40, and 52 when the header carries masks, so this one check
    // bounds every header field read below.
    if (kFileHeaderSize + uint64_t(info_size) > size) return Fail(BmpError::Truncated, error);

    const int64_t width = ReadLeI32(info + 4);
    const int64_t raw_height = ReadLeI32(info + 8);
    const uint16_t planes = ReadLe16(info + 12);
    const uint16_t bpp = ReadLe16(info + 14);
    const uint32_t compression = ReadLe32(info + 16);
    const uint32_t colors_used = ReadLe32(info + 32);
    if (planes != 1) return Fail(BmpError::BadHeader, error);

    // Negating in 64 bits keeps INT32_MIN representable: it becomes 2147483648 and then fails the
    // side limit.
    const bool top_down = raw_height < 0;
    const int64_t height = top_down ? -raw_height : raw_height;
    // The total limit matters on its own: 32768 x 32768 passes both side checks but is 2^30
    // pixels, above 2^27.
    if (width <= 0 || height <= 0 || width > kMaxBmpSide || height > kMaxBmpSide ||
        uint64_t(width) * uint64_t(height) > kMaxBmpPixels)
        return Fail(BmpError::BadSize, error);

    // Where the palette or the masks that follow a 40-byte header start.
    uint64_t after_header = kFileHeaderSize + uint64_t(info_size);
    Channel& red = out.red;
    Channel& green = out.green;
    Channel& blue = out.blue;
    bool paletted = false;
    switch (bpp) {
        case 1: case 4: case 8:
            if (compression != kBiRgb) return Fail(BmpError::UnsupportedFormat, error);
            paletted = true;
            break;
        case 24:
            if (compression != kBiRgb) return Fail(BmpError::UnsupportedFormat, error);
            break;
        case 16: case 32:
            // Plain BI_RGB means 5-5-5 with the top bit unused at 16 bits, and 8-8-8 with the top
            // byte unused at 32 bits. These fixed masks are single runs, so Set's result is not
            // checked.
            if (compression == kBiRgb) {
                if (bpp == 16) {
                    red.Set(0x7C00);
                    green.Set(0x03E0);
                    blue.Set(0x001F);
                } else {
                    red.Set(0x00FF0000);
                    green.Set(0x0000FF00);
                    blue.Set(0x000000FF);
                }
            } else if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
                // A 40-byte header has no room for masks, so they follow it and after_header moves
                // past them. Larger headers carry them at offset 40 inside the header. An alpha
                // mask, when present, is never read.
                const uint8_t* masks = info + 40;
                if (info_size == 40) {
                    const uint64_t mask_bytes = compression == kBiBitfields ? 12 : 16;
                    if (after_header + mask_bytes > size) return Fail(BmpError::Truncated, error);
                    masks = data + after_header;
                    after_header += mask_bytes;
                }
                if (!red.Set(ReadLe32(masks)) || !green.Set(ReadLe32(masks + 4)) || !blue.Set(ReadLe32(masks + 8)))
                    return Fail(BmpError::UnsupportedFormat, error);
            } else {
                return Fail(BmpError::UnsupportedFormat, error);
            }
            break;
        default:
            return Fail(BmpError::UnsupportedFormat, error);
    }

    uint32_t* palette = out.palette;
    uint32_t palette_count = 0;
    if (paletted) {
        // At 4 bits, max_colors is 16: colors_used 0 means all 16, and more than 16 is refused.
        const uint32_t max_colors = 1u << bpp;
        palette_count = colors_used ? colors_used : max_colors;
        if (palette_count > max_colors) return Fail(BmpError::BadPalette, error);
        if (after_header + uint64_t(palette_count) * 4 > size) return Fail(BmpError::BadPalette, error);
        const uint8_t* p = data + after_header;
        // Entries are stored as B, G, R, reserved; Rgb makes each one opaque.
        for (uint32_t i = 0; i < palette_count; ++i, p += 4) palette[i] = Rgb(p[2], p[1], p[0]);
        // Indices past a short palette show black instead of reading beyond it.
        for (uint32_t i = palette_count; i < max_colors; ++i) palette[i] = 0xFF000000u;
    }

    // Rows are padded to four bytes: 3 pixels at 24 bits take 9 bytes and get a 12-byte stride.
    const uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
    // Testing pixel_offset first keeps size - pixel_offset from wrapping. The product cannot
    // overflow, because stride is at most 131072 and height at most 32768.
    if (pixel_offset > size || stride * uint64_t(height) > size - pixel_offset)
        return Fail(BmpError::PixelsOutOfRange, error);

    out.width = width;
    out.height = height;
    out.top_down = top_down;
    out.bpp = bpp;
    out.compression = compression;
    out.pixel_offset = pixel_offset;
    out.stride = stride;
    return true;
}

}  // namespace

namespace {

// The narrowing is exact: the side limits keep width and height within int, and the row check
// keeps offset and stride no larger than size.
BmpInfo InfoOf(const Layout& layout) {
    BmpInfo info;
    info.width = int(layout.width);
    info.height = int(layout.height);
    info.bits_per_pixel = layout.bpp;
    info.pixel_offset = size_t(layout.pixel_offset);
    info.stride = size_t(layout.stride);
    info.top_down = layout.top_down;
    return info;
}

// Picture rows [first, first + rows) of a file whose layout ReadLayout checked.
void DecodeRows(const uint8_t* data, const Layout& layout, int64_t first, int64_t rows, Picture& pic) {
    // Callers keep first + rows within height, so every row read lies inside the span ReadLayout
    // checked.
    const int64_t width = layout.width;
    const uint16_t bpp = layout.bpp;
    const uint32_t compression = layout.compression;
    const Channel &red = layout.red, &green = layout.green, &blue = layout.blue;
    const uint32_t* palette = layout.palette;
    const int w = int(width);
    // count is at most 2^27, so it fits size_t even in a 32-bit process.
    const size_t count = size_t(width) * size_t(rows);
    pic.width = w;
    pic.height = int(rows);
    // Storage the picture already has is written over; new storage is
    // filled row by row as it grows, so that no pixel is written twice.
    const bool in_place = pic.pixels.size() >= count;
    // When the old storage is too small, each row is decoded here and then appended to the
    // reserved vector, so reserve is the only allocation. Otherwise resize only shrinks or keeps
    // the vector, and rows are written in place.
    std::vector<uint32_t> row_pixels;
    if (in_place) {
        pic.pixels.resize(count);
    } else {
        pic.pixels.clear();
        pic.pixels.reserve(count);
        row_pixels.resize(size_t(w));
    }
    const BmpInfo info = InfoOf(layout);
    for (int64_t out_y = 0; out_y < rows; ++out_y) {
        // RowOffset counts from the top: in a bottom-up file of height 10, picture row 0 reads
        // file row 9.
        const uint8_t* row = data + info.RowOffset(int(first + out_y));
        uint32_t* out = in_place ? &pic.pixels[size_t(out_y) * size_t(w)] : row_pixels.data();
        switch (bpp) {
            case 1:
                // Bit 7 of each byte is the leftmost pixel: x = 10 uses byte 1, shift 5.
                for (int x = 0; x < w; ++x) out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                // The high nibble holds the even-numbered pixel.
                for (int x = 0; x < w; ++x) out[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
                break;
            case 8:
                for (int x = 0; x < w; ++x) out[x] = palette[row[x]];
                break;
            case 16:
                for (int x = 0; x < w; ++x) {
                    const uint32_t px = ReadLe16(row + 2 * x);
                    out[x] = 0xFF000000u | (red.Get(px) << 16) | (green.Get(px) << 8) | blue.Get(px);
                }
                break;
            case 24:
                // The row holds at least 3 * w bytes, which is all the conversion reads.
                BgrRowToPixels(row, w, out);
                break;
            case 32:
                if (compression == kBiRgb) {
                    // On a little-endian machine the file's B, G, R, X bytes load as 0xXXRRGGBB,
                    // and the OR replaces the unused top byte with full alpha.
                    std::memcpy(out, row, size_t(w) * 4);
                    for (int x = 0; x < w; ++x) out[x] |= 0xFF000000u;
                } else {
                    for (int x = 0; x < w; ++x) {
                        const uint32_t px = ReadLe32(row + 4 * x);
                        out[x] = 0xFF000000u | (red.Get(px) << 16) | (green.Get(px) << 8) | blue.Get(px);
                    }
                }
                break;
        }
        if (!in_place) pic.pixels.insert(pic.pixels.end(), row_pixels.begin(), row_pixels.end());
    }
}

}  // namespace

// Makes every check DecodeBmp makes but decodes nothing, so a caller can judge a file's size
// before spending memory on it.
std::optional<BmpInfo> ReadBmpInfo(const uint8_t* data, size_t size, BmpError* error) {
    Layout layout;
    if (!ReadLayout(data, size, layout, error)) return std::nullopt;
    return InfoOf(layout);
}

// ReadLayout runs before DecodeRows touches pic, so on failure pic is unchanged.
bool DecodeBmp(const uint8_t* data, size_t size, Picture& pic, BmpError* error) {
    Layout layout;
    if (!ReadLayout(data, size, layout, error)) return false;
    DecodeRows(data, layout, 0, layout.height, pic);
    return true;
}

bool DecodeBmpRows(const uint8_t* data, size_t size, int first, int count, Picture& rows, BmpError* error) {
    Layout layout;
    if (!ReadLayout(data, size, layout, error)) return false;
    // The sum is formed in 64 bits so that a first value near INT_MAX cannot overflow. A count of
    // 0 is accepted and yields a picture with no rows.
    if (first < 0 || count < 0 || first + int64_t(count) > layout.height) return Fail(BmpError::BadSize, error);
    DecodeRows(data, layout, first, count, rows);
    return true;
}

std::optional<Picture> DecodeBmp(const uint8_t* data, size_t size, BmpError* error) {
    Picture picture;
    if (!DecodeBmp(data, size, picture, error)) return std::nullopt;
    return picture;
}

std::vector<uint8_t> EncodeBmp(const Picture& picture) {
    // Negative sizes count as zero, so a 0 x 0 picture gives a 54-byte file holding only headers.
    const uint64_t w = uint64_t(picture.width > 0 ? picture.width : 0);
    const uint64_t h = uint64_t(picture.height > 0 ? picture.height : 0);
    const uint64_t image_bytes = w * h * 4;
    std::vector<uint8_t> out;
    // The file's size field has 32 bits, and a 32-bit process holds less;
    // a picture that does not hold its own pixels is not read either.
    if (54 + image_bytes > std::min<uint64_t>(UINT32_MAX, out.max_size()) || picture.pixels.size() < w * h) return {};
    // 54 is the 14-byte file header plus the 40-byte info header. A 32768 x 32768 picture needs
    // 2^32 pixel bytes and is refused above.
    out.reserve(54 + size_t(image_bytes));
    out.push_back('B');
    out.push_back('M');
    // Fields in order: file size, two reserved words, pixel offset, then info size, width, height,
    // planes, bit count, compression, image size, resolution in pixels per metre, colours used and
    // colours important.
    AppendLe32(out, uint32_t(54 + image_bytes));
    AppendLe32(out, 0);
    AppendLe32(out, 54);
    AppendLe32(out, 40);
    AppendLe32(out, uint32_t(w));
    AppendLe32(out, uint32_t(h));  // positive: bottom-up rows
    AppendLe16(out, 1);
    AppendLe16(out, 32);
    AppendLe32(out, kBiRgb);
    AppendLe32(out, uint32_t(image_bytes));
    AppendLe32(out, 2835);  // 72 dpi
    AppendLe32(out, 2835);
    AppendLe32(out, 0);
    AppendLe32(out, 0);
    // Four bytes per pixel keep every row a multiple of four, so no padding is written.
    const size_t row_bytes = size_t(w) * 4;
    out.resize(54 + size_t(image_bytes));
    for (size_t y = 0; y < h; ++y) {
        // File row y, counted from the bottom, holds picture row h - 1 - y.
        const uint32_t* src = &picture.pixels[size_t(h - 1 - y) * w];
        uint8_t* dst = out.data() + 54 + row_bytes * y;
        for (size_t x = 0; x < w; ++x) {
            const uint32_t px = src[x];
            // Bytes are split out by shifting, so the file holds B, G, R, A on any host.
            dst[4 * x] = uint8_t(px);
            dst[4 * x + 1] = uint8_t(px >> 8);
            dst[4 * x + 2] = uint8_t(px >> 16);
            dst[4 * x + 3] = uint8_t(px >> 24);
        }
    }
    return out;
}

}  // namespace image
