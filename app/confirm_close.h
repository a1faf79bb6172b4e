#pragma once
#include "app/globals.h"

namespace app {

extern const char kUnsavedTitle[];  // title of the question asked before an unsaved recording is dropped

// The main window's close request: true lets it close. A running recording
// is stopped first, as the record button stops it. When the last recording
// was never saved, asks whether to save it, drop it or stay.
bool ConfirmClose(Globals& g);

}  // namespace app
