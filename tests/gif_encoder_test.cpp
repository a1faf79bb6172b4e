// Animations written by GifEncoder, read back with giflib and replayed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "gif/color_distance.h"
#include "gif/frame_timing.h"
#include "gif/gif_encoder.h"
#include "image/bmp.h"
#include "tests/gif_test_util.h"

namespace {

using giftest::DecodedGif;
using giftest::Rng;
using image::Picture;
using image::Rgb;

struct Input {
    Picture picture;
    int64_t delay = 10;  // how long the frame before this one was shown
};

gif::GifHeaderInfo HeaderOf(int width, int height) {
    gif::GifHeaderInfo header;
    header.width = uint16_t(width);
    header.height = uint16_t(height);
    return header;
}

// Picture: AddPicture. Bmp: AddFrame with the BMP file. Spare: the BMP
// decoded into SparePicture, then AddOpaquePicture. Rows: as tovrik-gif
// does, only the band of rows that differ from the frame before, decoded
// from the BMP and handed on with AddOpaqueRows (no rows for a frame equal
// to it); whole frames where the frame before had another size.
enum class Feed { Picture, Bmp, Spare, Rows };

// Rows [first, first + count) outside which a and b have the same colours.
std::pair<int, int> ChangedBand(const Picture& a, const Picture& b) {
    auto same = [&](int y) {
        for (int x = 0; x < a.width; ++x)
            if ((a.at(x, y) ^ b.at(x, y)) & 0x00FFFFFFu) return false;
        return true;
    };
    int top = 0, bottom = a.height;
    while (top < bottom && same(top)) ++top;
    while (bottom > top && same(bottom - 1)) --bottom;
    return {top, bottom - top};
}

// Runs a whole recording and returns the file it saves.
std::vector<uint8_t> RecordFile(const std::vector<Input>& frames, std::optional<int64_t> finish,
                                gif::GifHeaderInfo header, Feed feed = Feed::Picture, gif::GifEncoder* used = nullptr) {
    giftest::FileEncoder local;
    gif::GifEncoder& enc = used ? *used : local;
    enc.Reset();
    EXPECT_EQ(enc.Begin(header), gif::Status::Ok);
    for (size_t i = 0; i < frames.size(); ++i) {
        const Input& f = frames[i];
        gif::GifFrameInfo info;
        info.delay_cs = f.delay;
        const bool whole_screen = f.picture.width == header.width && f.picture.height == header.height;
        if (feed == Feed::Rows && i > 0 && whole_screen && frames[i - 1].picture.width == header.width &&
            frames[i - 1].picture.height == header.height) {
            const auto [first, count] = ChangedBand(frames[i - 1].picture, f.picture);
            const auto bmp = image::EncodeBmp(f.picture);
            Picture rows;
            EXPECT_TRUE(image::DecodeBmpRows(bmp.data(), bmp.size(), first, count, rows));
            EXPECT_EQ(enc.AddOpaqueRows(info, std::move(rows), first), gif::Status::Ok);
        } else if (feed == Feed::Bmp) {
            const auto bmp = image::EncodeBmp(f.picture);
            EXPECT_EQ(enc.AddFrame(info, bmp.data(), bmp.size()), gif::Status::Ok);
        } else if (feed == Feed::Spare || feed == Feed::Rows) {
            const auto bmp = image::EncodeBmp(f.picture);
            Picture picture = enc.SparePicture();
            EXPECT_TRUE(image::DecodeBmp(bmp.data(), bmp.size(), picture));
            EXPECT_EQ(enc.AddOpaquePicture(info, std::move(picture)), gif::Status::Ok);
        } else {
            EXPECT_EQ(enc.AddPicture(info, f.picture), gif::Status::Ok);
        }
    }
    if (finish) {
        EXPECT_EQ(enc.Finish(*finish), gif::Status::Ok);
    }
    const std::string path = giftest::TempPath("out.gif");
    EXPECT_EQ(enc.Save(path), gif::Status::Ok);
    const auto bytes = giftest::ReadFile(path);
    std::remove(path.c_str());
    return bytes;
}

// The same, decoded.
DecodedGif Record(const std::vector<Input>& frames, std::optional<int64_t> finish, gif::GifHeaderInfo header,
                  Feed feed = Feed::Picture, gif::GifEncoder* used = nullptr) {
    return giftest::DecodeGif(RecordFile(frames, finish, header, feed, used));
}

// What a viewer should show: each frame pasted at (0, 0) over the last one,
// lasting until the next frame's delay; equal neighbours merged.
std::vector<giftest::Shown> Expected(const std::vector<Input>& frames, int64_t last, int width, int height) {
    std::vector<giftest::Shown> out;
    Picture canvas(width, height, 0u);
    for (size_t i = 0; i < frames.size(); ++i) {
        const Picture& p = frames[i].picture;
        for (int y = 0; y < std::min(p.height, height); ++y)
            for (int x = 0; x < std::min(p.width, width); ++x) canvas.at(x, y) = p.at(x, y) | 0xFF000000u;
        const int64_t d = i + 1 < frames.size() ? frames[i + 1].delay : last;
        if (!out.empty() && out.back().picture.pixels == canvas.pixels) {
            out.back().duration += d;
        } else {
            out.push_back({canvas, d});
        }
    }
    return out;
}

void ExpectSameShow(const DecodedGif& got, const std::vector<giftest::Shown>& want) {
    ASSERT_TRUE(got.ok);
    ASSERT_EQ(got.shown.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got.shown[i].duration, want[i].duration) << "picture " << i;
        size_t wrong = 0;
        for (size_t k = 0; k < want[i].picture.pixels.size(); ++k)
            wrong += got.shown[i].picture.pixels[k] != want[i].picture.pixels[k];
        EXPECT_EQ(wrong, 0u) << "pixels differ in picture " << i;
    }
}

