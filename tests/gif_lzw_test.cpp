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

enum class Pattern { Noise, Run, Ramp, Blocks, NoiseThenBlocks };

std::vector<uint8_t> Make(Pattern p, size_t n, int colors, uint32_t seed) {
    giftest::Rng rng(seed);
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        switch (p) {
            case Pattern::Noise: v[i] = uint8_t(rng.Next() % colors); break;
            case Pattern::Run: v[i] = uint8_t(colors - 1); break;
            case Pattern::Ramp: v[i] = uint8_t((i / 7) % colors); break;
            case Pattern::Blocks: v[i] = uint8_t(((i / 13) * 31 + (i % 5 == 0)) % colors); break;
            case Pattern::NoiseThenBlocks:
                v[i] = uint8_t(i < n / 2 ? rng.Next() % colors : ((i / 13) * 31 + (i % 5 == 0)) % colors);
                break;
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
        {"blocks on a full table", Pattern::Blocks, 8, 1920, 300},
        {"noise fills the table, then blocks", Pattern::NoiseThenBlocks, 8, 640, 400},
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

// Runs of one index coded a whole string at a time: every run length up to
// past the longest string, runs that start inside strings, and enough of
// them to fill the table several times.
TEST(GifLzw, RunsOfEveryLength) {
    gif::LzwWriter lzw;
    for (int bits : {1, 2, 8}) {
        giftest::Rng rng{uint32_t(bits)};
        std::vector<uint8_t> indices;
        const int colors = 1 << bits;
        for (int n = 0; indices.size() < 400000; ++n) {
            const uint8_t v = uint8_t(rng.Next() % colors);
            const size_t length = n % 3 == 0 ? rng.Next() % 5000 : n % 700;
            indices.insert(indices.end(), length + 1, v);
            indices.push_back(uint8_t(rng.Next() % colors));  // odd pixels between runs
        }
        const int width = 1000;
        indices.resize(indices.size() / width * width);
        const auto decoded = Decode(WrapImage(indices, width, int(indices.size() / width), bits, lzw));
        EXPECT_EQ(decoded, indices) << "bits " << bits;
    }
}

TEST(GifLzw, MinCodeSize) {
    const std::pair<int, int> cases[] = {{1, 2}, {2, 2}, {4, 2}, {5, 3}, {8, 3}, {9, 4}, {128, 7}, {129, 8}, {256, 8}};
    for (auto [colors, bits] : cases) EXPECT_EQ(gif::MinCodeSize(colors), bits) << colors;
}

}  // namespace

namespace {

// Grey levels equal indices: a pixel's colour is 0xFFgggggg.
uint32_t Grey(int level) { return 0xFF000000u | uint32_t(level) * 0x010101u; }

struct LossyCase {
    std::vector<uint8_t> indices;
    std::vector<uint32_t> pixels, colors;
    gif::Substitutes subs;
};

// A noisy ramp; every level may stand in for levels up to `reach` away.
// With `runs`, most pixels repeat the one to their left, so that substitutes
// are also looked for right after runs coded a string at a time.
LossyCase MakeLossy(int width, int height, int reach, int tolerance, int64_t budget, bool runs = false) {
    LossyCase c;
    giftest::Rng rng(5);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (runs && x > 0 && rng.Next() % 16 != 0) {
                c.indices.push_back(c.indices.back());
                c.pixels.push_back(c.pixels.back());
                continue;
            }
            const int level = std::clamp(x * 255 / width + int(rng.Next() % 7) - 3, 0, 255);
            c.indices.push_back(uint8_t(level));
            c.pixels.push_back(Grey(level));
        }
    for (int i = 0; i < 256; ++i) c.colors.push_back(Grey(i));
    for (int i = 0; i < 256; ++i) {
        int n = 0;
        for (int d = 1; d <= reach && n + 2 <= gif::Substitutes::kMax; ++d)
            for (int o : {i - d, i + d})
                if (o >= 0 && o < 256) c.subs.list[i][n++] = uint8_t(o);
        c.subs.count[i] = uint8_t(n);
    }
    c.subs.pixels = c.pixels.data();
    c.subs.width = width;
    c.subs.stride = width;
    c.subs.colors = c.colors.data();
    c.subs.tolerance = tolerance;
    c.subs.budget = budget;
    return c;
}

// An 8-bit image whose pixels may each be shown by indices[i] or
// alternates[i], with or without lossy substitutes.
std::vector<uint8_t> WrapAlternates(const std::vector<uint8_t>& indices, const std::vector<uint8_t>* alternates,
                                    int width, int height, const gif::Substitutes* subs = nullptr) {
    gif::LzwWriter lzw;
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a', uint8_t(width), uint8_t(width >> 8),
                                uint8_t(height), uint8_t(height >> 8), 0x87, 0, 0};
    for (int i = 0; i < 256; ++i) out.insert(out.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
    out.insert(out.end(), {0x2C, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                           uint8_t(height >> 8), 0});
    lzw.Encode(indices.data(), indices.size(), 8, out, subs, alternates ? alternates->data() : nullptr);
    out.push_back(0x3B);
    return out;
}

std::vector<uint8_t> WrapLossy(const LossyCase& c, int width, int height) {
    return WrapAlternates(c.indices, nullptr, width, height, &c.subs);
}

TEST(GifLzw, LossyStaysWithinToleranceAndBudget) {
    const int w = 400, h = 120;
    // 3 levels: weighted 9 * 3 * 3. Some pixels change, none by more.
    const auto expect_within_tolerance = [&](const LossyCase& c, const std::vector<uint8_t>& file) {
        const auto decoded = Decode(file);
        ASSERT_EQ(decoded.size(), c.indices.size());
        size_t changed = 0;
        for (size_t i = 0; i < decoded.size(); ++i) {
            EXPECT_LE(std::abs(int(decoded[i]) - int(c.indices[i])), 3) << i;
            changed += decoded[i] != c.indices[i];
        }
        EXPECT_GT(changed, 0u);
    };
    const LossyCase lossy = MakeLossy(w, h, 6, 81, int64_t(1) << 40);
    const auto file = WrapLossy(lossy, w, h);
    expect_within_tolerance(lossy, file);
    const LossyCase with_runs = MakeLossy(w, h, 6, 81, int64_t(1) << 40, true);
    expect_within_tolerance(with_runs, WrapLossy(with_runs, w, h));

    // With and without masking (the grain hides a level or three anywhere).
    for (int masking : {0, 50}) {
        SCOPED_TRACE(masking);
        // No budget: not one substitute.
        LossyCase exact = MakeLossy(w, h, 6, 81, 0);
        exact.subs.masking = masking;
        const auto exact_file = WrapLossy(exact, w, h);
        EXPECT_EQ(Decode(exact_file), exact.indices);
        EXPECT_LT(file.size(), exact_file.size());

        // A small budget is spent and no more: the added squared error stays within it.
        // (9: one swap of one level, then nothing.)
        for (int64_t budget : {int64_t(9), int64_t(2000)}) {
            LossyCase capped = MakeLossy(w, h, 6, 81, budget);
            capped.subs.masking = masking;
            const auto capped_decoded = Decode(WrapLossy(capped, w, h));
            ASSERT_EQ(capped_decoded.size(), capped.indices.size());
            int64_t added = 0;
            size_t changed = 0;
            for (size_t i = 0; i < capped_decoded.size(); ++i) {
                const int d = int(capped_decoded[i]) - int(capped.indices[i]);
                added += 9 * d * d;
                changed += d != 0;
            }
            EXPECT_GT(changed, 0u) << budget;
            EXPECT_LE(added, budget) << budget;
        }
    }
}

// With masking, substitutes go only where neighbours differ enough to hide
// them: the grain of the left half, never the smooth ramp on the right
// (a streak there would show).
TEST(GifLzw, MaskedLossyLeavesSmoothAreasExact) {
    const int w = 400, h = 120;
    LossyCase c = MakeLossy(w, h, 6, 81, int64_t(1) << 40);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            c.indices[i] = uint8_t(x * 255 / w);
            c.pixels[i] = Grey(c.indices[i]);
        }
    c.subs.masking = 50;
    const auto decoded = Decode(WrapLossy(c, w, h));
    ASSERT_EQ(decoded.size(), c.indices.size());
    size_t grain_changed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            if (x > w / 2) {  // the ramp's first pixel borders the grain
                ASSERT_EQ(decoded[i], c.indices[i]) << x << "," << y;
            } else {
                EXPECT_LE(std::abs(int(decoded[i]) - int(c.indices[i])), 3) << i;
                grain_changed += decoded[i] != c.indices[i];
            }
        }
    EXPECT_GT(grain_changed, 0u);
}

