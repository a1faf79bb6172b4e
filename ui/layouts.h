#pragma once
// The program's two windows as layouts (units declared in window_units.h).
#include "platform/layout.h"

namespace ui {

const platform::WindowLayout& MainWindowLayout();
const platform::WindowLayout& RegionWindowLayout();

}  // namespace ui
