// Region selection on the frozen screen, on the fake platform.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "gif_test_util.h"
#include "support/program_fixture.h"

namespace {

class Region : public ProgramTest {
protected:
    // Clicks 按钮选择区域 and returns the first open window without a frame, which these tests take as
    // the region window. It returns nullptr when the click left no such window, so callers assert
    // on it before use.
    fake::FakeWindow* Open() {
        ClickUnit("按钮选择区域");
        for (fake::FakeWindow* w : os.OpenWindows())
            if (!w->layout.framed) return w;
        return nullptr;
    }
    // The fake screen's pixels inside a rectangle, as a frame of it shows them.
    image::Picture ScreenPart(app::Region part) {
        // CoordinatePixel gets 0 as its third argument, as in the snapshot check, so this picture
        // is compared only in tests that leave os.screen as it is.
        image::Picture p(part.width, part.height);
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x) p.at(x, y) = fake::CoordinatePixel(part.left + x, part.top + y, 0);
        return p;
    }
    giftest::DecodedGif Decoded(const std::string& path) {
        // A missing file yields a default DecodedGif instead of dereferencing an empty result;
        // callers then check ok or shown.
        auto bytes = os.ReadBytes(path);
        return bytes ? giftest::DecodeGif(*bytes) : giftest::DecodedGif{};
    }
    // Checks the selection two ways: the stored region's four fields, and the size of 画板目标, which
    // must follow the region's width and height. It dereferences g.CaptureRegion, so a region must
    // already be set.
    void ExpectRegion(app::Region r, const char* what) {
        EXPECT_EQ(g.CaptureRegion->left, r.left) << what;
        EXPECT_EQ(g.CaptureRegion->top, r.top) << what;
        EXPECT_EQ(g.CaptureRegion->width, r.width) << what;
        EXPECT_EQ(g.CaptureRegion->height, r.height) << what;
        EXPECT_EQ(w().画板目标.Width(), r.width) << what;
        EXPECT_EQ(w().画板目标.Height(), r.height) << what;
    }
};

// Opening must give an unframed window at the origin, as large as the fake screen, whose 画板1
// canvas shows the captured screen (checked at pixel 7, 9). That window must also have come to the
// foreground, and no drag may be under way yet.
TEST_F(Region, WindowCoversTheScreenWithAFrozenSnapshot) {
    fake::FakeWindow* r = Open();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Left(), 0);
    EXPECT_EQ(r->Top(), 0);
    EXPECT_EQ(r->Width(), os.screen_width);
    EXPECT_EQ(r->Height(), os.screen_height);
    auto& canvas = r->Get<fake::FakeCanvas>("画板1");
    EXPECT_EQ(canvas.Width(), os.screen_width);
    EXPECT_EQ(canvas.Surface().content().at(7, 9), fake::CoordinatePixel(7, 9, 0));
    EXPECT_EQ(os.foreground_calls.back(), r->Handle());
    EXPECT_FALSE(g.isDragging);
}

// One drag: a press at (x1, y1), a release at (x2, y2), and the region expected as left, top,
// width, height.
struct DragCase {
    const char* what;
    int x1, y1, x2, y2;
    app::Region expected;
};

// Test names show what a case is about, not its bytes.
void PrintTo(const DragCase& c, std::ostream* out) { *out << c.what; }

class RegionDrag : public Region, public ::testing::WithParamInterface<DragCase> {};

TEST_P(RegionDrag, GivesTheRectangleSpannedByPressAndRelease) {
    const DragCase& c = GetParam();
    fake::FakeWindow* r = Open();
    ASSERT_NE(r, nullptr);
    os.Drag(*r, "画板1", c.x1, c.y1, c.x2, c.y2);
    ExpectRegion(c.expected, c.what);
    EXPECT_EQ(os.OpenWindows().size(), 1u) << "the region window closes";
}

