#pragma once
// The test build's unit dump (see unit_dump.cpp).
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

void WriteE2eDump(const Win32Platform& os);

}  // namespace platform::win32