// --- Picture makers -------------------------------------------------------

Picture Desktop(int w, int h) {
    Picture p(w, h, Rgb(0, 120, 215));
    for (int y = h / 4; y < h * 3 / 4; ++y)
        for (int x = w / 5; x < w * 4 / 5; ++x) p.at(x, y) = y == h / 4 ? Rgb(30, 30, 30) : Rgb(250, 250, 250);
    return p;
}

void Block(Picture& p, int x0, int y0, int w, int h, uint32_t c) {
    for (int y = y0; y < y0 + h && y < p.height; ++y)
        for (int x = x0; x < x0 + w && x < p.width; ++x) p.at(x, y) = c;
}

std::vector<Input> Typing() {
    std::vector<Input> v;
    Picture p = Desktop(64, 48);
    for (int i = 0; i < 8; ++i) {
        Block(p, 14 + i * 4, 20, 3, 5, Rgb(0, 0, 0));
        Picture q = p;
        for (uint32_t& px : q.pixels) px &= 0x00FFFFFFu;  // captures often carry alpha 0
        v.push_back({q, 3 + i});
    }
    return v;
}

std::vector<Input> Pointer() {
    std::vector<Input> v;
    const int xs[] = {2, 10, 30, 31, 50, 2};
    for (int i = 0; i < 6; ++i) {
        Picture p = Desktop(64, 48);
        Block(p, xs[i], 5 + i * 6, 5, 8, Rgb(255, 255, 255));
        Block(p, xs[i] + 1, 6 + i * 6, 3, 6, Rgb(0, 0, 0));
        v.push_back({p, 4});
    }
    return v;
}

Picture Page(int w, int h, int offset) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int row = y + offset;
            const int c = ((row / 3) * 7 + (x / 5)) % 40;
            p.at(x, y) = (row % 4 == 3) ? Rgb(255, 255, 255) : Rgb(uint8_t(c * 6), uint8_t(200 - c * 3), uint8_t(c * 2));
        }
    return p;
}

std::vector<Input> Scroll() {
    std::vector<Input> v;
    for (int i = 0; i < 6; ++i) v.push_back({Page(80, 60, i * 2), 5});
    return v;
}

std::vector<Input> Repeats() {
    const Picture a = Desktop(32, 32);
    Picture b = a;
    Block(b, 3, 3, 4, 4, Rgb(200, 0, 0));
    return {{a, 99}, {a, 7}, {b, 8}, {b, 9}, {b, 11}, {a, 13}, {a, 2}};
}

// Every frame a new full picture of exactly 256 colours.
std::vector<Input> FullRepaints() {
    std::vector<Input> v;
    Rng rng(5);
    for (int i = 0; i < 3; ++i) {
        Picture p(48, 40);
        for (size_t k = 0; k < p.pixels.size(); ++k) {
            const uint32_t c = k < 256 ? uint32_t(k) : rng.Next() % 256;
            p.pixels[k] = Rgb(uint8_t(c), uint8_t(c * 3 + i), uint8_t(255 - c));
        }
        v.push_back({p, 6});
    }
    return v;
}

// More than 256 colours in the changed rectangle, but only 255 new ones: only
// the transparent way keeps it exact.
std::vector<Input> ScatteredChanges() {
    Picture a(40, 40);
    Rng rng(9);
    for (uint32_t& px : a.pixels) px = Rgb(uint8_t(rng.Next() % 128), 0, 0);
    Picture b = a;
    for (int k = 0; k < 255; ++k) b.pixels[size_t(k) * 6] = Rgb(0, uint8_t(k), 200);
    return {{a, 1}, {b, 5}};
}

