// Starting and stopping recordings, saving them, on the fake platform.
#include <gtest/gtest.h>

#include "gif_test_util.h"
#include "recording/toggle_recording.h"
#include "support/program_fixture.h"

namespace {

class Recording : public ProgramTest {
protected:
    // A path that cannot be read gives a default-built result, without decoding.
    giftest::DecodedGif Decode(const std::string& path) {
        auto bytes = os.ReadBytes(path);
        if (!bytes) return {};
        return giftest::DecodeGif(*bytes);
    }
    // A screen that changes at every call, so every tick appends a frame.
    void MovingScreen() {
        // The frame number now / 100 changes every 100 ms, so each 500 ms tick sees a new picture.
        os.screen = [this](int64_t now) { return fake::CoordinateScreen(os.screen_width, os.screen_height, int(now / 100)); };
    }
};

// The first click starts recording: new caption and title, the window minimised, the timer at 500
// ms and the save button off. The second click undoes each of these, then brings the window
// forward and flashes it.
TEST_F(Recording, StateTable) {
    ClickUnit("按钮录象");
    EXPECT_EQ(Caption(), "停止录制GIF(F2)");
    EXPECT_EQ(main->Title(), "录制中...");
    EXPECT_EQ(main->State(), platform::WindowState::Minimized);
    EXPECT_EQ(w().时钟1.Interval(), 500);
    EXPECT_FALSE(w().按钮保存.Enabled());

    ClickUnit("按钮录象");
    EXPECT_EQ(Caption(), "开始录制GIF(F2)");
    EXPECT_EQ(main->Title(), "GIF录制工具");
    EXPECT_EQ(main->State(), platform::WindowState::Normal);
    EXPECT_EQ(w().时钟1.Interval(), 0);
    EXPECT_TRUE(w().按钮保存.Enabled());
    EXPECT_EQ(os.foreground_calls.back(), main->Handle());
    EXPECT_EQ(os.flash_calls.back(), main->Handle());
}

TEST_F(Recording, ButtonAndF2AreInterchangeable) {
    // Six toggles make three recordings; each stop saves under the next number.
    const std::vector<bool> use_f2 = {true, false, false, true, true, true};
    bool recording = false;
    for (bool f2 : use_f2) {
        if (f2) os.PressHotKey();
        else ClickUnit("按钮录象");
        recording = !recording;
        EXPECT_EQ(IsRecording(), recording);
    }
    EXPECT_EQ(FilesIn("C:\\app\\GIF"), (std::vector<std::string>{"tovrik0.GIF", "tovrik1.GIF", "tovrik2.GIF"}));
}

TEST_F(Recording, PeriodFollowsTheIntervalList) {
    struct Case {
        int index;
        int32_t timer_ms, pending_cs;
    };
    // The list index picks the timer period; the pending delay is that period in hundredths of a
    // second, so index 4 gives 500 ms and 50.
    for (Case c : {Case{4, 500, 50}, Case{0, 100, 10}, Case{9, 1000, 100}}) {
        SelectInterval(c.index);
        os.PressHotKey();
        EXPECT_EQ(w().时钟1.Interval(), c.timer_ms);
        EXPECT_EQ(g.pendingDelay, c.pending_cs);
        os.PressHotKey();
    }
}

TEST_F(Recording, HeaderTakesTheRegionSizeAtTheStartAndTheComment) {
    // The last two numbers are the size: the header takes width 20 and height 10.
    SelectRegion({4, 5, 20, 10});
    os.PressHotKey();
    EXPECT_EQ(g.GifHeaderInfo->width, 20);
    EXPECT_EQ(g.GifHeaderInfo->height, 10);
    *g.CaptureRegion = {0, 0, 30, 30};  // a new selection mid-way
    os.Wait(1000);
    EXPECT_EQ(g.GifHeaderInfo->width, 20);
    os.PressHotKey();
    auto gif = Decode("C:\\app\\GIF\\tovrik0.GIF");
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.width, 20);
    EXPECT_EQ(gif.height, 10);
    // The comment is stored as code page 936 bytes; a loop count of 0 makes the animation repeat
    // without end.
    EXPECT_EQ(gif.comment, *os.ToCodePage936("tovrik学习->Vantor屏幕录象"));
    EXPECT_TRUE(gif.has_loop);
    EXPECT_EQ(gif.loop_count, 0);
}

