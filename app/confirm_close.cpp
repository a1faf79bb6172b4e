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
    // A tick or a save is half done: the request is answered once it is over.
    if (g.tickRunning || g.saving) {
        g.closeDeferred = true;
        return false;
    }
    if (recording::IsRecording(g)) {
        // Stopped as the record button stops it, so the frames so far are
        // saved (automatically or through the dialog) and never dropped
        // with the window.
        recording::ToggleRecording(g);
    }
    if (!g.recordingUnsaved) return true;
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

void RunDeferredClose(Globals& g) {
    if (!g.closeDeferred || g.tickRunning || g.saving) return;
    g.closeDeferred = false;
    if (ConfirmClose(g)) g.mainWindow->window.Destroy();
}

}  // namespace app