// Unchanged pixels scattered through a noisy ramp: each is transparent
// (index 255) with its own level as the alternate, as a reduced image that
// leaves unchanged pixels alone codes them.
TEST(GifLzw, AlternatesAreFreeChoicesAndNeverLossy) {
    const int w = 400, h = 120;
    LossyCase c = MakeLossy(w, h, 6, 81, int64_t(1) << 40, true);
    std::vector<uint8_t> alternates = c.indices;
    giftest::Rng rng(9);
    for (size_t i = 0; i < c.indices.size(); ++i)
        if (rng.Next() % 3 == 0) {
            alternates[i] = c.indices[i];
            c.indices[i] = 255;
        }

    const std::vector<uint8_t> plain = WrapAlternates(c.indices, nullptr, w, h);
    EXPECT_EQ(Decode(plain), c.indices);
    const std::vector<uint8_t> same = c.indices;
    EXPECT_EQ(WrapAlternates(c.indices, &same, w, h), plain) << "alternates equal to the indices change nothing";

    const auto check = [&](const std::vector<uint8_t>& file, const char* what) {
        const std::vector<uint8_t> decoded = Decode(file);
        ASSERT_EQ(decoded.size(), c.indices.size()) << what;
        size_t taken = 0;
        for (size_t i = 0; i < decoded.size(); ++i) {
            if (alternates[i] != c.indices[i]) {
                EXPECT_TRUE(decoded[i] == c.indices[i] || decoded[i] == alternates[i]) << what << " pixel " << i;
                taken += decoded[i] == alternates[i];
            }
        }
        EXPECT_GT(taken, 0u) << what;
    };
    const std::vector<uint8_t> lossless = WrapAlternates(c.indices, &alternates, w, h);
    check(lossless, "lossless");
    EXPECT_LT(lossless.size(), plain.size());
    // Lossy substitutes go on elsewhere but never touch an unchanged pixel.
    check(WrapAlternates(c.indices, &alternates, w, h, &c.subs), "lossy");
}

