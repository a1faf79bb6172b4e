#pragma once
// The root window's pixels, size and pointer. Snapshots go through MIT-SHM
// (XShmGetImage into one shared segment, kept while the screen keeps its
// size), and through XGetImage where shared memory cannot be had (a remote
// display). Xlib only.
#include <memory>

#include "image/picture.h"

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

    // The root window's size now (it changes with the screen's mode).
    int Width() const;
    int Height() const;
    // The pointer on the screen; false when it is on another screen.
    bool Pointer(int& x, int& y) const;
    // The whole screen into `into`, top-down, opaque. False (and `into`
    // emptied) when the screen cannot be read.
    bool Snapshot(image::Picture& into);
    // Whether the last snapshot went through shared memory.
    bool UsedSharedMemory() const { return used_shm_; }
    // Snapshots through XGetImage only, as on a display without MIT-SHM.
    void DisableSharedMemory();

private:
    struct Shm;  // the shared image and its segment
    void Size(int& width, int& height) const;
    bool AttachShm(int width, int height);
    void DetachShm();

    Display* display_;
    bool shm_available_;
    bool used_shm_ = false;
    std::unique_ptr<Shm> shm_;
};

}  // namespace platform::x11
