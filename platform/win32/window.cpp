// Windows and units built from ui::WindowLayout tables: the top-level window,
// group-box containers that forward their children's notifications, push
// buttons, check boxes, radio buttons, drop-down lists, labels, canvases,
// timers and the save dialog. Esc and Alt access keys are handled here too.
#include "platform/win32/win32_platform.h"  // <windows.h> before the other SDK headers

#include <commdlg.h>
#include <windowsx.h>
#include <algorithm>

#include "platform/win32/text.h"

namespace platform::win32 {

namespace {

std::wstring WindowText(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(hwnd, &text[0], n + 1);
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    return text;
}

// Calls a copy: the handler may replace or free the original.
template <class F, class... Args>
void Raise(Win32Window* window, const F& handler, Args... args) {
    if (!handler || window->destroyed()) return;
    F copy = handler;
    window->os().EnterHandler();
    copy(args...);
    window->os().LeaveHandler();
}

template <class Base>
class HwndUnit : public Base {
public:
    HwndUnit(Win32Window* window, const ui::UnitLayout& layout, HWND hwnd)
        : window_(window), layout_(layout), hwnd_(hwnd) {}
    const char* Name() const override { return layout_.name; }
    WindowHandle Handle() const override { return reinterpret_cast<WindowHandle>(hwnd_); }
    bool Enabled() const override { return IsWindowEnabled(hwnd_) != FALSE; }
    void SetEnabled(bool enabled) override { EnableWindow(hwnd_, enabled ? TRUE : FALSE); }

protected:
    Win32Window* window_;
    const ui::UnitLayout& layout_;
    HWND hwnd_;
};

class ButtonUnit : public HwndUnit<platform::Button> {
public:
    using HwndUnit::HwndUnit;
    std::string Caption() const override { return Utf8(WindowText(hwnd_)); }
    void SetCaption(const std::string& caption) override { SetWindowTextW(hwnd_, Wide(caption).c_str()); }
};

class CheckUnit : public HwndUnit<platform::CheckBox> {
public:
    using HwndUnit::HwndUnit;
    bool Checked() const override { return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void SetChecked(bool checked) override {
        if (checked && layout_.kind == ui::UnitKind::RadioButton) {
            CheckOnly();
            return;
        }
        SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    // A radio button: this one on, every other radio button of the window off.
    void CheckOnly() {
        for (const UnitEntry& other : window_->entries())
            if (other.layout->kind == ui::UnitKind::RadioButton && other.hwnd && other.hwnd != hwnd_)
                SendMessageW(other.hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(hwnd_, BM_SETCHECK, BST_CHECKED, 0);
    }
};

class ListUnit : public HwndUnit<platform::DropDownList> {
public:
    using HwndUnit::HwndUnit;
    void AddItem(const std::string& text) override {
        if (SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str())) < 0)
            NoteError("CB_ADDSTRING", 0);
    }
    int ItemCount() const override {
        LRESULT n = SendMessageW(hwnd_, CB_GETCOUNT, 0, 0);
        return n < 0 ? 0 : static_cast<int>(n);
    }
    std::string Item(int index) const override {
        LRESULT n = SendMessageW(hwnd_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
        if (n < 0) return {};
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        n = SendMessageW(hwnd_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
        text.resize(static_cast<size_t>(n < 0 ? 0 : n));
        return Utf8(text);
    }
    void SetSelectedIndex(int index) override { SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
    int SelectedIndex() const override {
        LRESULT i = SendMessageW(hwnd_, CB_GETCURSEL, 0, 0);
        return i < 0 ? -1 : static_cast<int>(i);
    }
    // An empty list shows the text it was laid out with.
    std::string Text() const override {
        if (ItemCount() == 0) return layout_.text;
        int i = SelectedIndex();
        return i < 0 ? std::string() : Item(i);
    }
};

class LabelUnit : public HwndUnit<platform::Label> {
public:
    using HwndUnit::HwndUnit;
};

class GroupUnit : public HwndUnit<platform::GroupBox> {
public:
    using HwndUnit::HwndUnit;
};

class CanvasUnit : public HwndUnit<platform::Canvas> {
public:
    CanvasUnit(Win32Window* window, const ui::UnitLayout& layout, HWND hwnd) : HwndUnit(window, layout, hwnd) {
        Surface().Resize(layout.width, layout.height);
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~CanvasUnit() override {
        if (IsWindow(hwnd_)) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    }

    void Paint(HDC dc, const RECT& area) const {
        const image::Picture& picture = Surface().content();
        RECT whole{0, 0, picture.width, picture.height}, part;
        if (IntersectRect(&part, &area, &whole)) {
            // A DIB of just the dirty rows, so no bottom-up/top-down source
            // origin question arises.
            const int width = part.right - part.left, height = part.bottom - part.top;
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = picture.width;
            info.bmiHeader.biHeight = -height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            const uint32_t* rows = picture.pixels.data() + static_cast<size_t>(part.top) * picture.width;
            SetDIBitsToDevice(dc, part.left, part.top, width, height, part.left, 0, 0, height, rows, &info,
                              DIB_RGB_COLORS);
        }
        // Beyond the surface: nothing drawn, show the window colour.
        RECT client;
        GetClientRect(hwnd_, &client);
        if (client.right > picture.width || client.bottom > picture.height) {
            HRGN rest = CreateRectRgnIndirect(&area);
            HRGN surface = CreateRectRgnIndirect(&whole);
            CombineRgn(rest, rest, surface, RGN_DIFF);
            FillRgn(dc, rest, GetSysColorBrush(COLOR_BTNFACE));
            DeleteObject(surface);
            DeleteObject(rest);
        }
    }

    bool crosshair() const { return (layout_.state & ui::kCrosshair) != 0; }
    Win32Window* window() const { return window_; }

protected:
    void Changed(const image::Rect& dirty) override {
        if (!hwnd_ || !IsWindow(hwnd_)) return;
        RECT client;
        GetClientRect(hwnd_, &client);
        if (client.right != Width() || client.bottom != Height())
            SetWindowPos(hwnd_, nullptr, 0, 0, Width(), Height(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        // Hidden canvases are scratch surfaces: never painted.
        if (!IsWindowVisible(hwnd_) || dirty.empty()) return;
        RECT area{dirty.left, dirty.top, dirty.left + dirty.width, dirty.top + dirty.height};
        InvalidateRect(hwnd_, &area, FALSE);
    }
};

class TimerUnit : public platform::Timer {
public:
    TimerUnit(const ui::UnitLayout& layout, HWND owner, UINT_PTR id) : layout_(layout), owner_(owner), id_(id) {}
    ~TimerUnit() override {
        if (IsWindow(owner_)) KillTimer(owner_, id_);
    }
    const char* Name() const override { return layout_.name; }
    WindowHandle Handle() const override { return 0; }
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override {
        enabled_ = enabled;
        Apply();
    }
    void SetInterval(int32_t interval_ms) override {
        interval_ = interval_ms < 0 ? 0 : interval_ms;
        Apply();
    }
    int32_t Interval() const override { return interval_; }
    bool running() const { return running_; }

private:
    void Apply() {
        if (enabled_ && interval_ > 0) {
            running_ = SetTimer(owner_, id_, static_cast<UINT>(interval_), nullptr) != 0;
            if (!running_) NoteLastError("SetTimer");
        } else {
            if (running_) KillTimer(owner_, id_);
            running_ = false;
        }
    }
    const ui::UnitLayout& layout_;
    HWND owner_;
    UINT_PTR id_;
    int32_t interval_ = 0;
    bool enabled_ = true;
    bool running_ = false;
};

class SaveDialogUnit : public platform::SaveDialog {
public:
    SaveDialogUnit(const ui::UnitLayout& layout, const ui::SaveDialogLayout& dialog, HWND owner)
        : layout_(layout), dialog_(dialog), owner_(owner) {}
    const char* Name() const override { return layout_.name; }
    WindowHandle Handle() const override { return 0; }
    bool Enabled() const override { return true; }
    void SetEnabled(bool) override {}

    bool Show() override {
        // "description|pattern|..." becomes "description\0pattern\0...\0\0".
        std::wstring filter = Wide(dialog_.filter ? dialog_.filter : "");
        std::replace(filter.begin(), filter.end(), L'|', L'\0');
        filter.push_back(L'\0');
        filter.push_back(L'\0');
        std::wstring title = Wide(dialog_.title ? dialog_.title : "");
        std::wstring extension = Wide(dialog_.default_extension ? dialog_.default_extension : "");
        std::vector<wchar_t> file(32768, L'\0');

        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner_;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = static_cast<DWORD>(file.size());
        ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
        ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER;
        if (!GetSaveFileNameW(&ofn)) {
            DWORD code = CommDlgExtendedError();
            if (code != 0) NoteError("GetSaveFileNameW", code);
            return false;
        }
        file_name_ = Utf8(std::wstring(file.data()));
        return true;
    }
    std::string FileName() const override { return file_name_; }

private:
    const ui::UnitLayout& layout_;
    const ui::SaveDialogLayout& dialog_;
    HWND owner_;
    std::string file_name_;
};

bool IsForwarded(UINT message) {
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORSCROLLBAR:
            return true;
        default:
            return false;
    }
}

// A child that shows its parent's background: the parent (or a skin on it)
// erases the child's area as if the child were not there.
void PaintParentBackground(HWND hwnd, HDC dc) {
    HWND parent = GetParent(hwnd);
    POINT origin{0, 0};
    MapWindowPoints(hwnd, parent, &origin, 1);
    POINT old{};
    OffsetWindowOrgEx(dc, origin.x, origin.y, &old);
    SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SetWindowOrgEx(dc, old.x, old.y, nullptr);
}

// Extra bytes of a group container: its font and the BS_GROUPBOX it hosts.
constexpr int kGroupFont = 0;
constexpr int kGroupFrame = sizeof(LONG_PTR);

int Modifiers() {
    int mods = 0;
    if (GetKeyState(VK_SHIFT) < 0) mods |= 1;
    if (GetKeyState(VK_CONTROL) < 0) mods |= 2;
    if (GetKeyState(VK_MENU) < 0) mods |= 4;
    return mods;
}

// The access key of a caption: the character after a single '&'.
wchar_t AccessKey(const std::wstring& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        if (caption[i + 1] == L'&') {
            ++i;
            continue;
        }
        wchar_t key[2] = {caption[i + 1], 0};
        CharUpperW(key);
        return key[0];
    }
    return 0;
}

// Whether any part of the child lies inside every parent's client area.
bool SeenOnScreen(HWND hwnd) {
    if (!IsWindowVisible(hwnd)) return false;
    RECT rect;
    GetWindowRect(hwnd, &rect);
    for (HWND parent = GetParent(hwnd); parent; parent = GetParent(parent)) {
        RECT client;
        GetClientRect(parent, &client);
        MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&client), 2);
        if (!IntersectRect(&rect, &rect, &client)) return false;
        if (!(GetWindowLongW(parent, GWL_STYLE) & WS_CHILD)) break;
    }
    return true;
}

}  // namespace

bool UnitSeenOnScreen(HWND hwnd) { return SeenOnScreen(hwnd); }

LRESULT CALLBACK CanvasProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* canvas = reinterpret_cast<CanvasUnit*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!canvas) return DefWindowProcW(hwnd, message, wparam, lparam);
    Win32Window* window = canvas->window();
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            canvas->Paint(dc, ps.rcPaint);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETCURSOR:
            if (LOWORD(lparam) == HTCLIENT) {
                SetCursor(LoadCursorW(nullptr, canvas->crosshair() ? IDC_CROSS : IDC_ARROW));
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN:
            SetCapture(hwnd);
            Raise(window, canvas->onMouseDown, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), Modifiers());
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == hwnd) ReleaseCapture();
            Raise(window, canvas->onMouseUp, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), Modifiers());
            return 0;
        case WM_MOUSEMOVE:
            Raise(window, canvas->onMouseMove, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), Modifiers());
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK Win32Window::GroupProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (IsForwarded(message)) {
        HWND root = GetAncestor(hwnd, GA_ROOT);
        if (root && root != hwnd) return SendMessageW(root, message, wparam, lparam);
    }
    HWND frame = reinterpret_cast<HWND>(GetWindowLongPtrW(hwnd, kGroupFrame));
    switch (message) {
        case WM_ERASEBKGND: {
            // Not WS_CLIPCHILDREN: the hosted frame does not fill its inside,
            // so only the units are kept out of the erase.
            HDC dc = reinterpret_cast<HDC>(wparam);
            const int saved = SaveDC(dc);
            for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                if (child == frame || !IsWindowVisible(child)) continue;
                RECT rect;
                GetWindowRect(child, &rect);
                MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&rect), 2);
                ExcludeClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
            }
            PaintParentBackground(hwnd, dc);
            RestoreDC(dc, saved);
            return 1;
        }
        case WM_PRINTCLIENT:
            PaintParentBackground(hwnd, reinterpret_cast<HDC>(wparam));
            return 0;
        case WM_SETFONT:
            SetWindowLongPtrW(hwnd, kGroupFont, static_cast<LONG_PTR>(wparam));
            if (frame) SendMessageW(frame, WM_SETFONT, wparam, lparam);
            return 0;
        case WM_GETFONT:
            return GetWindowLongPtrW(hwnd, kGroupFont);
        case WM_SETTEXT: {
            LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
            if (frame) SendMessageW(frame, WM_SETTEXT, wparam, lparam);
            return result;
        }
        case WM_ENABLE:
            if (frame) EnableWindow(frame, wparam ? TRUE : FALSE);
            break;
        case WM_SIZE:
            if (frame) SetWindowPos(frame, nullptr, 0, 0, LOWORD(lparam), HIWORD(lparam), SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK Win32Window::Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        created->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (!window) return DefWindowProcW(hwnd, message, wparam, lparam);
    return window->OnMessage(message, wparam, lparam);
}

