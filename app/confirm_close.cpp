#include "app/confirm_close.h"

#include "recording/toggle_recording.h"

namespace app {

const char kUnsavedTitle[] = "录象未保存";

namespace {

const char kUnsavedQuestion[] =
    "最后一次录制的GIF还没有保存，现在保存吗？\r\n\r\n"
    "是：选择位置保存后退出\r\n否：不保存，直接退出\r\n取消：不退出";

}  // namespace

bool ConfirmClose(Globals& g) {
    // A running recording ends with the program, as it always has; only a
    // finished one that no file holds is worth the question.
    if (!g.recordingUnsaved || g.mainWindow->按钮录象.Caption() != recording::kIdleCaption) return true;
    switch (g.os.AskYesNoCancel(kUnsavedQuestion, kUnsavedTitle)) {
        case platform::Answer::Yes:
            // A cancelled or failed save keeps the program open.
            recording::SaveAs(g);
            return !g.recordingUnsaved;
        case platform::Answer::No:
            return true;
        case platform::Answer::Cancel:
            break;
    }
    return false;
}

}  // namespace app
