// Choosing, remembering and opening the storage directory, on the fake platform.
#include <gtest/gtest.h>

#include "base/utf.h"
#include "support/program_fixture.h"

namespace {

// The settings file sits inside the default GIF folder, even when the storage directory is chosen
// elsewhere.
const char kConfig[] = "C:\\app\\GIF\\配置.ini";

class Storage : public ProgramTest {};

TEST_F(Storage, ChosenDirectoryIsUsedAndStoredInCodePage936) {
    os.directories.insert("D:");
    os.directories.insert("D:\\录象");
    // folder_answers queues what the folder dialog returns, one answer per click.
    os.folder_answers = {"D:\\录象"};
    ClickUnit("按钮目录");
    EXPECT_EQ(g.storageDir, "D:\\录象");
    // Choosing a folder writes a [GIF] section with a single line and CRLF endings, in code page
    // 936 bytes.
    EXPECT_EQ(os.FileText(kConfig), "[GIF]\r\n\xC2\xB7\xBE\xB6=D:\\\xC2\xBC\xCF\xF3\r\n");
    EXPECT_TRUE(os.messages.empty());
    // The next automatic save goes there.
    os.PressHotKey();
    // Two presses start and then stop a recording, and the first automatic name, tovrik0.GIF,
    // lands in the chosen folder.
    os.PressHotKey();
    EXPECT_TRUE(os.PathExists("D:\\录象\\tovrik0.GIF"));
}

TEST_F(Storage, NextStartReadsTheChoice) {
    os.folder_answers = {"E:\\clips\\"};
    ClickUnit("按钮目录");
    // A second platform with copies of the files and directories acts as a restart; the trailing
    // backslash comes back exactly as it was chosen.
    fake::FakePlatform again;
    again.files = os.files;
    again.directories = os.directories;
    app::Globals g2(again);
    program::StartProgram(g2);
    EXPECT_EQ(g2.storageDir, "E:\\clips\\");
}

// Writing the same value twice leaves the comment line, the key line and x=1 byte for byte as they
// were.
TEST_F(Storage, ChoosingTheSameAgainRewritesTheItemAndKeepsOtherLines) {
    os.PutFile(kConfig, "; mine\r\n[GIF]\r\n\xC2\xB7\xBE\xB6=D:\\a\r\nx=1\r\n");
    os.folder_answers = {"D:\\a", "D:\\a"};
    ClickUnit("按钮目录");
    ClickUnit("按钮目录");
    EXPECT_EQ(os.FileText(kConfig), "; mine\r\n[GIF]\r\n\xC2\xB7\xBE\xB6=D:\\a\r\nx=1\r\n");
}

TEST_F(Storage, CancelShowsTheMessageAndRestoresWithoutWriting) {
    struct Case {
        const char* what;
        std::string file;  // "" for none
        std::string expected;
    };
    // Both cases run on one fixture, so the messages and the file are reset each round; storageDir
    // is first set elsewhere so that a cancel visibly restores it, to the stored value or to the
    // GIF folder, without touching the file.
    for (Case c : {Case{"no file", "", "C:\\app\\GIF"},
                   Case{"stored value", "[GIF]\r\n\xC2\xB7\xBE\xB6=D:\\kept\r\n", "D:\\kept"}}) {
        os.messages.clear();
        os.files.erase(kConfig);
        if (!c.file.empty()) os.PutFile(kConfig, c.file);
        g.storageDir = "D:\\elsewhere";
        // An empty answer is a cancelled dialog.
        os.folder_answers = {""};
        ClickUnit("按钮目录");
        ASSERT_EQ(os.messages.size(), 1u) << c.what;
        EXPECT_EQ(os.messages[0].title, "未选中任何文件夹！");
        EXPECT_EQ(os.messages[0].text, "未选中任何文件夹！\r\n图片存储位置不变！\r\n单击打开文件按钮看看储存目录吧！");
        EXPECT_EQ(os.messages[0].style, 0x40u);
        EXPECT_EQ(g.storageDir, c.expected) << c.what;
        EXPECT_EQ(os.FileText(kConfig), c.file) << c.what;
    }
}

// A cancel recreates the default GIF folder if it was deleted.
TEST_F(Storage, CancelAfterGifDirWasDeletedCreatesItAgain) {
    os.directories.erase("C:\\app\\GIF");
    os.folder_answers = {""};
    ClickUnit("按钮目录");
    EXPECT_TRUE(os.directories.count("C:\\app\\GIF"));
}

// A path that code page 936 cannot hold turns the whole file into UTF-16LE behind a two-byte mark;
// the existing lines are kept, the key line is appended, and a restart reads the path back
// unchanged.
TEST_F(Storage, PathOutsideCodePage936IsStoredLosslessly) {
    const std::string path = "D:\\Видео\\😀";
    os.PutFile(kConfig, "; mine\r\n[GIF]\r\nx=1\r\n");
    os.folder_answers = {path};
    ClickUnit("按钮目录");
    std::string bytes = os.FileText(kConfig);
    ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(base::Utf16leToUtf8(bytes.substr(2)), "; mine\r\n[GIF]\r\nx=1\r\n路径=" + path + "\r\n");
    fake::FakePlatform again;
    again.files = os.files;
    again.directories = os.directories;
    app::Globals g2(again);
    program::StartProgram(g2);
    EXPECT_EQ(g2.storageDir, path);
}

// Opening the directory hands storageDir to the shell as it stands, even if it is missing or
// empty, and shows no message.
TEST_F(Storage, OpenDirectoryShowsTheStorageDirectoryAsItStands) {
    g.storageDir = "Q:\\missing";
    ClickUnit("按钮打开目录");
    g.storageDir = "";
    ClickUnit("按钮打开目录");
    EXPECT_EQ(os.shown_folders, (std::vector<std::string>{"Q:\\missing", ""}));
    EXPECT_TRUE(os.messages.empty());
}

}  // namespace
