// BMP decoding of hand-built files, and refusal of damaged ones.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "image/bmp.h"

namespace {

using image::BmpError;

// Fields of a BMP file; Build lays them out as the format says.
struct BmpFile {
    // Sizes above 40 make Build put the masks inside the header and zero-pad it to this length;
    // 108 and 124 are used below for V4 and V5 headers.
    uint32_t header_size = 40;
    // A positive height stores the bottom row first and a negative one the top row first, as the
    // cases below expect.
    int32_t width = 0, height = 0;
    uint16_t planes = 1, bpp = 24;
    uint32_t compression = 0;
    uint32_t colors_used = 0;
    std::vector<uint32_t> masks;    // R, G, B[, A]: inside V4/V5 headers, else after the header
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<std::vector<uint8_t>> rows;  // in file order, without padding
};

// The low byte of v goes first, and only the low `bytes` bytes are written, so Put(out, 2835, 4)
// appends 13 0B 00 00.
void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Lays out the 14-byte file header, the info header, then the masks (for 40-byte headers) and
// palette, then the rows. The file size and pixel-offset fields are computed from the parts, so a
// case only names what it changes.
std::vector<uint8_t> Build(const BmpFile& f) {
    std::vector<uint8_t> info;
    Put(info, f.header_size, 4);
    Put(info, uint32_t(f.width), 4);
    Put(info, uint32_t(f.height), 4);
    Put(info, f.planes, 2);
    Put(info, f.bpp, 2);
    Put(info, f.compression, 4);
    Put(info, 0, 4);
    Put(info, 2835, 4);
    Put(info, 2835, 4);
    Put(info, f.colors_used, 4);
    Put(info, 0, 4);
    std::vector<uint8_t> extra;
    // With header_size 40 the masks follow the header in `extra`, ahead of the palette; with a
    // larger header they fill its first bytes past the 40.
    for (uint32_t m : f.masks) Put(f.header_size > 40 ? info : extra, m, 4);
    // Never shrinks the 40 bytes already written, so header_size 20 still gives a full 40-byte
    // structure that only claims 20.
    info.resize(std::max<size_t>(info.size(), f.header_size), 0);
    for (uint32_t c : f.palette) Put(extra, c, 4);

    std::vector<uint8_t> pixels;
    // pixels holds a multiple of four bytes before each row, so the padding loop pads each row on
    // its own: a 3-pixel 24-bit row of 9 bytes gets 3 zero bytes.
    for (const auto& row : f.rows) {
        pixels.insert(pixels.end(), row.begin(), row.end());
        while (pixels.size() % 4) pixels.push_back(0);
    }
    std::vector<uint8_t> out = {'B', 'M'};
    const uint32_t offset = uint32_t(14 + info.size() + extra.size());
    Put(out, offset + uint32_t(pixels.size()), 4);
    Put(out, 0, 4);
    Put(out, offset, 4);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// Drops alpha so comparisons see 0xRRGGBB; the tests check alpha separately.
std::vector<uint32_t> Pixels(const image::Picture& p) {
    std::vector<uint32_t> v;
    for (uint32_t px : p.pixels) v.push_back(px & 0x00FFFFFFu);
    return v;
}

struct GoodCase {
    const char* name;
    BmpFile file;
    int width, height;
    std::vector<uint32_t> want;  // 0xRRGGBB, top row first
};

std::vector<GoodCase> EveryLayout() {
    const uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0, Y = 0x808000;
    std::vector<GoodCase> cases;
    {
        BmpFile f;
        f.bpp = 1, f.width = 10, f.height = 2, f.palette = {K, W};
        f.rows = {{0xFF, 0xC0}, {0xA5, 0x40}};  // bottom row first
        // The top row is the second one stored, A5 40, whose first ten bits 1010010101 give W K W
        // K K W K W K W with palette index 1 as W.
        cases.push_back({"1-bit, bottom-up, row wider than a byte", f, 10, 2,
                         {W, K, W, K, K, W, K, W, K, W, W, W, W, W, W, W, W, W, W, W}});
    }
    {
        BmpFile f;
        f.bpp = 4, f.width = 3, f.height = 1, f.colors_used = 3, f.palette = {R, G, B};
        f.rows = {{0x21, 0x00}};
        // Index 2, then 1, then 0: the high nibble of each byte is the earlier pixel.
        cases.push_back({"4-bit, short palette", f, 3, 1, {B, G, R}});
    }
    {
        BmpFile f;
        f.bpp = 8, f.width = 2, f.height = -2, f.colors_used = 2, f.palette = {Y, G};
        // Top-down, so the first stored row {1, 0} is the top, G then Y; index 200 lies past the
        // two palette entries.
        f.rows = {{1, 0}, {0, 200}};
        cases.push_back({"8-bit, top-down, index past the palette is black", f, 2, 2, {G, Y, Y, K}});
    }
    {
        BmpFile f;
        f.bpp = 24, f.width = 3, f.height = 2;
        // Stored bytes are blue, green, red, and the first stored row is the bottom, so 0, 0, 255
        // is R at the bottom-left.
        f.rows = {{0, 0, 255, 0, 255, 0, 255, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
        cases.push_back({"24-bit with row padding", f, 3, 2, {0x030201, 0x060504, 0x090807, R, G, B}});
    }
    {
        BmpFile f;
        f.bpp = 32, f.width = 2, f.height = 1;
        f.rows = {{1, 2, 3, 0, 4, 5, 6, 0}};
        cases.push_back({"32-bit, alpha 0 is ignored", f, 2, 1, {0x030201, 0x060504}});
    }
    {
        BmpFile f;
        f.bpp = 32, f.width = 2, f.height = 1, f.compression = 3;
        // Masks in R, G, B order: the bytes 0, 0x11, 0x22, 0x33 read as 0x33221100, whose masked
        // bytes give 0x11, 0x22, 0x33.
        f.masks = {0x0000FF00, 0x00FF0000, 0xFF000000};
        f.rows = {{0, 0x11, 0x22, 0x33, 0, 1, 2, 3}};
        cases.push_back({"32-bit bitfields after a 40-byte header", f, 2, 1, {0x112233, 0x010203}});
    }
    {
        BmpFile f;
        f.header_size = 124, f.bpp = 32, f.width = 1, f.height = -2, f.compression = 3;
        f.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        f.rows = {{0x10, 0x20, 0x30, 0x00}, {0xAA, 0xBB, 0xCC, 0xFF}};
        cases.push_back({"V5 header, masks inside it", f, 1, 2, {0x302010, 0xCCBBAA}});
    }
    {
        BmpFile f;
        f.header_size = 108, f.bpp = 16, f.width = 2, f.height = 1, f.compression = 3;
        f.masks = {0xF800, 0x07E0, 0x001F, 0};
        // 00 F8 reads as 0xF800, every red bit set, which must widen to 0xFF; 1F 00 reads as
        // 0x001F, full blue.
        f.rows = {{0x00, 0xF8, 0x1F, 0x00}};
        cases.push_back({"V4 header, 16-bit 5-6-5", f, 2, 1, {R, B}});
    }
    {
        BmpFile f;
        f.bpp = 16, f.width = 1, f.height = 1;
        // E0 03 reads as 0x03E0, the middle five bits of 5-5-5, which without masks must decode as
        // full green.
        f.rows = {{0xE0, 0x03}};
        cases.push_back({"16-bit 5-5-5 without masks", f, 1, 1, {G}});
    }
    return cases;
}

TEST(Bmp, DecodesEveryLayout) {
    for (const GoodCase& c : EveryLayout()) {
        SCOPED_TRACE(c.name);
        const auto bytes = Build(c.file);
        // Preset to a failure so the check below proves that the decoder writes None on success.
        BmpError error = BmpError::NotBmp;
        const auto pic = image::DecodeBmp(bytes.data(), bytes.size(), &error);
        ASSERT_TRUE(pic.has_value()) << image::BmpErrorText(error);
        EXPECT_EQ(error, BmpError::None);
        EXPECT_EQ(pic->width, c.width);
        EXPECT_EQ(pic->height, c.height);
        EXPECT_EQ(Pixels(*pic), c.want);
        for (uint32_t px : pic->pixels) EXPECT_EQ(px >> 24, 0xFFu);
    }
}

// Decoding into a picture, as the recorder does frame after frame: into
// one that held a larger picture (its storage is written over) and into an
// empty one (it grows row by row). Nothing of the earlier picture may show
// through.
TEST(Bmp, DecodingIntoAPictureReplacesWhatItHeld) {
    // 1200 pixels, more than any case needs, so the reuse branch always starts with storage large
    // enough to keep.
    image::Picture large(40, 30, 0xFF123456u);
    for (const GoodCase& c : EveryLayout()) {
        SCOPED_TRACE(c.name);
        const auto bytes = Build(c.file);
        for (bool reuse : {true, false}) {
            SCOPED_TRACE(reuse ? "into a larger picture" : "into an empty picture");
            image::Picture pic = reuse ? large : image::Picture{};
            // Taken after the copy above, so it is the address of this picture's own storage.
            const uint32_t* storage = pic.pixels.data();
            BmpError error = BmpError::NotBmp;
            ASSERT_TRUE(image::DecodeBmp(bytes.data(), bytes.size(), pic, &error)) << image::BmpErrorText(error);
            EXPECT_EQ(error, BmpError::None);
            EXPECT_EQ(pic.width, c.width);
            EXPECT_EQ(pic.height, c.height);
            EXPECT_EQ(Pixels(pic), c.want);
            for (uint32_t px : pic.pixels) EXPECT_EQ(px >> 24, 0xFFu);
            if (reuse) {
                EXPECT_EQ(pic.pixels.data(), storage) << "storage that was large enough is kept";
            }
        }
    }

    // A file that fails leaves the picture as it was.
    image::Picture pic = large;
    // The first case's last stored row has two pixel bytes and two padding bytes; losing one
    // padding byte must still fail, so each row's full padded length is required.
    auto damaged = Build(EveryLayout().front().file);
    damaged.resize(damaged.size() - 1);
    BmpError error = BmpError::None;
    EXPECT_FALSE(image::DecodeBmp(damaged.data(), damaged.size(), pic, &error));
    EXPECT_EQ(error, BmpError::PixelsOutOfRange);
    EXPECT_EQ(pic.width, large.width);
    EXPECT_EQ(pic.height, large.height);
    EXPECT_EQ(pic.pixels, large.pixels);
}

// A range of rows, as tovrik-gif decodes only the rows that changed: the
// same pixels as those rows of the whole picture, counted from the top
// whichever way the file stores them; a range outside the picture fails.
TEST(Bmp, DecodesAnyRangeOfRowsCountedFromTheTop) {
    for (const GoodCase& c : EveryLayout()) {
        SCOPED_TRACE(c.name);
        const auto bytes = Build(c.file);
        // Every start from 0 to the height and every count that fits, including empty ranges and a
        // start equal to the height.
        for (int first = 0; first <= c.height; ++first)
            for (int count = 0; first + count <= c.height; ++count) {
                SCOPED_TRACE(testing::Message() << "rows " << first << " + " << count);
                // Begins larger and full of another colour, so the size and pixels checked below
                // must all come from the decode.
                image::Picture rows(40, 30, 0xFF123456u);
                BmpError error = BmpError::NotBmp;
                ASSERT_TRUE(image::DecodeBmpRows(bytes.data(), bytes.size(), first, count, rows, &error));
                EXPECT_EQ(error, BmpError::None);
                EXPECT_EQ(rows.width, c.width);
                EXPECT_EQ(rows.height, count);
                // want lists the top row first, so row `first` starts first * width pixels in.
                const auto from = c.want.begin() + ptrdiff_t(first) * c.width;
                EXPECT_EQ(Pixels(rows), std::vector<uint32_t>(from, from + ptrdiff_t(count) * c.width));
            }
        // A negative start, a negative count, a start at the height, one row too many, and a range
        // running one past the bottom.
        for (const auto& [first, count] : std::vector<std::pair<int, int>>{
                 {-1, 1}, {0, -1}, {c.height, 1}, {0, c.height + 1}, {1, c.height}}) {
            image::Picture rows(2, 2, 0xFF123456u);
            BmpError error = BmpError::None;
            EXPECT_FALSE(image::DecodeBmpRows(bytes.data(), bytes.size(), first, count, rows, &error))
                << first << " + " << count;
            EXPECT_EQ(error, BmpError::BadSize);
            EXPECT_EQ(rows.pixels, std::vector<uint32_t>(4, 0xFF123456u)) << "a refused range leaves the picture";
        }
    }
}

TEST(Bmp, EncodeWritesBottomUp32BitAndReadsBack) {
    image::Picture p(3, 2);
    p.pixels = {0xFF010203, 0xFF040506, 0x00070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112};
    const auto bytes = image::EncodeBmp(p);
    ASSERT_EQ(bytes.size(), 54u + 3 * 2 * 4);
    auto u32 = [&](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24); };
    // Offsets after the 14-byte file header and 40-byte info header: 2 file size, 10 pixel offset,
    // 14 header size, 22 height, 28 bits per pixel, 30 compression.
    EXPECT_EQ(u32(2), bytes.size());
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(int32_t(u32(22)), 2);  // positive height: bottom row first
    EXPECT_EQ(bytes[28], 32);
    EXPECT_EQ(u32(30), 0u);
    EXPECT_EQ(u32(54), 0xFF0A0B0Cu);  // first stored pixel: bottom-left
    const auto back = image::DecodeBmp(bytes.data(), bytes.size());
    ASSERT_TRUE(back.has_value());
    // Pixel 2 was written with alpha 0, yet decoding returns every pixel opaque, so the expected
    // values get full alpha first.
    for (uint32_t& px : p.pixels) px |= 0xFF000000u;
    EXPECT_EQ(back->pixels, p.pixels);
}

TEST(Bmp, EncodeRefusesPicturesItCannotWrite) {
    // Sizes whose file would pass the 32-bit size field (and whose byte
    // count wraps in 32 bits), and pictures that lack their pixels: no
    // bytes, and no pixel read.
    struct Case {
        int width, height;
        size_t pixels;
    };
    // 32768 * 32768 * 4 bytes is exactly 2^32, wrapping to 0; 65536 * 16385 * 4 is 2^32 + 262144;
    // 65535 * 65535 * 4 is also past 2^32; 3 x 2 with 5 pixels lacks a pixel.
    for (const Case& c : {Case{32768, 32768, 0}, Case{65536, 16385, 0}, Case{65535, 65535, 0}, Case{3, 2, 5}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        image::Picture p;
        p.width = c.width;
        p.height = c.height;
        p.pixels.assign(c.pixels, 0xFF000000u);
        EXPECT_TRUE(image::EncodeBmp(p).empty());
    }
}

// 5 x 3 and bottom-up, with a full 256-entry palette and every row five bytes of index 7 padded to
// eight: 14 + 40 + 1024 + 24 = 1102 bytes.
BmpFile ValidEightBit() {
    BmpFile f;
    f.bpp = 8, f.width = 5, f.height = 3, f.palette = std::vector<uint32_t>(256, 0x123456);
    f.rows = std::vector<std::vector<uint8_t>>(3, std::vector<uint8_t>(5, 7));
    return f;
}

void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

TEST(Bmp, DamagedFilesAreRefused) {
    struct BadCase {
        const char* name;
        std::function<std::vector<uint8_t>()> make;
        BmpError want;
    };
    // `with` edits fields that Build lays out; `patched` overwrites a raw field after Build, at
    // byte 10 (pixel offset), 14 (header size) or 22 (height), for values Build cannot write, such
    // as a header size of 12 that Build would still pad to 40.
    auto with = [](std::function<void(BmpFile&)> change) {
        return [change] {
            BmpFile f = ValidEightBit();
            change(f);
            return Build(f);
        };
    };
    auto patched = [](size_t at, uint32_t v) {
        return [at, v] {
            auto b = Build(ValidEightBit());
            Set32(b, at, v);
            return b;
        };
    };
    // Cutting to 40 bytes keeps the file header and only 26 bytes of the info header. INT_MIN has
    // no positive counterpart in 32 bits, adding the pixel bytes to an offset of 0xFFFFFFF0 passes
    // 2^32, and 4000 rows of 8 bytes need 32000 bytes.
    const BadCase cases[] = {
        {"only the file header", [] { auto b = Build(ValidEightBit()); b.resize(14); return b; }, BmpError::Truncated},
        {"info header cut short", [] { auto b = Build(ValidEightBit()); b.resize(40); return b; }, BmpError::Truncated},
        {"no signature", [] { auto b = Build(ValidEightBit()); b[0] = 'P'; return b; }, BmpError::NotBmp},
        {"header size 20", with([](BmpFile& f) { f.header_size = 20; }), BmpError::BadHeader},
        {"header size 12 (OS/2)", patched(14, 12), BmpError::BadHeader},
        {"two planes", with([](BmpFile& f) { f.planes = 2; }), BmpError::BadHeader},
        {"zero width", with([](BmpFile& f) { f.width = 0; }), BmpError::BadSize},
        {"negative width", with([](BmpFile& f) { f.width = -5; }), BmpError::BadSize},
        {"zero height", with([](BmpFile& f) { f.height = 0; }), BmpError::BadSize},
        {"most negative height", with([](BmpFile& f) { f.height = INT_MIN; }), BmpError::BadSize},
        {"huge width", with([](BmpFile& f) { f.width = 1 << 30; }), BmpError::BadSize},
        {"too many pixels", with([](BmpFile& f) { f.width = 30000, f.height = -30000; }), BmpError::BadSize},
        {"7 bits per pixel", with([](BmpFile& f) { f.bpp = 7; }), BmpError::UnsupportedFormat},
        {"0 bits per pixel", with([](BmpFile& f) { f.bpp = 0; }), BmpError::UnsupportedFormat},
        {"RLE8", with([](BmpFile& f) { f.compression = 1; }), BmpError::UnsupportedFormat},
        {"bitfields on 24-bit",
         [] {
             BmpFile f;
             f.bpp = 24, f.width = 1, f.height = 1, f.compression = 3, f.masks = {0xFF, 0xFF00, 0xFF0000};
             f.rows = {{1, 2, 3}};
             return Build(f);
         },
         BmpError::UnsupportedFormat},
        {"mask with a gap",
         [] {
             BmpFile f;
             f.bpp = 32, f.width = 1, f.height = 1, f.compression = 3, f.masks = {0xF0F00000, 0xFF00, 0xFF};
             f.rows = {{1, 2, 3, 4}};
             return Build(f);
         },
         BmpError::UnsupportedFormat},
        {"masks cut off",
         [] {
             BmpFile f;
             f.bpp = 32, f.width = 1, f.height = 1, f.compression = 3;
             auto b = Build(f);
             // With no masks the 58-byte file grows by two zero bytes, leaving 6 bytes after the
             // 40-byte header where three 4-byte masks belong.
             b.resize(14 + 40 + 6);
             return b;
         },
         BmpError::Truncated},
        {"palette larger than 8 bits allow", with([](BmpFile& f) { f.colors_used = 300; }), BmpError::BadPalette},
        {"palette past the end",
         [] {
             auto b = Build(ValidEightBit());
             // 100 bytes after the headers, against the 1024 that a 256-entry palette needs.
             b.resize(14 + 40 + 100);
             return b;
         },
         BmpError::BadPalette},
        {"pixel offset past the end", patched(10, 100000), BmpError::PixelsOutOfRange},
        {"pixel offset near 4 GB", patched(10, 0xFFFFFFF0u), BmpError::PixelsOutOfRange},
        {"last row one byte short",
         [] {
             auto b = Build(ValidEightBit());
             b.pop_back();
             return b;
         },
         BmpError::PixelsOutOfRange},
        {"height larger than the rows stored", patched(22, 4000), BmpError::PixelsOutOfRange},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = c.make();
        // An exact-size copy, so that a read past the end is caught by the
        // address sanitizer or valgrind.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        BmpError error = BmpError::None;
        EXPECT_FALSE(image::DecodeBmp(exact.get(), bytes.size(), &error).has_value());
        EXPECT_EQ(error, c.want) << image::BmpErrorText(error);
        // The header check alone finds the same fault.
        BmpError header_error = BmpError::None;
        // Each case must be found from the headers and the buffer length alone, since the header
        // check is expected to report the same error.
        EXPECT_FALSE(image::ReadBmpInfo(exact.get(), bytes.size(), &header_error).has_value());
        EXPECT_EQ(header_error, c.want);
    }
}

TEST(Bmp, HeaderInfoTellsSizeAndDepthOfValidFiles) {
    BmpFile one_bit;
    one_bit.bpp = 1, one_bit.width = 9, one_bit.height = -2, one_bit.palette = {0, 0xFFFFFF};
    one_bit.rows = std::vector<std::vector<uint8_t>>(2, std::vector<uint8_t>(2, 0xAA));
    BmpFile eight = ValidEightBit();
    struct Case {
        BmpFile file;
        int width, height, bits;
    };
    // The 1-bit file is stored top-down with height -2, yet 2 is reported, so height is the row
    // count in either order.
    for (const Case& c : {Case{one_bit, 9, 2, 1}, Case{eight, 5, 3, 8}}) {
        const auto bytes = Build(c.file);
        const auto info = image::ReadBmpInfo(bytes.data(), bytes.size());
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->width, c.width);
        EXPECT_EQ(info->height, c.height);
        EXPECT_EQ(info->bits_per_pixel, c.bits);
    }
}

TEST(Bmp, EveryPrefixOfValidFilesIsRefused) {
    BmpFile v5;
    v5.header_size = 124, v5.bpp = 32, v5.width = 3, v5.height = 2, v5.compression = 3;
    v5.masks = {0xFF0000, 0xFF00, 0xFF, 0};
    v5.rows = std::vector<std::vector<uint8_t>>(2, std::vector<uint8_t>(12, 9));
    for (const BmpFile& f : {ValidEightBit(), v5}) {
        const auto full = Build(f);
        ASSERT_TRUE(image::DecodeBmp(full.data(), full.size()).has_value());
        for (size_t n = 0; n < full.size(); ++n) {
            // One byte more than n so that n = 0 still allocates; only the first n bytes are
            // copied and passed.
            std::unique_ptr<uint8_t[]> exact(new uint8_t[n + 1]);
            std::copy(full.begin(), full.begin() + n, exact.get());
            EXPECT_FALSE(image::DecodeBmp(exact.get(), n).has_value()) << n;
        }
    }
    // A null pointer with zero length must be refused.
    EXPECT_FALSE(image::DecodeBmp(nullptr, 0).has_value());
}

}  // namespace

// 24-bit rows of every width around the decoder's blocks of pixels, each
// pixel's bytes distinct, both row orders. The file ends at the last
// pixel's byte (no trailing padding when the row is a multiple of four
// bytes): the copy on the heap is exactly that long, so a read past it is
// caught under the address sanitizer.
TEST(Bmp, Decodes24BitRowsOfEveryWidthUpToTheBuffersEnd) {
    // At widths that are multiples of four each row is a multiple of four bytes, so Build adds no
    // padding and the last pixel byte is the file's last byte.
    for (int width = 1; width <= 50; ++width) {
        for (int height : {2, -2}) {
            SCOPED_TRACE("width " + std::to_string(width) + (height < 0 ? ", top-down" : ", bottom-up"));
            BmpFile f;
            f.width = width, f.height = height;
            std::vector<uint32_t> want(size_t(2 * width));
            for (int file_row = 0; file_row < 2; ++file_row) {
                std::vector<uint8_t> row;
                // Top-down files store the top row first; bottom-up ones store it second.
                const int shown_row = height < 0 ? file_row : 1 - file_row;
                for (int x = 0; x < width; ++x) {
                    // uint8_t wraps each value modulo 256; the 100 per file row keeps the two
                    // rows' green values apart at each x.
                    const uint8_t b = uint8_t(7 * x + 1), g = uint8_t(11 * x + 100 * file_row + 2), r = uint8_t(255 - 5 * x);
                    row.insert(row.end(), {b, g, r});
                    want[size_t(shown_row * width + x)] = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
                }
                f.rows.push_back(row);
            }
            const auto built = Build(f);
            const std::unique_ptr<uint8_t[]> exact(new uint8_t[built.size()]);
            std::copy(built.begin(), built.end(), exact.get());
            BmpError error = BmpError::NotBmp;
            const auto pic = image::DecodeBmp(exact.get(), built.size(), &error);
            ASSERT_TRUE(pic.has_value()) << image::BmpErrorText(error);
            EXPECT_EQ(Pixels(*pic), want);
            for (uint32_t px : pic->pixels) EXPECT_EQ(px >> 24, 0xFFu);
        }
    }
}
