// Nearest-colour lookups of the quantizer against a search of every entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "gif/quantizer.h"
#include "tests/gif_test_util.h"

namespace {

uint32_t Color(int r, int g, int b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// Distance to the nearest entry, by looking at all of them.
int NearestDistance(const gif::Quantizer& q, uint32_t color) {
    int best = -1;
    for (int i = 0; i < int(q.palette().size()); ++i) {
        const int d = q.Distance(color, i);
        if (best < 0 || d < best) best = d;
    }
    return best;
}

// Colours to look up: the corners of the cube, the ends of green (below
// and above every entry), then random ones. Map answers a whole cache
// cell (6 bits per channel) with its first colour's entry, so only one
// colour per cell is asked.
std::vector<uint32_t> Queries(uint32_t seed) {
    std::vector<uint32_t> out;
    std::set<uint32_t> cells;
    auto ask = [&](uint32_t c) {
        const uint32_t cell = (c >> 2) & 0x3F3F3Fu;
        if (cells.insert(cell).second) out.push_back(c);
    };
    for (int r : {0, 255})
        for (int g : {0, 255})
            for (int b : {0, 255}) ask(Color(r, g, b));
    for (int g : {0, 1, 2, 128, 253, 254, 255}) ask(Color(100, g, 60));
    giftest::Rng rng(seed);
    for (int i = 0; i < 3000; ++i) ask(Color(int(rng.Next() % 256), int(rng.Next() % 256), int(rng.Next() % 256)));
    return out;
}

void ExpectNearest(gif::Quantizer& q, uint32_t seed) {
    ASSERT_FALSE(q.palette().empty());
    for (uint32_t c : Queries(seed)) {
        const int index = q.Map(c);
        ASSERT_LT(index, int(q.palette().size()));
        EXPECT_EQ(q.Distance(c, index), NearestDistance(q, c)) << std::hex << "colour " << c;
    }
}

TEST(GifQuantizer, MapFindsANearestEntryOfAReducedPalette) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        gif::Quantizer q;
        q.Clear();
        giftest::Rng rng(seed * 77);
        // Photo-like: far more colours than are tracked exactly, clustered
        // so that entries crowd in some greens and leave others empty.
        for (int i = 0; i < 60000; ++i) {
            const int base = int(rng.Next() % 4) * 60;
            q.Add(Color(base + int(rng.Next() % 40), base + int(rng.Next() % 50), int(rng.Next() % 256)));
        }
        for (int max_colors : {256, 255, 17}) {
            SCOPED_TRACE(max_colors);
            const auto& palette = q.Build(max_colors);
            ASSERT_EQ(int(palette.size()), max_colors);
            ExpectNearest(q, seed);
        }
    }
}

TEST(GifQuantizer, MapFindsANearestEntryOfFewExactColours) {
    // Small palettes: every entry on one side of most greens, one entry
    // alone, entries sharing a green, and one entry per green level.
    std::vector<std::vector<uint32_t>> palettes = {
        {Color(10, 20, 30)},
        {Color(0, 0, 0), Color(255, 255, 255)},
        {Color(200, 7, 9), Color(3, 7, 250), Color(90, 7, 90)},
        {Color(1, 250, 1), Color(250, 251, 250), Color(128, 252, 0)},
    };
    std::vector<uint32_t> levels;
    for (int g = 0; g < 255; ++g) levels.push_back(Color((g * 37) % 256, g, (g * 91) % 256));
    palettes.push_back(levels);
    uint32_t seed = 10;
    for (const auto& colors : palettes) {
        SCOPED_TRACE(colors.size());
        gif::Quantizer q;
        q.Clear();
        for (uint32_t c : colors) q.Add(c);
        ASSERT_EQ(q.Build(256).size(), colors.size());
        ExpectNearest(q, ++seed);
    }
}