// The first frame fills all 256 entries of the global table; later frames
// reuse those colours and need a transparent index among them.
std::vector<Input> FullGlobalTable() {
    Picture a(32, 32);
    for (size_t k = 0; k < a.pixels.size(); ++k) {
        const uint32_t c = uint32_t(k % 256);
        a.pixels[k] = Rgb(uint8_t(c), uint8_t(255 - c), uint8_t(c * 7));
    }
    std::vector<Input> v = {{a, 1}};
    Picture b = a;
    for (int y = 4; y < 12; ++y)
        for (int x = 3; x < 20; ++x) b.at(x, y) = a.at((x * 5 + y) % 32, 30 - y);
    v.push_back({b, 5});
    // Two small changes far apart: a large rectangle, mostly transparent.
    Picture c = b;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            c.at(x, y) = a.at(31 - x, 9);
            c.at(29 + x, 29 + y) = a.at(x, 17);
        }
    v.push_back({c, 6});
    return v;
}

std::vector<Input> OddSizes() {
    Picture small(20, 10, Rgb(10, 20, 30));
    Picture big(50, 45, Rgb(200, 100, 0));
    Block(big, 0, 0, 5, 5, Rgb(0, 0, 0));
    Picture mid(40, 12, Rgb(10, 20, 30));
    return {{small, 4}, {big, 5}, {mid, 6}};
}

struct ShowCase {
    const char* name;
    std::function<std::vector<Input>()> make;
    int width, height;
    Feed feed;
};

TEST(GifEncoder, DecodedFramesMatchInputExactly) {
    const ShowCase cases[] = {
        {"typing, fed as BMP with alpha 0", Typing, 64, 48, Feed::Bmp},
        {"pointer moving and coming back", Pointer, 64, 48, Feed::Picture},
        {"scrolling page", Scroll, 80, 60, Feed::Picture},
        {"identical frames merge", Repeats, 32, 32, Feed::Picture},
        {"full repaints of 256 colours", FullRepaints, 48, 40, Feed::Bmp},
        {"255 new colours amid unchanged pixels", ScatteredChanges, 40, 40, Feed::Picture},
        {"frames smaller and larger than the screen", OddSizes, 40, 30, Feed::Picture},
        {"the same, decoded into spare pictures", OddSizes, 40, 30, Feed::Spare},
        {"scrolling page, decoded into spare pictures", Scroll, 80, 60, Feed::Spare},
        {"transparency inside a full global table", FullGlobalTable, 32, 32, Feed::Picture},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frames = c.make();
        const gif::GifHeaderInfo header = HeaderOf(c.width, c.height);
        const DecodedGif got = Record(frames, 17, header, c.feed);
        EXPECT_EQ(got.width, c.width);
        EXPECT_EQ(got.height, c.height);
        ExpectSameShow(got, Expected(frames, 17, c.width, c.height));
        for (const auto& im : got.images) {
            EXPECT_EQ(im.disposal, DISPOSE_DO_NOT);
            EXPECT_GE(im.delay, 2);
        }
    }
}

TEST(GifEncoder, OnlyChangedAreaIsWritten) {
    const auto frames = Pointer();
    const gif::GifHeaderInfo header = HeaderOf(64, 48);
    const DecodedGif got = Record(frames, 5, header);
    ASSERT_EQ(got.images.size(), frames.size());
    EXPECT_EQ(got.images[0].width, 64);
    EXPECT_EQ(got.images[0].height, 48);
    // Each later image spans the pointer's old and new places, nothing more.
    const int xs[] = {2, 10, 30, 31, 50, 2};
    for (size_t i = 1; i < got.images.size(); ++i) {
        const int left = std::min(xs[i - 1], xs[i]);
        const int right = std::max(xs[i - 1], xs[i]) + 5;
        const int top = 5 + int(i - 1) * 6;
        EXPECT_EQ(got.images[i].left, left) << i;
        EXPECT_EQ(got.images[i].top, top) << i;
        EXPECT_EQ(got.images[i].width, right - left) << i;
        EXPECT_EQ(got.images[i].height, 6 + 8) << i;
        // The pointer's colours joined the global table with the first
        // image; later images need no table of their own.
        EXPECT_FALSE(got.images[i].local_table) << i;
    }
}

TEST(GifEncoder, FrameCounts) {
    giftest::FileEncoder enc;
    const gif::GifHeaderInfo header = HeaderOf(32, 32);
    Record(Repeats(), 3, header, Feed::Picture, &enc);
    EXPECT_EQ(enc.frames_in(), 7u);
    EXPECT_EQ(enc.frames_out(), 3u);
}

