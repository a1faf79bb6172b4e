#pragma once
#include "app/globals.h"

namespace recording {

// One tick of the capture timer: appends a frame when the screen or the
// pointer changed, otherwise lengthens the delay of the frame on screen.
void CaptureTick(app::Globals& g);

}  // namespace recording
