#pragma once
#include "app/globals.h"

namespace app {

extern const char kUnsavedTitle[];  // title of the question asked before an unsaved recording is dropped

// The main window's close request: true lets it close. A running recording
// is stopped first, as the record button stops it. When the last recording
// was never saved, asks whether to save it, drop it or stay.
// Asked while a tick or a save is under way, it answers false and is asked
// again by RunDeferredClose once that is over.
bool ConfirmClose(Globals& g);

// The close request that arrived during a tick or a save, if any, now:
// call it after the handlers that may tick or save.
void RunDeferredClose(Globals& g);

}  // namespace app
