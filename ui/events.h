#pragma once
namespace app {
struct Globals;
}

namespace ui {

// Binds every unit event of the main window to its routine.
void BindMainWindowEvents(app::Globals& g);
// Binds the region window's canvas and closing to their routines.
void BindRegionWindowEvents(app::Globals& g);

}  // namespace ui