// All four directions must give one rectangle, from the smaller coordinate and the distance on
// each axis. For up left, pressing at (40, 25) and releasing at (10, 5) gives left 10, top 5,
// width 30 and height 20.
INSTANTIATE_TEST_SUITE_P(
    Drags, RegionDrag,
    ::testing::Values(DragCase{"down right", 10, 5, 40, 25, {10, 5, 30, 20}},
                      DragCase{"up left", 40, 25, 10, 5, {10, 5, 30, 20}},
                      DragCase{"up right", 10, 25, 40, 5, {10, 5, 30, 20}},
                      DragCase{"down left", 40, 5, 10, 25, {10, 5, 30, 20}}));

// Ways of leaving the region window that select nothing. Each starts from a
// selection made before, which must survive exactly.
struct NothingCase {
    const char* what;
    // A lambda with no captures, converted to this pointer, which drives the reopened window to
    // close with no selection.
    void (*act)(fake::FakePlatform& os, fake::FakeWindow& r);
};

void PrintTo(const NothingCase& c, std::ostream* out) { *out << c.what; }

class RegionNothingSelected : public Region, public ::testing::WithParamInterface<NothingCase> {};

// Selects {10, 5, 30, 20} first, then reopens and runs one case; that region must survive and the
// window must still close.
TEST_P(RegionNothingSelected, KeepsThePreviousRegion) {
    const NothingCase& c = GetParam();
    fake::FakeWindow* r = Open();
    ASSERT_NE(r, nullptr);
    os.Drag(*r, "画板1", 10, 5, 40, 25);
    const app::Region before{10, 5, 30, 20};
    ExpectRegion(before, "the selection made first");
    r = Open();
    ASSERT_NE(r, nullptr);
    c.act(os, *r);
    ExpectRegion(before, c.what);
    EXPECT_EQ(os.OpenWindows().size(), 1u) << c.what << ": the region window closes";
}

// The last four cases enclose no area: release on the press point after moving away, or one
// coordinate unchanged. For example, the row drag from (3, 9) to (50, 9) is 47 wide and 0 high.
INSTANTIATE_TEST_SUITE_P(
    Ways, RegionNothingSelected,
    ::testing::Values(
        NothingCase{"Esc before the press", [](fake::FakePlatform& os, fake::FakeWindow& r) { os.PressEsc(r); }},
        NothingCase{"Esc after the press",
                    [](fake::FakePlatform& os, fake::FakeWindow& r) {
                        os.MouseDown(r, "画板1", 7, 8);
                        os.PressEsc(r);
                    }},
        NothingCase{"Esc in the middle of a drag",
                    [](fake::FakePlatform& os, fake::FakeWindow& r) {
                        os.MouseDown(r, "画板1", 30, 20);
                        os.MouseMove(r, "画板1", 50, 40);
                        os.PressEsc(r);
                    }},
        NothingCase{"click without moving",
                    [](fake::FakePlatform& os, fake::FakeWindow& r) { os.Drag(r, "画板1", 12, 13, 12, 13); }},
        NothingCase{"drag back to the anchor",
                    [](fake::FakePlatform& os, fake::FakeWindow& r) {
                        os.MouseDown(r, "画板1", 20, 20);
                        os.MouseMove(r, "画板1", 40, 30);
                        os.MouseUp(r, "画板1", 20, 20);
                    }},
        NothingCase{"drag along a row", [](fake::FakePlatform& os, fake::FakeWindow& r) { os.Drag(r, "画板1", 3, 9, 50, 9); }},
        NothingCase{"drag along a column",
                    [](fake::FakePlatform& os, fake::FakeWindow& r) { os.Drag(r, "画板1", 9, 3, 9, 40); }}));

