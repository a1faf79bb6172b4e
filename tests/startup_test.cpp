// Start-up, the main window's units and shutdown, on the fake platform.
#include <gtest/gtest.h>

#include <ostream>

#include "app/settings_file.h"
#include "support/program_fixture.h"
#include "platform/layout.h"
#include "program/program.h"
#include "ui/layouts.h"
#include "ui/option_rules.h"

namespace {

using Startup = ProgramTest;

// The fresh fake platform has no GIF folder, so start-up must create it and make it the storage
// directory, while writing no settings file.
TEST_F(Startup, FreshFolderGetsGifDirectoryButNoSettingsFile) {
    EXPECT_TRUE(os.directories.count("C:\\app\\GIF"));
    EXPECT_FALSE(os.PathExists("C:\\app\\GIF\\配置.ini"));
    EXPECT_EQ(g.storageDir, "C:\\app\\GIF");
    EXPECT_EQ(main->Title(), "tovrik");
    EXPECT_TRUE(main->shown);
}

TEST_F(Startup, IntervalListHoldsTenItemsWith500Selected) {
    auto& list = w().组合框时钟周期;
    ASSERT_EQ(list.ItemCount(), 10);
    // Item i reads (i + 1) * 100 followed by 毫秒, so the items run 100 to 1000, and index 4 is
    // 500毫秒.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(list.Item(i), std::to_string((i + 1) * 100) + "毫秒");
    EXPECT_EQ(list.SelectedIndex(), 4);
    EXPECT_EQ(list.Text(), "500毫秒");
}

// The capture region starts at the screen's origin with the screen's size, and the target canvas
// is sized to match it.
TEST_F(Startup, CaptureRegionAndTargetCanvasCoverTheScreen) {
    EXPECT_EQ(g.CaptureRegion->left, 0);
    EXPECT_EQ(g.CaptureRegion->top, 0);
    EXPECT_EQ(g.CaptureRegion->width, os.screen_width);
    EXPECT_EQ(g.CaptureRegion->height, os.screen_height);
    EXPECT_EQ(w().画板目标.Width(), os.screen_width);
    EXPECT_EQ(w().画板目标.Height(), os.screen_height);
}

TEST_F(Startup, RecordsStartWithTheirDefaults) {
    EXPECT_EQ(g.GifHeaderInfo->flags, 1);
    EXPECT_EQ(g.GifHeaderInfo->width, 0);
    EXPECT_TRUE(g.GifHeaderInfo->comment.empty());
    EXPECT_EQ(g.GifFrameInfo->delay_cs, 60);
    EXPECT_EQ(g.pendingDelay, 0);
    EXPECT_TRUE(g.lastSnapshot.empty());
    EXPECT_FALSE(g.isDragging);
    EXPECT_FALSE(g.GifAnimation->begun());
}

// Start-up registers the hot key without any message; a hot-key press reaches the same toggle as
// the button, so the caption turns to the stop text.
TEST_F(Startup, F2IsRegisteredForTheLabelAndReachesTheRecordingToggle) {
    EXPECT_TRUE(os.IsRegisteredHotKey(0x71));
    EXPECT_TRUE(os.messages.empty()) << "nothing to say when F2 is ours";
    os.PressHotKey();
    EXPECT_EQ(Caption(), "停止录制GIF(F2)");
}

// The fixture starts the program in SetUp, so this test builds its own platform to set
// hot_key_taken before StartProgram runs.
TEST(StartupWithoutHotKey, F2HeldElsewhereIsSaidOnceAndTheButtonStillWorks) {
    fake::FakePlatform os;
    os.hot_key_taken = true;
    bool window_shown_under_notice = false;
    // while_dialog_open runs while the message box is up; it records whether the main window was
    // already shown, which proves the notice comes after the window appears.
    os.while_dialog_open = [&] {
        if (fake::FakeWindow* main = os.MainWindow()) window_shown_under_notice = main->shown;
    };
    app::Globals g(os);
    program::StartProgram(g);
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].title, program::kHotKeyTakenTitle);
    EXPECT_NE(os.messages[0].text.find("F2"), std::string::npos);
    EXPECT_TRUE(window_shown_under_notice);
    fake::FakeWindow& main = *os.MainWindow();
    // Without the hot key, the button alone starts a recording; after a second, the next click
    // stops it and tovrik0.GIF appears in the GIF folder.
    os.Click(main, "按钮录象");
    EXPECT_EQ(g.mainWindow->按钮录象.Caption(), "停止录制GIF(F2)");
    os.Wait(1000);
    os.Click(main, "按钮录象");
    EXPECT_TRUE(os.PathExists("C:\\app\\GIF\\tovrik0.GIF"));
    EXPECT_EQ(os.messages.size(), 1u) << "said once only";
    // PressEsc ends the program by throwing ProgramEnded; the check above it confirms that no
    // second message was shown along the way.
    EXPECT_THROW(os.PressEsc(main), fake::ProgramEnded);
}

