// Pictures as frames are composed: a rectangle copied out of a screen, a
// masked picture drawn inside a clip, and rows filled from a capture.
#include <gtest/gtest.h>

#include <ostream>

#include "image/canvas.h"
#include "image/picture.h"
#include "platform/fake/fake_platform.h"

namespace {

constexpr uint32_t kOutside = 0xFFFFFFFFu;
constexpr uint32_t kStale = 0x12345678u;  // storage that still holds something else

struct CopyCase {
    const char* what;
    image::Rect from;
    int into_width, into_height;
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.what; }

class PictureCopy : public ::testing::TestWithParam<CopyCase> {};

// Every pixel is the source pixel it maps to when that lies on the source,
// and the outside colour everywhere else: never what the storage held.
TEST_P(PictureCopy, EveryPixelIsTheSourceOrTheOutsideColour) {
    const CopyCase& c = GetParam();
    const int source_w = 40, source_h = 30;
    const image::Picture source = fake::CoordinateScreen(source_w, source_h, 7);
    image::Picture into(c.into_width, c.into_height, kStale);
    const image::Rect copied = image::CopyRect(source, c.from, into, kOutside);
    int on_source_count = 0;
    for (int y = 0; y < c.into_height; ++y)
        for (int x = 0; x < c.into_width; ++x) {
            const int sx = c.from.left + x, sy = c.from.top + y;
            const bool on_source = x < c.from.width && y < c.from.height && sx >= 0 && sy >= 0 && sx < source_w &&
                                   sy < source_h;
            on_source_count += on_source;
            ASSERT_EQ(into.at(x, y), on_source ? fake::CoordinatePixel(sx, sy, 7) : kOutside)
                << c.what << " at " << x << "," << y;
        }
    EXPECT_EQ(copied.width * copied.height, on_source_count) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, PictureCopy,
    ::testing::Values(CopyCase{"inside the source", {5, 4, 20, 10}, 20, 10},
                      CopyCase{"past the right and bottom edges", {30, 25, 20, 10}, 20, 10},
                      CopyCase{"before the left and top edges", {-6, -3, 20, 10}, 20, 10},
                      CopyCase{"wholly off the source", {50, 40, 8, 8}, 8, 8},
                      CopyCase{"smaller than the picture", {2, 2, 10, 5}, 16, 9},
                      CopyCase{"larger than the picture", {0, 0, 40, 30}, 12, 6}));

TEST(PictureDrawMasked, DrawsOnlyOpaquePixelsInsideTheClip) {
    image::Picture mark(4, 4, 0x00000000u);  // transparent but for a diagonal
    for (int i = 0; i < 4; ++i) mark.at(i, i) = 0x01ABCDEFu;
    image::Picture into(6, 6, image::Rgb(1, 2, 3));
    const image::Rect drawn = image::DrawMasked(into, mark, 1, 1, {0, 0, 4, 6});
    EXPECT_EQ(drawn.width, 3);
    EXPECT_EQ(into.at(1, 1), 0xFFABCDEFu);  // drawn opaque
    EXPECT_EQ(into.at(3, 3), 0xFFABCDEFu);
    EXPECT_EQ(into.at(4, 4), image::Rgb(1, 2, 3)) << "drawn outside the clip";
    EXPECT_EQ(into.at(2, 1), image::Rgb(1, 2, 3)) << "a transparent pixel was drawn";
    image::DrawMasked(into, mark, -1, 3, {0, 0, 6, 6});  // over the left and bottom edges
    EXPECT_EQ(into.at(0, 4), 0xFFABCDEFu);
    EXPECT_EQ(into.at(1, 5), 0xFFABCDEFu);
}

TEST(CopyOpaque, MakesEveryPixelOpaqueAndReusesStorageOfOneSize) {
    const uint32_t rows[6] = {0x00102030u, 0x80405060u, 0xFF708090u, 0x00000000u, 0x01FFFFFFu, 0x7FABCDEFu};
    image::Picture into;
    image::CopyOpaque(rows, 3, 2, into);
    ASSERT_EQ(into.width, 3);
    ASSERT_EQ(into.height, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(into.pixels[i], rows[i] | 0xFF000000u) << i;
    EXPECT_EQ(into.at(0, 1), 0xFF000000u);  // row 1 starts at the fourth value: top-down

    const uint32_t* storage = into.pixels.data();
    image::CopyOpaque(rows + 3, 3, 1, into);
    EXPECT_EQ(into.pixels.data(), storage);
    EXPECT_EQ(into.height, 1);
    EXPECT_EQ(into.at(2, 0), 0xFFABCDEFu);
}

}  // namespace
