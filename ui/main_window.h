#pragma once
// The two windows as structs of references to their units, in layout order
// (the units are declared in window_units.h).
#include "platform/platform.h"
#include "ui/window_units.h"

namespace ui {

#define TOVRIK_UNIT_REFERENCE(name, kind, parent, left, top, width, height, text, state, gloss) platform::kind& name;

struct MainWindow {
    platform::Window& window;
    TOVRIK_MAIN_WINDOW_UNITS(TOVRIK_UNIT_REFERENCE)
};

struct RegionWindow {
    platform::Window& window;
    TOVRIK_REGION_WINDOW_UNITS(TOVRIK_UNIT_REFERENCE)
};

#undef TOVRIK_UNIT_REFERENCE

// Looks the units up by name in a window built from the matching layout.
// A unit missing or of the wrong kind is a programming error: it aborts.
MainWindow FindMainWindowUnits(platform::Window& window);
RegionWindow FindRegionWindowUnits(platform::Window& window);

}  // namespace ui
