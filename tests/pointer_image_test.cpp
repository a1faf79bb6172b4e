// The pointer image's bytes against its drawing, and the cursor decoder.
#include <gtest/gtest.h>

#include "image/cursor.h"
#include "resources/resources.h"

namespace {

// Read unsigned little-endian values, the byte order the cursor layout uses.
uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

// The arrow, rows 4 to 28, columns 0 to 16: X black, o white, . transparent.
const char* const kRows[] = {
    "..X..............", "..XX.............", "..XoX............", "..XooX...........",
    "..XoooX..........", "..XooooX.........", "..XoooooX........", "..XooooooX.......",
    "..XoooooooX......", "..XooooooooX.....", "..XoooooooooX....", "..XooooooooooX...",
    "..XoooooooooooX..", "..XooooooooooooX.", "..XoooooooXXXXXXX", "..XoooXoooX......",
    "..XooX.XoooX.....", "..XoX..XoooX.....", "..XX....XoooX....", "..X.....XoooX....",
    ".........XoooX...", ".........XoooX...", "..........XoooX..", "..........XoooX..",
    "...........XXX...",
};

// The 22 bytes are the 6-byte file header and one 16-byte image entry; the 40-byte bitmap header
// follows with height 64, counting colour rows and mask rows. Sizes add up as 22 + 40 + 64 (16
// palette entries) + 512 (32 rows × 16 bytes at 4 bits) + 128 (32 rows × 4 mask bytes) = 766, and
// 744 = 766 − 22.
TEST(PointerImage, HeaderFieldsMatchTheCursorLayout) {
    resources::ByteBlock f = resources::PointerImage();
    ASSERT_EQ(f.size, 766u);
    const uint8_t* p = f.data;
    EXPECT_EQ(Le16(p + 0), 0u);    // reserved
    EXPECT_EQ(Le16(p + 2), 2u);    // cursor
    EXPECT_EQ(Le16(p + 4), 1u);    // one image
    EXPECT_EQ(p[6], 32);           // width
    EXPECT_EQ(p[7], 32);           // height
    EXPECT_EQ(Le16(p + 10), 2u);   // hotspot x
    EXPECT_EQ(Le16(p + 12), 4u);   // hotspot y
    EXPECT_EQ(Le32(p + 14), 744u); // data size
    EXPECT_EQ(Le32(p + 18), 22u);  // data offset
    const uint8_t* bih = p + 22;
    EXPECT_EQ(Le32(bih), 40u);
    EXPECT_EQ(Le32(bih + 4), 32u);
    EXPECT_EQ(Le32(bih + 8), 64u);
    EXPECT_EQ(Le16(bih + 12), 1u);
    EXPECT_EQ(Le16(bih + 14), 4u);
    EXPECT_EQ(Le32(bih + 16), 0u);
    const uint8_t* palette = bih + 40;
    EXPECT_EQ(Le32(palette), 0u);                // black
    EXPECT_EQ(Le32(palette + 15 * 4), 0xFFFFFFu); // white
    EXPECT_EQ(Le32(palette + 9 * 4), 0xFF0000u);  // bright red: bytes B 0, G 0, R 255
}

TEST(PointerImage, EveryPixelMatchesTheDrawing) {
    resources::ByteBlock f = resources::PointerImage();
    // Colour bits start after the headers and the 16 × 4 palette bytes; the mask follows the 512
    // colour bytes.
    const uint8_t* colour = f.data + 22 + 40 + 64;
    const uint8_t* mask = colour + 512;
    auto cursor = image::DecodeCursor(f.data, f.size);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->hotspot_x, 2);
    EXPECT_EQ(cursor->hotspot_y, 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            char want = (y >= 4 && y <= 28 && x <= 16) ? kRows[y - 4][x] : '.';
            // Rows are stored bottom up: screen row 0 is stored row 31.
            int stored = 31 - y;
            // Two pixels per byte, the even one in the high nibble: x = 5 reads byte 2 of the row,
            // low nibble.
            int index = (colour[stored * 16 + x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
            // One mask bit per pixel, highest bit first, 4 bytes per row; a set bit means
            // transparent. For x = 10 this reads byte 1 shifted by 5.
            bool transparent = (mask[stored * 4 + x / 8] >> (7 - x % 8)) & 1;
            EXPECT_EQ(transparent, want == '.') << x << "," << y;
            EXPECT_EQ(index, want == 'o' ? 15 : 0) << x << "," << y;
            uint32_t decoded = cursor->picture.at(x, y);
            // Transparent pixels decode to 0; drawn pixels keep the top byte full, white as
            // 0xFFFFFFFF and black as 0xFF000000.
            uint32_t expect = want == '.' ? 0u : want == 'o' ? 0xFFFFFFFFu : 0xFF000000u;
            EXPECT_EQ(decoded, expect) << x << "," << y;
        }
}

TEST(CursorDecoder, RejectsMalformedFiles) {
    resources::ByteBlock f = resources::PointerImage();
    std::vector<uint8_t> good(f.data, f.data + f.size);
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    // Cuts fall in the empty file, the 6-byte header, the image entry, the bitmap header, the
    // mask, and one byte short of the end.
    for (size_t cut : {0u, 5u, 21u, 60u, 700u, 765u})
        EXPECT_FALSE(image::DecodeCursor(good.data(), cut)) << "cut at " << cut;
    // Each case changes one byte: 21 and 17 are the top bytes of the data offset and the data
    // size, and 22 + 4 is the low byte of the width 32.
    for (Case c : {Case{"type 3", 2, 3}, Case{"offset past end", 21, 0x7F}, Case{"size past end", 17, 0x7F},
                   Case{"bit count 5", 22 + 14, 5}, Case{"compressed", 22 + 16, 1}, Case{"zero width", 22 + 4, 0}}) {
        std::vector<uint8_t> bad = good;
        bad[c.offset] = c.value;
        EXPECT_FALSE(image::DecodeCursor(bad.data(), bad.size())) << c.what;
    }
}

}  // namespace