// Delays written to the file for given delays, distinct frames each time.
TEST(GifEncoder, DelaysInFile) {
    struct DelayCase {
        const char* name;
        std::vector<int64_t> delays;   // with each frame; the first is ignored
        std::optional<int64_t> finish;
        std::vector<int> written;      // graphic control delays, in order
    } cases[] = {
        {"held back: each delay belongs to the frame before", {500, 4, 6}, 8, {4, 6, 8}},
        {"without Finish the last frame gets 10", {3, 4}, std::nullopt, {4, 10}},
        {"short delays raised to 2 and paid back", {7, 0, 1, 1, 9}, 5, {2, 2, 2, 5, 5}},
        {"cannot pay back: total grows by the least", {7, 1, 1}, 1, {2, 2, 2}},
        {"over 65535 split into equal parts", {1, 200000}, 3, {50000, 50000, 50000, 50000, 3}},
        {"exactly 65535 needs no split", {1, 65535}, 2, {65535, 2}},
        {"65536 in two parts", {1, 65536}, 2, {32768, 32768, 2}},
        {"negative counts as nothing", {1, -5, 4}, 4, {2, 2, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Input> frames;
        for (size_t i = 0; i < c.delays.size(); ++i) {
            Picture p(8, 8, Rgb(uint8_t(i * 40), 0, 0));
            frames.push_back({p, c.delays[i]});
        }
        const gif::GifHeaderInfo header = HeaderOf(8, 8);
        const DecodedGif got = Record(frames, c.finish, header);
        ASSERT_TRUE(got.ok);
        std::vector<int> written;
        for (const auto& im : got.images) written.push_back(im.delay);
        EXPECT_EQ(written, c.written);
    }
}

TEST(GifEncoder, LongDelayKeepsPictureAndTotal) {
    const Picture a(8, 8, Rgb(1, 2, 3)), b(8, 8, Rgb(4, 5, 6));
    const gif::GifHeaderInfo header = HeaderOf(8, 8);
    const std::vector<Input> frames = {{a, 0}, {b, 1000000}};
    ExpectSameShow(Record(frames, 30, header), Expected(frames, 30, 8, 8));
}

TEST(GifEncoder, FinishCalledTwiceKeepsTheLast) {
    giftest::FileEncoder enc;
    const gif::GifHeaderInfo header = HeaderOf(4, 4);
    ASSERT_EQ(enc.Begin(header), gif::Status::Ok);
    ASSERT_EQ(enc.AddPicture({}, Picture(4, 4, Rgb(9, 9, 9))), gif::Status::Ok);
    enc.Finish(50);
    enc.Finish(70);
    const std::string path = giftest::TempPath("finish.gif");
    ASSERT_EQ(enc.Save(path), gif::Status::Ok);
    const DecodedGif got = giftest::DecodeGif(giftest::ReadFile(path));
    std::remove(path.c_str());
    ASSERT_EQ(got.images.size(), 1u);
    EXPECT_EQ(got.images[0].delay, 70);
}

TEST(GifTiming, PlanDelays) {
    const struct {
        std::vector<int64_t> wanted;
        std::vector<std::vector<uint16_t>> plan;
    } cases[] = {
        {{}, {}},
        {{10, 20}, {{10}, {20}}},
        {{0, 0, 10}, {{2}, {2}, {6}}},
        {{1, 3, 3}, {{2}, {2}, {3}}},
        {{131070}, {{65535, 65535}}},
        {{131071}, {{43691, 43690, 43690}}},
        {{0, 65537}, {{2}, {65535}}},
        {{65537}, {{32769, 32768}}},
    };
    for (const auto& c : cases) EXPECT_EQ(gif::PlanDelays(c.wanted), c.plan);
}

TEST(GifEncoder, HeaderExtensions) {
    // "屏幕录像 测试" in code page 936, as the caller hands it over.
    const std::string gbk = "\xC6\xC1\xC4\xBB\xC2\xBC\xCF\xF1 \xB2\xE2\xCA\xD4";
    std::string long_comment;
    for (int i = 0; i < 700; ++i) long_comment.push_back(char(0x80 + i % 100));
    const struct {
        const char* name;
        int32_t flags;
        std::string comment;
        bool loop;
    } cases[] = {
        {"looping, Chinese comment", 1, gbk, true},
        {"play once, no comment", 0, "", false},
        {"comment longer than one sub-block", 3, long_comment, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gif::GifHeaderInfo header = HeaderOf(300, 7);
        header.flags = c.flags;
        header.comment = c.comment;
        const DecodedGif got = Record({{Picture(300, 7), 1}}, 5, header);
        ASSERT_TRUE(got.ok);
        EXPECT_EQ(got.width, 300);
        EXPECT_EQ(got.height, 7);
        EXPECT_EQ(got.comment, c.comment);
        EXPECT_EQ(got.has_loop, c.loop);
        if (c.loop) {
            EXPECT_EQ(got.loop_count, 0);
        }
    }
}

// Photo-like frames with thousands of colours.
Picture Photo(int w, int h, int shift) {
    Picture p(w, h);
    Rng rng(77);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.Next() % 9);
            p.at(x, y) = Rgb(uint8_t((x * 255 / w + shift) % 256), uint8_t(y * 255 / h),
                             uint8_t(std::min(255, (x + y) * 128 / (w + h) + n * 10)));
        }
    return p;
}

TEST(GifEncoder, ReducedColoursStayCloseAndStable) {
    const int w = 96, h = 64;
    Picture second = Photo(w, h, 0);
    const Picture moved = Photo(w, h, 90);
    for (int y = 10; y < 30; ++y)
        for (int x = 20; x < 60; ++x) second.at(x, y) = moved.at(x, y);
    const std::vector<Input> frames = {{Photo(w, h, 0), 1}, {second, 5}};
    const gif::GifHeaderInfo header = HeaderOf(w, h);
    const DecodedGif got = Record(frames, 5, header);
    ASSERT_TRUE(got.ok);
    ASSERT_EQ(got.shown.size(), 2u);
    // About the best 255 colours can do for this much spread in three
    // channels, less what lossy coding may spend down to its floor.
    EXPECT_GT(giftest::Psnr(got.shown[0].picture, frames[0].picture), 28.0);
    EXPECT_GT(giftest::Psnr(got.shown[1].picture, frames[1].picture), 28.0);
    // Outside the changed block the second picture shows exactly what the
    // first did: no colour shimmer where nothing moved.
    size_t shifted = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!(y >= 10 && y < 30 && x >= 20 && x < 60))
                shifted += got.shown[1].picture.at(x, y) != got.shown[0].picture.at(x, y);
    EXPECT_EQ(shifted, 0u);
}