TEST(GifQuantizer, MapStaysNearestWhenColoursMeetAgain) {
    // Answers are kept per colour between lookups: colours asked again, in
    // another order and mixed with new ones, must still get a nearest
    // entry whatever other colours were asked in between. Near neighbours
    // (a photo's gradients) and colours a whole quarter of a channel apart.
    gif::Quantizer q;
    q.Clear();
    giftest::Rng rng(99);
    for (int i = 0; i < 50000; ++i)
        q.Add(Color(int(rng.Next() % 256), int(rng.Next() % 256), int(rng.Next() % 256)));
    q.Build(256);
    std::vector<uint32_t> colors;
    for (int i = 0; i < 4000; ++i) {
        const int r = int(rng.Next() % 256), g = int(rng.Next() % 256), b = int(rng.Next() % 256);
        colors.push_back(Color(r, g, b));
        colors.push_back(Color(r ^ 1, g, b ^ 2));
        colors.push_back(Color(r ^ 64, g ^ 128, b));
        colors.push_back(Color(r, g ^ 192, b ^ 64));
    }
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        for (uint32_t c : colors) {
            const int index = q.Map(c);
            ASSERT_LT(index, int(q.palette().size()));
            ASSERT_EQ(q.Distance(c, index), NearestDistance(q, c)) << std::hex << "colour " << c;
        }
        std::reverse(colors.begin(), colors.end());
        if (pass == 1) std::swap(colors[0], colors[colors.size() / 2]);
    }
}

TEST(GifQuantizer, PaletteEntriesSitAtTheMeanOfTheirColours) {
    // Median cut splits one box at a time and leaves entries off the
    // centre of what they stand for; refined, each entry is the mean of
    // the colours mapped to it (to the level). Uneven clusters along a
    // diagonal, with counts that differ, and scattered colours between.
    struct Added {
        uint32_t color;
        uint32_t count;
    };
    std::vector<Added> added;
    giftest::Rng rng(21);
    const int centres[][3] = {{20, 30, 40}, {60, 50, 70}, {90, 100, 80}, {200, 190, 210}, {230, 240, 220}};
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < 120; ++i) {
            const int spread = 6 + 10 * k;
            auto ch = [&](int v) { return std::clamp(v + int(rng.Next() % uint32_t(spread)) - spread / 2, 0, 255); };
            added.push_back({Color(ch(centres[k][0]), ch(centres[k][1]), ch(centres[k][2])), 1 + rng.Next() % (k + 2)});
        }
    for (int i = 0; i < 200; ++i)
        added.push_back({Color(int(rng.Next() % 256), int(rng.Next() % 256), int(rng.Next() % 256)), 1});
    for (int max_colors : {4, 7, 12}) {
        SCOPED_TRACE(max_colors);
        gif::Quantizer q;
        q.Clear();
        for (const Added& a : added) q.AddRun(a.color, a.count);
        ASSERT_FALSE(q.photo_like());
        const std::vector<uint32_t> palette = q.Build(max_colors);
        ASSERT_EQ(int(palette.size()), max_colors);
        std::vector<double> sum(palette.size() * 4, 0.0);
        for (const Added& a : added) {
            const size_t j = q.Map(a.color);
            sum[j * 4] += a.count;
            for (int k = 0; k < 3; ++k) sum[j * 4 + 1 + k] += double(a.count) * double((a.color >> (16 - 8 * k)) & 255);
        }
        for (size_t j = 0; j < palette.size(); ++j) {
            ASSERT_GT(sum[j * 4], 0) << "entry " << j << " stands for nothing";
            for (int k = 0; k < 3; ++k) {
                const double mean = sum[j * 4 + 1 + k] / sum[j * 4];
                EXPECT_NEAR(double((palette[j] >> (16 - 8 * k)) & 255), mean, 1.0) << "entry " << j << " channel " << k;
            }
        }
    }
}

