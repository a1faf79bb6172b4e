// Entry point of tovrik.exe: the Win32 platform, handed to the routines.
#include "program/program.h"
#include "platform/win32/win32_platform.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Static: the routines keep references to it until ExitProcess.
    static platform::win32::Win32Platform os(instance);
    program::RunProgram(os);
}
