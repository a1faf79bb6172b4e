#pragma once
namespace app {
struct Globals;
}

namespace program {

// Binds every unit event of the main window to its routine.
void BindMainWindowEvents(app::Globals& g);

}  // namespace program
