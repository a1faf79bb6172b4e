#pragma once
#include "app/globals.h"

namespace region {

// Opens the full-screen window with a frozen image of the screen. A click
// while it is open brings the open one to the front instead of stacking a
// second window over it.
void OpenRegionWindow(app::Globals& g);
// The region window's creation handler.
void SetUpRegionWindow(app::Globals& g);
// Left button pressed, pointer moved, left button released on its canvas.
void BeginDrag(app::Globals& g, int32_t x, int32_t y);
void TrackDrag(app::Globals& g, int32_t x, int32_t y);
void EndDrag(app::Globals& g, int32_t x, int32_t y);
// The region window is going away (released or Esc).
void ForgetRegionWindow(app::Globals& g);

}  // namespace region
