// Windows built from platform::WindowLayout tables: the top-level window, its units
// created in layout order (group boxes first) at the scale of the window's
// monitor and laid out again when that dpi changes, showing, moving, closing,
// and the keys taken before dialog navigation (Esc and the Alt access keys).
#include "platform/win32/win32_platform.h"  // <windows.h> before the other SDK headers

#include <algorithm>

#include "platform/win32/dpi.h"
#include "platform/win32/group_box.h"
#include "platform/win32/text.h"
#include "platform/win32/units.h"
#include "platform/dpi_scale.h"

namespace platform::win32 {

namespace {

// The access key of a caption: the character after a single '&'.
wchar_t AccessKey(const std::wstring& caption) {
    // The bound leaves a trailing '&' without a key; "&&" is a literal ampersand and is skipped as
    // a pair, so "Save && &Quit" gives 'Q'.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        if (caption[i + 1] == L'&') {
            ++i;
            continue;
        }
        wchar_t key[2] = {caption[i + 1], 0};
        // Uppercased so it compares with virtual-key codes, whose letters are uppercase.
        CharUpperW(key);
        return key[0];
    }
    // 0 when the caption has no access key.
    return 0;
}

}  // namespace

// Whether any part of the child lies inside every parent's client area.
bool UnitSeenOnScreen(HWND hwnd) {
    // IsWindowVisible is false also when a parent is hidden.
    if (!IsWindowVisible(hwnd)) return false;
    RECT rect;
    GetWindowRect(hwnd, &rect);
    for (HWND parent = GetParent(hwnd); parent; parent = GetParent(parent)) {
        RECT client;
        GetClientRect(parent, &client);
        // The parent's client area in screen coordinates, like the window rectangle.
        MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&client), 2);
        // rect shrinks to the part still seen; an empty intersection means it is clipped away.
        if (!IntersectRect(&rect, &rect, &client)) return false;
        // Stops after the top-level window, so owner windows are not checked.
        if (!(GetWindowLongW(parent, GWL_STYLE) & WS_CHILD)) break;
    }
    return true;
}

LRESULT CALLBACK Win32Window::Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // WM_NCCREATE is the first message carrying the create parameters: the Win32Window passed to
    // CreateWindowExW, whose hwnd_ is set here so handling during creation already has it.
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        created->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Cleared on the last message; the pointer read above still serves this one.
    if (message == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    // Messages before WM_NCCREATE, or after the object is detached, get default handling.
    if (!window) return DefWindowProcW(hwnd, message, wparam, lparam);
    return window->OnMessage(message, wparam, lparam);
}

Win32Window::Win32Window(Win32Platform& os, const platform::WindowLayout& layout) : os_(os), layout_(layout) {
    if (layout_.has_background)
        background_ = CreateSolidBrush(RGB(layout_.background_r, layout_.background_g, layout_.background_b));
    // The brush for units whose layout asks for a white background.
    white_ = CreateSolidBrush(RGB(255, 255, 255));
}

