#pragma once
// The Win32 backend: platform::Platform on the W API. What it implements, and where:
//  - windows and units from the layouts, the dpi they are laid out at, the
//    group box host, canvases: window.cpp, units.*, group_box.*, dpi.*;
//  - the message loop, the nested pump, clean-ups, EndProgram, RunDir, the
//    hot key, foreground and flash, handlers that never let an exception
//    through: process.cpp;
//  - screen size, pointer position and snapshots: screen.cpp;
//  - files, code page 936: files.cpp; recording files held open, unique
//    names, files moved into place in one step: held_files.cpp;
//  - message boxes, the folder picker, showing a folder: shell.cpp;
//  - BMP to JPEG and image decoding through WIC: images.cpp;
//  - UTF-8 <-> UTF-16 for the W functions (base/utf.h underneath) and the
//    last-error note: text.*;
//  - the skin library call: shell.cpp.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/dpi_scale.h"
#include "platform/layout.h"

namespace platform::win32 {

class Win32Platform;

// One unit as the window knows it: its layout row, its HWND (none for
// timers and dialogs) and the portable object the routines hold.
struct UnitEntry {
    const platform::UnitLayout* layout = nullptr;
    HWND hwnd = nullptr;
    int id = 0;  // control id, or timer id
    std::unique_ptr<platform::Unit> unit;
};

class Win32Window : public platform::Window {
public:
    Win32Window(Win32Platform& os, const platform::WindowLayout& layout);
    ~Win32Window() override;

    bool Create();
    void Show();

    WindowHandle Handle() const override { return reinterpret_cast<WindowHandle>(hwnd_); }
    std::string Title() const override;
    void SetTitle(const std::string& title) override;
    WindowState State() const override;
    void SetState(WindowState state) override;
    int Left() const override;
    int Top() const override;
    int Width() const override;
    int Height() const override;
    void SetLeft(int value) override;
    void SetTop(int value) override;
    void SetWidth(int value) override;
    void SetHeight(int value) override;
    void Destroy() override;
    Unit* FindUnit(const std::string& name) override;

    HWND hwnd() const { return hwnd_; }
    bool destroyed() const { return destroyed_; }
    // The dpi the window is laid out at.
    int dpi() const { return dpi_; }
    const platform::WindowLayout& layout() const { return layout_; }
    const std::vector<UnitEntry>& entries() const { return entries_; }
    Win32Platform& os() { return os_; }

    // Keys the window takes before dialog navigation: Esc and Alt+letter.
    bool PreTranslate(const MSG& msg);

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    // Group boxes pass their children's notifications to the top-level window.
    static LRESULT CALLBACK GroupProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

private:
    LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
    bool CreateUnit(UnitEntry& entry);
    HWND ParentOf(const platform::UnitLayout& unit) const;
    image::Rect UnitRect(const platform::UnitLayout& unit) const;
    void OnDpiChanged(int dpi, const RECT& suggested);
    void OnCommand(HWND control, int code);
    void OnTimer(UINT_PTR id);
    HBRUSH ColourFor(HDC dc, HWND control);
    void MovePart(int left, int top, int width, int height, UINT flags);

    Win32Platform& os_;
    const platform::WindowLayout& layout_;
    HWND hwnd_ = nullptr;
    HBRUSH background_ = nullptr;
    HBRUSH white_ = nullptr;
    bool destroyed_ = false;
    int dpi_ = platform::kLayoutDpi;
    bool placed_by_routines_ = false;  // the routines set its position or size
    std::vector<UnitEntry> entries_;
};

class Win32Platform : public platform::Platform {
public:
    Win32Platform(HINSTANCE instance);
    ~Win32Platform() override;

    Window& LoadWindow(const platform::WindowLayout& layout, const std::function<void(Window&)>& created) override;
    void RunMessageLoop() override;
    void ProcessPendingEvents() override;
    void RegisterCleanup(std::function<void()> cleanup) override;
    [[noreturn]] void EndProgram(int exit_code) override;
    // Runs first thing in EndProgram; the test build writes its unit dump there.
    void SetEndHook(std::function<void(const Win32Platform&)> hook) { end_hook_ = std::move(hook); }
    std::string RunDir() const override;

    int ScreenWidth() const override;
    int ScreenHeight() const override;
    Point PointerPosition() const override;
    image::Picture& SnapshotScreen() override;
    image::Picture& SnapshotScreenArea(const image::Rect& area, image::Rect& taken) override;

    void SetForegroundWindow(WindowHandle window) override;
    void FlashWindow(WindowHandle window, bool invert) override;

    int32_t RegisterHotKey(WindowHandle owner, Label& receiver, uint32_t modifiers, uint32_t virtual_key) override;
    bool RevokeHotKey(WindowHandle owner, int32_t id) override;

