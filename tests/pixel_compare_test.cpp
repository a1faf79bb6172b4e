// Comparing stretches of pixels, against a look at every pixel: a
// difference in any byte of a pixel (alpha too), at every position around
// the sizes the comparisons step by, and in stretches of every length;
// through the C library and in the vector steps of our own.
#include <gtest/gtest.h>

#include <vector>

#include "image/pixel_compare.h"
#include "tests/support/compare_steps.h"

namespace {

class PixelCompare : public CompareSteps {};

TEST_P(PixelCompare, EveryDifferenceIsFoundWhereverItIs) {
    const std::vector<uint32_t> a = DistinctRow(80);
    std::vector<uint32_t> b = a;
    for (int count = 0; count <= int(a.size()); ++count) {
        ASSERT_TRUE(image::SamePixels(a.data(), b.data(), size_t(count))) << count;
        ASSERT_EQ(image::LastDifference(a.data(), b.data(), 0, count), -1) << count;
        for (int at = 0; at < count; ++at) {
            for (uint32_t flip : {0x1u, 0x100u, 0x800000u, 0x1000000u}) {
                b[at] ^= flip;
                ASSERT_FALSE(image::SamePixels(a.data(), b.data(), size_t(count))) << count << " at " << at;
                ASSERT_EQ(image::FirstDifference(a.data(), b.data(), 0, count), at) << count << " at " << at;
                ASSERT_EQ(image::LastDifference(a.data(), b.data(), 0, count), at) << count << " at " << at;
                // Only [from, to) is looked at.
                ASSERT_EQ(image::FirstDifference(a.data(), b.data(), at + 1, count), count);
                ASSERT_EQ(image::LastDifference(a.data(), b.data(), 0, at), -1);
                b[at] ^= flip;
            }
        }
    }
}

TOVRIK_COMPARE_STEPS(PixelCompare);

}  // namespace