// A release that no press in this window started is ignored and the window stays open. A drag
// after it, from (1, 2) to (11, 12), still gives {1, 2, 10, 10}.
TEST_F(Region, ReleaseWithoutAPressInTheWindowSelectsNothingAndKeepsItOpen) {
    app::Region before = *g.CaptureRegion;
    fake::FakeWindow* r = Open();
    os.MouseUp(*r, "画板1", 20, 30);
    ExpectRegion(before, "release without a press");
    ASSERT_EQ(os.OpenWindows().size(), 2u) << "the region window stays open";
    os.Drag(*r, "画板1", 1, 2, 11, 12);
    ExpectRegion({1, 2, 10, 10}, "a drag after it");
}

TEST_F(Region, MovesBeforeThePressDrawNothing) {
    fake::FakeWindow* r = Open();
    auto& canvas = r->Get<fake::FakeCanvas>("画板1");
    auto before = canvas.Surface().content().pixels;
    os.MouseMove(*r, "画板1", 30, 30);
    EXPECT_EQ(canvas.Surface().content().pixels, before);
}

// After a press at (10, 10) and moves to (40, 30) and then (20, 20), three pixels are checked.
// (20, 15) lies on the current right edge, (40, 20) on the earlier right edge, now back to the
// snapshot, and (15, 15) inside.
TEST_F(Region, OutlineShowsExactlyOnceAndOnlyChangedAreasRepaint) {
    fake::FakeWindow* r = Open();
    auto& canvas = r->Get<fake::FakeCanvas>("画板1");
    os.MouseDown(*r, "画板1", 10, 10);
    os.MouseMove(*r, "画板1", 40, 30);
    os.MouseMove(*r, "画板1", 20, 20);
    const image::Picture& shown = canvas.Surface().content();
    EXPECT_EQ(shown.at(20, 15), 0xFF000000u);                      // current outline
    EXPECT_EQ(shown.at(40, 20), fake::CoordinatePixel(40, 20, 0));  // old outline gone
    EXPECT_EQ(shown.at(15, 15), fake::CoordinatePixel(15, 15, 0));  // inside untouched
    // Counting restarts so that the 200 bound covers only the move from (20, 20) to (21, 21).
    canvas.changed_pixels = 0;
    os.MouseMove(*r, "画板1", 21, 21);
    EXPECT_LT(canvas.changed_pixels, 200) << "a move repaints the outlines, not the screen";
}

// Esc after a press closes the window with g.isDragging still set, and reopening must clear it. If
// the drag from (7, 8) went on, moving to (30, 30) would draw a top edge along y = 8, so (30, 8)
// must still show the snapshot.
TEST_F(Region, AnInterruptedDragDoesNotContinueAtTheNextOpening) {
    fake::FakeWindow* r = Open();
    os.MouseDown(*r, "画板1", 7, 8);
    os.PressEsc(*r);
    EXPECT_TRUE(g.isDragging);
    fake::FakeWindow* again = Open();
    EXPECT_FALSE(g.isDragging);
    os.MouseMove(*again, "画板1", 30, 30);
    EXPECT_EQ(again->Get<fake::FakeCanvas>("画板1").Surface().content().at(30, 8), fake::CoordinatePixel(30, 8, 0));
}

// The hot key must start and stop a recording while the region window stays open and usable; the
// drag afterwards still sets width 10.
TEST_F(Region, F2WhileTheRegionWindowIsOpenTogglesRecordingAndLeavesItOpen) {
    fake::FakeWindow* r = Open();
    os.PressHotKey();
    EXPECT_TRUE(IsRecording());
    os.PressHotKey();
    EXPECT_FALSE(IsRecording());
    EXPECT_EQ(os.OpenWindows().size(), 2u);
    os.Drag(*r, "画板1", 1, 2, 11, 12);
    EXPECT_EQ(g.CaptureRegion->width, 10);
}

TEST_F(Region, SecondClickKeepsOneRegionWindow) {
    Open();
    Open();
    EXPECT_EQ(os.OpenWindows().size(), 2u);
}

