// Entry point of the test build of tovrik.exe (build/win32/e2e/): the
// program as shipped, plus the unit dump the end-to-end tests read.
#include "program/program.h"
#include "platform/win32/win32_platform.h"
#include "tests/win32/unit_dump.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    static platform::win32::Win32Platform os(instance);
    os.SetEndHook(platform::win32::WriteE2eDump);
    program::RunProgram(os);
}
