#pragma once
// The screen's pixels, size and pointer. The screen is the primary monitor
// (XRandR), as Windows's screen is; the whole root window when no monitor is
// marked primary. Its coordinates start at the monitor's top left corner.
// Snapshots go through MIT-SHM (XShmGetImage into one shared segment, kept
// while the part read keeps its size), and through XGetImage where shared
// memory cannot be had (a remote display). Xlib only.
#include <memory>

#include "image/picture.h"
#include "image/rect.h"

// Xlib's display, declared as Xlib does (see key_grab.h).
typedef struct _XDisplay Display;

namespace platform::x11 {

class ScreenReader {
public:
    // The display must stay open for as long as the reader lives.
    explicit ScreenReader(Display* display);
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // The screen in root window coordinates now (it changes with the
    // screen's mode and the monitors' layout).
    image::Rect Bounds() const;
    int Width() const { return Bounds().width; }
    int Height() const { return Bounds().height; }
    // The pointer in the screen's coordinates; false when it is on another
    // X screen.
    bool Pointer(int& x, int& y) const;
    // The whole screen into `into`, top-down, opaque. False (and `into`
    // emptied) when the screen cannot be read.
    bool Snapshot(image::Picture& into);
    // The part of `area` (screen coordinates) on the screen, the whole
    // screen when none of it is; `taken` is set to the part read. False (and
    // `into` and `taken` emptied) when the screen cannot be read.
    bool Snapshot(const image::Rect& area, image::Picture& into, image::Rect& taken);
    // Whether the last snapshot went through shared memory.
    bool UsedSharedMemory() const { return used_shm_; }
    // Snapshots through XGetImage only, as on a display without MIT-SHM.
    void DisableSharedMemory();

private:
    struct Shm;  // the shared image and its segment
    // The root window's rectangle.
    image::Rect Root() const;
    // `part` of the root window, which holds it.
    bool Read(const image::Rect& part, image::Picture& into);
    bool AttachShm(int width, int height);
    void DetachShm();

    Display* display_;
    bool shm_available_;
    bool monitors_available_;  // XRandR 1.5
    bool used_shm_ = false;
    std::unique_ptr<Shm> shm_;
};

}  // namespace platform::x11