Win32Window::Win32Window(Win32Platform& os, const ui::WindowLayout& layout) : os_(os), layout_(layout) {
    if (layout_.has_background)
        background_ = CreateSolidBrush(RGB(layout_.background_r, layout_.background_g, layout_.background_b));
    white_ = CreateSolidBrush(RGB(255, 255, 255));
}

Win32Window::~Win32Window() {
    entries_.clear();  // units first: timers and canvases still look at their windows
    if (hwnd_ && IsWindow(hwnd_)) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    if (background_) DeleteObject(background_);
    if (white_) DeleteObject(white_);
}

bool Win32Window::Create() {
    DWORD style = WS_CLIPCHILDREN;
    if (layout_.framed)
        style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | (layout_.minimize_box ? WS_MINIMIZEBOX : 0);
    else
        style |= WS_POPUP;
    DWORD ex = WS_EX_CONTROLPARENT;
    if (layout_.topmost) ex |= WS_EX_TOPMOST;
    ex |= layout_.in_taskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;

    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    if (layout_.centred) {
        x = (GetSystemMetrics(SM_CXSCREEN) - layout_.width) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - layout_.height) / 2;
    }
    HWND hwnd = CreateWindowExW(ex, kWindowClass, Wide(layout_.title).c_str(), style, x, y, layout_.width,
                                layout_.height, nullptr, nullptr, os_.instance(), this);
    if (!hwnd) {
        NoteLastError("CreateWindowExW");
        return false;
    }

    // Group boxes first: the table lists them after their children.
    entries_.reserve(layout_.units.size());
    for (const ui::UnitLayout& unit : layout_.units)
        if (unit.kind == ui::UnitKind::GroupBox) {
            entries_.emplace_back();
            entries_.back().layout = &unit;
        }
    for (const ui::UnitLayout& unit : layout_.units)
        if (unit.kind != ui::UnitKind::GroupBox) {
            entries_.emplace_back();
            entries_.back().layout = &unit;
        }
    bool ok = true;
    for (size_t i = 0; i < entries_.size(); ++i) {
        entries_[i].id = static_cast<int>(100 + i);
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

HWND Win32Window::ParentOf(const ui::UnitLayout& unit) const {
    if (!unit.parent) return hwnd_;
    for (const UnitEntry& entry : entries_)
        if (entry.hwnd && std::string(entry.layout->name) == unit.parent) return entry.hwnd;
    return hwnd_;
}

bool Win32Window::CreateUnit(UnitEntry& entry) {
    const ui::UnitLayout& unit = *entry.layout;
    if (unit.kind == ui::UnitKind::Timer) {
        entry.unit = std::make_unique<TimerUnit>(unit, hwnd_, static_cast<UINT_PTR>(entry.id));
        return true;
    }
    if (unit.kind == ui::UnitKind::SaveDialog) {
        entry.unit = std::make_unique<SaveDialogUnit>(unit, layout_.save_dialog, hwnd_);
        return true;
    }

    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (!(unit.state & ui::kHidden)) style |= WS_VISIBLE;
    if (unit.state & ui::kDisabled) style |= WS_DISABLED;
    const bool focusable = !(unit.state & ui::kNoFocus);
    DWORD ex = 0;
    const wchar_t* cls = L"BUTTON";
    int height = unit.height;
    switch (unit.kind) {
        case ui::UnitKind::Button:
            style |= BS_PUSHBUTTON | WS_GROUP | (focusable ? WS_TABSTOP : 0);
            break;
        case ui::UnitKind::CheckBox:
            style |= BS_AUTOCHECKBOX | WS_GROUP | (focusable ? WS_TABSTOP : 0);
            break;
        case ui::UnitKind::RadioButton: {
            // Radio buttons of one run form one group; WS_GROUP opens it.
            bool first = true;
            for (const UnitEntry& other : entries_) {
                if (&other == &entry) break;
                if (other.hwnd && other.layout->kind == ui::UnitKind::RadioButton) first = false;
            }
            style |= BS_AUTORADIOBUTTON | (first ? WS_GROUP : 0) | (focusable ? WS_TABSTOP : 0);
            break;
        }
        case ui::UnitKind::DropDownList:
            cls = L"COMBOBOX";
            style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | (focusable ? WS_TABSTOP : 0);
            height = unit.height + 200;  // room for the dropped list
            break;
        case ui::UnitKind::Label:
            cls = L"STATIC";
            style |= SS_LEFT | SS_NOPREFIX | WS_GROUP;
            break;
        case ui::UnitKind::GroupBox:
            cls = kGroupClass;
            style |= WS_CLIPSIBLINGS | WS_GROUP;
            ex |= WS_EX_CONTROLPARENT;
            break;
        case ui::UnitKind::Canvas:
            cls = kCanvasClass;
            style |= WS_CLIPSIBLINGS | (focusable ? WS_TABSTOP : 0);
            break;
        default:
            return false;
    }
    HWND hwnd = CreateWindowExW(ex, cls, Wide(unit.text ? unit.text : "").c_str(), style, unit.left, unit.top,
                                unit.width, height, ParentOf(unit),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(entry.id)), os_.instance(), nullptr);
    if (!hwnd) {
        NoteLastError("CreateWindowExW unit");
        return false;
    }
    entry.hwnd = hwnd;
    if (unit.kind == ui::UnitKind::GroupBox) {
        // The frame and caption are a real BS_GROUPBOX, so a skin draws them
        // like any other group box; it stays below the units.
        HWND frame = CreateWindowExW(0, L"BUTTON", Wide(unit.text ? unit.text : "").c_str(),
                                     WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, 0, 0, unit.width,
                                     unit.height, hwnd, nullptr, os_.instance(), nullptr);
        if (!frame) NoteLastError("CreateWindowExW group frame");
        SetWindowLongPtrW(hwnd, kGroupFrame, reinterpret_cast<LONG_PTR>(frame));
    }
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(os_.font()), FALSE);
    switch (unit.kind) {
        case ui::UnitKind::Button:
            entry.unit = std::make_unique<ButtonUnit>(this, unit, hwnd);
            break;
        case ui::UnitKind::CheckBox:
        case ui::UnitKind::RadioButton:
            entry.unit = std::make_unique<CheckUnit>(this, unit, hwnd);
            if (unit.state & ui::kChecked) SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
            break;
        case ui::UnitKind::DropDownList:
            entry.unit = std::make_unique<ListUnit>(this, unit, hwnd);
            break;
        case ui::UnitKind::Label:
            entry.unit = std::make_unique<LabelUnit>(this, unit, hwnd);
            break;
        case ui::UnitKind::GroupBox:
            entry.unit = std::make_unique<GroupUnit>(this, unit, hwnd);
            break;
        case ui::UnitKind::Canvas:
            entry.unit = std::make_unique<CanvasUnit>(this, unit, hwnd);
            break;
        default:
            break;
    }
    return true;
}

