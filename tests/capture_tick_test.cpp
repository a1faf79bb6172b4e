// Frame sampling: scripted screens and pointer paths become frames with the
// right timing, on the fake platform.
#include <gtest/gtest.h>

#include <ostream>

#include <set>

#include "gif_test_util.h"
#include "support/program_fixture.h"

namespace {

class CaptureTick : public ProgramTest {
protected:
    // The screen changes at the given ticks (1 = first tick) of `interval_ms`.
    void ScreenChangingAt(std::set<int> ticks, int interval_ms) {
        os.screen = [this, ticks, interval_ms](int64_t now) {
            int tick = int(now / interval_ms), version = 0;
            for (int t : ticks) version += t <= tick;
            return fake::CoordinateScreen(os.screen_width, os.screen_height, version);
        };
    }
    // F2, `ms` of recording, F2 again: the automatically saved file.
    giftest::DecodedGif RecordFor(int64_t ms) {
        os.PressHotKey();
        os.Wait(ms);
        os.PressHotKey();
        return Saved();
    }
    giftest::DecodedGif Saved(const std::string& name = "tovrik0.GIF") {
        auto bytes = os.ReadBytes("C:\\app\\GIF\\" + name);
        return bytes ? giftest::DecodeGif(*bytes) : giftest::DecodedGif{};
    }
    std::vector<int64_t> Durations(const giftest::DecodedGif& gif) {
        std::vector<int64_t> d;
        for (auto& s : gif.shown) d.push_back(s.duration);
        return d;
    }
    uint32_t ShownPixel(const giftest::DecodedGif& gif, size_t frame, int x, int y) {
        return gif.shown.at(frame).picture.at(x, y) & 0xFFFFFF;
    }
};

struct Timeline {
    const char* what;
    int interval_index;           // 0 = 100毫秒, 4 = 500毫秒
    std::set<int> changes;        // ticks at which the screen changes
    int stop_after;               // ticks before the stop
    int switch_to_index_after_tick1;  // -1: keep the interval
    std::vector<int64_t> shown;   // how long each frame stays on screen
};

// Test names show what a case is about, not its bytes.
void PrintTo(const Timeline& c, std::ostream* out) { *out << c.what; }

class CaptureTimeline : public CaptureTick, public ::testing::WithParamInterface<Timeline> {};

TEST_P(CaptureTimeline, EachFrameIsShownForAsLongAsItsContentWasOnScreen) {
    const Timeline& t = GetParam();
    SelectInterval(t.interval_index);
    int interval = (t.interval_index + 1) * 100;
    ScreenChangingAt(t.changes, interval);
    os.PressHotKey();
    os.Wait(interval);
    if (t.switch_to_index_after_tick1 >= 0) SelectInterval(t.switch_to_index_after_tick1);
    os.Wait(int64_t(interval) * (t.stop_after - 1));
    os.PressHotKey();
    auto gif = Saved();
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(Durations(gif), t.shown) << t.what;
}

INSTANTIATE_TEST_SUITE_P(
    Timelines, CaptureTimeline,
    ::testing::Values(
        Timeline{"changes at 1, 2, 5; stop after 6", 4, {1, 2, 5}, 6, -1, {50, 150, 100}},
        Timeline{"a change at every tick at 100 ms", 0, {1, 2, 3}, 3, -1, {10, 10, 10}},
        Timeline{"still after the first frame", 4, {1}, 10, -1, {500}},
        Timeline{"interval text changed to 100 ms after tick 1", 4, {1, 3}, 3, 0, {60, 10}},
        Timeline{"interval text changed to 1000 ms after tick 1", 0, {1, 2}, 4, 9, {10, 300}}));

TEST_F(CaptureTick, FirstTickAlwaysAppends) {
    os.PressHotKey();
    os.Wait(500);
    EXPECT_EQ(g.GifAnimation->frames_in(), 1u);
    EXPECT_EQ(g.GifFrameInfo->delay_cs, 50);
    EXPECT_FALSE(g.lastSnapshot.empty());
}

TEST_F(CaptureTick, PointerMoveAloneAppendsAFrame) {
    struct Case {
        const char* what;
        bool draw_pointer;
        platform::Point second;
    };
    for (Case c : {Case{"inside, drawn", true, {22, 20}}, Case{"not drawn", false, {21, 20}},
                   Case{"outside the region", true, {60, 40}}}) {
        SelectRegion({0, 0, 16, 16});
        w().选择框鼠标.SetChecked(c.draw_pointer);
        os.pointer = {20, 20};
        os.PressHotKey();
        os.Wait(500);
        os.pointer = c.second;
        os.Wait(500);
        EXPECT_EQ(g.GifAnimation->frames_in(), 2u) << c.what;
        EXPECT_EQ(g.lastPointerX, c.second.x);
        os.PressHotKey();
    }
}

TEST_F(CaptureTick, PointerImageTopLeftSitsOnThePointerPosition) {
    os.screen = [this](int64_t) { return image::Picture(os.screen_width, os.screen_height, image::Rgb(200, 0, 0)); };
    os.pointer = {10, 8};
    auto gif = RecordFor(500);
    ASSERT_TRUE(gif.ok);
    const uint32_t red = 0xC80000, black = 0x000000, white = 0xFFFFFF;
    EXPECT_EQ(ShownPixel(gif, 0, 10, 8), red);           // transparent corner
    EXPECT_EQ(ShownPixel(gif, 0, 10 + 2, 8 + 4), black); // the tip: hotspot not subtracted
    EXPECT_EQ(ShownPixel(gif, 0, 10 + 3, 8 + 6), white); // inside the arrow
    EXPECT_EQ(ShownPixel(gif, 0, 10 + 1, 8 + 4), red);
}

TEST_F(CaptureTick, OptionsTakeEffectAtTheNextFrame) {
    os.screen = [this](int64_t now) {
        return image::Picture(os.screen_width, os.screen_height, image::Rgb(0, 0, uint8_t(100 + now / 500)));
    };
    os.pointer = {10, 8};
    os.PressHotKey();
    os.Wait(500);
    w().选择框鼠标.SetChecked(false);
    os.Wait(500);
    os.PressHotKey();
    auto gif = Saved();
    ASSERT_EQ(gif.shown.size(), 2u);
    EXPECT_EQ(ShownPixel(gif, 0, 12, 12), 0x000000u);  // arrow outline drawn
    EXPECT_EQ(ShownPixel(gif, 1, 12, 12), 0x000066u);  // no arrow any more
}

TEST_F(CaptureTick, CompressedPathUsesScratchFilesUntilStopAndCanBeGray) {
    ClickUnit("单选框压缩");
    w().选择框黑白.SetChecked(true);
    os.screen = [this](int64_t) { return image::Picture(os.screen_width, os.screen_height, image::Rgb(250, 40, 40)); };
    w().选择框鼠标.SetChecked(false);
    os.PressHotKey();
    os.Wait(500);
    EXPECT_TRUE(os.PathExists("C:\\app\\temp.bmp"));
    EXPECT_TRUE(os.PathExists("C:\\app\\temp.jpg"));
    ASSERT_EQ(os.conversions.size(), 1u);
    EXPECT_EQ(os.conversions[0], "C:\\app\\temp.bmp -> C:\\app\\temp.jpg gray 75");
    os.PressHotKey();
    EXPECT_FALSE(os.PathExists("C:\\app\\temp.bmp"));
    EXPECT_FALSE(os.PathExists("C:\\app\\temp.jpg"));
    auto gif = Saved();
    ASSERT_TRUE(gif.ok);
    uint32_t p = ShownPixel(gif, 0, 30, 30);
    EXPECT_EQ(p >> 16, (p >> 8) & 0xFF);
    EXPECT_EQ(p >> 16, p & 0xFF);
    EXPECT_NEAR(int(p & 0xFF), (250 * 299 + 40 * 587 + 40 * 114) / 1000, 6);
}

TEST_F(CaptureTick, GrayOptionChangesCompressedFramesOnly) {
    w().选择框黑白.SetChecked(true);  // full quality: ignored
    os.screen = [this](int64_t) { return image::Picture(os.screen_width, os.screen_height, image::Rgb(250, 40, 40)); };
    os.PressHotKey();
    os.Wait(500);
    os.PressHotKey();
    EXPECT_TRUE(os.conversions.empty());
    EXPECT_EQ(ShownPixel(Saved(), 0, 40, 40), 0xFA2828u);
}

TEST_F(CaptureTick, TicksDoNotNestAndAStopThereKeepsTheTicksFrame) {
    ClickUnit("单选框压缩");
    ScreenChangingAt({1, 2, 3}, 500);
    os.PressHotKey();
    os.Wait(500);
    // While the second tick pumps events, a due tick and F2 are waiting.
    bool posted = false;
    os.while_dialog_open = nullptr;
    auto& timer = w().时钟1;
    auto tick = timer.onTick;
    timer.onTick = [&] {
        if (!posted) {
            posted = true;
            os.Post([&] { tick(); });
            os.PostHotKey();
        }
        tick();
    };
    os.Wait(500);
    EXPECT_FALSE(IsRecording());
    EXPECT_EQ(g.GifAnimation->frames_in(), 2u);
    auto gif = Saved();
    ASSERT_TRUE(gif.ok);
    // The nested tick's period counts as time of the frame on screen.
    EXPECT_EQ(Durations(gif), (std::vector<int64_t>{50, 100}));
}

TEST_F(CaptureTick, EmptyRegionStillGivesAGifThatOpens) {
    SelectRegion({5, 5, 0, 0});
    auto gif = RecordFor(1500);
    ASSERT_TRUE(gif.ok);
    EXPECT_GE(gif.width, 1);
}

TEST_F(CaptureTick, RegionPartlyOffTheScreenNeverReadsOutsideTheCanvas) {
    SelectRegion({50, 40, 30, 20});  // the screen is 64 x 48
    auto gif = RecordFor(500);
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.width, 30);
    EXPECT_EQ(ShownPixel(gif, 0, 13, 7), fake::CoordinatePixel(63, 47, 0) & 0xFFFFFF);
}

