#include "region/region_selection.h"

#include <cmath>

#include "ui/events.h"
#include "ui/layout.h"

namespace region {

void OpenRegionWindow(app::Globals& g) {
    if (g.regionWindow) {
        g.os.SetForegroundWindow(g.regionWindow->window.Handle());
        return;
    }
    g.os.LoadWindow(ui::RegionWindowLayout(), [&g](platform::Window& window) {
        g.regionWindow = std::make_unique<ui::RegionWindow>(ui::FindRegionWindowUnits(window));
        ui::BindRegionWindowEvents(g);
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
    g.CaptureRegion->left = x;
    g.CaptureRegion->top = y;
}

void TrackDrag(app::Globals& g, int32_t x, int32_t y) {
    if (!g.isDragging || !g.regionWindow) return;
    platform::Canvas& c = g.regionWindow->画板1;
    int32_t l = g.CaptureRegion->left, t = g.CaptureRegion->top;
    c.Clear();
    c.DrawLine(l, t, x, t);
    c.DrawLine(l, t, l, y);
    c.DrawLine(x, t, x, y);
    c.DrawLine(l, y, x, y);
}

void EndDrag(app::Globals& g, int32_t x, int32_t y) {
    app::Region& r = *g.CaptureRegion;
    ui::MainWindow& w = *g.mainWindow;
    int32_t l = r.left, t = r.top;
    r.width = static_cast<int32_t>(std::fabs(double(l) - double(x)));
    r.height = static_cast<int32_t>(std::fabs(double(t) - double(y)));
    w.画板目标.SetWidth(r.width);
    w.画板目标.SetHeight(r.height);
    if (l > x) r.left = x;
    if (t > y) r.top = y;
    if (g.regionWindow) g.regionWindow->window.Destroy();
}

void ForgetRegionWindow(app::Globals& g) { g.regionWindow.reset(); }

}  // namespace region
