// The test build's unit dump. When TOVRIK_E2E_DUMP names a file (a Windows
// path), EndProgram
// writes the main window's units there as UTF-8, tab-separated, one line per
// unit, so the end-to-end tests can read what pixels cannot tell them: list
// items, check states, which units are clipped away, the dpi the window is
// laid out at with each unit's 96-dpi rectangle and parent, and how wide each
// caption is in its unit's font. Without the variable nothing happens.
#include <cstdio>

#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"
#include "tests/win32/unit_dump.h"

namespace platform::win32 {

namespace {

const char* KindName(platform::UnitKind kind) {
    switch (kind) {
        case platform::UnitKind::Button: return "Button";
        case platform::UnitKind::CheckBox: return "CheckBox";
        case platform::UnitKind::RadioButton: return "RadioButton";
        case platform::UnitKind::DropDownList: return "DropDownList";
        case platform::UnitKind::Label: return "Label";
        case platform::UnitKind::GroupBox: return "GroupBox";
        case platform::UnitKind::Canvas: return "Canvas";
        case platform::UnitKind::Timer: return "Timer";
        case platform::UnitKind::SaveDialog: return "SaveDialog";
    }
    return "?";
}

std::string TextOf(HWND hwnd) {
    wchar_t buffer[512] = {};
    GetWindowTextW(hwnd, buffer, 512);
    return Utf8(std::wstring(buffer));
}

std::string ClassOf(HWND hwnd) {
    wchar_t buffer[128] = {};
    GetClassNameW(hwnd, buffer, 128);
    return Utf8(std::wstring(buffer));
}

// Width in pixels of the text as the unit draws it: in its own font, one
// line, '&' marking an access key unless the unit shows it as it is. Blanks
// at the end show nothing and are left out.
int TextWidth(HWND hwnd, const std::string& text, bool no_prefix) {
    std::wstring wide = Wide(text);
    while (!wide.empty() && wide.back() == L' ') wide.pop_back();
    if (wide.empty()) return 0;
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    RECT bounds{0, 0, 0, 0};
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &bounds,
              DT_CALCRECT | DT_SINGLELINE | (no_prefix ? DT_NOPREFIX : 0));
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return bounds.right - bounds.left;
}

}  // namespace

void WriteE2eDump(const Win32Platform& os) {
    wchar_t target[1024] = {};
    DWORD n = GetEnvironmentVariableW(L"TOVRIK_E2E_DUMP", target, 1024);
    if (n == 0 || n >= 1024) return;
    Win32Window* window = os.MainWindow();
    if (!window) return;

    std::string out;
    char line[256];
    RECT outer{};
    GetWindowRect(window->hwnd(), &outer);
    std::snprintf(line, sizeof line, "\t%ld,%ld,%ld,%ld\ticonic=%d\tdpi=%d\tlayout=%d,%d\n", outer.left, outer.top,
                  outer.right - outer.left, outer.bottom - outer.top, IsIconic(window->hwnd()) ? 1 : 0,
                  window->dpi(), window->layout().width, window->layout().height);
    out += "window\t" + TextOf(window->hwnd()) + line;

    for (const UnitEntry& entry : window->entries()) {
        const platform::UnitLayout& unit = *entry.layout;
        out += std::string("unit\t") + unit.name + "\t" + KindName(unit.kind);
        if (!entry.hwnd) {
            out += "\t-\t-\t-\tseen=0\tchecked=0\tenabled=1\tvisible=0\titems=\tlayout=-\ttext_width=0\tparent=-\n";
            continue;
        }
        HWND hwnd = entry.hwnd;
        RECT rect{};
        GetWindowRect(hwnd, &rect);
        MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&rect), 2);
        std::string text = TextOf(hwnd);
        std::string items;
        if (unit.kind == platform::UnitKind::DropDownList) {
            LRESULT count = SendMessageW(hwnd, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                wchar_t item[256] = {};
                if (SendMessageW(hwnd, CB_GETLBTEXTLEN, i, 0) < 255)
                    SendMessageW(hwnd, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
                items += (i ? "|" : "") + Utf8(std::wstring(item));
            }
            auto* list = static_cast<platform::DropDownList*>(entry.unit.get());
            text = list->Text();
        }
        const bool checkable = unit.kind == platform::UnitKind::CheckBox || unit.kind == platform::UnitKind::RadioButton;
        std::snprintf(line, sizeof line, "%ld,%ld,%ld,%ld\tseen=%d\tchecked=%d\tenabled=%d\tvisible=%d\titems=",
                      rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                      UnitSeenOnScreen(hwnd) ? 1 : 0,
                      checkable && SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0,
                      IsWindowEnabled(hwnd) ? 1 : 0, IsWindowVisible(hwnd) ? 1 : 0);
        const std::string rect_and_states = line;
        const bool no_prefix = unit.kind == platform::UnitKind::DropDownList || unit.kind == platform::UnitKind::Label;
        std::snprintf(line, sizeof line, "\tlayout=%d,%d,%d,%d\ttext_width=%d\tparent=%s", unit.left, unit.top,
                      unit.width, unit.height, TextWidth(hwnd, text, no_prefix), unit.parent ? unit.parent : "-");
        out += "\t" + ClassOf(hwnd) + "\t" + text + "\t" + rect_and_states + items + line + "\n";
    }
    out += "last_error\t" + LastErrorText() + "\n";

    HANDLE file = CreateFileW(target, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD wrote = 0;
    WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &wrote, nullptr);
    CloseHandle(file);
}

}  // namespace platform::win32
