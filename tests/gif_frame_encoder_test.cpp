// The frame encoder's two ways for an area: exact colours, and reduced
// colours with unchanged pixels left transparent.
#include <gtest/gtest.h>

#include <vector>

#include "gif/frame_encoder.h"
#include "tests/gif_test_util.h"

namespace {

// EncodeExact stops looking once an area has too many colours either way,
// and may then only say that some pixel may be unchanged; Quantize, which
// compares every pixel as it counts colours, must find out. Photo-like
// areas (every pixel its own colour) with the unchanged pixels placed
// before, around and after where the colours overflow.
TEST(GifFrameEncoder, QuantizeFindsWhetherAnyPixelIsUnchanged) {
    constexpr int kWidth = 96, kHeight = 80;
    struct Case {
        const char* name;
        std::vector<int> unchanged;  // pixel numbers, row by row
    };
    const Case cases[] = {
        {"none", {}},
        {"first pixel", {0}},
        {"in the row where the colours overflow", {kWidth * 3 + 40}},
        {"last pixel", {kWidth * kHeight - 1}},
        {"a stretch in the last rows", {kWidth * (kHeight - 2) + 5, kWidth * (kHeight - 2) + 6, kWidth * kHeight - 9}},
    };
    giftest::Rng rng(3);
    std::vector<uint32_t> after(size_t(kWidth) * kHeight);
    for (uint32_t& p : after) p = 0xFF000000u | (rng.Next() & 0xFFFFFFu);
    const gif::Rect rect{0, 0, kWidth, kHeight};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> before(after.size());
        for (size_t i = 0; i < after.size(); ++i) before[i] = after[i] ^ 0x010101u;
        for (int i : c.unchanged) before[size_t(i)] = after[size_t(i)];

        gif::FrameEncoder exact;
        gif::EncodedImage encoded;
        bool any_same = false;
        ASSERT_FALSE(exact.EncodeExact(before.data(), after.data(), kWidth, rect, rect, nullptr, encoded, any_same));
        if (!c.unchanged.empty()) {
            EXPECT_TRUE(any_same);
        }

        gif::FrameEncoder told, sure;
        gif::ReducedImage image, expected;
        told.Quantize(before.data(), after.data(), kWidth, rect, rect, any_same, image);
        EXPECT_EQ(image.any_same, !c.unchanged.empty());
        // What the answer gives is what knowing it before gives.
        sure.Quantize(before.data(), after.data(), kWidth, rect, rect, !c.unchanged.empty(), expected);
        EXPECT_EQ(image.palette, expected.palette);
        EXPECT_EQ(image.indices, expected.indices);
        EXPECT_EQ(image.alternates, expected.alternates);
        for (int i : c.unchanged) {
            const uint8_t index = image.indices[size_t(i)];
            const bool transparent = index == image.palette.size();
            EXPECT_TRUE(transparent || image.palette[index] == after[size_t(i)]) << "pixel " << i;
        }
        if (c.unchanged.empty()) {
            EXPECT_LT(*std::max_element(image.indices.begin(), image.indices.end()), image.palette.size());
        }
    }
}

}  // namespace