// Changes scattered over a whole photo: one reduced image covers it all,
// and the unchanged pixels inside it (transparent, or drawn in their own
// colour to lengthen a run) must still show exactly what they showed.
TEST(GifEncoder, UnchangedPixelsInsideAReducedImageKeepTheirColour) {
    const int w = 120, h = 80;
    const Picture first = Photo(w, h, 0);
    Picture second = first;
    const Picture other = Photo(w, h, 55);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x / 3 + y / 2) % 4 == 0) second.at(x, y) = other.at(x, y);
    const gif::GifHeaderInfo header = HeaderOf(w, h);
    const DecodedGif got = Record({{first, 1}, {second, 5}}, 5, header);
    ASSERT_TRUE(got.ok);
    ASSERT_EQ(got.shown.size(), 2u);
    size_t shifted = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (second.at(x, y) == first.at(x, y))
                shifted += got.shown[1].picture.at(x, y) != got.shown[0].picture.at(x, y);
    EXPECT_EQ(shifted, 0u);
    EXPECT_GT(giftest::Psnr(got.shown[1].picture, second), 28.0);
}

// Drawn content just over a palette's size: every grey level plus a few
// greens (anti-aliased text in two colours looks like this). The palette
// keeps nearly all of them, and each must be drawn with its own entry, not
// with that of a neighbour one level away.
TEST(GifEncoder, ColoursJustOverAPaletteComeBackNearlyExact) {
    const int w = 276, h = 8;
    Picture picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = x < 256 ? x : 0;
            picture.at(x, y) = x < 256 ? Rgb(uint8_t(v), uint8_t(v), uint8_t(v)) : Rgb(20, uint8_t(100 + 7 * (x - 256)), 40);
        }
    const gif::GifHeaderInfo header = HeaderOf(w, h);
    const DecodedGif got = Record({{picture, 1}}, 5, header);
    ASSERT_TRUE(got.ok);
    ASSERT_EQ(got.shown.size(), 1u);
    EXPECT_GT(giftest::Psnr(got.shown[0].picture, picture), 50.0);
}

TEST(GifEncoder, ZeroSizeHeaderTakesTheFirstFrameSize) {
    const auto frames = Pointer();
    const DecodedGif got = Record(frames, 6, gif::GifHeaderInfo{});
    EXPECT_EQ(got.width, 64);
    EXPECT_EQ(got.height, 48);
    ExpectSameShow(got, Expected(frames, 6, 64, 48));
}

