#pragma once
// Shared between the parts of SkinH_EL.dll: the active skin, the per-window
// record kept by every subclassed window, and the subclass procedures.
#include <windows.h>

#include "skinlib/skin_format.h"

namespace skinlib {

using skinfile::Part;
using skinfile::State;
using skinfile::Style;

// The skin last attached. Only valid while Active().
const skinfile::Skin& ActiveSkin();
bool Active();
const Style& StyleOf(Part part, State state);
HBRUSH ListBrush();

struct WindowData {
    WNDPROC original;
    bool hot;  // the mouse is over the window
};

WindowData* DataOf(HWND window);
// Calls the window's own procedure; on WM_NCDESTROY also undoes the subclass.
LRESULT CallOriginal(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Keeps WindowData::hot up to date; true when it changed.
bool TrackHot(HWND window, UINT message);
// Normal, hot, pressed, focused or disabled, in that order of weight.
State StateOf(HWND window, bool pressed);

LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK FrameProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace skinlib