TEST_F(Startup, UnitsHaveTheLayoutsInitialStates) {
    struct Expect {
        const char* name;
        bool enabled, checked;
    };
    // The expected states follow the layout: the gray box starts disabled and unchecked, and full
    // quality starts selected rather than compressed.
    const Expect boxes[] = {
        {"选择框鼠标", true, true},  {"选择框边框可视", true, true}, {"选择框黑白", false, false},
        {"单选框压缩", true, false}, {"单选框高清", true, true},     {"选择框自动保存", true, true},
    };
    for (const Expect& e : boxes) {
        auto& box = main->Get<fake::FakeCheckBox>(e.name);
        EXPECT_EQ(box.Enabled(), e.enabled) << e.name;
        EXPECT_EQ(box.Checked(), e.checked) << e.name;
    }
    EXPECT_EQ(w().按钮录象.Caption(), "开始录制GIF(F2)");
    EXPECT_EQ(w().按钮保存.Caption(), "另存GIF图片(&S)");
    EXPECT_TRUE(w().按钮保存.Enabled());
    // The timer starts with interval 0, and both canvases start hidden.
    EXPECT_EQ(w().时钟1.Interval(), 0);
    EXPECT_FALSE(main->Get<fake::FakeCanvas>("画板1").state.visible);
    EXPECT_FALSE(main->Get<fake::FakeCanvas>("画板目标").state.visible);
}

TEST_F(Startup, OptionUnitsLieOutsideTheirGroupBox) {
    // Clipped away: wholly below the group box's height.
    const platform::WindowLayout& layout = ui::MainWindowLayout();
    // The group box's height is found by name; each option unit whose parent is that group box
    // must then start at or below that height.
    int group_height = 0;
    for (auto& u : layout.units)
        if (std::string(u.name) == "分组框2") group_height = u.height;
    for (const char* name : {"选择框鼠标", "选择框黑白", "单选框压缩", "单选框高清"}) {
        for (auto& u : layout.units)
            if (std::string(u.name) == name) {
                EXPECT_STREQ(u.parent, "分组框2");
                EXPECT_GE(u.top, group_height) << name;
            }
    }
}

TEST_F(Startup, SaveDialogHasItsTitleFilterAndExtension) {
    const platform::SaveDialogLayout& d = ui::MainWindowLayout().save_dialog;
    EXPECT_STREQ(d.title, "保存录象图片");
    EXPECT_STREQ(d.filter, "GIF图片(*.gif)|*.gif");
    EXPECT_STREQ(d.default_extension, "gif");
}

TEST_F(Startup, OptionRules) {
    auto& gray = w().选择框黑白;
    // Compressed enables the gray box, full quality disables it; its check
    // mark survives both.
    ClickUnit("单选框压缩");
    EXPECT_TRUE(gray.Enabled());
    EXPECT_FALSE(w().单选框高清.Checked());
    // The gray box is checked while it is enabled, so the next steps show that its mark outlives
    // the disabling.
    gray.SetChecked(true);
    ClickUnit("单选框高清");
    EXPECT_FALSE(gray.Enabled());
    EXPECT_TRUE(gray.Checked());
    EXPECT_FALSE(w().单选框压缩.Checked());
    ClickUnit("单选框高清");  // again: no change
    EXPECT_FALSE(gray.Enabled());
    // The border box toggles its own mark and nothing else.
    ClickUnit("选择框边框可视");
    EXPECT_FALSE(w().选择框边框可视.Checked());
    EXPECT_FALSE(gray.Enabled());
    EXPECT_TRUE(w().选择框鼠标.Checked());
}

TEST_F(Startup, EscEndsTheProgramAndGivesF2Back) {
    // FAIL is reached only if PressEsc returns; otherwise the catch checks exit code 0, and the
    // lines after it show that the hot key was released, cleanup ran and the animation was freed.
    try {
        os.PressEsc(*main);
        FAIL() << "the program did not end";
    } catch (const fake::ProgramEnded& end) {
        EXPECT_EQ(end.exit_code, 0);
    }
    EXPECT_FALSE(os.IsRegisteredHotKey(0x71));
    EXPECT_TRUE(os.cleanup_ran);
    EXPECT_EQ(g.GifAnimation, nullptr);
}

// The end itself stops and saves nothing (a close request stops a running
// recording before it: see the close tests).
TEST_F(Startup, ShutDownDuringARecordingSavesNothing) {
    // The hot key starts a recording, and a second passes; ShutDown then ends the program, and the
    // GIF folder shows no file, since FilesIn leaves out hidden files.
    os.PressHotKey();
    os.Wait(1000);
    EXPECT_THROW(program::ShutDown(g), fake::ProgramEnded);
    EXPECT_TRUE(FilesIn("C:\\app\\GIF").empty());
    EXPECT_FALSE(os.IsRegisteredHotKey(0x71));
}

