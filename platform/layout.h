#pragma once
// Window layouts as data: every backend builds its windows from these tables
// (the program's own are in ui/layouts.h).
#include <cstdint>
#include <vector>

namespace platform {

enum class UnitKind { Button, CheckBox, RadioButton, DropDownList, Label, GroupBox, Canvas, Timer, SaveDialog };

// Initial-state flags of a unit.
enum UnitState : uint32_t {
    kChecked = 1u << 0,
    kDisabled = 1u << 1,
    kHidden = 1u << 2,
    kNoFocus = 1u << 3,      // the unit does not take the keyboard focus
    kWhiteBackground = 1u << 4,
    kCrosshair = 1u << 5,    // pointer shape over the unit
};

struct UnitLayout {
    const char* name;      // the unit's name, unique within its window
    UnitKind kind;
    const char* parent;    // nullptr: the window's client area; else a group box's name
    int left, top, width, height;
    const char* text;      // caption; "" when none. '&' marks the access key.
    uint32_t state;        // UnitState flags
    const char* gloss;     // what the unit is for, in English
};

struct SaveDialogLayout {
    const char* title;
    const char* filter;            // "description|pattern" pairs
    const char* default_extension;
};

struct WindowLayout {
    const char* title;
    bool framed;           // normal frame with a title bar (fixed size) or none at all
    bool minimize_box;
    bool in_taskbar;
    bool topmost;
    bool esc_closes;
    bool centred;
    int width, height;     // outer size
    bool has_background;   // false: the platform's default window colour
    uint8_t background_r = 0, background_g = 0, background_b = 0;
    std::vector<UnitLayout> units;
    SaveDialogLayout save_dialog = {"", "", ""};  // used by the SaveDialog unit, if any
};

}  // namespace platform
