// Screen size, pointer position and snapshots of the screen or a part of it
// as pictures.
#include "platform/x11/x11_platform.h"

namespace platform::x11 {

int X11Platform::ScreenWidth() const { return screen_.Width(); }
int X11Platform::ScreenHeight() const { return screen_.Height(); }

Point X11Platform::ScreenOrigin() const {
    const image::Rect screen = screen_.Bounds();
    return Point{screen.left, screen.top};
}

Point X11Platform::PointerPosition() const {
    Point p;
    if (!screen_.Pointer(p.x, p.y)) p = Point{};
    return p;
}

image::Picture& X11Platform::SnapshotScreen() {
    screen_.Snapshot(snapshot_);
    return snapshot_;
}

// Like the whole screen, a part costs in proportion to its area: read alone.
image::Picture& X11Platform::SnapshotScreenArea(const image::Rect& area, image::Rect& taken) {
    screen_.Snapshot(area, snapshot_, taken);
    return snapshot_;
}

}  // namespace platform::x11