// 0 and 2 are taken, so two recordings take 1 and then 3, and the files already there keep their
// text.
TEST_F(Recording, AutomaticSaveTakesTheLowestFreeNumber) {
    os.PutFile("C:\\app\\GIF\\tovrik0.GIF", "keep");
    os.PutFile("C:\\app\\GIF\\tovrik2.GIF", "keep");
    for (int i = 0; i < 2; ++i) {
        os.PressHotKey();
        os.Wait(500);
        os.PressHotKey();
    }
    EXPECT_EQ(os.FileText("C:\\app\\GIF\\tovrik0.GIF"), "keep");
    EXPECT_EQ(os.FileText("C:\\app\\GIF\\tovrik2.GIF"), "keep");
    EXPECT_TRUE(Decode("C:\\app\\GIF\\tovrik1.GIF").ok);
    EXPECT_TRUE(Decode("C:\\app\\GIF\\tovrik3.GIF").ok);
}

// The folder and the file name are joined with a backslash even though the folder already ends in
// one, which gives the doubled backslash in the path.
TEST_F(Recording, StorageDirEndingInABackslashIsUsedUnchanged) {
    os.directories.insert("D:");
    os.directories.insert("D:\\");
    g.storageDir = "D:\\";
    os.PressHotKey();
    os.PressHotKey();
    EXPECT_TRUE(Decode("D:\\\\tovrik0.GIF").ok);
}

// A stop before any tick still writes one full-screen image.
TEST_F(Recording, StopBeforeTheFirstTickStillWritesAGifThatOpens) {
    os.PressHotKey();
    os.PressHotKey();
    auto gif = Decode("C:\\app\\GIF\\tovrik0.GIF");
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.width, os.screen_width);
    EXPECT_EQ(gif.images.size(), 1u);
}

// temp.bmp and temp.jpg in the program folder go at the stop, even though this run did not make
// them.
TEST_F(Recording, ScratchFilesAreDeletedAtStop) {
    os.PutFile("C:\\app\\temp.bmp", "x");
    os.PutFile("C:\\app\\temp.jpg", "x");
    os.PressHotKey();
    os.PressHotKey();
    EXPECT_FALSE(os.PathExists("C:\\app\\temp.bmp"));
    EXPECT_FALSE(os.PathExists("C:\\app\\temp.jpg"));
}

// The click turns automatic saving off, so the stop opens the dialog with this filter; "clip" is
// saved with ".gif" added.
TEST_F(Recording, WithoutAutoSaveTheDialogAsksAndANameIsSaved) {
    ClickUnit("选择框自动保存");
    os.directories.insert("C:\\out");
    os.save_dialog_answers = {"C:\\out\\clip"};
    MovingScreen();
    os.PressHotKey();
    os.Wait(1000);
    os.PressHotKey();
    ASSERT_EQ(os.save_dialogs_shown.size(), 1u);
    EXPECT_EQ(os.save_dialogs_shown[0], "保存录象图片|GIF图片(*.gif)|*.gif|gif");
    EXPECT_TRUE(Decode("C:\\out\\clip.gif").ok);
    EXPECT_TRUE(FilesIn("C:\\app\\GIF").empty());
}

// An empty answer cancels; the next answer is used by the save button. Three ticks at 500 ms over
// 1500 ms give three shown frames.
TEST_F(Recording, CancelledDialogKeepsTheAnimationForTheSaveButton) {
    ClickUnit("选择框自动保存");
    os.save_dialog_answers = {"", "C:\\app\\later.gif"};
    MovingScreen();
    os.PressHotKey();
    os.Wait(1500);
    os.PressHotKey();
    EXPECT_FALSE(os.PathExists("C:\\app\\later.gif"));
    ClickUnit("按钮保存");
    auto gif = Decode("C:\\app\\later.gif");
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.shown.size(), 3u);
}

// The copy from the save button is byte for byte the file the automatic save wrote.
TEST_F(Recording, SaveButtonAfterAnAutomaticSaveWritesASecondCopy) {
    MovingScreen();
    os.PressHotKey();
    os.Wait(1000);
    os.PressHotKey();
    os.save_dialog_answers = {"C:\\app\\copy.gif"};
    ClickUnit("按钮保存");
    EXPECT_EQ(os.ReadBytes("C:\\app\\copy.gif"), os.ReadBytes("C:\\app\\GIF\\tovrik0.GIF"));
}