// Lossless coding, once its table is full, keeps whichever codes smaller:
// the full table used on (text repeats what it holds) or cleared at once
// (content that changes), as lossy coding (here with no substitutes)
// always does. Both decode to the same indices.
TEST(GifLzw, FullTableKeptOrClearedWhicheverIsSmaller) {
    const int w = 1920, h = 200;
    const std::vector<uint32_t> pixels(size_t(w) * h, 0);
    std::vector<uint32_t> greys;
    for (int i = 0; i < 256; ++i) greys.push_back(Grey(i));
    gif::Substitutes none;
    none.pixels = pixels.data();
    none.width = w;
    none.stride = w;
    none.colors = greys.data();

    // Glyph-like text: lines of 60 cells of 8 x 12, each one of 24 glyphs of
    // 16 levels, on a wide background.
    giftest::Rng rng(3);
    std::vector<uint8_t> glyphs(24 * 8 * 12);
    for (uint8_t& v : glyphs) v = uint8_t(rng.Next() % 16);
    std::vector<uint8_t> text(size_t(w) * h);
    for (int row = 0; row < h / 12; ++row)
        for (int cell = 0; cell < 60; ++cell) {
            const size_t g = rng.Next() % 24;
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 8; ++x)
                    text[size_t(row * 12 + y) * w + size_t(cell * 8 + x)] = glyphs[(g * 12 + size_t(y)) * 8 + size_t(x)];
        }
    const std::vector<uint8_t> mixed = Make(Pattern::NoiseThenBlocks, size_t(w) * h, 256, 7);
    // Runs of every length in random levels: the table fills while a run
    // is coded a whole string at a time, and every run differs.
    std::vector<uint8_t> runs;
    while (runs.size() < size_t(w) * h) runs.insert(runs.end(), 1 + rng.Next() % 200, uint8_t(rng.Next()));
    runs.resize(size_t(w) * h);
    const struct {
        const std::vector<uint8_t>& indices;
        bool keeping_pays;
    } cases[] = {{text, true}, {mixed, false}, {runs, false}};
    for (const auto& c : cases) {
        const auto lossless = WrapAlternates(c.indices, nullptr, w, h);
        const auto cleared = WrapAlternates(c.indices, nullptr, w, h, &none);
        EXPECT_EQ(Decode(lossless), c.indices);
        EXPECT_EQ(Decode(cleared), c.indices);
        if (c.keeping_pays) {
            EXPECT_LT(lossless.size(), cleared.size() * 95 / 100);
        } else {
            EXPECT_EQ(lossless, cleared);
        }
    }
}

}  // namespace

