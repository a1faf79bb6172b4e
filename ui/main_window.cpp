/*
 * Fills each window struct by expanding its unit list into one lookup per unit, in declaration
 * order, matching the struct's reference members one for one; any failed lookup aborts.
 */
#include "ui/main_window.h"

#include <cstdio>
#include <cstdlib>

namespace ui {
namespace {

template <typename T>
T& Find(platform::Window& window, const char* name) {
    T* unit = dynamic_cast<T*>(window.FindUnit(name));
    if (!unit) {
        std::fprintf(stderr, "window has no unit %s of the expected kind\n", name);
        std::abort();
    }
    return *unit;
}

}  // namespace

// #name stringizes the unit's identifier, so each lookup key is the name exactly as declared.
#define TOVRIK_FIND_UNIT(name, kind, parent, left, top, width, height, text, state, gloss) \
    Find<platform::kind>(w, #name),

MainWindow FindMainWindowUnits(platform::Window& w) { return MainWindow{w, TOVRIK_MAIN_WINDOW_UNITS(TOVRIK_FIND_UNIT)}; }

RegionWindow FindRegionWindowUnits(platform::Window& w) {
    return RegionWindow{w, TOVRIK_REGION_WINDOW_UNITS(TOVRIK_FIND_UNIT)};
}

}  // namespace ui
