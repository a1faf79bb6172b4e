#include "recording/capture_tick.h"

#include <cmath>
#include <new>
#include <utility>

#include "image/bmp.h"
#include "image/cursor.h"
#include "image/pixel_compare.h"
#include "recording/frame_interval.h"
#include "recording/toggle_recording.h"
#include "resources/resources.h"

namespace recording {
namespace {

constexpr int kJpegQuality = 75;
constexpr uint32_t kOffScreen = 0xFFFFFFFFu;  // white, as a canvas shows where nothing was drawn

// Same size and the same pixels.
bool SamePixels(const image::Picture& a, const image::Picture& b) {
    return a.width == b.width && a.height == b.height && image::SamePixels(a.pixels.data(), b.pixels.data(), a.pixels.size());
}

const image::Picture* PointerPicture() {
    static const std::optional<image::CursorImage> cursor = [] {
        resources::ByteBlock bytes = resources::PointerImage();
        return image::DecodeCursor(bytes.data, bytes.size);
    }();
    return cursor ? &cursor->picture : nullptr;
}

// The region of the screen with the pointer drawn in, composed straight in
// storage the encoder is done with. `screen` shows the part `shown` of the
// screen, all of the region that is on it. The frame has the target canvas's
// size; region pixels off the screen are white, and the pointer is not drawn
// there.
image::Picture ComposeFrame(app::Globals& g, const image::Picture& screen, const image::Rect& shown, int x, int y) {
    ui::MainWindow& w = *g.mainWindow;
    const app::Region& r = *g.CaptureRegion;
    image::Picture frame = g.GifAnimation->SparePicture();
    frame.Reshape(w.画板目标.Width(), w.画板目标.Height());
    const image::Rect on_screen =
        image::CopyRect(screen, {r.left - shown.left, r.top - shown.top, r.width, r.height}, frame, kOffScreen);
    if (w.选择框鼠标.Checked()) {
        if (const image::Picture* pointer = PointerPicture())
            image::DrawMasked(frame, *pointer, x - r.left, y - r.top, on_screen);
    }
    return frame;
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
    // Only the region is read and compared: what changes elsewhere is in no
    // frame.
    const app::Region& r = *g.CaptureRegion;
    image::Rect taken;
    image::Picture& snapshot = g.os.SnapshotScreenArea({r.left, r.top, r.width, r.height}, taken);
    platform::Point pointer = g.os.PointerPosition();
    // A screen that cannot be read counts as the screen last read.
    const bool screen_changed =
        !snapshot.empty() && (taken != g.lastSnapshotArea || !SamePixels(snapshot, g.lastSnapshot));
    if (!screen_changed && pointer.x == g.lastPointerX && pointer.y == g.lastPointerY) {
        AddStillPeriod(g);
        return;
    }
    // Swapped, not copied: the platform refills the old storage next tick.
    if (screen_changed) {
        std::swap(g.lastSnapshot, snapshot);
        g.lastSnapshotArea = taken;
    }
    g.lastPointerX = pointer.x;
    g.lastPointerY = pointer.y;

    const int32_t shown_cs = g.pendingDelay;
    g.tickRunning = true;
    try {
        image::Picture frame = ComposeFrame(g, g.lastSnapshot, g.lastSnapshotArea, pointer.x, pointer.y);
        g.GifFrameInfo->delay_cs = shown_cs;
        g.pendingDelay = PeriodCs(w);
        if (w.单选框压缩.Checked()) {
            AppendCompressed(g, frame);
        } else {
            // Opaque: so are the snapshot, the pointer as drawn, and kOffScreen.
            g.GifAnimation->AddOpaquePicture(*g.GifFrameInfo, std::move(frame));
        }
    } catch (const std::bad_alloc&) {
        // Out of memory: this frame is left out, not the recording. The frame
        // on screen stays until the next tick, which takes the screen afresh.
        g.pendingDelay = shown_cs + PeriodCs(w);
        g.lastSnapshot.clear();
    }
    g.tickRunning = false;
    // A stop pressed while this tick pumped events runs now, after its frame.
    RunDeferredToggle(g);
    StopIfRecordingFileLost(g);
}

}  // namespace recording
