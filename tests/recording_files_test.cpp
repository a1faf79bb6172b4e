// Recording files in the program: recordings an earlier run left behind,
// a disk that fills up while recording, and automatic saves that never
// replace a file and say why they failed.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "recording/recording_files.h"
#include "tests/gif_test_util.h"
#include "tests/support/program_fixture.h"
#include "tests/support/watched_file.h"

namespace {

const char kGifDir[] = "C:\\app\\GIF";

// The bytes a recording of `frames` changing frames leaves when the program
// dies before its stop; `saved` when it had been saved before.
platform::Bytes Leftover(int frames, bool saved) {
    giftest::FileEncoder enc;
    giftest::Watched watched;
    watched.Attach(enc);
    gif::GifHeaderInfo header;
    header.width = 64;
    header.height = 48;
    enc.Begin(header);
    for (int i = 0; i < frames; ++i) enc.AddPicture({50}, fake::CoordinateScreen(64, 48, i));
    EXPECT_TRUE(giftest::WaitForFrames(enc, watched, frames - 1));
    if (saved) {
        const std::string path = giftest::TempPath("saved.gif");
        EXPECT_EQ(enc.Save(path), gif::Status::Ok);
        std::remove(path.c_str());
    }
    return watched.Now().bytes();
}

class Recovery : public ProgramTest {
protected:
    void SetUp() override {}  // each test lays out what the last run left, then starts
    std::vector<fake::Message> MessagesTitled(const std::string& title) {
        std::vector<fake::Message> found;
        for (const auto& m : os.messages)
            if (m.title == title) found.push_back(m);
        return found;
    }
    giftest::DecodedGif Decode(const std::string& path) { return giftest::DecodeGif(os.files[path]); }
};

TEST_F(Recovery, AnUnfinishedRecordingBecomesTheNextGifAndIsAnnouncedOnce) {
    os.files[std::string(kGifDir) + "\\tovrik0.GIF"] = platform::Bytes{'o', 'l', 'd'};
    os.files[std::string(kGifDir) + "\\~tovrik-a.rec"] = Leftover(5, false);
    os.files["C:\\temp\\~tovrik-b.rec"] = Leftover(3, false);
    Start();
    const auto told = MessagesTitled("录制已恢复");
    ASSERT_EQ(told.size(), 1u) << "one message for every recording found";
    EXPECT_NE(told[0].text.find("tovrik1.GIF"), std::string::npos);
    EXPECT_NE(told[0].text.find("tovrik2.GIF"), std::string::npos);
    EXPECT_EQ(os.FileText(std::string(kGifDir) + "\\tovrik0.GIF"), "old");
    // Every frame whose time was known reached the file.
    const auto a = Decode(std::string(kGifDir) + "\\tovrik1.GIF");
    const auto b = Decode(std::string(kGifDir) + "\\tovrik2.GIF");
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.images.size() + b.images.size(), 4u + 2u);
    EXPECT_TRUE(os.FindFiles(kGifDir, "~tovrik-", ".rec").empty());
    EXPECT_TRUE(os.FindFiles("C:\\temp", "~tovrik-", ".rec").empty());
}

TEST_F(Recovery, SavedRecordingsGoQuietlyAndOthersAreLeftAlone) {
    const std::string saved = std::string(kGifDir) + "\\~tovrik-saved.rec";
    const std::string busy = std::string(kGifDir) + "\\~tovrik-busy.rec";
    const std::string stranger = std::string(kGifDir) + "\\~tovrik-stranger.rec";
    os.files[saved] = Leftover(3, true);
    os.files[busy] = Leftover(3, false);
    os.held_elsewhere.insert(busy);  // another copy is recording into it
    os.PutFile(stranger, "not a recording of ours");
    Start();
    EXPECT_TRUE(os.messages.empty());
    EXPECT_FALSE(os.PathExists(saved));
    EXPECT_TRUE(os.PathExists(busy));
    EXPECT_EQ(os.FileText(stranger), "not a recording of ours");
    EXPECT_FALSE(os.PathExists(std::string(kGifDir) + "\\tovrik0.GIF"));
}

class RecordingFiles : public ProgramTest {
protected:
    void Record(int64_t ms) {
        os.screen = [this](int64_t now) { return fake::CoordinateScreen(os.screen_width, os.screen_height, int(now / 100)); };
        os.PressHotKey();
        os.Wait(ms);
    }
};