TEST(GifEncoder, ManyReducedFramesKeepTheirOrder) {
    const int w = 64, h = 48;
    std::vector<Input> frames;
    for (int i = 0; i < 12; ++i) frames.push_back({Photo(w, h, i * 37), 3 + i});
    const gif::GifHeaderInfo header = HeaderOf(w, h);
    const DecodedGif got = Record(frames, 4, header);
    ASSERT_TRUE(got.ok);
    ASSERT_EQ(got.shown.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_GT(giftest::Psnr(got.shown[i].picture, frames[i].picture), 29.0) << i;
        EXPECT_EQ(got.shown[i].duration, i + 1 < frames.size() ? frames[i + 1].delay : 4) << i;
    }
}

// Small reduced images queue behind a large one, with copies of their
// rectangles instead of whole screens: each must still show its own pixels
// where it goes, for its own time.
TEST(GifEncoder, SmallReducedImagesBehindALargeOneShowTheirOwnPixels) {
    const int w = 160, h = 120;
    std::vector<Input> frames;
    Picture screen = Photo(w, h, 0);
    frames.push_back({screen, 3});
    for (int i = 0; i < 20; ++i) {
        const Picture patch = Photo(26, 22, 40 + i * 23);
        const int left = (i * 37) % (w - patch.width), top = (i * 53) % (h - patch.height);
        for (int y = 0; y < patch.height; ++y)
            for (int x = 0; x < patch.width; ++x) screen.at(left + x, top + y) = patch.at(x, y);
        frames.push_back({screen, 2 + i % 5});
    }
    const DecodedGif got = Record(frames, 6, HeaderOf(w, h), Feed::Rows);
    ASSERT_TRUE(got.ok);
    ASSERT_EQ(got.shown.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_GT(giftest::Psnr(got.shown[i].picture, frames[i].picture), 29.0) << i;
        EXPECT_EQ(got.shown[i].duration, i + 1 < frames.size() ? frames[i + 1].delay : 6) << i;
    }
}

// A smooth photo with fine grain, scrolled: reduced images good enough
// that lossy LZW may spend some of their quality.
Picture GrainyPhoto(int w, int h, int scroll) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = y + scroll;
            const int n = int((uint32_t(x * 7919 + v * 104729) * 2654435761u) >> 29);  // 0..7
            p.at(x, y) = Rgb(uint8_t(40 + x * 160 / w + n), uint8_t(30 + (v * 3 % 190) + n),
                             uint8_t(200 - x * 100 / w - (v % 60) + n));
        }
    return p;
}

// Squared RGB error of showing `shown` for `source`, and the least that
// any colour among those shown could give each pixel.
struct ShownError {
    double shown = 0, nearest = 0;
};
ShownError ErrorAgainstNearest(const Picture& source, const Picture& shown) {
    std::vector<uint32_t> colors(shown.pixels.begin(), shown.pixels.end());
    std::sort(colors.begin(), colors.end());
    colors.erase(std::unique(colors.begin(), colors.end()), colors.end());
    auto distance = [](uint32_t a, uint32_t b) {
        double d = 0;
        for (int s = 0; s < 24; s += 8) {
            const double c = double((a >> s) & 255) - double((b >> s) & 255);
            d += c * c;
        }
        return d;
    };
    ShownError e;
    for (size_t i = 0; i < source.pixels.size(); ++i) {
        e.shown += distance(source.pixels[i], shown.pixels[i]);
        double best = 1e9;
        for (uint32_t c : colors) best = std::min(best, distance(source.pixels[i], c));
        e.nearest += best;
    }
    return e;
}

// A photo above a page: a grainy gradient with a dark, faintly grainy
// background strip, and white with light grey strokes as anti-aliased text
// leaves them. Scrolled, every frame is a reduced image. Pixels taking the
// colour on their left, or a lossy LZW code, showed as horizontal streaks
// in the photo and faint grey lines across the white; a viewer sees none
// when each pixel shows the colour nearest to it among those on screen.
Picture PhotoOverPage(int w, int h, int scroll) {
    Picture p = GrainyPhoto(w, h, scroll);
    for (int y = h / 4; y < h / 2; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = y + scroll;
            const int n = int((uint32_t(x * 7919 + v * 104729) * 2654435761u) >> 30);  // 0..3
            p.at(x, y) = Rgb(uint8_t(12 + x * 10 / w + n), uint8_t(10 + n), uint8_t(4 + (v % 7)));
        }
    for (int y = h / 2; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = y + scroll;
            const bool stroke = (x % 23 < 2 && v % 11 < 7) || (v % 17 == 0 && x % 40 < 25);
            const uint8_t grey = uint8_t(stroke ? 200 + (x * 13 + v * 7) % 50 : 255);
            p.at(x, y) = Rgb(grey, grey, grey);
        }
    return p;
}