Win32Window::~Win32Window() {
    entries_.clear();  // units first: timers and canvases still look at their windows
    if (hwnd_ && IsWindow(hwnd_)) {
        // Detached first, so messages sent while the window is destroyed go to DefWindowProcW and
        // the WM_DESTROY branch does not retire a window already being freed.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    if (background_) DeleteObject(background_);
    if (white_) DeleteObject(white_);
}

bool Win32Window::Create() {
    // WS_CLIPCHILDREN keeps the background fill from painting over the units.
    DWORD style = WS_CLIPCHILDREN;
    if (layout_.framed)
        style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | (layout_.minimize_box ? WS_MINIMIZEBOX : 0);
    else
        style |= WS_POPUP;
    // WS_EX_CONTROLPARENT lets dialog navigation step into the units; group hosts carry it too.
    DWORD ex = WS_EX_CONTROLPARENT;
    if (layout_.topmost) ex |= WS_EX_TOPMOST;
    // In the taskbar as an app window, otherwise as a tool window, which stays out of it.
    ex |= layout_.in_taskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;

    // Sized first for the system dpi; corrected below once the window's monitor is known.
    dpi_ = SystemDpi();
    const image::Rect size = platform::ScaledWindowSize(layout_, dpi_);
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    if (layout_.centred) {
        // Centred on the primary screen.
        x = (GetSystemMetrics(SM_CXSCREEN) - size.width) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - size.height) / 2;
    }
    HWND hwnd = CreateWindowExW(ex, kWindowClass, Wide(layout_.title).c_str(), style, x, y, size.width,
                                size.height, nullptr, nullptr, os_.instance(), this);
    if (!hwnd) {
        NoteLastError("CreateWindowExW");
        return false;
    }
    // With per-monitor dpi the monitor it landed on may have another scale.
    const int dpi = DpiOfWindow(hwnd);
    // Resized about its old centre: outer 100..500 with a new width of 600 gives left (100 + 500 -
    // 600) / 2 = 0.
    if (dpi != dpi_) {
        dpi_ = dpi;
        RECT outer{};
        GetWindowRect(hwnd, &outer);
        const image::Rect resized = platform::ScaledWindowSize(layout_, dpi_);
        MovePart((outer.left + outer.right - resized.width) / 2, (outer.top + outer.bottom - resized.height) / 2,
                 resized.width, resized.height, 0);
    }

    // Group boxes first: the table lists them after their children.
    entries_.reserve(layout_.units.size());
    // Group boxes get the lower indices and are created first, because ParentOf finds a parent
    // only among entries that already have an HWND.
    for (const platform::UnitLayout& unit : layout_.units)
        if (unit.kind == platform::UnitKind::GroupBox) {
            entries_.emplace_back();
            entries_.back().layout = &unit;
        }
    for (const platform::UnitLayout& unit : layout_.units)
        if (unit.kind != platform::UnitKind::GroupBox) {
            entries_.emplace_back();
            entries_.back().layout = &unit;
        }
    bool ok = true;
    for (size_t i = 0; i < entries_.size(); ++i) {
        // Control ids run from 100 in entry order, so with two group boxes the first other unit
        // gets 102; timers use the same id with SetTimer.
        entries_[i].id = static_cast<int>(100 + i);
        // Every unit is attempted even after a failure; the call comes first so && never skips it,
        // and ok ends false if any failed.
        ok = CreateUnit(entries_[i]) && ok;
    }
    // Overlapping units: the one listed first lies on top (the interval list
    // over its caption label, the directory button over the check box).
    for (auto unit = layout_.units.rbegin(); unit != layout_.units.rend(); ++unit)
        for (const UnitEntry& entry : entries_)
            if (entry.layout == &*unit && entry.hwnd)
                SetWindowPos(entry.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return ok;
}

HWND Win32Window::ParentOf(const platform::UnitLayout& unit) const {
    // A unit without a parent sits directly in the top-level window.
    if (!unit.parent) return hwnd_;
    for (const UnitEntry& entry : entries_)
        if (entry.hwnd && std::string(entry.layout->name) == unit.parent) return entry.hwnd;
    // A parent name not found, or not yet created, also falls back to the top-level window.
    return hwnd_;
}

bool Win32Window::CreateUnit(UnitEntry& entry) {
    const platform::UnitLayout& unit = *entry.layout;
    // Timers and dialogs get no window; entry.hwnd stays null, and every later loop checks for
    // that.
    if (unit.kind == platform::UnitKind::Timer) {
        entry.unit = std::make_unique<TimerUnit>(unit, hwnd_, static_cast<UINT_PTR>(entry.id));
        return true;
    }
    if (unit.kind == platform::UnitKind::SaveDialog) {
        entry.unit = std::make_unique<SaveDialogUnit>(unit, layout_.save_dialog, hwnd_);
        return true;
    }

    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (!(unit.state & platform::kHidden)) style |= WS_VISIBLE;
    if (unit.state & platform::kDisabled) style |= WS_DISABLED;
    // kNoFocus leaves out WS_TABSTOP, so Tab skips the unit.
    const bool focusable = !(unit.state & platform::kNoFocus);
    DWORD ex = 0;
    const wchar_t* cls = L"BUTTON";
    const image::Rect rect = UnitRect(unit);
    switch (unit.kind) {
        case platform::UnitKind::Button:
            style |= BS_PUSHBUTTON | WS_GROUP | (focusable ? WS_TABSTOP : 0);
            break;
        case platform::UnitKind::CheckBox:
            style |= BS_AUTOCHECKBOX | WS_GROUP | (focusable ? WS_TABSTOP : 0);
            break;
        case platform::UnitKind::RadioButton: {
            // Radio buttons of one run form one group; WS_GROUP opens it.
            bool first = true;
            // Only the first radio button of the window opens a group, so all of them form one
            // group.
            for (const UnitEntry& other : entries_) {
                if (&other == &entry) break;
                if (other.hwnd && other.layout->kind == platform::UnitKind::RadioButton) first = false;
            }
            style |= BS_AUTORADIOBUTTON | (first ? WS_GROUP : 0) | (focusable ? WS_TABSTOP : 0);
            break;
        }
        case platform::UnitKind::DropDownList:
            cls = L"COMBOBOX";
            style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | (focusable ? WS_TABSTOP : 0);
            break;
        case platform::UnitKind::Label:
            cls = L"STATIC";
            // SS_NOPREFIX shows '&' in a label as itself rather than as an access key.
            style |= SS_LEFT | SS_NOPREFIX | WS_GROUP;
            break;
        case platform::UnitKind::GroupBox:
            cls = kGroupClass;
            style |= WS_CLIPSIBLINGS | WS_GROUP;
            ex |= WS_EX_CONTROLPARENT;
            break;
        case platform::UnitKind::Canvas:
            cls = kCanvasClass;
            style |= WS_CLIPSIBLINGS | (focusable ? WS_TABSTOP : 0);
            break;
        case platform::UnitKind::Timer:
        case platform::UnitKind::SaveDialog:
            return false;  // no window of their own
    }
    // For a child window the HMENU argument carries its control id, which WM_COMMAND reports back.
    HWND hwnd = CreateWindowExW(ex, cls, Wide(unit.text ? unit.text : "").c_str(), style, rect.left, rect.top,
                                rect.width, rect.height, ParentOf(unit),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(entry.id)), os_.instance(), nullptr);
    if (!hwnd) {
        NoteLastError("CreateWindowExW unit");
        return false;
    }
    entry.hwnd = hwnd;
    if (unit.kind == platform::UnitKind::GroupBox) {
        // The frame and caption are a real BS_GROUPBOX, so a skin draws them
        // like any other group box; it stays below the units.
        HWND frame = CreateWindowExW(0, L"BUTTON", Wide(unit.text ? unit.text : "").c_str(),
                                     WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, 0, 0, rect.width,
                                     rect.height, hwnd, nullptr, os_.instance(), nullptr);
        if (!frame) NoteLastError("CreateWindowExW group frame");
        // The frame's handle is stored in the host's window data at kGroupFrame, null if its
        // creation failed.
        SetWindowLongPtrW(hwnd, kGroupFrame, reinterpret_cast<LONG_PTR>(frame));
    }
    // The platform keeps one font per dpi; FALSE because the control is not yet painted.
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(os_.FontFor(dpi_)), FALSE);
    switch (unit.kind) {
        case platform::UnitKind::Button:
            entry.unit = std::make_unique<ButtonUnit>(this, unit, hwnd);
            break;
        case platform::UnitKind::CheckBox:
        case platform::UnitKind::RadioButton:
            entry.unit = std::make_unique<CheckUnit>(this, unit, hwnd);
            // The initial state goes straight to the control, so other radio buttons keep theirs.
            if (unit.state & platform::kChecked) SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
            break;
        case platform::UnitKind::DropDownList:
            entry.unit = std::make_unique<ListUnit>(this, unit, hwnd);
            break;
        case platform::UnitKind::Label:
            entry.unit = std::make_unique<LabelUnit>(this, unit, hwnd);
            break;
        case platform::UnitKind::GroupBox:
            entry.unit = std::make_unique<GroupUnit>(this, unit, hwnd);
            break;
        case platform::UnitKind::Canvas:
            entry.unit = std::make_unique<CanvasUnit>(this, unit, hwnd);
            break;
        case platform::UnitKind::Timer:
        case platform::UnitKind::SaveDialog:
            break;
    }
    return true;
}

