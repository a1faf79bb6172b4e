/*
 * Wraps each unit of a Win32Window behind the portable platform interfaces. Buttons, check and
 * radio boxes, lists, labels, group boxes and canvases derive from HwndUnit, which keeps the
 * owning window, the layout row and the control's HWND and answers name, handle and enabled state
 * from the control itself. The subclasses turn calls into control messages, converting text
 * between UTF-8 and UTF-16. The timer and the save dialog keep the owner HWND and their own state
 * instead. Handlers reach the routines through Raise, which skips destroyed windows and runs the
 * call inside the platform's RunHandler.
 */
#pragma once
// The units of a window as the routines see them. Buttons, check boxes,
// radio buttons, lists, labels, group boxes and canvases are backed by a
// control; the timer and the save dialog by their owner window.
#include "platform/win32/win32_platform.h"  // <windows.h> before the other SDK headers

#include <commdlg.h>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/text.h"

namespace platform::win32 {

std::wstring WindowText(HWND hwnd);
// The modifier keys held now, as the canvas mouse events pass them.
int Modifiers();
// The window procedure of canvases.
LRESULT CALLBACK CanvasProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Calls a copy: the handler may replace or free the original.
template <class F, class... Args>
void Raise(Win32Window* window, const F& handler, Args... args) {
    // An empty handler, or a window already marked destroyed, means nothing runs at all.
    if (!handler || window->destroyed()) return;
    F copy = handler;
    // RunHandler raises the platform's handler depth for the call, so a retired window is not
    // freed underneath it, and turns a thrown exception into a report.
    window->os().RunHandler([&] { copy(args...); });
}

// Base is the portable interface, such as platform::Button; HwndUnit supplies only the members
// every control-backed unit answers the same way.
template <class Base>
class HwndUnit : public Base {
public:
    HwndUnit(Win32Window* window, const platform::UnitLayout& layout, HWND hwnd)
        : window_(window), layout_(layout), hwnd_(hwnd) {}
    const char* Name() const override { return layout_.name; }
    WindowHandle Handle() const override { return reinterpret_cast<WindowHandle>(hwnd_); }
    bool Enabled() const override { return IsWindowEnabled(hwnd_) != FALSE; }
    void SetEnabled(bool enabled) override { EnableWindow(hwnd_, enabled ? TRUE : FALSE); }

protected:
    Win32Window* window_;
    // A reference into the window's layout table, so that table must outlive the unit.
    const platform::UnitLayout& layout_;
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
    // Only BST_CHECKED gives true; an indeterminate state reads as unchecked.
    bool Checked() const override { return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void SetChecked(bool checked) override {
        // Turning a radio button on goes through CheckOnly so the others go off; turning it off,
        // or setting any check box, changes only this control.
        if (checked && layout_.kind == platform::UnitKind::RadioButton) {
            CheckOnly();
            return;
        }
        SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    // A radio button: this one on, every other radio button of the window off.
    void CheckOnly() {
        // All radio buttons of the window count as one set, whatever parent they sit in; entries
        // without an HWND are skipped.
        for (const UnitEntry& other : window_->entries())
            if (other.layout->kind == platform::UnitKind::RadioButton && other.hwnd && other.hwnd != hwnd_)
                SendMessageW(other.hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(hwnd_, BM_SETCHECK, BST_CHECKED, 0);
    }
};

class ListUnit : public HwndUnit<platform::DropDownList> {
public:
    using HwndUnit::HwndUnit;
    void AddItem(const std::string& text) override {
        // A negative result (CB_ERR or CB_ERRSPACE) is noted but not raised; the temporary wide
        // string lives until the whole call returns.
        if (SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str())) < 0)
            NoteError("CB_ADDSTRING", 0);
    }
    int ItemCount() const override {
        LRESULT n = SendMessageW(hwnd_, CB_GETCOUNT, 0, 0);
        // CB_ERR reads as an empty list.
        return n < 0 ? 0 : static_cast<int>(n);
    }
    std::string Item(int index) const override {
        // The length leaves out the terminator; a bad index gives CB_ERR and so an empty string.
        LRESULT n = SendMessageW(hwnd_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
        if (n < 0) return {};
        // One extra character for the terminator CB_GETLBTEXT writes.
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        n = SendMessageW(hwnd_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
        // Trimmed to the copied length: for "abc" the buffer holds 4 characters and is cut back to
        // 3.
        text.resize(static_cast<size_t>(n < 0 ? 0 : n));
        return Utf8(text);
    }
    // An index of -1 clears the selection.
    void SetSelectedIndex(int index) override { SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
    int SelectedIndex() const override {
        LRESULT i = SendMessageW(hwnd_, CB_GETCURSEL, 0, 0);
        // No selection (CB_ERR) becomes -1.
        return i < 0 ? -1 : static_cast<int>(i);
    }
    // An empty list shows the text it was laid out with.
    std::string Text() const override {
        if (ItemCount() == 0) return layout_.text;
        int i = SelectedIndex();
        // A list with items but no selection gives an empty string, not the layout text.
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
    CanvasUnit(Win32Window* window, const platform::UnitLayout& layout, HWND hwnd) : HwndUnit(window, layout, hwnd) {
        Surface().Resize(layout.width, layout.height);
        // The unit's address in the HWND's user data is how CanvasProc finds it.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~CanvasUnit() override {
        // Cleared so CanvasProc cannot reach a freed unit if the HWND outlives it.
        if (IsWindow(hwnd_)) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    }

    // Copies the part of the dirty area that lies on the surface, then fills the rest of the area
    // with the button face colour.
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
            // A negative height makes the DIB top-down; biWidth stays the full picture width so
            // each source row has the picture's stride.
            info.bmiHeader.biHeight = -height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            // The bits start at the first dirty row: with width 400 and part.top 50 they start at
            // pixel 20000.
            const uint32_t* rows = picture.pixels.data() + static_cast<size_t>(part.top) * picture.width;
            SetDIBitsToDevice(dc, part.left, part.top, width, height, part.left, 0, 0, height, rows, &info,
                              DIB_RGB_COLORS);
        }
        // Beyond the surface: nothing drawn, show the window colour.
        RECT client;
        GetClientRect(hwnd_, &client);
        // Only when the client area reaches past the surface is there anything to fill.
        if (client.right > picture.width || client.bottom > picture.height) {
            HRGN rest = CreateRectRgnIndirect(&area);
            HRGN surface = CreateRectRgnIndirect(&whole);
            // rest becomes the dirty area minus the surface rectangle.
            CombineRgn(rest, rest, surface, RGN_DIFF);
            FillRgn(dc, rest, GetSysColorBrush(COLOR_BTNFACE));
            DeleteObject(surface);
            DeleteObject(rest);
        }
    }

    bool crosshair() const { return (layout_.state & platform::kCrosshair) != 0; }
    Win32Window* window() const { return window_; }

protected:
    void Changed(const image::Rect& dirty) override {
        if (!hwnd_ || !IsWindow(hwnd_)) return;
        RECT client;
        GetClientRect(hwnd_, &client);
        // The canvas window follows the surface's size; no redraw here, the invalidation below
        // does the painting.
        if (client.right != Width() || client.bottom != Height())
            SetWindowPos(hwnd_, nullptr, 0, 0, Width(), Height(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        // Hidden canvases are scratch surfaces: never painted.
        if (!IsWindowVisible(hwnd_) || dirty.empty()) return;
        // image::Rect holds width and height, RECT right and bottom: {10, 20, 30 wide, 40 high}
        // becomes {10, 20, 40, 60}.
        RECT area{dirty.left, dirty.top, dirty.left + dirty.width, dirty.top + dirty.height};
        // No erase: Paint covers the whole invalidated area itself.
        InvalidateRect(hwnd_, &area, FALSE);
    }
};

class TimerUnit : public platform::Timer {
public:
    // owner_ receives the WM_TIMER messages, which it routes back to this unit by id.
    TimerUnit(const platform::UnitLayout& layout, HWND owner, UINT_PTR id) : layout_(layout), owner_(owner), id_(id) {}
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
        // Negative intervals become 0, which stops the timer in Apply.
        interval_ = interval_ms < 0 ? 0 : interval_ms;
        Apply();
    }
    int32_t Interval() const override { return interval_; }
    bool running() const { return running_; }

private:
    // SetTimer with an id already in use replaces that timer, so a new interval takes effect at
    // once; anything else stops it.
    void Apply() {
        if (enabled_ && interval_ > 0) {
            running_ = SetTimer(owner_, id_, static_cast<UINT>(interval_), nullptr) != 0;
            // A failed SetTimer leaves running_ false, so no ticks are raised.
            if (!running_) NoteLastError("SetTimer");
        } else {
            // KillTimer only for a timer that was started.
            if (running_) KillTimer(owner_, id_);
            running_ = false;
        }
    }
    const platform::UnitLayout& layout_;
    HWND owner_;
    UINT_PTR id_;
    int32_t interval_ = 0;
    // Starts enabled: setting a positive interval alone starts the timer.
    bool enabled_ = true;
    // OnTimer reads this to drop ticks that arrive after the timer was stopped.
    bool running_ = false;
};

class SaveDialogUnit : public platform::SaveDialog {
public:
    SaveDialogUnit(const platform::UnitLayout& layout, const platform::SaveDialogLayout& dialog, HWND owner)
        : layout_(layout), dialog_(dialog), owner_(owner) {}
    const char* Name() const override { return layout_.name; }
    WindowHandle Handle() const override { return 0; }
    bool Enabled() const override { return true; }
    // The dialog is always enabled; the request is ignored.
    void SetEnabled(bool) override {}

    bool Show() override {
        // "description|pattern|..." becomes "description\0pattern\0...\0\0".
        std::wstring filter = Wide(dialog_.filter ? dialog_.filter : "");
        std::replace(filter.begin(), filter.end(), L'|', L'\0');
        filter.push_back(L'\0');
        filter.push_back(L'\0');
        std::wstring title = Wide(dialog_.title ? dialog_.title : "");
        std::wstring extension = Wide(dialog_.default_extension ? dialog_.default_extension : "");
        // Starts empty, so the dialog proposes no file name; nMaxFile counts wide characters.
        std::vector<wchar_t> file(32768, L'\0');

        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner_;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = static_cast<DWORD>(file.size());
        // An empty title or extension is passed as null so the dialog uses its own default.
        ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
        ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER;
        if (!GetSaveFileNameW(&ofn)) {
            // A code of 0 means the user cancelled; only real failures are noted, and both return
            // false.
            DWORD code = CommDlgExtendedError();
            if (code != 0) NoteError("GetSaveFileNameW", code);
            return false;
        }
        // The name changes only on success; after a cancel FileName still gives the previous one.
        file_name_ = Utf8(std::wstring(file.data()));
        return true;
    }
    std::string FileName() const override { return file_name_; }

private:
    const platform::UnitLayout& layout_;
    const platform::SaveDialogLayout& dialog_;
    HWND owner_;
    std::string file_name_;
};

}  // namespace platform::win32
