#include "recording/capture_tick.h"

#include <cmath>
#include <cstring>

#include "image/bmp.h"
#include "image/cursor.h"
#include "recording/frame_interval.h"
#include "recording/toggle_recording.h"
#include "resources/resources.h"

namespace recording {
namespace {

constexpr int kJpegQuality = 75;

bool SameBytes(const platform::Bytes& a, const platform::Bytes& b) {
    if (a.size() != b.size()) return false;
    return a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0;
}

const image::Picture* PointerPicture() {
    static const std::optional<image::CursorImage> cursor = [] {
        resources::ByteBlock bytes = resources::PointerImage();
        return image::DecodeCursor(bytes.data, bytes.size);
    }();
    return cursor ? &cursor->picture : nullptr;
}

// Draws the screen and the pointer at screen coordinates, then takes the
// region out of it as the frame.
platform::Bytes ComposeFrame(app::Globals& g, const platform::Bytes& snapshot, int x, int y) {
    ui::MainWindow& w = *g.mainWindow;
    if (auto picture = image::DecodeBmp(snapshot.data(), snapshot.size())) w.画板1.DrawPicture(*picture, 0, 0);
    if (w.选择框鼠标.Checked()) {
        if (const image::Picture* pointer = PointerPicture()) w.画板1.DrawMasked(*pointer, x, y);
    }
    const app::Region& r = *g.CaptureRegion;
    w.画板目标.CopyFrom(w.画板1, {r.left, r.top, r.width, r.height});
    return w.画板目标.ToBmp();
}

void AppendCompressed(app::Globals& g, const platform::Bytes& frame) {
    ui::MainWindow& w = *g.mainWindow;
    g.os.ProcessPendingEvents();
    std::string bmp = g.os.RunDir() + "\\temp.bmp", jpg = g.os.RunDir() + "\\temp.jpg";
    g.os.WriteBytes(bmp, frame);
    g.os.ConvertBmpToJpeg(bmp, jpg, w.选择框黑白.Checked(), kJpegQuality);
    g.GifAnimation->AddFrameFromFile(*g.GifFrameInfo, jpg);
}

// One more timer period of still time for the frame on screen.
void AddStillPeriod(app::Globals& g) {
    g.pendingDelay = static_cast<int32_t>(std::trunc(g.pendingDelay + FrameIntervalMs(*g.mainWindow) / 10.0));
}

}  // namespace

void CaptureTick(app::Globals& g) {
    ui::MainWindow& w = *g.mainWindow;
    if (g.tickRunning) {
        // A tick that fell due while this one pumps events: its period is
        // still time of the frame being appended.
        AddStillPeriod(g);
        return;
    }
    platform::Bytes snapshot = g.os.SnapshotScreen();
    platform::Point pointer = g.os.PointerPosition();
    bool changed = !SameBytes(snapshot, g.lastSnapshot) || pointer.x != g.lastPointerX || pointer.y != g.lastPointerY;
    if (!changed) {
        AddStillPeriod(g);
        return;
    }
    // The snapshot moves into lastSnapshot rather than being copied: the tick
    // only reads it from here on.
    g.lastSnapshot = std::move(snapshot);
    g.lastPointerX = pointer.x;
    g.lastPointerY = pointer.y;

    platform::Bytes frame = ComposeFrame(g, g.lastSnapshot, pointer.x, pointer.y);
    g.GifFrameInfo->delay_cs = g.pendingDelay;
    g.pendingDelay = PeriodCs(w);

    g.tickRunning = true;
    if (w.单选框压缩.Checked()) AppendCompressed(g, frame);
    else g.GifAnimation->AddFrame(*g.GifFrameInfo, frame.data(), frame.size());
    g.tickRunning = false;
    // A stop pressed while this tick pumped events runs now, after its frame.
    RunDeferredToggle(g);
    StopIfRecordingFileLost(g);
}

}  // namespace recording
