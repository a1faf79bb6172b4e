// The process side of the backend: window classes and the default font,
// LoadWindow, the message loop, clean-ups and EndProgram, RunDir, the hot
// key, and the foreground/flash calls on windows.
#include "platform/win32/win32_platform.h"  // <windows.h> before the other SDK headers

#include <commctrl.h>
#include <objbase.h>
#include <algorithm>

#include "platform/win32/dpi.h"
#include "platform/win32/text.h"

namespace platform::win32 {

Win32Platform::Win32Platform(HINSTANCE instance) : instance_(instance) {
    // WIC and the folder picker need COM on this, the UI, thread.
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    com_ready_ = SUCCEEDED(hr);
    if (!com_ready_) NoteError("CoInitializeEx", static_cast<unsigned long>(hr));

    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    RegisterClasses();
}

namespace {

// Whether the font has its own glyphs for the captions: Chinese and Latin
// alike ("录象GIF(F2)" mixes both).
bool ShowsCaptions(HFONT font) {
    static const wchar_t kSample[] = L"\x5F55\x8C61" L"F2(";
    constexpr int kCount = sizeof kSample / sizeof kSample[0] - 1;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    WORD glyphs[kCount];
    const DWORD n = GetGlyphIndicesW(dc, kSample, kCount, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (n != kCount) return false;
    for (WORD g : glyphs)
        if (g == 0xFFFF) return false;
    return true;
}

}  // namespace

// The message font at the dpi; when it cannot show the captions by itself
// (as under Wine, which has no font linking), a font of the same size that
// can: a Chinese UI face by name, then whatever GB2312 font the system offers.
HFONT Win32Platform::CreateUnitFont(int dpi) {
    LOGFONTW face{};
    HFONT font = nullptr;
    if (MessageFontForDpi(dpi, &face)) {
        font = CreateFontIndirectW(&face);
    } else {
        NoteLastError("SystemParametersInfoW");
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
    }
    if (font && ShowsCaptions(font)) return font;
    static const wchar_t* const kFaces[] = {L"Microsoft YaHei", L"SimSun", L"WenQuanYi Micro Hei",
                                            L"Noto Sans CJK SC", L""};
    for (const wchar_t* name : kFaces) {
        LOGFONTW candidate = face;
        candidate.lfCharSet = name[0] ? DEFAULT_CHARSET : GB2312_CHARSET;
        lstrcpynW(candidate.lfFaceName, name, LF_FACESIZE);
        HFONT chinese = CreateFontIndirectW(&candidate);
        if (chinese && ShowsCaptions(chinese)) {
            if (font) DeleteObject(font);
            return chinese;
        }
        if (chinese) DeleteObject(chinese);
    }
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HFONT Win32Platform::FontFor(int dpi) {
    HFONT& font = fonts_[dpi];
    if (!font) font = CreateUnitFont(dpi);
    return font;
}

Win32Platform::~Win32Platform() {
    windows_.clear();
    retired_.clear();
    for (const auto& [dpi, font] : fonts_) DeleteObject(font);
    if (snapshot_bitmap_) DeleteObject(snapshot_bitmap_);
    if (com_ready_) CoUninitialize();
}

void Win32Platform::RegisterClasses() {
    WNDCLASSEXW window{};
    window.cbSize = sizeof window;
    window.lpfnWndProc = &Win32Window::Proc;
    window.hInstance = instance_;
    window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
    window.lpszClassName = kWindowClass;
    // A class brush marks the windows as opaque for a skin, which then paints
    // their background; without one, WM_ERASEBKGND paints the layout's colour.
    window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    if (!RegisterClassExW(&window)) NoteLastError("RegisterClassExW window");

    WNDCLASSEXW group{};
    group.cbSize = sizeof group;
    group.lpfnWndProc = &Win32Window::GroupProc;
    group.cbWndExtra = 2 * sizeof(LONG_PTR);  // the font, the hosted frame
    group.hInstance = instance_;
    group.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    group.lpszClassName = kGroupClass;
    if (!RegisterClassExW(&group)) NoteLastError("RegisterClassExW group");

    WNDCLASSEXW canvas{};
    canvas.cbSize = sizeof canvas;
    canvas.lpfnWndProc = &CanvasProc;
    canvas.hInstance = instance_;
    canvas.lpszClassName = kCanvasClass;  // no class cursor: WM_SETCURSOR picks it
    if (!RegisterClassExW(&canvas)) NoteLastError("RegisterClassExW canvas");
}

Window& Win32Platform::LoadWindow(const platform::WindowLayout& layout, const std::function<void(Window&)>& created) {
    windows_.push_back(std::make_unique<Win32Window>(*this, layout));
    Win32Window* window = windows_.back().get();
    window->Create();
    if (created) RunHandler([&] { created(*window); });
    window->Show();
    return *window;
}

HWND Win32Platform::MainHwnd() const {
    Win32Window* main = MainWindow();
    return main ? main->hwnd() : nullptr;
}

Win32Window* Win32Platform::MainWindow() const {
    for (const auto& window : windows_)
        if (!window->destroyed()) return window.get();
    return nullptr;
}

void Win32Platform::Retire(Win32Window* window) {
    for (auto it = hot_keys_.begin(); it != hot_keys_.end();)
        it = it->second.owner == window->hwnd() ? hot_keys_.erase(it) : std::next(it);
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == window; });
    if (it == windows_.end()) return;
    retired_.push_back(std::move(*it));
    windows_.erase(it);
    // Nothing left to show: let RunMessageLoop return.
    if (windows_.empty()) PostQuitMessage(0);
}

void Win32Platform::FreeRetired() {
    if (handler_depth_ == 0 && !retired_.empty()) retired_.clear();
}

bool Win32Platform::Dispatch(MSG& msg) {
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    Win32Window* window = nullptr;
    if (root)
        for (const auto& w : windows_)
            if (w->hwnd() == root && !w->destroyed()) window = w.get();
    if (window) {
        if (window->PreTranslate(msg)) return true;
        if (IsDialogMessageW(root, &msg)) return true;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

void Win32Platform::RunMessageLoop() {
    MSG msg;
    for (;;) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) break;
        if (got < 0) {
            NoteLastError("GetMessageW");
            break;
        }
        Dispatch(msg);
        FreeRetired();
    }
}

void Win32Platform::ProcessPendingEvents() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // for the outer loop
            break;
        }
        Dispatch(msg);
        FreeRetired();
    }
}

