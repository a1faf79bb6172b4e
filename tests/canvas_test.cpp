// Canvases and pictures: copying a rectangle between canvases, handing the
// content over without a copy, and filling a picture from captured rows.
#include <gtest/gtest.h>

#include <ostream>

#include "image/canvas.h"
#include "platform/fake/fake_platform.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kStale = 0x12345678u;  // storage that still holds something else

// A canvas of the given size showing a coordinate picture.
image::Canvas SourceCanvas(int width, int height) {
    image::Canvas c;
    c.Resize(width, height);
    c.DrawPicture(fake::CoordinateScreen(width, height, 7), 0, 0);
    return c;
}

// A canvas whose every pixel is stale storage, as after TakeContent.
image::Canvas StaleCanvas(int width, int height) {
    image::Canvas c;
    c.Resize(width, height);
    c.TakeContent(image::Picture(width, height, kStale));
    return c;
}

struct CopyCase {
    const char* what;
    image::Rect from;
    int target_width, target_height;
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.what; }

class CanvasCopy : public ::testing::TestWithParam<CopyCase> {};

// Every target pixel is the source pixel it maps to when that lies on the
// source, and white (no background set) everywhere else: never stale.
TEST_P(CanvasCopy, EveryPixelIsTheSourceOrTheBackground) {
    const CopyCase& c = GetParam();
    const int source_w = 40, source_h = 30;
    image::Canvas source = SourceCanvas(source_w, source_h);
    image::Canvas target = StaleCanvas(c.target_width, c.target_height);
    target.CopyFrom(source, c.from);
    for (int y = 0; y < c.target_height; ++y)
        for (int x = 0; x < c.target_width; ++x) {
            const int sx = c.from.left + x, sy = c.from.top + y;
            const bool on_source = x < c.from.width && y < c.from.height && sx >= 0 && sy >= 0 && sx < source_w &&
                                   sy < source_h;
            const uint32_t expected = on_source ? fake::CoordinatePixel(sx, sy, 7) : kWhite;
            ASSERT_EQ(target.content().at(x, y), expected) << c.what << " at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, CanvasCopy,
    ::testing::Values(CopyCase{"inside the source", {5, 4, 20, 10}, 20, 10},
                      CopyCase{"past the right and bottom edges", {30, 25, 20, 10}, 20, 10},
                      CopyCase{"before the left and top edges", {-6, -3, 20, 10}, 20, 10},
                      CopyCase{"wholly off the source", {50, 40, 8, 8}, 8, 8},
                      CopyCase{"smaller than the target", {2, 2, 10, 5}, 16, 9},
                      CopyCase{"larger than the target", {0, 0, 40, 30}, 12, 6}));

TEST(CanvasCopy, UncoveredPixelsShowTheBackgroundPicture) {
    image::Canvas source = SourceCanvas(10, 10);
    image::Canvas target;
    target.Resize(6, 6);
    target.SetBackground(image::Picture(6, 6, image::Rgb(0, 0, 200)));
    target.TakeContent(image::Picture(6, 6, kStale));
    target.CopyFrom(source, {7, 7, 6, 6});
    EXPECT_EQ(target.content().at(0, 0), fake::CoordinatePixel(7, 7, 7));
    EXPECT_EQ(target.content().at(5, 5), image::Rgb(0, 0, 200));
    EXPECT_EQ(target.content().at(2, 4), image::Rgb(0, 0, 200));
}

TEST(CanvasTakeContent, HandsOverTheContentAndGoesOnInTheGivenStorage) {
    image::Canvas c = SourceCanvas(8, 6);
    const uint32_t* content_storage = c.content().pixels.data();
    image::Picture storage(20, 20, kStale);
    const uint32_t* given_storage = storage.pixels.data();

    image::Picture taken = c.TakeContent(std::move(storage));

    EXPECT_EQ(taken.pixels.data(), content_storage) << "the content was copied";
    EXPECT_EQ(taken.width, 8);
    EXPECT_EQ(taken.height, 6);
    EXPECT_EQ(taken.at(7, 5), fake::CoordinatePixel(7, 5, 7));
    EXPECT_EQ(c.width(), 8);
    EXPECT_EQ(c.height(), 6);
    EXPECT_EQ(c.content().pixels.data(), given_storage) << "the given storage was not reused";
    EXPECT_EQ(c.content().pixels.size(), 48u);
}

TEST(CanvasTakeContent, ClearAfterwardsShowsTheBackgroundEverywhere) {
    image::Canvas c;
    c.Resize(5, 4);
    c.SetBackground(image::Picture(5, 4, image::Rgb(10, 20, 30)));
    c.TakeContent(image::Picture(5, 4, kStale));
    c.Clear();
    for (uint32_t p : c.content().pixels) ASSERT_EQ(p, image::Rgb(10, 20, 30));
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