TEST(GifQuantizer, LargeFramesKeepTheirColours) {
    // More pixels of one colour than 32-bit channel sums hold (255 * count
    // over 2^32 from about 16.8 million), in frames of more colours than
    // are tracked exactly: an 8K screen, a large virtual desktop.
    struct Case {
        int width, height;
        uint32_t color;
    };
    for (const Case& c : {Case{7680, 4320, Color(255, 255, 255)}, Case{8192, 8192, Color(250, 128, 6)},
                          Case{65535, 65535, Color(255, 255, 255)}}) {
        SCOPED_TRACE(c.width);
        gif::Quantizer q;
        q.Clear();
        const uint32_t others = 5000;
        for (uint32_t i = 0; i < others; ++i) q.Add(Color(int(i % 100), int(i / 100), 100));
        q.AddRun(c.color, uint32_t(c.width) * uint32_t(c.height) - others);
        ASSERT_TRUE(q.photo_like());
        q.Build(256);
        EXPECT_EQ(q.palette()[q.Map(c.color)], c.color);
    }
}


TEST(GifQuantizer, ACellPastThirtyTwoBitSumsKeepsItsMeanAndTheNextImageStartsAfresh) {
    // Two colours of one histogram cell in rows of 65535 pixels, ten
    // million each: their sums pass 32 bits part way through, after other
    // cells were counted and before more are. The entry stands at their
    // mean (253.5), not at a wrapped sum's. The same quantizer then counts
    // a small image as a new one would.
    auto add_small = [](gif::Quantizer& q) {
        for (uint32_t i = 0; i < 5000; ++i) q.Add(Color(int(i % 100), int(i / 100), 60));
    };
    gif::Quantizer q;
    q.Clear();
    add_small(q);
    for (int row = 0; row < 153; ++row) {
        q.AddRun(Color(252, 252, 252), 65535);
        q.AddRun(Color(255, 255, 255), 65535);
    }
    q.Add(Color(0, 200, 0));
    ASSERT_TRUE(q.photo_like());
    const std::vector<uint32_t> palette = q.Build(8);
    const uint32_t bright = palette[q.Map(Color(254, 254, 254))];
    for (int shift : {16, 8, 0}) EXPECT_NEAR(int((bright >> shift) & 255), 253.5, 1.0) << std::hex << bright;

    q.Clear();
    add_small(q);
    gif::Quantizer fresh;
    fresh.Clear();
    add_small(fresh);
    EXPECT_EQ(q.Build(16), fresh.Build(16));
}
TEST(GifQuantizer, PhotoLookupAnswersEveryColourOnItsFirstAskingAlike) {
    // The lookup of photo-like images keeps answers per colour in a table
    // whose empty slots hold colours of other slots: black and its
    // neighbours asked first, before anything is kept, must not read them
    // as answers. The distance it gives is that of the entry; a hint (any
    // index, however far) never changes the entry chosen, equally near
    // ones included (pairs mirrored around the colours asked).
    std::vector<uint32_t> queries = {Color(0, 0, 0),  Color(0, 0, 1),  Color(0, 0, 2),    Color(0, 0, 3),
                                     Color(0, 1, 0),  Color(1, 0, 0),  Color(64, 64, 64), Color(255, 255, 255),
                                     Color(0, 0, 64), Color(128, 0, 0)};
    giftest::Rng rng(17);
    std::vector<uint32_t> pairs;
    for (int i = 0; i < 120; ++i) {
        const int r = int(rng.Next() % 100) + 120, g = int(rng.Next() % 120) + 100, b = int(rng.Next() % 100) + 120;
        const int d = int(rng.Next() % 9) + 1;
        pairs.push_back(Color(r - d, g, b));
        pairs.push_back(Color(r + d, g, b));
        queries.push_back(Color(r, g, b));
        queries.push_back(Color(r, g, b + d));
    }
    for (uint32_t c : Queries(18)) queries.push_back(c);
    auto build = [&](gif::Quantizer& q) {
        q.Clear();
        // Photo-like, every colour far from black: entry 0 is none's nearest.
        for (int i = 0; i < 6000; ++i)
            q.Add(Color(100 + int(rng.Next() % 156), 100 + int(rng.Next() % 156), 100 + int(rng.Next() % 156)));
        for (uint32_t c : pairs) q.AddRun(c, 400);
        ASSERT_TRUE(q.photo_like());
        q.Build(256);
    };
    gif::Quantizer unhinted, hinted;
    const giftest::Rng start = rng;
    build(unhinted);
    rng = start;
    build(hinted);
    ASSERT_EQ(unhinted.palette(), hinted.palette());
    const int entries = int(hinted.palette().size());
    const gif::Quantizer::PhotoLookup lookup(hinted);
    for (size_t i = 0; i < queries.size(); ++i) {
        const uint32_t c = queries[i];
        const int hint = int(i % size_t(entries + 1)) - 1;
        const gif::Quantizer::PhotoLookup::Mapped mapped = lookup.Map(c, hint);
        ASSERT_EQ(mapped.distance, hinted.Distance(c, mapped.index)) << std::hex << "colour " << c;
        EXPECT_EQ(mapped.distance, NearestDistance(hinted, c)) << std::hex << "colour " << c;
        EXPECT_EQ(mapped.index, unhinted.Map(c)) << std::hex << "colour " << c << std::dec << " hint " << hint;
    }
}

}  // namespace