image::Rect Win32Window::UnitRect(const platform::UnitLayout& unit) const {
    image::Rect rect = platform::PlacedUnitRect(unit, dpi_);
    // A drop-down list's window also holds its dropped list.
    if (unit.kind == platform::UnitKind::DropDownList) rect.height += platform::ScaleToDpi(200, dpi_);
    return rect;
}

// The window moved to a monitor of another scale: its layout at the new dpi.
// A window the routines placed keeps its rectangle, which they gave in screen
// pixels; canvases keep the size the routines gave them.
void Win32Window::OnDpiChanged(int dpi, const RECT& suggested) {
    dpi_ = dpi;
    // A window the routines placed keeps its position and size.
    if (!placed_by_routines_) {
        const image::Rect size = platform::ScaledWindowSize(layout_, dpi_);
        // The position comes from the system's suggestion, the size from the layout.
        MovePart(suggested.left, suggested.top, size.width, size.height, 0);
    }
    HFONT font = os_.FontFor(dpi_);
    for (const UnitEntry& entry : entries_) {
        if (!entry.hwnd) continue;
        const image::Rect rect = UnitRect(*entry.layout);
        // Canvases are only moved; their size stays as the routines set it.
        const UINT keep_size = entry.layout->kind == platform::UnitKind::Canvas ? SWP_NOSIZE : 0;
        SetWindowPos(entry.hwnd, nullptr, rect.left, rect.top, rect.width, rect.height,
                     keep_size | SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(entry.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    // The frame and every child are repainted at the new scale.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void Win32Window::Show() {
    // No-op once the window is destroyed.
    if (destroyed_) return;
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    ::SetForegroundWindow(hwnd_);
}

std::string Win32Window::Title() const { return Utf8(WindowText(hwnd_)); }
void Win32Window::SetTitle(const std::string& title) { SetWindowTextW(hwnd_, Wide(title).c_str()); }
// Only two states: a maximised window reads as Normal.
WindowState Win32Window::State() const { return IsIconic(hwnd_) ? WindowState::Minimized : WindowState::Normal; }
void Win32Window::SetState(WindowState state) {
    // Any state other than Minimized restores the window.
    ShowWindow(hwnd_, state == WindowState::Minimized ? SW_MINIMIZE : SW_RESTORE);
}

int Win32Window::Left() const {
    RECT r{};
    // The outer rectangle, frame included, in screen coordinates.
    GetWindowRect(hwnd_, &r);
    return r.left;
}
int Win32Window::Top() const {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return r.top;
}
int Win32Window::Width() const {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return r.right - r.left;
}
int Win32Window::Height() const {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return r.bottom - r.top;
}
void Win32Window::MovePart(int left, int top, int width, int height, UINT flags) {
    SetWindowPos(hwnd_, nullptr, left, top, width, height, flags | SWP_NOZORDER | SWP_NOACTIVATE);
}
void Win32Window::SetLeft(int value) {
    // From now on a dpi change keeps the window's rectangle.
    placed_by_routines_ = true;
    // The current top is read first so the vertical position stays.
    MovePart(value, Top(), 0, 0, SWP_NOSIZE);
}
void Win32Window::SetTop(int value) {
    placed_by_routines_ = true;
    MovePart(Left(), value, 0, 0, SWP_NOSIZE);
}
void Win32Window::SetWidth(int value) {
    placed_by_routines_ = true;
    MovePart(0, 0, value, Height(), SWP_NOMOVE);
}
void Win32Window::SetHeight(int value) {
    placed_by_routines_ = true;
    MovePart(0, 0, Width(), value, SWP_NOMOVE);
}

void Win32Window::Destroy() {
    if (destroyed_) return;
    // The handler runs from a copy before destroyed_ is set, so it still sees a live window.
    if (onDestroying) {
        auto handler = onDestroying;
        os_.RunHandler(handler);
    }
    // Set before DestroyWindow so the WM_DESTROY branch neither runs the handler again nor retires
    // the window twice.
    destroyed_ = true;
    for (const UnitEntry& entry : entries_)
        if (entry.layout->kind == platform::UnitKind::Timer) KillTimer(hwnd_, static_cast<UINT_PTR>(entry.id));
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    // Retire frees the window later, once no handler runs.
    os_.Retire(this);
}

Unit* Win32Window::FindUnit(const std::string& name) {
    for (UnitEntry& entry : entries_)
        if (name == entry.layout->name) return entry.unit.get();
    return nullptr;
}

void Win32Window::OnCommand(HWND control, int code) {
    for (UnitEntry& entry : entries_) {
        // Stops at the first entry owning the control; entries without a unit are passed over.
        if (entry.hwnd != control || !entry.unit) continue;
        switch (entry.layout->kind) {
            case platform::UnitKind::Button:
                if (code == BN_CLICKED) Raise(this, static_cast<ButtonUnit*>(entry.unit.get())->onClick);
                break;
            case platform::UnitKind::CheckBox:
                if (code == BN_CLICKED) Raise(this, static_cast<CheckUnit*>(entry.unit.get())->onClick);
                break;
            case platform::UnitKind::RadioButton:
                if (code == BN_CLICKED) {
                    auto* radio = static_cast<CheckUnit*>(entry.unit.get());
                    // The other radio buttons are cleared before the handler runs, so it sees the
                    // new state.
                    radio->CheckOnly();
                    Raise(this, radio->onClick);
                }
                break;
            case platform::UnitKind::DropDownList:
            case platform::UnitKind::Label:
            case platform::UnitKind::GroupBox:
            case platform::UnitKind::Canvas:
            case platform::UnitKind::Timer:
            case platform::UnitKind::SaveDialog:
                break;  // no command the routines listen to
        }
        return;
    }
}

void Win32Window::OnTimer(UINT_PTR id) {
    for (UnitEntry& entry : entries_)
        if (entry.layout->kind == platform::UnitKind::Timer && static_cast<UINT_PTR>(entry.id) == id) {
            auto* timer = static_cast<TimerUnit*>(entry.unit.get());
            // running() drops ticks already queued after the timer stopped.
            if (timer->running()) Raise(this, timer->onTick);
            return;
        }
}

HBRUSH Win32Window::ColourFor(HDC dc, HWND control) {
    for (const UnitEntry& entry : entries_)
        if (entry.hwnd == control && (entry.layout->state & platform::kWhiteBackground)) {
            SetBkColor(dc, RGB(255, 255, 255));
            return white_;
        }
    // Without a layout background the button face colour is used.
    if (!background_) {
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return GetSysColorBrush(COLOR_BTNFACE);
    }
    SetBkColor(dc, RGB(layout_.background_r, layout_.background_g, layout_.background_b));
    return background_;
}

bool Win32Window::PreTranslate(const MSG& msg) {
    if (destroyed_) return false;
    // Esc closes only windows whose layout asks for it.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && layout_.esc_closes) {
        // An open drop-down list takes Esc for itself.
        for (const UnitEntry& entry : entries_)
            if (entry.layout->kind == platform::UnitKind::DropDownList && entry.hwnd &&
                SendMessageW(entry.hwnd, CB_GETDROPPEDSTATE, 0, 0))
                return false;
        // Esc takes the same path as the close box, so onCloseRequested can still refuse.
        SendMessageW(hwnd_, WM_CLOSE, 0, 0);
        return true;
    }
    // KF_ALTDOWN in the high word of lParam marks Alt as held.
    if (msg.message == WM_SYSKEYDOWN && (HIWORD(msg.lParam) & KF_ALTDOWN)) {
        const WPARAM key = msg.wParam;
        // Only letters and digits can be access keys.
        if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return false;
        for (const UnitEntry& entry : entries_) {
            if (entry.layout->kind != platform::UnitKind::Button || !entry.hwnd) continue;
            // The caption is read live, so a caption set later brings its own access key.
            if (AccessKey(WindowText(entry.hwnd)) != static_cast<wchar_t>(key)) continue;
            // Disabled or hidden buttons are passed over; a later button with the same key can
            // still match.
            if (!IsWindowEnabled(entry.hwnd) || !UnitSeenOnScreen(entry.hwnd)) continue;
            // The same path as a real click, so the button's handler runs through Raise.
            OnCommand(entry.hwnd, BN_CLICKED);
            return true;
        }
    }
    return false;
}

LRESULT Win32Window::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND:
            // A zero lparam means a menu or accelerator command, which is ignored.
            if (lparam) OnCommand(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
            return 0;
        case WM_TIMER:
            // wparam is the timer id.
            OnTimer(wparam);
            return 0;
        case WM_HOTKEY:
            os_.OnHotKey(hwnd_, wparam, lparam);
            return 0;
        // lparam points to the rectangle the system suggests at the new dpi.
        case WM_DPICHANGED:
            // The x and y dpi are always the same.
            OnDpiChanged(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            // The colour is set on the device context and the brush handed back as the result.
            return reinterpret_cast<LRESULT>(ColourFor(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam)));
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(hwnd_, &client);
            FillRect(reinterpret_cast<HDC>(wparam), &client,
                     background_ ? background_ : GetSysColorBrush(COLOR_BTNFACE));
            // 1 tells the system the background is erased.
            return 1;
        }
        case WM_CLOSE:
            if (onCloseRequested && !destroyed_) {
                auto handler = onCloseRequested;
                bool close = false;  // a question that failed keeps the window
                // The handler's answer decides; an exception leaves close false.
                os_.RunHandler([&] { close = handler(); });
                if (!close) return 0;
            }
            // Destroy runs onDestroying, stops the timers and retires the window.
            Destroy();
            return 0;
        case WM_DESTROY:
            // Destroyed by the system rather than by us: the handler still runs.
            if (!destroyed_) {
                if (onDestroying) {
                    auto handler = onDestroying;
                    os_.RunHandler(handler);
                }
                destroyed_ = true;
                // The window leaves through Retire as it does in Destroy.
                os_.Retire(this);
            }
            return 0;
        default:
            break;
    }
    // Everything else gets default handling.
    return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace platform::win32
