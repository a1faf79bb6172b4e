#include "program/events.h"

#include "app/confirm_close.h"
#include "app/globals.h"
#include "program/program.h"
#include "recording/capture_tick.h"
#include "recording/toggle_recording.h"
#include "region/region_selection.h"
#include "storage/storage_directory.h"
#include "ui/option_rules.h"

namespace program {

void BindMainWindowEvents(app::Globals& g) {
    ui::MainWindow& w = *g.mainWindow;
    // A close request that came while a tick or a save pumped events is
    // answered once the handler is done: here, at the outermost level,
    // where ending the program leaves no tick or save half unwound.
    auto then_close = [&g](void (*handler)(app::Globals&)) {
        return [&g, handler] {
            handler(g);
            app::RunDeferredClose(g);
        };
    };
    w.按钮保存.onClick = then_close(recording::SaveAs);
    w.按钮录象.onClick = then_close(recording::ToggleRecording);
    w.选择框边框可视.onClick = [&w] { ui::ApplyBorderOption(w); };
    w.单选框压缩.onClick = [&w] { ui::EnableGrayscaleOption(w); };
    w.单选框高清.onClick = [&w] { ui::DisableGrayscaleOption(w); };
    w.按钮目录.onClick = [&g] { storage::ChooseDirectory(g); };
    w.按钮打开目录.onClick = [&g] { storage::OpenDirectory(g); };
    w.按钮选择区域.onClick = [&g] { region::OpenRegionWindow(g); };
    w.标签录像反馈.onFeedback = [toggle = then_close(recording::ToggleRecording)](int32_t, int32_t) { toggle(); };
    w.时钟1.onTick = then_close(recording::CaptureTick);
    w.window.onCloseRequested = [&g] { return app::ConfirmClose(g); };
    w.window.onDestroying = [&g] { ShutDown(g); };
}

}  // namespace program
