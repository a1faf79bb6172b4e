/*
 * Builds the main and region window descriptions, each as a function-local static returned by
 * const reference, so it is built once on first call and shared by every caller. Their unit lists
 * come from expanding the unit tables through TOVRIK_UNIT_LAYOUT.
 */
#include "ui/layouts.h"
#include "ui/window_units.h"

namespace ui {

using namespace platform;  // the layout types and unit state flags

// Turns one unit-table row into a UnitLayout initializer with a trailing comma, stringizing the
// unit name, so a whole table expands to a brace list.
#define TOVRIK_UNIT_LAYOUT(unit_name, unit_kind, unit_parent, x, y, w, h, caption, flags, what)                 \
    UnitLayout{.name = #unit_name, .kind = UnitKind::unit_kind, .parent = unit_parent, .left = x, .top = y, \
               .width = w, .height = h, .text = caption, .state = flags, .gloss = what},

const WindowLayout& MainWindowLayout() {
    static const WindowLayout layout{
        .title = "tovrik",
        .framed = true,
        .minimize_box = true,
        .in_taskbar = true,
        .topmost = false,
        .esc_closes = true,
        .centred = true,
        .width = 266,
        .height = 159,
        .has_background = true,
        .background_r = 236,
        .background_g = 236,
        .background_b = 236,
        .units = {TOVRIK_MAIN_WINDOW_UNITS(TOVRIK_UNIT_LAYOUT)},
        .save_dialog = {.title = "保存录象图片", .filter = "GIF图片(*.gif)|*.gif", .default_extension = "gif"},
    };
    return layout;
}

const WindowLayout& RegionWindowLayout() {
    // Borderless, topmost and kept out of the taskbar, with no background fill and no save dialog.
    static const WindowLayout layout{
        .title = "",
        .framed = false,
        .minimize_box = false,
        .in_taskbar = false,
        .topmost = true,
        .esc_closes = true,
        .centred = true,
        .width = 114,
        .height = 105,
        .has_background = false,
        .units = {TOVRIK_REGION_WINDOW_UNITS(TOVRIK_UNIT_LAYOUT)},
    };
    return layout;
}

}  // namespace ui