// Neighbours of differing colour in rows [y0, y1): side by side, and one
// above the other.
struct Changes {
    size_t across = 0, down = 0;
};
Changes ColourChanges(const Picture& p, int y0, int y1) {
    Changes c;
    for (int y = y0; y + 1 < y1; ++y)
        for (int x = 0; x + 1 < p.width; ++x) {
            c.across += p.at(x, y) != p.at(x + 1, y);
            c.down += p.at(x, y) != p.at(x, y + 1);
        }
    return c;
}

TEST(GifEncoder, ReducedFramesShowTheNearestColourWithoutStreaks) {
    const int w = 240, h = 160;
    std::vector<Input> frames;
    for (int i = 0; i < 6; ++i) frames.push_back({PhotoOverPage(w, h, i * 5), 10});
    const DecodedGif got = Record(frames, 10, HeaderOf(w, h));
    ASSERT_TRUE(got.ok);
    ASSERT_EQ(got.shown.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        const ShownError e = ErrorAgainstNearest(frames[i].picture, got.shown[i].picture);
        // Within 0.5 dB of the nearest colours; streaks cost several dB.
        EXPECT_LE(e.shown, e.nearest * 1.12 + 1) << "frame " << i;
        // Streaks run along rows: where the source's grain changes colour
        // as often across as down, so must the frame shown.
        // (Pixels taking the colour on their left for up to 3 levels: 0.5.)
        const Changes c = ColourChanges(got.shown[i].picture, 0, h / 2);
        EXPECT_GE(double(c.across), 0.7 * double(c.down)) << "frame " << i;
        // No white pixel of the page turns grey, but where a stroke
        // borders it (an edge hides a level or two).
        const Picture& source = frames[i].picture;
        const auto white = [&](int x, int y) {
            return x < 0 || y < h / 2 || x >= w || y >= h || source.at(x, y) == Rgb(255, 255, 255);
        };
        for (int y = h / 2; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!(white(x, y) && white(x - 1, y) && white(x + 1, y) && white(x, y - 1) && white(x, y + 1)))
                    continue;
                ASSERT_EQ(got.shown[i].picture.at(x, y), Rgb(255, 255, 255)) << x << "," << y << " frame " << i;
            }
    }
}