// The nearest-colour search weighs entries four or eight at a time, as the
// processor allows, or one by one where it has no vectors. Every width
// must pick the same entry for every colour,
// also where two entries are equally near (pairs of entries mirrored around
// the colours asked), and a nearest one.
TEST(GifQuantizer, EverySearchWidthPicksTheSameEntries) {
    struct Case {
        const char* name;
        std::vector<uint32_t> colors, queries;
        bool every_hint = false;  // each query asked anew with each entry as the hint
    };
    std::vector<Case> cases(2);
    Case& pairs = cases[0];
    pairs.name = "pairs mirrored in red, and random colours";
    giftest::Rng rng(5);
    for (int i = 0; i < 90; ++i) {
        const int r = int(rng.Next() % 200) + 28, g = int(rng.Next() % 256), b = int(rng.Next() % 200) + 28;
        const int d = int(rng.Next() % 27) + 1;
        pairs.colors.push_back(Color(r - d, g, b));
        pairs.colors.push_back(Color(r + d, g, b));
        pairs.queries.push_back(Color(r, g, b));
        pairs.queries.push_back(Color(r, std::max(g - 3, 0), b - 9));
    }
    for (int i = 0; i < 60; ++i)
        pairs.colors.push_back(Color(int(rng.Next() % 256), int(rng.Next() % 256), int(rng.Next() % 256)));
    for (uint32_t c : Queries(6)) pairs.queries.push_back(c);
    // Two entries mirrored along the grey axis around the colour asked, the
    // lower one nearer in the order of green (it wins the tie): a search
    // bounded by the other, the hint, meets it when its sum alone is
    // exactly at the bound.
    cases[1] = {"a tie on the grey axis",
                {Color(95, 95, 95), Color(10, 99, 250), Color(250, 101, 10), Color(250, 102, 10),
                 Color(250, 103, 10), Color(105, 105, 105)},
                {Color(100, 100, 100)},
                true};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> picked[3];
        for (int width : {0, 1, 2}) {
            const int lanes[] = {1, 4, 8};
            SCOPED_TRACE(width == 2 ? "eight at a time where the processor can" : width ? "four at a time" : "one by one");
            gif::Quantizer::LimitSearchLanes(lanes[width]);
            const int hints = c.every_hint ? int(c.colors.size()) : 0;
            for (int hint = -1; hint < hints; ++hint) {
                gif::Quantizer q;  // answers are kept: a new one for each hint
                q.Clear();
                for (uint32_t color : c.colors) q.Add(color);
                ASSERT_EQ(q.Build(256).size(), c.colors.size());
                for (uint32_t color : c.queries) {
                    const int index = q.Map(color, hint);
                    EXPECT_EQ(q.Distance(color, index), NearestDistance(q, color)) << std::hex << "colour " << color;
                    picked[width].push_back(index);
                }
            }
        }
        gif::Quantizer::LimitSearchLanes(8);
        EXPECT_EQ(picked[0], picked[1]);
        EXPECT_EQ(picked[1], picked[2]);
    }
}
