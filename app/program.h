#pragma once
#include "app/globals.h"

namespace app {

extern const char kHotKeyTakenTitle[];  // title of the notice that F2 is held elsewhere

// Program entry: start-up, then the message loop. Does not return.
[[noreturn]] void RunProgram(platform::Platform& os);

// Start-up up to the message loop: records, clean-up, main window.
void StartProgram(Globals& g);

// The main window's creation and about-to-be-destroyed handlers.
void SetUpMainWindow(Globals& g);
void ShutDown(Globals& g);

}  // namespace app
