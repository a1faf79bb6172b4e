#pragma once
// The program-wide records: one of each, created at start and released at
// the end. Only the user-interface thread touches them.
#include <cstdint>
#include <memory>
#include <string>

#include "gif/gif_encoder.h"
#include "platform/platform.h"
#include "ui/main_window.h"

namespace app {

// The part of the screen copied into each frame, in screen pixels.
struct Region {
    int32_t left = 0, top = 0, width = 0, height = 0;
};

struct Globals {
    explicit Globals(platform::Platform& platform) : os(platform) {}

    platform::Platform& os;

    // Created by InitGlobals, in this order.
    std::unique_ptr<gif::GifEncoder> GifAnimation;
    std::unique_ptr<gif::GifHeaderInfo> GifHeaderInfo;
    std::unique_ptr<Region> CaptureRegion;
    std::unique_ptr<gif::GifFrameInfo> GifFrameInfo;

    int32_t pendingDelay = 0;         // hundredths of a second
    image::Picture lastSnapshot;      // the screen behind the last appended frame (its part lastSnapshotArea)
    image::Rect lastSnapshotArea;     // the part of the screen that lastSnapshot shows
    int32_t lastPointerX = 0, lastPointerY = 0;
    bool isDragging = false;
    int32_t dragAnchorX = 0, dragAnchorY = 0;  // the press point; CaptureRegion changes only at the release
    bool recordingUnsaved = false;             // the last recording was never written to a file
    std::string storageDir;
    int32_t hotKeyId = 0;

    // The windows; the region window exists only while a region is chosen.
    std::unique_ptr<ui::MainWindow> mainWindow;
    std::unique_ptr<ui::RegionWindow> regionWindow;

    // Re-entrancy guards for the points where a routine pumps events.
    bool tickRunning = false;      // a CaptureTick is in progress
    bool saving = false;           // a stop or the save button is writing the animation
    bool toggleDeferred = false;   // a ToggleRecording arrived during one of them
    bool closeDeferred = false;    // so did a close request
};

void InitGlobals(Globals& g);
void ReleaseGlobals(Globals& g);

// Paths derived from the run directory.
std::string GifDir(const Globals& g);
std::string ConfigFile(const Globals& g);

}  // namespace app