// With no recording, the button neither writes nor shows a message.
TEST_F(Recording, SaveButtonBeforeAnyRecordingDoesNothing) {
    os.save_dialog_answers = {"C:\\app\\x.gif"};
    ClickUnit("按钮保存");
    EXPECT_FALSE(os.PathExists("C:\\app\\x.gif"));
    EXPECT_TRUE(os.messages.empty());
}

// A storage folder that does not exist makes the stop ask where to save.
TEST_F(Recording, MissingStorageDirAsksWhereToSaveInstead) {
    g.storageDir = "Q:\\gone";
    os.save_dialog_answers = {"C:\\app\\rescued.gif"};
    os.PressHotKey();
    os.Wait(500);
    os.PressHotKey();
    EXPECT_TRUE(Decode("C:\\app\\rescued.gif").ok);
}

// Both places are read-only, so nothing is written, yet the animation stays for the save button.
TEST_F(Recording, FailedSaveKeepsTheAnimationAndTellsTheUser) {
    os.read_only_dirs.insert("C:\\app\\GIF");
    os.read_only_dirs.insert("C:\\ro");
    os.directories.insert("C:\\ro");
    os.save_dialog_answers = {"C:\\ro\\x.gif"};
    os.PressHotKey();
    os.Wait(500);
    os.PressHotKey();
    EXPECT_FALSE(os.PathExists("C:\\ro\\x.gif"));
    // Why the automatic save failed, then that the chosen place failed too.
    ASSERT_EQ(os.messages.size(), 2u);
    os.save_dialog_answers = {"C:\\app\\ok.gif"};
    ClickUnit("按钮保存");
    EXPECT_TRUE(Decode("C:\\app\\ok.gif").ok);
}

// On a full disk the old file keeps its content, and no other file is left in the folder.
TEST_F(Recording, FullDiskNeverLeavesAPartialFileUnderTheFinalName) {
    ClickUnit("选择框自动保存");
    os.PutFile("C:\\app\\old.gif", "previous content");
    os.save_dialog_answers = {"C:\\app\\old.gif"};
    os.disk_full = true;
    os.PressHotKey();
    os.Wait(500);
    os.PressHotKey();
    EXPECT_EQ(os.FileText("C:\\app\\old.gif"), "previous content");
    for (auto& name : FilesIn("C:\\app")) EXPECT_TRUE(name == "old.gif") << name << " left behind";
}

// PostHotKey queues a press that the stop's event pump meets; the stop still saves its two frames.
TEST_F(Recording, F2DuringTheStopsEventPumpDoesNotResetTheAnimation) {
    MovingScreen();
    os.PressHotKey();
    os.Wait(1000);
    os.PostHotKey();  // waiting when the stop pumps events
    os.PressHotKey();
    auto gif = Decode("C:\\app\\GIF\\tovrik0.GIF");
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.shown.size(), 2u);
    // The deferred press starts the next recording after the save.
    EXPECT_TRUE(IsRecording());
}

// The press made while the dialog is open counts only after the dialog closes: the chosen file
// gets all three frames, then a new recording starts.
TEST_F(Recording, F2WhileTheSaveDialogIsOpenWaitsForTheDialog) {
    ClickUnit("选择框自动保存");
    MovingScreen();
    os.save_dialog_answers = {"C:\\app\\a.gif"};
    os.while_dialog_open = [this] { os.PressHotKey(); };
    os.PressHotKey();
    os.Wait(1500);
    os.PressHotKey();
    os.while_dialog_open = nullptr;
    auto gif = Decode("C:\\app\\a.gif");
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.shown.size(), 3u);
    EXPECT_TRUE(IsRecording());
}

// The same holds for the save button's dialog: the three frames are saved, then the waiting press
// starts recording.
TEST_F(Recording, F2WhileTheSaveButtonsDialogIsOpenWaitsForTheDialog) {
    MovingScreen();
    os.PressHotKey();
    os.Wait(1500);
    os.PressHotKey();
    os.save_dialog_answers = {"C:\\app\\b.gif"};
    os.while_dialog_open = [this] { os.PressHotKey(); };
    ClickUnit("按钮保存");
    os.while_dialog_open = nullptr;
    auto gif = Decode("C:\\app\\b.gif");
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.shown.size(), 3u);
    EXPECT_TRUE(IsRecording());
}

}  // namespace