// The change test compares the region's part of the screen (here the whole
// screen): size and every pixel.
TEST_F(CaptureTick, OnlyAScreenOfAnotherSizeOrWithAnotherPixelAppendsAFrame) {
    struct Case {
        const char* what;
        bool appends;
        image::Picture second;  // the screen after the first tick
    };
    const image::Picture first = fake::CoordinateScreen(64, 48, 0);
    image::Picture last_pixel = first;
    last_pixel.pixels.back() ^= 1;
    image::Picture transposed = first;  // the same pixels in rows of 48
    transposed.width = 48;
    transposed.height = 64;
    for (const Case& c : {Case{"the same screen", false, first}, Case{"only the last pixel differs", true, last_pixel},
                          Case{"the same pixels in another shape", true, transposed},
                          Case{"no screen to read", false, image::Picture{}}}) {
        const int64_t start = os.now_ms;
        os.screen = [&, start](int64_t now) { return now - start < 1000 ? first : c.second; };
        os.PressHotKey();
        os.Wait(1000);
        EXPECT_EQ(g.GifAnimation->frames_in(), c.appends ? 2u : 1u) << c.what;
        os.PressHotKey();
    }
}

// Only the region's part of the screen counts: a pixel that changes just
// outside it adds no frame, one on its edge does, and the frame shows it.
TEST_F(CaptureTick, OnlyAChangeInsideTheRegionAppendsAFrame) {
    struct Case {
        const char* what;
        int x, y;  // the pixel that changes after the first tick
        bool appends;
    };
    for (const Case& c : {Case{"left of the region", 9, 12, false}, Case{"below it", 20, 20, false},
                          Case{"its top-left corner", 10, 8, true}, Case{"its bottom-right corner", 29, 19, true}}) {
        SelectRegion({10, 8, 20, 12});
        w().选择框鼠标.SetChecked(false);
        const int64_t start = os.now_ms;
        os.screen = [&, start](int64_t now) {
            image::Picture shown = fake::CoordinateScreen(os.screen_width, os.screen_height, 0);
            if (now - start >= 1000) shown.at(c.x, c.y) = image::Rgb(1, 2, 3);
            return shown;
        };
        auto gif = RecordFor(1500);
        ASSERT_TRUE(gif.ok) << c.what;
        EXPECT_EQ(g.GifAnimation->frames_in(), c.appends ? 2u : 1u) << c.what;
        ASSERT_EQ(gif.shown.size(), c.appends ? 2u : 1u) << c.what;
        EXPECT_EQ(ShownPixel(gif, 0, 0, 0), fake::CoordinatePixel(10, 8, 0) & 0xFFFFFF) << c.what;
        EXPECT_EQ(ShownPixel(gif, 0, 19, 11), fake::CoordinatePixel(29, 19, 0) & 0xFFFFFF) << c.what;
        if (c.appends) {
            EXPECT_EQ(ShownPixel(gif, 1, c.x - 10, c.y - 8), 0x010203u) << c.what;
        }
        os.RemoveFile("C:\\app\\GIF\\tovrik0.GIF");
    }
}