// Lower quality settings trade closeness for bytes in photo-like images.
TEST(GifEncoder, LossyReducedFramesStayCloseAndRepeatable) {
    const int w = 240, h = 160;
    std::vector<Input> frames;
    for (int i = 0; i < 8; ++i) frames.push_back({GrainyPhoto(w, h, i * 6), 10});
    gif::GifHeaderInfo header = HeaderOf(w, h);
    header.quality = 10;
    const DecodedGif got = Record(frames, 10, header);
    ASSERT_TRUE(got.ok);
    ASSERT_EQ(got.shown.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_GT(giftest::Psnr(got.shown[i].picture, frames[i].picture), 29.5) << i;
    // Images go to helper threads in a fixed turn, and each reuses its last
    // palette: the file must not depend on which thread was quicker.
    const DecodedGif again = Record(frames, 10, header);
    ASSERT_EQ(again.shown.size(), got.shown.size());
    for (size_t i = 0; i < got.shown.size(); ++i)
        EXPECT_EQ(again.shown[i].picture.pixels, got.shown[i].picture.pixels) << i;
}

size_t DistinctColours(const Picture& p) {
    std::vector<uint32_t> colors(p.pixels.begin(), p.pixels.end());
    std::sort(colors.begin(), colors.end());
    return size_t(std::unique(colors.begin(), colors.end()) - colors.begin());
}

// `source` with each pixel in its nearest colour among those of `shown`.
Picture NearestAmongShown(const Picture& source, const Picture& shown) {
    std::vector<uint32_t> colors(shown.pixels.begin(), shown.pixels.end());
    std::sort(colors.begin(), colors.end());
    colors.erase(std::unique(colors.begin(), colors.end()), colors.end());
    Picture out = source;
    for (uint32_t& px : out.pixels) {
        int best = -1;
        for (uint32_t c : colors) {
            const int d = gif::ColorDistance(px, c);
            if (best < 0 || d < best) {
                best = d;
                px = c;
            }
        }
    }
    return out;
}

// Low settings give photo-like images fewer colours, never streaks; drawn
// content of a few hundred colours keeps a full palette at any setting.
// (Pixels taking the colour on their left, tried for low settings, drew
// streaks into photos.)
TEST(GifEncoder, LowQualityTakesFewerPhotoColoursWithoutStreaks) {
    const int w = 240, h = 160;
    Picture drawn(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) drawn.at(x, y) = Rgb(uint8_t(x % 20 * 12), uint8_t(y % 15 * 17), 90);
    struct Case {
        int quality;
        size_t most_photo_colours, least_photo_colours;
    };
    for (const Case& c : {Case{100, 256, 200}, Case{50, 256, 200}, Case{35, 128, 100}, Case{20, 64, 40}}) {
        SCOPED_TRACE(c.quality);
        gif::GifHeaderInfo header = HeaderOf(w, h);
        header.quality = c.quality;
        const std::vector<Input> frames = {{PhotoOverPage(w, h, 0), 10}, {drawn, 10}};
        const DecodedGif got = Record(frames, 10, header);
        ASSERT_TRUE(got.ok);
        ASSERT_EQ(got.shown.size(), frames.size());
        const Picture& photo = got.shown[0].picture;
        const size_t colours = DistinctColours(photo);
        EXPECT_LE(colours, c.most_photo_colours);
        EXPECT_GE(colours, c.least_photo_colours);
        // Streaks run along rows: in the photo and its dark strip, colour
        // changes across a row fall behind those down a column, against
        // the same colours each taken where nearest.
        const Changes shown = ColourChanges(photo, 0, h / 2);
        const Changes nearest = ColourChanges(NearestAmongShown(frames[0].picture, photo), 0, h / 2);
        EXPECT_GE(double(shown.across) * double(nearest.down), 0.85 * double(shown.down) * double(nearest.across));
        // 300 colours of drawn content: reduced, but to a full palette.
        EXPECT_GE(DistinctColours(got.shown[1].picture), 250u);
    }
}

// Reduced and exact images, alpha 0 in the pictures (black then reads 0,
// as where nothing was drawn yet), a frame smaller than the screen: the file
// is the same whichever way the frames come in, and again when one encoder
// records twice (spare pictures then come from the first recording).
TEST(GifEncoder, EveryWayOfFeedingGivesTheSameFile) {
    const int w = 120, h = 80;
    std::vector<Input> frames;
    for (int i = 0; i < 6; ++i) {
        Picture p = GrainyPhoto(w, h, i * 5);
        Block(p, 0, 0, 12 + i, 9, Rgb(0, 0, 0));
        if (i == 3) Block(p, 10, 10, 30, 20, Rgb(250, 250, 250));
        for (uint32_t& px : p.pixels) px &= 0x00FFFFFFu;
        frames.push_back({p, 4 + i});
    }
    Picture small = Desktop(w / 2, h / 3);
    frames.push_back({small, 7});
    frames.push_back({frames[1].picture, 3});
    // Bands of rows: one change, the same frame again, a change in the
    // last rows, and one from the first row.
    Picture band = frames.back().picture;
    Block(band, 30, 40, 25, 6, Rgb(10, 200, 30));
    frames.push_back({band, 5});
    frames.push_back({band, 6});
    Block(band, 0, h - 3, 50, 3, Rgb(200, 10, 30));
    frames.push_back({band, 2});
    Block(band, 70, 0, 9, 2, Rgb(20, 10, 230));
    frames.push_back({band, 8});
    const gif::GifHeaderInfo header = HeaderOf(w, h);
    const std::vector<uint8_t> want = RecordFile(frames, 9, header, Feed::Picture);
    ASSERT_TRUE(giftest::DecodeGif(want).ok);
    EXPECT_EQ(RecordFile(frames, 9, header, Feed::Bmp), want);
    EXPECT_EQ(RecordFile(frames, 9, header, Feed::Rows), want);
    giftest::FileEncoder reused;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(RecordFile(frames, 9, header, Feed::Spare, &reused), want);
    }
}

TEST(GifEncoder, ResetWhileFramesAreInFlight) {
    giftest::FileEncoder enc;
    const gif::GifHeaderInfo header = HeaderOf(200, 150);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(enc.Begin(header), gif::Status::Ok);
        for (int i = 0; i < 6; ++i) ASSERT_EQ(enc.AddPicture({5}, Photo(200, 150, i * 50)), gif::Status::Ok);
        enc.Reset();
        EXPECT_FALSE(enc.begun());
        EXPECT_EQ(enc.frames_in(), 0u);
    }
    ASSERT_EQ(enc.Begin(header), gif::Status::Ok);
    ASSERT_EQ(enc.AddPicture({5}, Photo(200, 150, 0)), gif::Status::Ok);
    EXPECT_EQ(enc.frames_out(), 1u);
}

}  // namespace
