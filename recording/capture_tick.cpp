#include "recording/capture_tick.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "image/bmp.h"
#include "image/cursor.h"
#include "recording/frame_interval.h"
#include "recording/toggle_recording.h"
#include "resources/resources.h"

namespace recording {
namespace {

constexpr int kJpegQuality = 75;

// Same size and the same pixels; two empty screens count as equal.
bool SamePixels(const image::Picture& a, const image::Picture& b) {
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    return a.width == b.width && a.height == b.height &&
           std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(uint32_t)) == 0;
}

const image::Picture* PointerPicture() {
    static const std::optional<image::CursorImage> cursor = [] {
        resources::ByteBlock bytes = resources::PointerImage();
        return image::DecodeCursor(bytes.data, bytes.size);
    }();
    return cursor ? &cursor->picture : nullptr;
}

// Draws the screen and the pointer at screen coordinates, then takes the
// region out of it as the frame. The frame leaves the target canvas without
// a copy, and the canvas goes on in storage the encoder is done with.
image::Picture ComposeFrame(app::Globals& g, const image::Picture& snapshot, int x, int y) {
    ui::MainWindow& w = *g.mainWindow;
    w.画板1.DrawPicture(snapshot, 0, 0);
    if (w.选择框鼠标.Checked()) {
        if (const image::Picture* pointer = PointerPicture()) w.画板1.DrawMasked(*pointer, x, y);
    }
    const app::Region& r = *g.CaptureRegion;
    w.画板目标.CopyFrom(w.画板1, {r.left, r.top, r.width, r.height});
    return w.画板目标.TakeContent(g.GifAnimation->SparePicture());
}

void AppendCompressed(app::Globals& g, const image::Picture& frame) {
    ui::MainWindow& w = *g.mainWindow;
    g.os.ProcessPendingEvents();
    std::string bmp = g.os.RunDir() + "\\temp.bmp", jpg = g.os.RunDir() + "\\temp.jpg";
    g.os.WriteBytes(bmp, image::EncodeBmp(frame));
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
    image::Picture& snapshot = g.os.SnapshotScreen();
    platform::Point pointer = g.os.PointerPosition();
    bool changed = !SamePixels(snapshot, g.lastSnapshot) || pointer.x != g.lastPointerX || pointer.y != g.lastPointerY;
    if (!changed) {
        AddStillPeriod(g);
        return;
    }
    // Swapped, not copied: the platform refills the old storage next tick.
    std::swap(g.lastSnapshot, snapshot);
    g.lastPointerX = pointer.x;
    g.lastPointerY = pointer.y;

    image::Picture frame = ComposeFrame(g, g.lastSnapshot, pointer.x, pointer.y);
    g.GifFrameInfo->delay_cs = g.pendingDelay;
    g.pendingDelay = PeriodCs(w);

    g.tickRunning = true;
    if (w.单选框压缩.Checked()) {
        AppendCompressed(g, frame);
    } else {
        // Opaque: so is the snapshot, the pointer is drawn opaque, and the
        // canvases show an opaque background wherever nothing was drawn.
        g.GifAnimation->AddOpaquePicture(*g.GifFrameInfo, std::move(frame));
    }
    g.tickRunning = false;
    // A stop pressed while this tick pumped events runs now, after its frame.
    RunDeferredToggle(g);
}

}  // namespace recording