// ---------------------------------------------------------------- settings file

struct SettingsCase {
    // The label that PrintTo prints, so a failing case is named by this label rather than by its
    // bytes.
    const char* what;
    std::string file;       // bytes of 配置.ini; "-" for no file
    std::string expected;   // storageDir after start-up
};

// Test names show what a case is about, not its bytes.
void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.what; }

class StartupSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(StartupSettings, StorageDirectoryComesFromTheFileOrDefaults) {
    // Each case creates the GIF folder beforehand, so start-up has nothing to create; the only
    // file in play is 配置.ini, and only when the case gives one.
    fake::FakePlatform os;
    os.directories.insert("C:\\app\\GIF");
    if (GetParam().file != "-") os.PutFile("C:\\app\\GIF\\配置.ini", GetParam().file);
    app::Globals g(os);
    program::StartProgram(g);
    EXPECT_EQ(g.storageDir, GetParam().expected) << GetParam().what;
    // Start-up only reads.
    if (GetParam().file != "-") {
        EXPECT_EQ(os.FileText("C:\\app\\GIF\\配置.ini"), GetParam().file);
    }
    // The file count proves that start-up wrote nothing: one file when the case supplies one, none
    // otherwise.
    EXPECT_EQ(os.files.size(), GetParam().file != "-" ? 1u : 0u);
}

// GBK bytes of "路径" and of "D:\录象".
const std::string kKeyGbk = "\xC2\xB7\xBE\xB6";
const std::string kPathGbk = "D:\\\xC2\xBC\xCF\xF3";

// `head` and a comment line, `size` bytes in all.
std::string Padded(const std::string& head, size_t size) { return head + ";" + std::string(size - head.size() - 1, 'c'); }

// Padded(head, 65536) returns head, then ';', then enough 'c' bytes to total exactly 65536, so the
// key line falls inside the read limit; with 65537 the file is one byte over and the default
// stands. The binary case uses the length-8 string constructor so that its embedded zero bytes are
// kept, and a relative value such as clips is resolved from C:\app to C:\app\clips.
INSTANTIATE_TEST_SUITE_P(
    Files, StartupSettings,
    ::testing::Values(
        SettingsCase{"no file", "-", "C:\\app\\GIF"},
        SettingsCase{"chinese path", "[GIF]\r\n" + kKeyGbk + "=" + kPathGbk + "\r\n", "D:\\录象"},
        SettingsCase{"missing directory taken as it stands", "[GIF]\r\n" + kKeyGbk + "=Q:\\gone\\\r\n", "Q:\\gone\\"},
        SettingsCase{"no section", kKeyGbk + "=D:\\x\r\n", "C:\\app\\GIF"},
        SettingsCase{"no key", "[GIF]\r\nother=D:\\x\r\n", "C:\\app\\GIF"},
        SettingsCase{"other section", "[GIFS]\r\n" + kKeyGbk + "=D:\\x\r\n", "C:\\app\\GIF"},
        SettingsCase{"binary", std::string("\x00\x01\xFF[GIF]\x00", 8) + kKeyGbk + "=D:\\x", "C:\\app\\GIF"},
        SettingsCase{"over-long line", "[GIF]\r\n" + kKeyGbk + "=" + std::string(40000, 'a') + "\r\n", "C:\\app\\GIF"},
        SettingsCase{"invalid code page bytes", "[GIF]\r\n" + kKeyGbk + "=\xFF\xFF\r\n", "C:\\app\\GIF"},
        SettingsCase{"section case and blanks", "; note\r\n[gif]\r\n  " + kKeyGbk + " =  D:\\y  \r\n", "D:\\y"},
        SettingsCase{"empty value means the GIF folder", "[GIF]\r\n" + kKeyGbk + "=\r\n", "C:\\app\\GIF"},
        SettingsCase{"blank value means the GIF folder", "[GIF]\r\n" + kKeyGbk + "=  \r\n", "C:\\app\\GIF"},
        SettingsCase{"relative value from the program's folder", "[GIF]\r\n" + kKeyGbk + "=clips\r\n",
                     "C:\\app\\clips"},
        SettingsCase{"at most 64 KiB is read", Padded("[GIF]\r\n" + kKeyGbk + "=D:\\x\r\n", 65536), "D:\\x"},
        SettingsCase{"over 64 KiB is not", Padded("[GIF]\r\n" + kKeyGbk + "=D:\\x\r\n", 65537), "C:\\app\\GIF"}));

}  // namespace