// A screen that cannot be read counts as the screen last read: a pointer
// move then shows over that screen, never over a blank frame.
TEST_F(CaptureTick, AnUnreadableScreenLosesNothingAndTheRecordingGoesOn) {
    const int64_t start = os.now_ms;
    os.screen = [this, start](int64_t now) {
        const int64_t t = now - start;
        if (t >= 1000 && t < 2000) return image::Picture{};
        return image::Picture(os.screen_width, os.screen_height, image::Rgb(0, 0, uint8_t(100 + t / 1000)));
    };
    os.pointer = {10, 8};
    os.PressHotKey();
    os.Wait(1200);  // ticks at 500 (screen) and 1000 (none)
    os.pointer = {30, 20};
    os.Wait(1300);  // ticks at 1500 (none), 2000 and 2500 (screen)
    os.PressHotKey();
    auto gif = Saved();
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(g.GifAnimation->frames_in(), 3u);
    EXPECT_EQ(Durations(gif), (std::vector<int64_t>{100, 50, 100}));
    EXPECT_EQ(ShownPixel(gif, 0, 60, 5), 100u);        // the screen of tick 500
    EXPECT_EQ(ShownPixel(gif, 1, 60, 5), 100u);        // still that screen, read last
    EXPECT_EQ(ShownPixel(gif, 1, 30 + 2, 20 + 4), 0u);  // under the pointer's new tip
    EXPECT_EQ(ShownPixel(gif, 1, 10 + 2, 8 + 4), 100u); // and no longer at the old one
    EXPECT_EQ(ShownPixel(gif, 2, 60, 5), 102u);        // the screen of tick 2000
}

TEST_F(CaptureTick, RegionPixelsOffTheScreenAreWhiteInEveryFrame) {
    SelectRegion({50, 40, 30, 20});  // the screen is 64 x 48
    ScreenChangingAt({1, 2, 3}, 500);
    auto gif = RecordFor(1500);
    ASSERT_EQ(gif.shown.size(), 3u);
    for (size_t frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(ShownPixel(gif, frame, 13, 7), fake::CoordinatePixel(63, 47, int(frame) + 1) & 0xFFFFFF) << frame;
        EXPECT_EQ(ShownPixel(gif, frame, 14, 7), 0xFFFFFFu) << frame;
        EXPECT_EQ(ShownPixel(gif, frame, 29, 19), 0xFFFFFFu) << frame;
    }
}

TEST_F(CaptureTick, StillTimeOver65535HundredthsIsKeptWhole) {
    SelectInterval(9);  // 1000 ms
    os.PressHotKey();
    os.Wait(700 * 1000);
    os.PressHotKey();
    auto gif = Saved();
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(Durations(gif), (std::vector<int64_t>{70000}));
}

}  // namespace
