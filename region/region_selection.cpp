#include "region/region_selection.h"

#include <algorithm>
#include <cmath>

#include "ui/layouts.h"

namespace region {
namespace {

// The region window's canvas and closing, bound to the routines here.
void BindRegionWindowEvents(app::Globals& g) {
    ui::RegionWindow& r = *g.regionWindow;
    r.画板1.onMouseDown = [&g](int32_t x, int32_t y, int32_t) { BeginDrag(g, x, y); };
    r.画板1.onMouseMove = [&g](int32_t x, int32_t y, int32_t) { TrackDrag(g, x, y); };
    r.画板1.onMouseUp = [&g](int32_t x, int32_t y, int32_t) { EndDrag(g, x, y); };
    r.window.onDestroying = [&g] { ForgetRegionWindow(g); };
}

}  // namespace

void OpenRegionWindow(app::Globals& g) {
    if (g.regionWindow) {
        g.os.SetForegroundWindow(g.regionWindow->window.Handle());
        return;
    }
    g.os.LoadWindow(ui::RegionWindowLayout(), [&g](platform::Window& window) {
        g.regionWindow = std::make_unique<ui::RegionWindow>(ui::FindRegionWindowUnits(window));
        BindRegionWindowEvents(g);
        SetUpRegionWindow(g);
    });
}

void SetUpRegionWindow(app::Globals& g) {
    ui::RegionWindow& r = *g.regionWindow;
    r.window.SetLeft(0);
    r.window.SetTop(0);
    r.window.SetHeight(g.os.ScreenHeight());
    r.window.SetWidth(g.os.ScreenWidth());
    r.画板1.SetWidth(r.window.Width());
    r.画板1.SetHeight(r.window.Height());
    if (const image::Picture& snapshot = g.os.SnapshotScreen(); !snapshot.empty()) r.画板1.SetBackground(snapshot);
    g.isDragging = false;
    g.os.SetForegroundWindow(r.window.Handle());
}

void BeginDrag(app::Globals& g, int32_t x, int32_t y) {
    g.isDragging = true;
    g.dragAnchorX = x;
    g.dragAnchorY = y;
}

void TrackDrag(app::Globals& g, int32_t x, int32_t y) {
    if (!g.isDragging || !g.regionWindow) return;
    platform::Canvas& c = g.regionWindow->画板1;
    int32_t l = g.dragAnchorX, t = g.dragAnchorY;
    c.Clear();
    c.DrawLine(l, t, x, t);
    c.DrawLine(l, t, l, y);
    c.DrawLine(x, t, x, y);
    c.DrawLine(l, y, x, y);
}

// The region is written only here, so that Esc during a drag, or a tick
// before the release, still finds the previous one intact. A release without
// a press in this window selects nothing, and neither does an empty rectangle.
void EndDrag(app::Globals& g, int32_t x, int32_t y) {
    if (!g.isDragging) return;
    int32_t l = g.dragAnchorX, t = g.dragAnchorY;
    int32_t width = static_cast<int32_t>(std::fabs(double(l) - double(x)));
    int32_t height = static_cast<int32_t>(std::fabs(double(t) - double(y)));
    if (width > 0 && height > 0) {
        *g.CaptureRegion = app::Region{std::min(l, x), std::min(t, y), width, height};
        g.mainWindow->画板目标.SetWidth(width);
        g.mainWindow->画板目标.SetHeight(height);
    }
    if (g.regionWindow) g.regionWindow->window.Destroy();
}

void ForgetRegionWindow(app::Globals& g) { g.regionWindow.reset(); }

}  // namespace region
