#pragma once
// The dpi a window is shown at, and the message font for a dpi. The
// per-monitor calls exist from Windows 10 (1607) on and are looked up at run
// time; before them a process has one dpi, the system's.
#include <windows.h>

namespace platform::win32 {

// The dpi of the system: of the primary monitor when the user logged on.
int SystemDpi();
// The dpi of the monitor the window is on, as the system tells it the window.
int DpiOfWindow(HWND hwnd);
// The system's message font for text shown at dpi; false (with the system's
// last error) when none is known.
bool MessageFontForDpi(int dpi, LOGFONTW* font);

}  // namespace platform::win32
