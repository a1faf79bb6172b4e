// Where two frames differ: compared with a plain look at every pixel.
#include <gtest/gtest.h>

#include <vector>

#include "gif/frame_diff.h"
#include "tests/gif_test_util.h"
#include "tests/support/compare_steps.h"

namespace {

class GifFrameDiff : public CompareSteps {};

// Equal stretches of every length around the sizes the search steps by,
// ending at a difference or at the end of the row.
TEST_P(GifFrameDiff, SkipSameStopsAtTheFirstDifference) {
    const int width = 300;
    const std::vector<uint32_t> a = DistinctRow(width);
    std::vector<uint32_t> b = a;
    for (int from = 0; from < 70; ++from) {
        for (int diff = from; diff <= width; ++diff) {
            if (diff < width) b[diff] ^= 1;
            const int want = diff;
            ASSERT_EQ(gif::SkipSame(a.data(), b.data(), from, width), want) << "from " << from << " diff " << diff;
            // A later difference changes nothing.
            if (diff + 5 < width) {
                b[diff + 5] ^= 2;
                ASSERT_EQ(gif::SkipSame(a.data(), b.data(), from, width), want);
                b[diff + 5] ^= 2;
            }
            if (diff < width) b[diff] ^= 1;
        }
    }
    EXPECT_EQ(gif::SkipSame(a.data(), b.data(), width, width), width);
}

image::Rect NaiveRect(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, int height) {
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (a[size_t(y) * width + x] != b[size_t(y) * width + x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return image::Rect{};
    return image::Rect{left, top, right - left + 1, bottom - top + 1};
}

void ExpectSameRect(image::Rect got, image::Rect want) {
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
}

// Scattered changed pixels: the rectangle must reach each of them, also
// those that widen it only in rows below the first changed one.
TEST_P(GifFrameDiff, ChangedRectHoldsEveryChangedPixel) {
    giftest::Rng rng(9);
    for (int round = 0; round < 300; ++round) {
        const int width = 1 + int(rng.Next() % 150), height = 1 + int(rng.Next() % 40);
        std::vector<uint32_t> a(size_t(width) * height);
        for (uint32_t& p : a) p = 0xFF000000u | (rng.Next() & 0xFFFFFFu);
        std::vector<uint32_t> b = a;
        const int changes = int(rng.Next() % 6);
        for (int k = 0; k < changes; ++k) b[rng.Next() % b.size()] ^= 0x10101u;
        SCOPED_TRACE(::testing::Message() << width << "x" << height << ", round " << round);
        ExpectSameRect(gif::ChangedRect(a.data(), b.data(), width, height), NaiveRect(a, b, width, height));
    }
}

TOVRIK_COMPARE_STEPS(GifFrameDiff);

}  // namespace