void Win32Platform::RegisterCleanup(std::function<void()> cleanup) { cleanups_.push_back(std::move(cleanup)); }

void Win32Platform::EndProgram(int exit_code) {
    if (end_hook_) end_hook_(*this);
    std::vector<std::function<void()>> cleanups;
    cleanups.swap(cleanups_);  // a clean-up that ends the program again finds none left
    for (auto& cleanup : cleanups)
        if (cleanup) cleanup();
    ExitProcess(static_cast<UINT>(exit_code));
}

std::string Win32Platform::RunDir() const {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0) {
            NoteLastError("GetModuleFileNameW");
            return {};
        }
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    size_t slash = path.find_last_of(L"\\/");
    path.resize(slash == std::wstring::npos ? 0 : slash);
    return Utf8(path);
}

void Win32Platform::SetForegroundWindow(WindowHandle window) {
    if (!::SetForegroundWindow(reinterpret_cast<HWND>(window))) NoteLastError("SetForegroundWindow");
}

void Win32Platform::FlashWindow(WindowHandle window, bool invert) {
    ::FlashWindow(reinterpret_cast<HWND>(window), invert ? TRUE : FALSE);
}

int32_t Win32Platform::RegisterHotKey(WindowHandle owner, Label& receiver, uint32_t modifiers, uint32_t virtual_key) {
    // Application hot key ids lie in 0x0001..0xBFFF.
    if (next_hot_key_ > 0xBFFF) next_hot_key_ = 1;
    const int32_t id = next_hot_key_++;
    HWND hwnd = reinterpret_cast<HWND>(owner);
    if (!::RegisterHotKey(hwnd, id, modifiers, virtual_key)) {
        NoteLastError("RegisterHotKey");
        return 0;
    }
    hot_keys_[id] = HotKey{hwnd, &receiver};
    return id;
}

bool Win32Platform::RevokeHotKey(WindowHandle owner, int32_t id) {
    HWND hwnd = reinterpret_cast<HWND>(owner);
    hot_keys_.erase(id);
    if (!::UnregisterHotKey(hwnd, id)) {
        NoteLastError("UnregisterHotKey");
        return false;
    }
    return true;
}

void Win32Platform::ReportFailure(const char* what) {
    if (reporting_) return;  // one message at a time; the box runs its own loop
    reporting_ = true;
    const std::string text = what ? std::string("操作未能完成：") + what : std::string("内存不足，操作未能完成。");
    MessageBoxW(MainHwnd(), Wide(text + "\r\n正在录制的内容已保存在录制文件中，程序继续运行。").c_str(), L"出错",
                MB_OK | MB_ICONERROR);
    reporting_ = false;
}

void Win32Platform::OnHotKey(HWND owner, WPARAM wparam, LPARAM lparam) {
    auto it = hot_keys_.find(static_cast<int32_t>(wparam));
    if (it == hot_keys_.end() || it->second.owner != owner) return;
    auto handler = it->second.receiver->onFeedback;
    if (!handler) return;
    RunHandler([&] { handler(static_cast<int32_t>(wparam), static_cast<int32_t>(lparam)); });
}

}  // namespace platform::win32
