// Closing the main window while the last recording is held only in memory,
// on the fake platform.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
#include <string>

#include "app/confirm_close.h"
#include "gif_test_util.h"
#include "support/program_fixture.h"

namespace {

using platform::Answer;

// Fixture over ProgramTest's fake platform `os` and main window `main`; the public helpers are the
// ones the parameterised cases' lambdas reach through a `Close&`, and the protected ones are used
// only inside the test bodies.
class Close : public ProgramTest {
public:
    // What the case tables below drive.
    using ProgramTest::ClickUnit;
    using ProgramTest::os;
    // The first hot key press starts a recording, one second passes on the fake platform, and the
    // second press stops it, so a finished recording exists when this returns.
    void Record() {
        os.PressHotKey();
        os.Wait(1000);
        os.PressHotKey();
    }
    // 自动保存 off and the save dialog cancelled at the stop.
    void UnsavedRecording() {
        // The click must come before Record, and the queued "" must be in place before the stop,
        // because the save dialog shown at the stop takes its answer from that queue; a cancelled
        // dialog leaves the recording only in memory.
        ClickUnit("选择框自动保存");
        os.save_dialog_answers = {""};
        Record();
    }

protected:
    // Esc, or the close button; true when the program ended.
    bool CloseMainWindow(bool close_button = false) {
        // The fake platform signals the end of the program by throwing fake::ProgramEnded out of
        // the click or key press, so only the catch returns true, and only after checking that the
        // exit code is 0.
        try {
            if (close_button) os.ClickClose(*main);
            else os.PressEsc(*main);
        } catch (const fake::ProgramEnded& end) {
            EXPECT_EQ(end.exit_code, 0);
            return true;
        }
        // The close was handled and the main window is still running.
        return false;
    }
    // False both when the fake file system holds nothing at the path and when giftest::DecodeGif
    // reports the bytes as not ok.
    bool Decodes(const std::string& path) {
        auto bytes = os.ReadBytes(path);
        return bytes && giftest::DecodeGif(*bytes).ok;
    }
};

// A named setup after which nothing is left unsaved; `what` is the name printed for the case.
struct SavedCase {
    const char* what;
    std::function<void(Close&)> act;
};

// googletest finds this PrintTo by argument-dependent lookup and prints the case's name in failure
// output instead of its raw bytes.
void PrintTo(const SavedCase& c, std::ostream* out) { *out << c.what; }

class CloseAfterASave : public Close, public ::testing::WithParamInterface<SavedCase> {};

// Whatever the setup, the close must end the program and no question may have been asked.
TEST_P(CloseAfterASave, EndsAtOnceWithoutAsking) {
    GetParam().act(*this);
    EXPECT_TRUE(CloseMainWindow());
    EXPECT_TRUE(os.questions.empty());
}

// The last case first leaves an unsaved recording, then saves it with the save button, so closing
// must treat it as saved.
INSTANTIATE_TEST_SUITE_P(
    Saves, CloseAfterASave,
    ::testing::Values(SavedCase{"nothing recorded", [](Close&) {}},
                      SavedCase{"saved automatically", [](Close& t) { t.Record(); }},
                      SavedCase{"saved through the dialog at the stop",
                                [](Close& t) {
                                    t.ClickUnit("选择框自动保存");
                                    t.os.save_dialog_answers = {"C:\\app\\a.gif"};
                                    t.Record();
                                }},
                      SavedCase{"dialog cancelled, then the save button",
                                [](Close& t) {
                                    t.UnsavedRecording();
                                    t.os.save_dialog_answers = {"C:\\app\\b.gif"};
                                    t.ClickUnit("按钮保存");
                                }}));

TEST_F(Close, UnsavedRecordingAsksAndCancelStays) {
    UnsavedRecording();
    // Cancel is the only queued answer, so exactly one question may come, and the window must
    // survive it.
    os.question_answers = {Answer::Cancel};
    EXPECT_FALSE(CloseMainWindow());
    ASSERT_EQ(os.questions.size(), 1u);
    EXPECT_EQ(os.questions[0].title, app::kUnsavedTitle);
    EXPECT_NE(os.questions[0].text.find("还没有保存"), std::string::npos);
    EXPECT_FALSE(main->destroyed);
    // The hot key still being registered shows that the program did not start shutting down.
    EXPECT_TRUE(os.IsRegisteredHotKey(0x71)) << "still running: F2 kept";
    // The recording is still there for the save button.
    os.save_dialog_answers = {"C:\\app\\later.gif"};
    ClickUnit("按钮保存");
    EXPECT_TRUE(Decodes("C:\\app\\later.gif"));
    // The second close ends at once: the count stays at the one question from the first close.
    EXPECT_TRUE(CloseMainWindow());
    EXPECT_EQ(os.questions.size(), 1u) << "saved now: no second question";
}

// No answers the question and the program ends; no save dialog opens beyond the cancelled one, and
// C:\app\GIF stays empty.
TEST_F(Close, NoDropsTheRecordingAndEnds) {
    UnsavedRecording();
    os.question_answers = {Answer::No};
    EXPECT_TRUE(CloseMainWindow(true));
    EXPECT_EQ(os.questions.size(), 1u);
    EXPECT_EQ(os.save_dialogs_shown.size(), 1u) << "only the one at the stop";
    EXPECT_TRUE(FilesIn("C:\\app\\GIF").empty());
}

struct YesCase {
    const char* what;
    std::string dialog_answer;  // "" cancels the dialog
    bool ends;
    // How many messages the fake platform must show; one when the chosen path cannot be written.
    size_t failure_messages;
};

void PrintTo(const YesCase& c, std::ostream* out) { *out << c.what; }

class CloseWithYes : public Close, public ::testing::WithParamInterface<YesCase> {};

TEST_P(CloseWithYes, SavesThroughTheDialogAndEndsOnlyWhenSaved) {
    const YesCase& c = GetParam();
    // C:\ro exists but is read-only, so the "save failed" case's path fails at write time.
    os.read_only_dirs.insert("C:\\ro");
    os.directories.insert("C:\\ro");
    UnsavedRecording();
    os.question_answers = {Answer::Yes};
    // This must follow UnsavedRecording, which uses its own cancelled answer at the stop; setting
    // it earlier would be consumed by that dialog.
    os.save_dialog_answers = {c.dialog_answer};
    EXPECT_EQ(CloseMainWindow(), c.ends);
    EXPECT_EQ(os.save_dialogs_shown.size(), 2u) << "the stop's, then the question's";
    EXPECT_EQ(os.messages.size(), c.failure_messages);
    // Only a successful save leaves a file to decode.
    if (c.ends) {
        EXPECT_TRUE(Decodes(c.dialog_answer));
    }
}

// Success ends with no message; a cancelled dialog keeps the program running, silently; a
// read-only path keeps it running with one message.
INSTANTIATE_TEST_SUITE_P(Answers, CloseWithYes,
                         ::testing::Values(YesCase{"saved", "C:\\app\\kept.gif", true, 0},
                                           YesCase{"dialog cancelled", "", false, 0},
                                           YesCase{"save failed", "C:\\ro\\kept.gif", false, 1}));

TEST_F(Close, FailedAutomaticSaveAndCancelledDialogAsks) {
    // With storageDir at Q:\gone, the automatic save at the stop fails, the save dialog that
    // follows is cancelled, and the recording stays only in memory, so closing must ask.
    g.storageDir = "Q:\\gone";
    os.save_dialog_answers = {""};
    Record();
    os.question_answers = {Answer::Cancel};
    EXPECT_FALSE(CloseMainWindow());
    EXPECT_EQ(os.questions.size(), 1u);
}

// Closing during a recording stops it as the record button would: the
// frames so far are saved, or the user is asked, never dropped unasked.
struct RunningCase {
    const char* what;
    // False clicks 选择框自动保存 before recording starts.
    bool auto_save;
    std::string dialog_answer;    // the stop's save dialog, "" cancels it
    // Empty means no question may come; its size is also the number of questions expected.
    std::deque<Answer> question;  // answers, when the question comes
    bool ends;
    // When null and the program ends, C:\app\GIF must be empty instead.
    const char* saved;            // the GIF that holds the recording, or null
};

void PrintTo(const RunningCase& c, std::ostream* out) { *out << c.what; }

class CloseWhileRecording : public Close, public ::testing::WithParamInterface<RunningCase> {};

TEST_P(CloseWhileRecording, StopsAndSavesAsTheButtonWould) {
    const RunningCase& c = GetParam();
    if (!c.auto_save) ClickUnit("选择框自动保存");
    os.save_dialog_answers = {c.dialog_answer};
    os.question_answers = c.question;
    // Only one press: the recording is still running when the window is closed.
    os.PressHotKey();
    os.Wait(1000);
    EXPECT_EQ(CloseMainWindow(), c.ends);
    EXPECT_EQ(os.questions.size(), c.question.size());
    EXPECT_EQ(main->destroyed, c.ends);
    if (c.saved) {
        EXPECT_TRUE(Decodes(c.saved));
    } else if (c.ends) {
        EXPECT_TRUE(FilesIn("C:\\app\\GIF").empty()) << "dropped when the user said so";
    }
    // The close stopped the recording but kept the program; 0x71 is F2's virtual-key code, and the
    // stopped recording must still save through the button.
    if (!c.ends) {
        // Stopped, and still there for the save button.
        EXPECT_TRUE(os.IsRegisteredHotKey(0x71));
        os.save_dialog_answers = {"C:\\app\\later.gif"};
        ClickUnit("按钮保存");
        EXPECT_TRUE(Decodes("C:\\app\\later.gif"));
    }
}

// Both cancelled-dialog cases ask once; 取消 keeps the program with nothing saved, 否 ends it with
// nothing saved.
INSTANTIATE_TEST_SUITE_P(
    Stops, CloseWhileRecording,
    ::testing::Values(RunningCase{"saved automatically", true, "", {}, true, "C:\\app\\GIF\\tovrik0.GIF"},
                      RunningCase{"saved through the dialog", false, "C:\\app\\r.gif", {}, true, "C:\\app\\r.gif"},
                      RunningCase{"dialog cancelled, then 取消", false, "", {Answer::Cancel}, false, nullptr},
                      RunningCase{"dialog cancelled, then 否", false, "", {Answer::No}, true, nullptr}));

TEST_F(Close, DuringATicksPumpIsAnsweredOnceTheTickIsDone) {
    // The compressed way pumps events while it writes the frame's files.
    ClickUnit("单选框压缩");
    os.PressHotKey();
    os.Wait(1000);
    bool refused_in_the_tick = false;
    // The posted close runs while the tick pumps events inside the second Wait, and must be
    // refused there.
    os.Post([&] { refused_in_the_tick = !CloseMainWindow(); });
    bool ended = false;
    try {
        // Moving the pointer makes the frame differ from the last one, so the tick writes files
        // and pumps events.
        os.pointer = {10, 10};  // a changed frame: the tick goes the whole way
        // The deferred close ends the program after the tick, so ProgramEnded escapes from Wait
        // itself, and the catch counts it only with exit code 0.
        os.Wait(1000);
    } catch (const fake::ProgramEnded& end) {
        ended = end.exit_code == 0;
    }
    EXPECT_TRUE(refused_in_the_tick);
    EXPECT_TRUE(ended) << "closed after the tick";
    EXPECT_TRUE(os.questions.empty());
    // Automatic saving was never turned off here, so stopping on close writes the automatic file.
    EXPECT_TRUE(Decodes("C:\\app\\GIF\\tovrik0.GIF")) << "stopped and saved first";
}

TEST_F(Close, DuringARecordingAfterAnUnsavedOneSavesTheNewOne) {
    UnsavedRecording();
    // A second click on 选择框自动保存 turns it back on, so the new recording is saved when the close
    // stops it. The older unsaved recording brings no question.
    ClickUnit("选择框自动保存");
    os.PressHotKey();
    os.Wait(500);
    EXPECT_TRUE(CloseMainWindow());
    EXPECT_TRUE(os.questions.empty());
    EXPECT_TRUE(Decodes("C:\\app\\GIF\\tovrik0.GIF"));
}

}  // namespace
