#include "recording/toggle_recording.h"

#include <string>

#include "recording/frame_interval.h"
#include "recording/recording_files.h"

namespace recording {

const char kIdleCaption[] = "开始录制GIF(F2)";
const char kRecordingCaption[] = "停止录制GIF(F2)";
const char kRecordingTitle[] = "录制中...";
const char kIdleTitle[] = "GIF录制工具";
const char kComment[] = "tovrik学习->Vantor屏幕录象";

namespace {

const char kSaveFailedTitle[] = "保存失败";
const char kAutoSaveFailedTitle[] = "自动保存失败";

// Marks the animation as being saved for as long as it lives; the outermost
// one runs a ToggleRecording that arrived meanwhile, once the save is done.
class SavingScope {
public:
    explicit SavingScope(app::Globals& g) : g_(g), outermost_(!g.saving) { g_.saving = true; }
    ~SavingScope() {
        if (!outermost_) return;
        g_.saving = false;
        RunDeferredToggle(g_);
    }

private:
    app::Globals& g_;
    bool outermost_;
};

std::string CommentBytes(app::Globals& g) {
    // The comment is plain code page 936 text; it always encodes.
    auto bytes = g.os.ToCodePage936(kComment);
    return bytes ? *bytes : std::string();
}

void Start(app::Globals& g) {
    ui::MainWindow& w = *g.mainWindow;
    w.window.SetState(platform::WindowState::Minimized);
    w.按钮录象.SetCaption(kRecordingCaption);
    w.window.SetTitle(kRecordingTitle);
    g.GifAnimation->Reset();
    g.GifHeaderInfo->width = static_cast<uint16_t>(g.CaptureRegion->width);
    g.GifHeaderInfo->height = static_cast<uint16_t>(g.CaptureRegion->height);
    w.画板1.SetWidth(g.os.ScreenWidth());
    w.画板1.SetHeight(g.os.ScreenHeight());
    g.GifHeaderInfo->flags = 1;
    g.GifHeaderInfo->comment = CommentBytes(g);
    g.GifAnimation->Begin(*g.GifHeaderInfo);
    g.pendingDelay = PeriodCs(w);
    g.lastSnapshot.clear();
    w.按钮保存.SetEnabled(false);
    w.时钟1.SetInterval(static_cast<int32_t>(FrameIntervalMs(w)));
}

// Saves into the storage directory under the lowest free number, never over
// a file that another copy saved meanwhile. When that fails (a missing or
// read-only directory, a full disk) the recording is not dropped: the user
// is told why and asked where to put it instead.
void AutoSave(app::Globals& g) {
    platform::FileError error = platform::FileError::None;
    const std::string saved = WriteUnderNextNumber(
        g,
        [&g](const std::string& path) {
            const gif::Status s = g.GifAnimation->Save(path, platform::Existing::Keep);
            if (s == gif::Status::TargetExists) return platform::FileError::Exists;
            if (s == gif::Status::Ok) return platform::FileError::None;
            const platform::FileError e = g.GifAnimation->save_error();
            return e == platform::FileError::None ? platform::FileError::Other : e;
        },
        error);
    if (!saved.empty()) {
        g.recordingUnsaved = false;
        return;
    }
    g.os.ShowMessage("GIF图片未能自动保存到文件夹：\r\n" + g.storageDir + "\r\n原因：" + ReasonText(error) +
                         "\r\n请在接下来的对话框中选择保存位置。",
                     0x30, kAutoSaveFailedTitle);
    SaveAs(g);
}

void Stop(app::Globals& g) {
    ui::MainWindow& w = *g.mainWindow;
    w.window.SetState(platform::WindowState::Normal);
    w.window.SetTitle(kIdleTitle);
    g.os.SetForegroundWindow(w.window.Handle());
    g.os.FlashWindow(w.window.Handle(), true);
    w.按钮录象.SetCaption(kIdleCaption);
    w.时钟1.SetInterval(0);
    // The still time since the last frame belongs to that frame.
    g.GifAnimation->Finish(g.pendingDelay);
    g.recordingUnsaved = true;
    w.按钮保存.SetEnabled(true);

    SavingScope saving(g);
    g.os.ProcessPendingEvents();
    g.os.RemoveFile(g.os.RunDir() + "\\temp.bmp");
    g.os.RemoveFile(g.os.RunDir() + "\\temp.jpg");
    if (w.选择框自动保存.Checked()) AutoSave(g);
    else SaveAs(g);
}

}  // namespace

bool IsRecording(const app::Globals& g) { return g.mainWindow->按钮录象.Caption() != kIdleCaption; }

void ToggleRecording(app::Globals& g) {
    // A press that arrives while a tick or a save is busy would otherwise
    // reset or interleave with the animation being finished: run it after.
    if (g.tickRunning || g.saving) {
        g.toggleDeferred = true;
        return;
    }
    if (!IsRecording(g)) {
        Start(g);
    } else {
        Stop(g);
    }
}

void StopIfRecordingFileLost(app::Globals& g) {
    if (g.GifAnimation->error() != gif::Status::ScratchFailed) return;
    if (!IsRecording(g) || g.tickRunning || g.saving) return;
    g.os.ShowMessage("录制文件无法继续写入（磁盘已满，或所在的驱动器不可用），录制已停止。\r\n"
                     "已录制的内容在内存中，接下来保存。",
                     0x30, "录制已停止");
    ToggleRecording(g);
}

void RunDeferredToggle(app::Globals& g) {
    if (!g.toggleDeferred || g.tickRunning || g.saving) return;
    g.toggleDeferred = false;
    ToggleRecording(g);
}

void SaveAs(app::Globals& g) {
    ui::MainWindow& w = *g.mainWindow;
    if (!g.GifAnimation->begun()) return;  // nothing recorded yet
    SavingScope saving(g);
    if (!w.通用对话框1.Show()) return;
    std::string path = w.通用对话框1.FileName();
    if (g.GifAnimation->Save(path) == gif::Status::Ok)
        g.recordingUnsaved = false;
    else
        g.os.ShowMessage("GIF图片未能保存到：\r\n" + path + "\r\n录象仍在内存中，可用“另存GIF图片”换个位置保存。", 0x30,
                         kSaveFailedTitle);
}

}  // namespace recording
