#include "program/program.h"

#include <cstdlib>
#include <string>

#include "app/settings_file.h"
#include "recording/recording_files.h"
#include "skin/skin.h"
#include "program/events.h"
#include "ui/layouts.h"

namespace program {

using app::Globals;

const char kHotKeyTakenTitle[] = "F2热键不可用";

namespace {

constexpr uint32_t kVirtualKeyF2 = 0x71;
constexpr int kStartSkin = 13;
constexpr int kDefaultIntervalIndex = 4;  // "500毫秒"
constexpr uint32_t kWarningOk = 0x30;
const char kHotKeyTakenText[] =
    "F2 热键已被其他程序（或本程序的另一个副本）占用。\r\n"
    "按 F2 不会开始或停止本窗口的录制，请用“开始录制GIF(F2)”按钮。";

}  // namespace

void RunProgram(platform::Platform& os) {
    static Globals g(os);  // lives until the process ends
    StartProgram(g);
    os.RunMessageLoop();
    os.EndProgram(0);
    // A call through the vtable is not known to end the program.
    std::abort();
}

void StartProgram(Globals& g) {
    app::InitGlobals(g);
    g.os.RegisterCleanup([&g] { app::ReleaseGlobals(g); });
    g.os.LoadWindow(ui::MainWindowLayout(), [&g](platform::Window& window) {
        g.mainWindow = std::make_unique<ui::MainWindow>(ui::FindMainWindowUnits(window));
        BindMainWindowEvents(g);
        SetUpMainWindow(g);
    });
    // Said once, over the window that is now shown: the button still works.
    if (g.hotKeyId == 0) g.os.ShowMessage(kHotKeyTakenText, kWarningOk, kHotKeyTakenTitle);
    recording::RecoverRecordings(g);
}

void SetUpMainWindow(Globals& g) {
    ui::MainWindow& w = *g.mainWindow;
    skin::ApplySkin(g, kStartSkin);

    w.画板目标.SetWidth(g.os.ScreenWidth());
    w.画板目标.SetHeight(g.os.ScreenHeight());
    *g.CaptureRegion = app::Region{0, 0, w.画板目标.Width(), w.画板目标.Height()};

    if (!g.os.PathExists(app::GifDir(g))) g.os.MakeDirectory(app::GifDir(g));
    g.storageDir = app::ReadStorageDirSetting(g, app::GifDir(g));

    for (int i = 1; i <= 10; ++i) w.组合框时钟周期.AddItem(std::to_string(i * 100) + "毫秒");
    w.组合框时钟周期.SetSelectedIndex(kDefaultIntervalIndex);

    g.hotKeyId = g.os.RegisterHotKey(w.window.Handle(), w.标签录像反馈, 0, kVirtualKeyF2);
}

void ShutDown(Globals& g) {
    // A running recording is neither stopped nor saved.
    g.os.RevokeHotKey(g.mainWindow->window.Handle(), g.hotKeyId);
    g.os.EndProgram(0);
}

}  // namespace program
