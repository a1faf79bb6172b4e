// Windows-side checks of a window moved to a monitor of another scale, run
// under Wine, which has one dpi for all monitors and so never sends
// WM_DPICHANGED itself: the checks send it as the system would. Prints one
// line per check and a closing "N passed, N failed"; exits non-zero on any
// failure.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/dpi.h"
#include "platform/win32/win32_platform.h"
#include "platform/dpi_scale.h"
#include "platform/layout.h"
#include "ui/layouts.h"

namespace {

int passed = 0, failed = 0;

void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
    ++(ok ? passed : failed);
}

using platform::win32::UnitEntry;
using platform::win32::Win32Window;

// The unit's rectangle in its parent's client area.
RECT RectInParent(HWND unit) {
    RECT rect{};
    GetWindowRect(unit, &rect);
    MapWindowPoints(nullptr, GetParent(unit), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

LONG FontHeight(HWND unit) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(unit, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
}

void SendDpiChange(Win32Window& window, int dpi, RECT suggested) {
    SendMessageW(window.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// Every unit at its layout rectangle for dpi, in the unit font for dpi; a
// canvas at the size its picture had before.
void UnitsLaidOutAt(Win32Window& window, int dpi, const char* when) {
    LOGFONTW expected{};
    platform::win32::MessageFontForDpi(dpi, &expected);
    const LONG font_height = expected.lfHeight < 0 ? -expected.lfHeight : expected.lfHeight;
    for (const UnitEntry& entry : window.entries()) {
        if (!entry.hwnd) continue;
        const platform::UnitLayout& unit = *entry.layout;
        const image::Rect want = platform::ScaledUnitRect(unit, dpi);
        const RECT got = RectInParent(entry.hwnd);
        const std::string name = std::string(when) + ": " + unit.name;
        if (unit.kind == platform::UnitKind::Canvas) {
            auto* canvas = static_cast<platform::Canvas*>(entry.unit.get());
            Check(got.left == want.left && got.top == want.top && got.right - got.left == canvas->Width() &&
                      got.bottom - got.top == canvas->Height(),
                  name + " placed for the dpi, as large as its picture");
            continue;
        }
        // A drop-down list's own height follows its font.
        const bool height_ok = unit.kind == platform::UnitKind::DropDownList || got.bottom - got.top == want.height;
        Check(got.left == want.left && got.top == want.top && got.right - got.left == want.width && height_ok,
              name + " at its layout rectangle for the dpi");
        Check(FontHeight(entry.hwnd) == font_height, name + " in the unit font for the dpi");
    }
}

void MainWindowFollowsTheDpi(platform::win32::Win32Platform& os) {
    auto& window = static_cast<Win32Window&>(os.LoadWindow(ui::MainWindowLayout(), nullptr));
    const int start = window.dpi();
    Check(start == platform::win32::DpiOfWindow(window.hwnd()), "the window starts at its monitor's dpi");
    UnitsLaidOutAt(window, start, "at start");

    // The canvas's picture is the routines' business: a change of scale keeps it.
    auto* canvas = static_cast<platform::Canvas*>(window.FindUnit("画板1"));
    canvas->SetWidth(300);
    canvas->SetHeight(200);

    for (int dpi : {192, 120, 96}) {
        SendDpiChange(window, dpi, RECT{100, 80, 100 + 500, 80 + 300});
        const std::string at = std::to_string(dpi) + " dpi";
        Check(window.dpi() == dpi, "the window is laid out at " + at);
        const image::Rect size = platform::ScaledWindowSize(ui::MainWindowLayout(), dpi);
        Check(window.Left() == 100 && window.Top() == 80 && window.Width() == size.width &&
                  window.Height() == size.height,
              "at " + at + " the window takes the suggested place and its layout's size " +
                  std::to_string(size.width) + "x" + std::to_string(size.height) + " (got " +
                  std::to_string(window.Width()) + "x" + std::to_string(window.Height()) + ")");
        UnitsLaidOutAt(window, dpi, at.c_str());
    }
    Check(canvas->Width() == 300 && canvas->Height() == 200, "the canvas's picture keeps its size");
    window.Destroy();
}

// The region window is given the screen in screen pixels: a change of scale
// must not shrink or grow it.
void PlacedWindowKeepsItsRectangle(platform::win32::Win32Platform& os) {
    const int width = os.ScreenWidth(), height = os.ScreenHeight();
    auto& window = static_cast<Win32Window&>(os.LoadWindow(ui::RegionWindowLayout(), [&](platform::Window& w) {
        w.SetLeft(0);
        w.SetTop(0);
        w.SetHeight(height);
        w.SetWidth(width);
    }));
    SendDpiChange(window, 192, RECT{0, 0, width * 2, height * 2});
    Check(window.Left() == 0 && window.Top() == 0 && window.Width() == width && window.Height() == height,
          "a window the routines placed keeps its screen rectangle at another dpi");
    window.Destroy();
}

}  // namespace

int main() {
    static platform::win32::Win32Platform os(GetModuleHandleW(nullptr));
    MainWindowFollowsTheDpi(os);
    PlacedWindowKeepsItsRectangle(os);
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
