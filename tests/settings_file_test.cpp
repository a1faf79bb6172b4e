// The settings file's item: where a stored value points, and writes that
// either read back as written or leave the file as it was.
#include <gtest/gtest.h>

#include "app/settings_file.h"
#include "app/storage_path.h"
#include "base/utf.h"
#include "platform/fake/fake_platform.h"
#include "storage/storage_directory.h"
#include "support/program_fixture.h"

namespace {

const char kConfig[] = "C:\\app\\GIF\\配置.ini";
// Written into test files as raw bytes, so the files hold this encoding and not UTF-8.
const std::string kKeyGbk = "\xC2\xB7\xBE\xB6";  // 路径

// The third argument is used for an empty value. Absolute and UNC paths stay as stored, relative
// ones join the run folder without collapsing dots, and a leading backslash takes the run folder's
// drive or share root. A bare drive gains a backslash, so "D:clips" becomes "D:\clips".
TEST(StorageDirPath, StoredValuesNameFullPaths) {
    struct Case {
        const char* stored;
        const char* run_dir;
        const char* expected;
    };
    const Case cases[] = {
        {"", "C:\\app", "C:\\app\\GIF"},
        {"D:\\录象", "C:\\app", "D:\\录象"},
        {"D:/clips", "C:\\app", "D:/clips"},
        {"\\\\server\\share\\clips", "C:\\app", "\\\\server\\share\\clips"},
        {"clips", "C:\\app", "C:\\app\\clips"},
        {"..\\clips", "C:\\app", "C:\\app\\..\\clips"},
        {".", "C:\\app", "C:\\app\\."},
        {"\\clips", "E:\\tools\\app", "E:\\clips"},
        {"\\clips", "\\\\server\\share\\app", "\\\\server\\share\\clips"},
        {"D:clips", "C:\\app", "D:\\clips"},
        {"D:", "C:\\app", "D:\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::ResolveStorageDir(c.stored, c.run_dir, "C:\\app\\GIF"), c.expected) << '"' << c.stored << '"';
}

class SettingsWrite : public ::testing::Test {
protected:
    // Only a fake platform and a Globals on it, with no program running; os is declared before g
    // because g is built from it.
    SettingsWrite() { os.directories.insert("C:\\app\\GIF"); }

    // Names in GIF\ besides the settings file: temporary files left behind.
    std::vector<std::string> Strays() const {
        std::vector<std::string> names;
        // rfind from 0 is a starts-with test, so any other file in the folder counts, whatever its
        // name.
        for (const auto& [path, bytes] : os.files)
            if (path.rfind("C:\\app\\GIF\\", 0) == 0 && path != kConfig) names.push_back(path);
        return names;
    }

    fake::FakePlatform os;
    app::Globals g{os};
};

// Each write must return false and leave the file byte for byte as it was, or still absent, with
// no stray left. The growth file is exactly 65536 bytes and the longer value adds 8. The last four
// values would not read back as written.
TEST_F(SettingsWrite, WhatCannotReadBackIsNotWritten) {
    struct Case {
        const char* what;
        std::string file;  // "" for none
        std::string value;
    };
    const std::string item = "[GIF]\r\n" + kKeyGbk + "=D:\\old\r\n";
    const Case cases[] = {
        {"NUL byte after the item", item + std::string("x\0y", 3), "D:\\new"},
        {"NUL byte before the section", std::string("\0", 1) + item, "D:\\new"},
        {"NUL character in a UTF-16 file", "\xFF\xFE" + base::Utf8ToUtf16le(std::string("a\0b\r\n", 5)), "D:\\new"},
        {"over 64 KiB", item + ";" + std::string(70000, 'c'), "D:\\new"},
        {"would grow past 64 KiB", item + ";" + std::string(65536 - item.size() - 1, 'c'), "D:\\longer\\path"},
        {"value the reader trims", item, "D:\\new "},
        {"value the reader unquotes", item, "\"D:\\new\""},
        {"line break in the value", item, "D:\\new\r\n[GIF]"},
        {"no file, value the reader trims", "", " D:\\new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files go per case but the GIF folder stays, so each case starts alone.
        os.files.clear();
        if (!c.file.empty()) os.PutFile(kConfig, c.file);
        EXPECT_FALSE(app::WriteStorageDirSetting(g, c.value));
        if (c.file.empty()) EXPECT_FALSE(os.PathExists(kConfig));
        else EXPECT_EQ(os.FileText(kConfig), c.file);
        EXPECT_TRUE(Strays().empty());
    }
}

TEST_F(SettingsWrite, FailedWritesLeaveTheOldFile) {
    const std::string old_file = "; mine\r\n[GIF]\r\n" + kKeyGbk + "=D:\\old\r\n";
    struct Case {
        const char* what;
        bool disk_full, read_only;
    };
    for (const Case& c : {Case{"full disk", true, false}, Case{"read-only folder", false, true}}) {
        SCOPED_TRACE(c.what);
        os.files.clear();
        os.PutFile(kConfig, old_file);
        // Both faults are set on every pass, so one case's fault does not carry into the next.
        os.disk_full = c.disk_full;
        if (c.read_only) os.read_only_dirs.insert("C:\\app\\GIF");
        else os.read_only_dirs.clear();
        EXPECT_FALSE(app::WriteStorageDirSetting(g, "D:\\new"));
        EXPECT_EQ(os.FileText(kConfig), old_file);
        EXPECT_TRUE(Strays().empty());
    }
}

TEST_F(SettingsWrite, TemporaryFilesOfOthersAreLeftAlone) {
    // Leftovers under the names a write tries first, as an interrupted
    // write or a second copy of the program would leave them.
    os.PutFile(std::string(kConfig) + ".0.tmp", "someone else's");
    os.PutFile(std::string(kConfig) + ".1.tmp", "and another");
    // The write must use a free name and, on success, leave only the two foreign files as strays,
    // so its own temporary is gone.
    ASSERT_TRUE(app::WriteStorageDirSetting(g, "D:\\new"));
    EXPECT_EQ(app::ReadStorageDirItem(g), "D:\\new");
    EXPECT_EQ(os.FileText(std::string(kConfig) + ".0.tmp"), "someone else's");
    EXPECT_EQ(os.FileText(std::string(kConfig) + ".1.tmp"), "and another");
    EXPECT_EQ(Strays().size(), 2u);
}

class ChoiceNotStored : public ProgramTest {};

TEST_F(ChoiceNotStored, IsUsedForThisRunAndTheUserIsTold) {
    // The trailing NUL makes the file unwritable, so the choice cannot be stored. It still becomes
    // storageDir for this run, one message titled kNotStoredTitle with 本次运行 in its text appears,
    // and the file stays unchanged.
    const std::string file = "[GIF]\r\n" + kKeyGbk + "=D:\\old\r\n" + std::string("\0", 1);
    os.PutFile(kConfig, file);
    os.directories.insert("D:");
    os.directories.insert("D:\\new");
    os.folder_answers = {"D:\\new"};
    ClickUnit("按钮目录");
    EXPECT_EQ(g.storageDir, "D:\\new");
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].title, storage::kNotStoredTitle);
    EXPECT_NE(os.messages[0].text.find("本次运行"), std::string::npos) << os.messages[0].text;
    EXPECT_EQ(os.messages[0].style, 0x30u);
    EXPECT_EQ(os.FileText(kConfig), file);
    // This run's recordings go there all the same.
    os.PressHotKey();
    os.PressHotKey();
    EXPECT_TRUE(os.PathExists("D:\\new\\tovrik0.GIF"));
}

TEST_F(ChoiceNotStored, AStoredChoiceShowsNoMessage) {
    // With a comment-only file the choice is written and read back, and no message is shown.
    os.PutFile(kConfig, "; mine\r\n");
    os.folder_answers = {"D:\\new"};
    ClickUnit("按钮目录");
    EXPECT_TRUE(os.messages.empty());
    EXPECT_EQ(app::ReadStorageDirItem(g), "D:\\new");
}

}  // namespace