TEST_F(RecordingFiles, TheRecordingIsKeptHiddenInTheStorageFolderAndGoesAfterTheSave) {
    Record(1000);
    const auto kept = os.FindFiles(kGifDir, "~tovrik-", ".rec");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(os.hidden_files.count(std::string(kGifDir) + "\\" + kept[0]));
    EXPECT_TRUE(FilesIn(kGifDir).empty()) << "the user's folder shows no file of ours";
    os.PressHotKey();
    EXPECT_EQ(FilesIn(kGifDir), std::vector<std::string>{"tovrik0.GIF"});
    // Kept for the save button until the next recording, which starts afresh.
    os.PressHotKey();
    EXPECT_EQ(os.FindFiles(kGifDir, "~tovrik-", ".rec").size(), 1u);
}

TEST_F(RecordingFiles, AnUnwritableStorageFolderKeepsTheRecordingInTheTempFolder) {
    os.read_only_dirs.insert(kGifDir);
    Record(500);
    EXPECT_EQ(os.FindFiles("C:\\temp", "~tovrik-", ".rec").size(), 1u);
}

TEST_F(RecordingFiles, AFullDiskStopsTheRecordingAndSavesWhatWasRecorded) {
    Record(600);
    os.disk_full = true;
    os.while_dialog_open = [this] { os.disk_full = false; };  // the user frees some space
    // The encoder finds out on its own thread, writing the frame before the
    // newest one; the tick after that stops the recording.
    for (int i = 0; i < 200 && g.GifAnimation->error() != gif::Status::ScratchFailed; ++i) {
        os.Wait(500);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    os.Wait(500);
    EXPECT_FALSE(IsRecording());
    ASSERT_GE(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].title, "录制已停止");
    // Space was freed while the message was up: the automatic save works.
    const auto got = giftest::DecodeGif(os.files[std::string(kGifDir) + "\\tovrik0.GIF"]);
    ASSERT_TRUE(got.ok);
    EXPECT_GE(got.images.size(), 2u);
}

TEST_F(RecordingFiles, ALeftoverFolderNamedLikeATemporaryFileBlocksNothing) {
    os.directories.insert(std::string(kGifDir) + "\\tovrik0.GIF.part");
    Record(300);
    os.PressHotKey();
    EXPECT_TRUE(os.messages.empty());
    EXPECT_TRUE(giftest::DecodeGif(os.files[std::string(kGifDir) + "\\tovrik0.GIF"]).ok);
}

TEST_F(RecordingFiles, ANameTakenBetweenTheCheckAndTheWriteIsSkipped) {
    std::vector<std::string> tried;
    platform::FileError error;
    const std::string path = recording::WriteUnderNextNumber(
        g,
        [&](const std::string& at) {
            tried.push_back(at);
            // Another copy saved tovrik0.GIF after the check.
            return tried.size() == 1 ? platform::FileError::Exists : platform::FileError::None;
        },
        error);
    EXPECT_EQ(path, std::string(kGifDir) + "\\tovrik1.GIF");
    EXPECT_EQ(tried.size(), 2u);
}

TEST_F(RecordingFiles, AFailedAutomaticSaveSaysWhereAndWhy) {
    const struct {
        const char* name;
        std::function<void(fake::FakePlatform&)> break_it;
        const char* reason;
    } cases[] = {
        {"missing", [](fake::FakePlatform& os) { os.directories.erase(kGifDir); }, "文件夹不存在"},
        {"read-only", [](fake::FakePlatform& os) { os.read_only_dirs.insert(kGifDir); }, "只读"},
        {"a file", [](fake::FakePlatform& os) {
             os.directories.erase(kGifDir);
             os.PutFile(kGifDir, "x");
         }, "是一个文件"},
        {"full", [](fake::FakePlatform& os) { os.disk_full = true; }, "磁盘空间不足"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake::FakePlatform fresh;
        app::Globals other{fresh};
        program::StartProgram(other);
        c.break_it(fresh);
        fresh.save_dialog_answers = {""};
        fresh.PressHotKey();
        fresh.Wait(300);
        fresh.PressHotKey();
        ASSERT_GE(fresh.messages.size(), 1u);
        const std::string& text = fresh.messages[0].text;
        EXPECT_NE(text.find(kGifDir), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(fresh.save_dialogs_shown.size(), 1u) << "then the user is asked where to put it";
    }
}

}  // namespace
