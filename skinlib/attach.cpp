// SkinH_AttachRes: reads a skin and skins every window of the calling thread,
// those already there and, through a CBT hook, those created later.
#include <windows.h>

#include "skinlib/paint.h"
#include "skinlib/skinlib.h"

namespace skinlib {
namespace {

const wchar_t kDataProp[] = L"tovrik.skin.window";

skinfile::Skin g_skin;
bool g_active = false;
HBRUSH g_list_brush = nullptr;
DWORD g_hooked_thread = 0;
HHOOK g_hook = nullptr;

WNDPROC ProcFor(HWND window) {
    wchar_t name[32];
    if (!GetClassNameW(window, name, 32)) return nullptr;
    if (lstrcmpiW(name, L"Button") == 0) return ButtonProc;
    if (lstrcmpiW(name, L"ComboBox") == 0) return ComboProc;
    if (lstrcmpiW(name, L"Static") == 0) return StaticProc;
    // Other classes draw themselves; only a top-level window's background is
    // ours, and FrameProc decides at paint time whether to take it.
    if (!(GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) return FrameProc;
    return nullptr;
}

void Subclass(HWND window) {
    if (GetPropW(window, kDataProp)) return;
    WNDPROC proc = ProcFor(window);
    if (!proc) return;
    auto* data = static_cast<WindowData*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(WindowData)));
    if (!data) return;
    if (!SetPropW(window, kDataProp, data)) {
        HeapFree(GetProcessHeap(), 0, data);
        return;
    }
    data->original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
    if (!data->original) {
        RemovePropW(window, kDataProp);
        HeapFree(GetProcessHeap(), 0, data);
    }
}

LRESULT CALLBACK CbtHook(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_CREATEWND && g_active) Subclass(reinterpret_cast<HWND>(wparam));
    return CallNextHookEx(g_hook, code, wparam, lparam);
}

BOOL CALLBACK SubclassChild(HWND window, LPARAM) {
    Subclass(window);
    return TRUE;
}

BOOL CALLBACK SubclassTree(HWND window, LPARAM) {
    Subclass(window);
    EnumChildWindows(window, SubclassChild, 0);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

}  // namespace

const skinfile::Skin& ActiveSkin() { return g_skin; }
bool Active() { return g_active; }
const Style& StyleOf(Part part, State state) { return g_skin.Get(part, state); }
HBRUSH ListBrush() { return g_list_brush; }

WindowData* DataOf(HWND window) { return static_cast<WindowData*>(GetPropW(window, kDataProp)); }

LRESULT CallOriginal(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowData* data = DataOf(window);
    if (!data) return DefWindowProcW(window, message, wparam, lparam);
    WNDPROC original = data->original;
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropW(window, kDataProp);
        HeapFree(GetProcessHeap(), 0, data);
    }
    return CallWindowProcW(original, window, message, wparam, lparam);
}

bool TrackHot(HWND window, UINT message) {
    WindowData* data = DataOf(window);
    if (!data) return false;
    if (message == WM_MOUSEMOVE && !data->hot) {
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window, 0};
        TrackMouseEvent(&track);
        data->hot = true;
        return true;
    }
    if (message == WM_MOUSELEAVE && data->hot) {
        data->hot = false;
        return true;
    }
    return false;
}

State StateOf(HWND window, bool pressed) {
    if (!IsWindowEnabled(window)) return skinfile::kDisabled;
    if (pressed) return skinfile::kPressed;
    const WindowData* data = DataOf(window);
    if (data && data->hot) return skinfile::kHot;
    if (GetFocus() == window) return skinfile::kFocused;
    return skinfile::kNormal;
}

}  // namespace skinlib

// The skin is copied into the library before returning: callers free their
// buffer straight after. The last three arguments and the text are unused.
// Returns 1 when the skin is in use, 0 when the file was refused (the
// windows then keep the look they had).
extern "C" int __stdcall SkinH_AttachRes(const void* skin, int size, const char*, int,
                                          int, int) {
    using namespace skinlib;
    if (!skin || size <= 0) return 0;
    skinfile::Skin parsed;
    if (skinfile::Parse(skin, static_cast<size_t>(size), &parsed) != skinfile::ParseError::kNone) return 0;

    HBRUSH list_brush = CreateSolidBrush(ToColorref(parsed.Get(skinfile::kList, skinfile::kNormal).face_top));
    if (!list_brush) return 0;
    if (g_list_brush) DeleteObject(g_list_brush);
    g_list_brush = list_brush;
    g_skin = parsed;
    g_active = true;

    const DWORD thread = GetCurrentThreadId();
    if (g_hooked_thread != thread) {
        HHOOK hook = SetWindowsHookExW(WH_CBT, CbtHook, nullptr, thread);
        if (hook) {
            g_hook = hook;
            g_hooked_thread = thread;
        }
    }
    EnumThreadWindows(thread, SubclassTree, 0);
    return 1;
}