    bool PathExists(const std::string& path) const override;
    bool MakeDirectory(const std::string& path) override;
    bool RemoveFile(const std::string& path) override;
    std::optional<Bytes> ReadBytes(const std::string& path) const override;
    std::optional<Bytes> ReadSmallFile(const std::string& path, size_t max_bytes) const override;
    bool WriteBytes(const std::string& path, const Bytes& bytes) override;
    bool CreateNewFile(const std::string& path, const Bytes& bytes) override;
    bool MoveFileOver(const std::string& from, const std::string& to) override;
    bool SetHiddenAttribute(const std::string& path) override;
    std::unique_ptr<RandomAccessFile> CreateUniqueFile(const std::string& dir, const std::string& prefix,
                                                       const std::string& suffix, FileError& error) override;
    std::unique_ptr<RandomAccessFile> OpenHeldFile(const std::string& path) override;
    FileError WriteFileAtomically(const std::string& path, ByteSource& bytes, Existing existing) override;
    std::vector<std::string> FindFiles(const std::string& dir, const std::string& prefix,
                                       const std::string& suffix) override;
    std::string TempDirectory() const override;

    std::optional<std::string> ToCodePage936(const std::string& utf8) const override;
    std::optional<std::string> FromCodePage936(const std::string& bytes) const override;

    void ShowMessage(const std::string& text, uint32_t style, const std::string& title) override;
    Answer AskYesNoCancel(const std::string& text, const std::string& title) override;
    std::string BrowseForFolder(const std::string& title) override;
    void ShowFolder(const std::string& path) override;

    bool ConvertBmpToJpeg(const std::string& bmp_path, const std::string& jpeg_path, bool grayscale,
                          int quality) override;
    std::optional<image::Picture> DecodeImageFile(const std::string& path) override;

    bool AttachSkin(const std::string& library_path, const uint8_t* skin, int32_t skin_size, const char* text,
                    int32_t a, int32_t b, int32_t c) override;

    // Backend-internal.
    HINSTANCE instance() const { return instance_; }
    // The units' font for text shown at dpi, made once per dpi.
    HFONT FontFor(int dpi);
    // The first window loaded and still open: owner of dialogs and message boxes.
    HWND MainHwnd() const;
    Win32Window* MainWindow() const;
    void OnHotKey(HWND owner, WPARAM wparam, LPARAM lparam);
    // The window is gone: free it once no handler of it runs any more.
    void Retire(Win32Window* window);
    // Runs a handler of the routines. Windows retire only while none runs.
    // An exception never crosses the window procedure: the user is told,
    // and the program (and a recording in progress) goes on.
    template <class F>
    void RunHandler(const F& handler) {
        ++handler_depth_;
        try {
            handler();
        } catch (const std::bad_alloc&) {
            ReportFailure(nullptr);
        } catch (const std::exception& e) {
            ReportFailure(e.what());
        }
        --handler_depth_;
    }

private:
    void ReportFailure(const char* what);
    bool Dispatch(MSG& msg);
    void FreeRetired();
    void RegisterClasses();
    // Copies `part` of the screen (on the screen) into the snapshot picture;
    // false when it cannot be read.
    bool CaptureScreen(const image::Rect& part);
    static HFONT CreateUnitFont(int dpi);

    HINSTANCE instance_;
    std::map<int, HFONT> fonts_;
    bool com_ready_ = false;
    int handler_depth_ = 0;
    std::function<void(const Win32Platform&)> end_hook_;
    bool reporting_ = false;
    std::vector<std::unique_ptr<Win32Window>> windows_;
    std::vector<std::unique_ptr<Win32Window>> retired_;
    std::vector<std::function<void()>> cleanups_;
    struct HotKey {
        HWND owner;
        Label* receiver;
    };
    std::map<int32_t, HotKey> hot_keys_;
    int32_t next_hot_key_ = 1;

    // Screen snapshots reuse one DIB section of one band (see CaptureScreen)
    // while the part of the screen they show keeps its size, and the picture
    // the bands are copied into (see SnapshotScreen).
    HBITMAP snapshot_bitmap_ = nullptr;
    void* snapshot_bits_ = nullptr;
    int snapshot_width_ = 0, snapshot_height_ = 0;
    image::Picture snapshot_;
};

LRESULT CALLBACK CanvasProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Window class names of ours.
constexpr const wchar_t* kWindowClass = L"TovrikWindow";
constexpr const wchar_t* kGroupClass = L"TovrikGroup";
constexpr const wchar_t* kCanvasClass = L"TovrikCanvas";

// Whether any part of a unit's window lies inside all its parents' client areas.
bool UnitSeenOnScreen(HWND hwnd);


}  // namespace platform::win32