// Here the screen changes every 500 ms through CoordinateScreen's third argument. The region
// chosen mid-recording is used by the next tick, but the header keeps the full width. The second
// frame's corner must equal screen pixel (4, 6) at that tick, with the top byte masked off.
TEST_F(Region, RegionChangedDuringARecordingIsUsedByTheNextTick) {
    os.screen = [this](int64_t now) { return fake::CoordinateScreen(os.screen_width, os.screen_height, int(now / 500)); };
    os.PressHotKey();
    os.Wait(500);
    fake::FakeWindow* r = Open();
    os.Drag(*r, "画板1", 4, 6, 20, 16);
    os.Wait(500);
    os.PressHotKey();
    EXPECT_EQ(g.GifHeaderInfo->width, os.screen_width);
    auto gif = Decoded("C:\\app\\GIF\\tovrik0.GIF");
    ASSERT_EQ(gif.shown.size(), 2u);
    EXPECT_EQ(gif.width, os.screen_width);
    // The second frame holds the dragged rectangle at the top-left corner.
    EXPECT_EQ(gif.shown[1].picture.at(0, 0) & 0xFFFFFF, fake::CoordinatePixel(4, 6, 2) & 0xFFFFFF);
}

// What the next recording shows after a selection that selected nothing:
// the whole screen, unshifted, as before the region window opened.
TEST_F(Region, RecordingAfterEscDuringADragOrAClickIsTheWholeScreen) {
    // Two ways to select nothing: Esc during a drag, and a release where the press was. Each is
    // followed by its own short recording, and the two clips are tovrik0.GIF and tovrik1.GIF.
    const std::function<void(fake::FakeWindow&)> select_nothing[] = {
        [this](fake::FakeWindow& r) {
            os.MouseDown(r, "画板1", 25, 15);
            os.MouseMove(r, "画板1", 35, 30);
            os.PressEsc(r);
        },
        [this](fake::FakeWindow& r) { os.Drag(r, "画板1", 25, 15, 25, 15); },
    };
    for (const auto& act : select_nothing) {
        fake::FakeWindow* r = Open();
        ASSERT_NE(r, nullptr);
        act(*r);
        os.pointer = {-1000, -1000};  // no pointer drawn into the frames compared below
        os.PressHotKey();
        os.Wait(500);
        os.PressHotKey();
    }
    for (const char* name : {"tovrik0.GIF", "tovrik1.GIF"}) {
        auto gif = Decoded(std::string("C:\\app\\GIF\\") + name);
        ASSERT_TRUE(gif.ok) << name;
        EXPECT_EQ(gif.width, os.screen_width) << name;
        EXPECT_EQ(gif.height, os.screen_height) << name;
        ASSERT_FALSE(gif.shown.empty()) << name;
        EXPECT_GT(giftest::Psnr(gif.shown.back().picture, ScreenPart({0, 0, os.screen_width, os.screen_height})), 28.0)
            << name << ": the frame is the screen, not shifted, no black strips";
    }
}

// The first drag sets {10, 5, 30, 20} and recording starts, then a tick falls between a new press
// and Esc. The clip must be 30 wide with its first frame matching that earlier rectangle, so a
// press alone never changes what is captured.
TEST_F(Region, TickBetweenPressAndReleaseCapturesThePreviousRegion) {
    fake::FakeWindow* r = Open();
    os.Drag(*r, "画板1", 10, 5, 40, 25);
    os.pointer = {-1000, -1000};
    os.PressHotKey();
    r = Open();
    os.MouseDown(*r, "画板1", 30, 30);
    os.Wait(500);
    os.PressEsc(*r);
    os.PressHotKey();
    auto gif = Decoded("C:\\app\\GIF\\tovrik0.GIF");
    ASSERT_TRUE(gif.ok);
    ASSERT_FALSE(gif.shown.empty());
    EXPECT_EQ(gif.width, 30);
    EXPECT_GT(giftest::Psnr(gif.shown[0].picture, ScreenPart({10, 5, 30, 20})), 28.0);
}

}  // namespace
