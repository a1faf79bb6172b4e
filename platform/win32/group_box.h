#pragma once
// Group boxes are containers of ours hosting a real BS_GROUPBOX: a standard
// group box does not pass its children's notifications on.
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

// Extra bytes of a group container: its font and the BS_GROUPBOX it hosts.
constexpr int kGroupFont = 0;
constexpr int kGroupFrame = sizeof(LONG_PTR);

}  // namespace platform::win32
