// LZW output of our writer decoded by giflib.
#include <gtest/gtest.h>

#include "gif/lzw_writer.h"
#include "tests/gif_test_util.h"

namespace {

// A one-image GIF around LZW data: global table of 1 << bits greys.
std::vector<uint8_t> WrapImage(const std::vector<uint8_t>& indices, int width, int height, int bits,
                               gif::LzwWriter& lzw) {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a', uint8_t(width), uint8_t(width >> 8),
                                uint8_t(height), uint8_t(height >> 8), uint8_t(0x80 | (bits - 1)), 0, 0};
    for (int i = 0; i < (1 << bits); ++i) out.insert(out.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
    out.insert(out.end(), {0x2C, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                           uint8_t(height >> 8), 0});
    lzw.Encode(indices.data(), indices.size(), gif::MinCodeSize(1 << bits), out);
    out.push_back(0x3B);
    return out;
}

// Raster indices back from giflib (the grey level equals the index).
std::vector<uint8_t> Decode(const std::vector<uint8_t>& file) {
    const giftest::DecodedGif d = giftest::DecodeGif(file);
    std::vector<uint8_t> indices;
    if (!d.ok || d.shown.empty()) return indices;
    for (uint32_t p : d.shown.back().picture.pixels) indices.push_back(uint8_t(p));
    return indices;
}

enum class Pattern { Noise, Run, Ramp, Blocks };

std::vector<uint8_t> Make(Pattern p, size_t n, int colors, uint32_t seed) {
    giftest::Rng rng(seed);
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        switch (p) {
            case Pattern::Noise: v[i] = uint8_t(rng.Next() % colors); break;
            case Pattern::Run: v[i] = uint8_t(colors - 1); break;
            case Pattern::Ramp: v[i] = uint8_t((i / 7) % colors); break;
            case Pattern::Blocks: v[i] = uint8_t(((i / 13) * 31 + (i % 5 == 0)) % colors); break;
        }
    }
    return v;
}

struct LzwCase {
    const char* name;
    Pattern pattern;
    int bits;  // colour table bits
    int width, height;
};

TEST(GifLzw, RoundTripsThroughGiflib) {
    const LzwCase cases[] = {
        {"1-bit noise", Pattern::Noise, 1, 300, 200},
        {"2-bit noise", Pattern::Noise, 2, 257, 130},
        {"4-bit noise fills the table", Pattern::Noise, 4, 512, 256},
        {"8-bit noise, many clear codes", Pattern::Noise, 8, 640, 480},
        {"long run of the top index", Pattern::Run, 8, 1920, 1080},
        {"2-bit run", Pattern::Run, 2, 1000, 3},
        {"ramp", Pattern::Ramp, 8, 999, 77},
        {"blocks", Pattern::Blocks, 5, 1023, 65},
        {"single pixel", Pattern::Noise, 8, 1, 1},
        {"one row", Pattern::Noise, 3, 4097, 1},
    };
    gif::LzwWriter lzw;
    for (const LzwCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto indices = Make(c.pattern, size_t(c.width) * c.height, 1 << c.bits, 7);
        EXPECT_EQ(Decode(WrapImage(indices, c.width, c.height, c.bits, lzw)), indices);
    }
}

// Every stopping point of the code table, so the final code and the end code
// meet every code-width step, for small and large alphabets.
TEST(GifLzw, EveryLengthUpToSeveralWidthSteps) {
    gif::LzwWriter lzw;
    // Lengths run past the first clear code for each alphabet.
    const struct {
        int bits;
        size_t max_length, step;
    } cases[] = {{1, 40000, 13}, {2, 30000, 11}, {8, 8000, 3}};
    for (const auto& c : cases) {
        const int bits = c.bits;
        const auto all = Make(Pattern::Noise, c.max_length, 1 << bits, 99);
        for (size_t n = 1; n <= c.max_length; n += c.step) {
            const std::vector<uint8_t> indices(all.begin(), all.begin() + n);
            const auto decoded = Decode(WrapImage(indices, int(n), 1, bits, lzw));
            ASSERT_EQ(decoded, indices) << "bits " << bits << " length " << n;
        }
    }
}

TEST(GifLzw, MinCodeSize) {
    const std::pair<int, int> cases[] = {{1, 2}, {2, 2}, {4, 2}, {5, 3}, {8, 3}, {9, 4}, {128, 7}, {129, 8}, {256, 8}};
    for (auto [colors, bits] : cases) EXPECT_EQ(gif::MinCodeSize(colors), bits) << colors;
}

}  // namespace
