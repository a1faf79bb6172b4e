// skin-preview.exe SKIN [late] [disabled]
//   SKIN      a skin number 1..33 (embedded) or the path of a .she file
//   late      attach the skin after the window exists instead of before
//   disabled  show some of the controls disabled
// The title ends in "default look" when the library refused the skin.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <vector>

#include "resources/resources.h"

namespace {

using AttachRes = int(__stdcall*)(const void*, int, const char*, int, int, int);

// Child-window ids numbered from 100 upward, so kSave is 108. GetDlgItem finds the controls by
// these ids.
enum ControlId { kGroup = 100, kIntervalLabel, kInterval, kAutoSave, kFolder, kRegion, kOpenFolder, kRecord, kSave };

// One child window per row. The position and size are in client pixels of the main window; for the
// combo box, h includes the dropped-down list.
struct Control {
    const wchar_t* cls;
    const wchar_t* text;
    DWORD style;
    int x, y, w, h, id;
};

// The controls are created in this order, which also sets the tab order that IsDialogMessageW
// follows.
const Control kControls[] = {
    {L"BUTTON", L"设置选项", BS_GROUPBOX, 6, 2, 248, 76, kGroup},
    {L"STATIC", L"帧间隔: ", SS_LEFT, 14, 23, 46, 16, kIntervalLabel},
    {L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 19, 70, 200, kInterval},
    {L"BUTTON", L"自动保存", BS_AUTOCHECKBOX | WS_TABSTOP, 138, 19, 70, 22, kAutoSave},
    {L"BUTTON", L"目录", BS_PUSHBUTTON | WS_TABSTOP, 210, 18, 38, 24, kFolder},
    {L"BUTTON", L"选择区域(&X)", BS_PUSHBUTTON | WS_TABSTOP, 14, 47, 114, 24, kRegion},
    {L"BUTTON", L"打开目录(&O)", BS_PUSHBUTTON | WS_TABSTOP, 134, 47, 114, 24, kOpenFolder},
    {L"BUTTON", L"开始录制GIF(F2)", BS_DEFPUSHBUTTON | WS_TABSTOP, 6, 84, 121, 30, kRecord},
    {L"BUTTON", L"另存GIF图片(&S)", BS_PUSHBUTTON | WS_TABSTOP, 133, 84, 121, 30, kSave},
};

// Filled by LoadSkin before AttachSkin makes its copy.
std::vector<unsigned char> g_skin;
// Set only when the library's attach call returns nonzero; the window title reports it.
bool g_attached = false;

// An argument made only of digits picks an embedded skin: for "13", wcstol stops at the
// terminator. "13x" or "blue.she" leaves end short of it and is opened as a file. The embedded
// path always returns true.
bool LoadSkin(const wchar_t* argument) {
    wchar_t* end = nullptr;
    const long number = std::wcstol(argument, &end, 10);
    if (end != argument && *end == 0) {
        const resources::ByteBlock block = resources::SkinFile(static_cast<int>(number));
        g_skin.assign(block.data, block.data + block.size);
        return true;
    }
    HANDLE file = CreateFileW(argument, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const DWORD size = GetFileSize(file, nullptr);
    g_skin.resize(size);
    DWORD read = 0;
    // A short read fails as well as a failed one.
    const bool ok = size == INVALID_FILE_SIZE ? false : ReadFile(file, g_skin.data(), size, &read, nullptr) && read == size;
    CloseHandle(file);
    return ok;
}

// From this program's own folder, never the search path.
void AttachSkin() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A result of MAX_PATH or more means the path was cut short.
    if (n == 0 || n >= MAX_PATH) return;
    wchar_t* slash = std::wcsrchr(path, L'\\');
    // The name needs 12 characters plus a terminator. If the last backslash is at index 240, 241 +
    // 13 = 254 stays under 260.
    if (!slash || (slash + 1 - path) + 13 >= MAX_PATH) return;
    lstrcpyW(slash + 1, L"SkinH_EL.dll");
    HMODULE library = LoadLibraryW(path);
    if (!library) return;
    auto attach = reinterpret_cast<AttachRes>(reinterpret_cast<void*>(GetProcAddress(library, "SkinH_AttachRes")));
    // A copy the library must not keep: it is freed straight after the call.
    std::vector<unsigned char> copy = g_skin;
    // An empty skin is passed as nullptr. If the export is missing, g_attached stays false and the
    // title says default look.
    if (attach) g_attached = attach(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()), "", 0, 0, 0) != 0;
    copy.assign(copy.size(), 0xCC);
}

// Runs from WM_CREATE, so every control exists before CreateWindowExW returns in wWinMain.
void CreateControls(HWND window) {
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (const Control& c : kControls) {
        HWND control = CreateWindowExW(0, c.cls, c.text, WS_CHILD | WS_VISIBLE | c.style, c.x, c.y, c.w, c.h, window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), nullptr, nullptr);
        // No redraw is requested because the window is not shown yet.
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    HWND interval = GetDlgItem(window, kInterval);
    for (const wchar_t* item : {L"100毫秒", L"200毫秒", L"500毫秒", L"1000毫秒"})
        SendMessageW(interval, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // Index 2 selects the third item.
    SendMessageW(interval, CB_SETCURSEL, 2, 0);
    CheckDlgButton(window, kAutoSave, BST_CHECKED);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE:
            CreateControls(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

// With an empty command line, CommandLineToArgvW returns the program path as argv[0], so given
// also requires that the text is non-empty. Without a skin argument the embedded skin 13 is used,
// and exit code 2 means the skin could not be loaded.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command_line, int show) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(command_line, &argc);
    const bool given = command_line && *command_line && argv && argc >= 1;
    if (!LoadSkin(given ? argv[0] : L"13")) return 2;
    bool late = false, disabled = false;
    // Words after the skin are compared case-insensitively in any order; unknown words are
    // ignored.
    for (int i = 1; given && i < argc; ++i) {
        late = late || lstrcmpiW(argv[i], L"late") == 0;
        disabled = disabled || lstrcmpiW(argv[i], L"disabled") == 0;
    }

    // Attaching here comes before the class and window exist; the late branch below runs only
    // after all controls were created and disabled.
    if (!late) AttachSkin();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // The colour index plus one is the Win32 convention for a system-colour class brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"TovrikSkinPreview";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                  40, 40, 266, 159, nullptr, nullptr, instance, nullptr);
    if (disabled)
        for (int id : {kIntervalLabel, kInterval, kAutoSave, kFolder, kOpenFolder, kSave})
            EnableWindow(GetDlgItem(window, id), FALSE);
    if (late) AttachSkin();
    wchar_t title[96];
    wsprintfW(title, L"skin preview %s%s", given ? argv[0] : L"13", g_attached ? L"" : L" default look");
    SetWindowTextW(window, title);
    ShowWindow(window, show);
    UpdateWindow(window);

    MSG msg;
    // The loop stops on WM_QUIT (0) and on a GetMessageW error (-1).
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Handles Tab, arrow and access keys among the controls; such messages are not dispatched
        // again.
        if (IsDialogMessageW(window, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // msg.wParam carries the 0 passed to PostQuitMessage.
    LocalFree(argv);
    return static_cast<int>(msg.wParam);
}
