// Screen size, pointer position and the whole-screen snapshot as a picture.
#include "platform/x11/x11_platform.h"

namespace platform::x11 {

int X11Platform::ScreenWidth() const { return screen_.Width(); }
int X11Platform::ScreenHeight() const { return screen_.Height(); }

Point X11Platform::PointerPosition() const {
    Point p;
    if (!screen_.Pointer(p.x, p.y)) p = Point{};
    return p;
}

image::Picture& X11Platform::SnapshotScreen() {
    screen_.Snapshot(snapshot_);
    return snapshot_;
}

}  // namespace platform::x11
