#pragma once
// The top of the program, above the routines: start-up, the main window's
// creation and destruction, and the message loop.
#include "app/globals.h"

namespace program {

extern const char kHotKeyTakenTitle[];  // title of the notice that F2 is held elsewhere

// Program entry: start-up, then the message loop. Does not return.
[[noreturn]] void RunProgram(platform::Platform& os);

// Start-up up to the message loop: records, clean-up, main window.
void StartProgram(app::Globals& g);

// The main window's creation and about-to-be-destroyed handlers.
void SetUpMainWindow(app::Globals& g);
void ShutDown(app::Globals& g);

}  // namespace program