namespace {

// The writer keeps its tables between images (emptied as it goes): what it
// codes must not depend on what it coded before. A mix of alphabets, lossy
// and lossless images, alternates and full tables, in one order and back,
// each compared with a fresh writer's output.
TEST(GifLzw, OutputDoesNotDependOnEarlierImages) {
    const int w = 400, h = 120;
    LossyCase lossy = MakeLossy(w, h, 6, 81, int64_t(1) << 40, true);
    lossy.subs.masking = 50;
    const LossyCase budgeted = MakeLossy(w, h, 6, 81, 2000);
    std::vector<uint8_t> alternates = lossy.indices;
    giftest::Rng rng(11);
    for (uint8_t& a : alternates)
        if (rng.Next() % 4 == 0) a = uint8_t(rng.Next());
    const auto noise = Make(Pattern::Noise, 640 * 480, 256, 3);
    const auto blocks = Make(Pattern::NoiseThenBlocks, 512 * 256, 16, 4);
    const auto ramp = Make(Pattern::Ramp, 1000 * 30, 4, 5);
    const auto run = Make(Pattern::Run, 70000, 2, 6);
    const std::vector<uint8_t> one = {1};

    struct Image {
        const char* name;
        const std::vector<uint8_t>& indices;
        int min_code_size;
        const gif::Substitutes* subs;
        const uint8_t* alternates;
    };
    const Image images[] = {
        {"lossy, masked, with runs", lossy.indices, 8, &lossy.subs, nullptr},
        {"8-bit noise, full tables", noise, 8, nullptr, nullptr},
        {"2-bit ramp", ramp, 2, nullptr, nullptr},
        {"lossy with alternates", lossy.indices, 8, &lossy.subs, alternates.data()},
        {"4-bit noise then blocks", blocks, 4, nullptr, nullptr},
        {"lossy, small budget", budgeted.indices, 8, &budgeted.subs, nullptr},
        {"long run", run, 2, nullptr, nullptr},
        {"one pixel", one, 3, nullptr, nullptr},
    };
    const size_t n = sizeof(images) / sizeof(images[0]);
    gif::LzwWriter shared;
    for (size_t k = 0; k < 2 * n; ++k) {
        const Image& image = images[k < n ? k : 2 * n - 1 - k];
        SCOPED_TRACE(image.name);
        std::vector<uint8_t> fresh_out, shared_out;
        gif::LzwWriter fresh;
        fresh.Encode(image.indices.data(), image.indices.size(), image.min_code_size, fresh_out, image.subs,
                     image.alternates);
        shared.Encode(image.indices.data(), image.indices.size(), image.min_code_size, shared_out, image.subs,
                      image.alternates);
        EXPECT_EQ(shared_out, fresh_out);
    }
}

}  // namespace