void Win32Window::Show() {
    if (destroyed_) return;
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    ::SetForegroundWindow(hwnd_);
}

std::string Win32Window::Title() const { return Utf8(WindowText(hwnd_)); }
void Win32Window::SetTitle(const std::string& title) { SetWindowTextW(hwnd_, Wide(title).c_str()); }
WindowState Win32Window::State() const { return IsIconic(hwnd_) ? WindowState::Minimized : WindowState::Normal; }
void Win32Window::SetState(WindowState state) {
    ShowWindow(hwnd_, state == WindowState::Minimized ? SW_MINIMIZE : SW_RESTORE);
}

int Win32Window::Left() const {
    RECT r{};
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
void Win32Window::SetLeft(int value) { MovePart(value, Top(), 0, 0, SWP_NOSIZE); }
void Win32Window::SetTop(int value) { MovePart(Left(), value, 0, 0, SWP_NOSIZE); }
void Win32Window::SetWidth(int value) { MovePart(0, 0, value, Height(), SWP_NOMOVE); }
void Win32Window::SetHeight(int value) { MovePart(0, 0, Width(), value, SWP_NOMOVE); }

void Win32Window::Destroy() {
    if (destroyed_) return;
    if (onDestroying) {
        auto handler = onDestroying;
        os_.EnterHandler();
        handler();
        os_.LeaveHandler();
    }
    destroyed_ = true;
    for (const UnitEntry& entry : entries_)
        if (entry.layout->kind == ui::UnitKind::Timer) KillTimer(hwnd_, static_cast<UINT_PTR>(entry.id));
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    os_.Retire(this);
}

Unit* Win32Window::FindUnit(const std::string& name) {
    for (UnitEntry& entry : entries_)
        if (name == entry.layout->name) return entry.unit.get();
    return nullptr;
}

void Win32Window::OnCommand(HWND control, int code) {
    for (UnitEntry& entry : entries_) {
        if (entry.hwnd != control || !entry.unit) continue;
        switch (entry.layout->kind) {
            case ui::UnitKind::Button:
                if (code == BN_CLICKED) Raise(this, static_cast<ButtonUnit*>(entry.unit.get())->onClick);
                break;
            case ui::UnitKind::CheckBox:
                if (code == BN_CLICKED) Raise(this, static_cast<CheckUnit*>(entry.unit.get())->onClick);
                break;
            case ui::UnitKind::RadioButton:
                if (code == BN_CLICKED) {
                    auto* radio = static_cast<CheckUnit*>(entry.unit.get());
                    radio->CheckOnly();
                    Raise(this, radio->onClick);
                }
                break;
            default:
                break;
        }
        return;
    }
}

void Win32Window::OnTimer(UINT_PTR id) {
    for (UnitEntry& entry : entries_)
        if (entry.layout->kind == ui::UnitKind::Timer && static_cast<UINT_PTR>(entry.id) == id) {
            auto* timer = static_cast<TimerUnit*>(entry.unit.get());
            if (timer->running()) Raise(this, timer->onTick);
            return;
        }
}

HBRUSH Win32Window::ColourFor(HDC dc, HWND control) {
    for (const UnitEntry& entry : entries_)
        if (entry.hwnd == control && (entry.layout->state & ui::kWhiteBackground)) {
            SetBkColor(dc, RGB(255, 255, 255));
            return white_;
        }
    if (!background_) {
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return GetSysColorBrush(COLOR_BTNFACE);
    }
    SetBkColor(dc, RGB(layout_.background_r, layout_.background_g, layout_.background_b));
    return background_;
}

bool Win32Window::PreTranslate(const MSG& msg) {
    if (destroyed_) return false;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && layout_.esc_closes) {
        // An open drop-down list takes Esc for itself.
        for (const UnitEntry& entry : entries_)
            if (entry.layout->kind == ui::UnitKind::DropDownList && entry.hwnd &&
                SendMessageW(entry.hwnd, CB_GETDROPPEDSTATE, 0, 0))
                return false;
        SendMessageW(hwnd_, WM_CLOSE, 0, 0);
        return true;
    }
    if (msg.message == WM_SYSKEYDOWN && (HIWORD(msg.lParam) & KF_ALTDOWN)) {
        const WPARAM key = msg.wParam;
        if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return false;
        for (const UnitEntry& entry : entries_) {
            if (entry.layout->kind != ui::UnitKind::Button || !entry.hwnd) continue;
            if (AccessKey(WindowText(entry.hwnd)) != static_cast<wchar_t>(key)) continue;
            if (!IsWindowEnabled(entry.hwnd) || !SeenOnScreen(entry.hwnd)) continue;
            OnCommand(entry.hwnd, BN_CLICKED);
            return true;
        }
    }
    return false;
}

LRESULT Win32Window::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND:
            if (lparam) OnCommand(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
            return 0;
        case WM_TIMER:
            OnTimer(wparam);
            return 0;
        case WM_HOTKEY:
            os_.OnHotKey(hwnd_, wparam, lparam);
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            return reinterpret_cast<LRESULT>(ColourFor(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam)));
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(hwnd_, &client);
            FillRect(reinterpret_cast<HDC>(wparam), &client,
                     background_ ? background_ : GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        case WM_CLOSE:
            Destroy();
            return 0;
        case WM_DESTROY:
            // Destroyed by the system rather than by us: the handler still runs.
            if (!destroyed_) {
                if (onDestroying) {
                    auto handler = onDestroying;
                    os_.EnterHandler();
                    handler();
                    os_.LeaveHandler();
                }
                destroyed_ = true;
                os_.Retire(this);
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace platform::win32
