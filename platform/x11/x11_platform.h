#pragma once
// The X11 backend: platform::Platform on GTK 3 and Xlib. What it implements, and where:
//  - windows and units from the layouts at the screen's dpi, each window a
//    GtkFixed of units, group boxes as clipping hosts, canvases drawn with
//    cairo, timers, the save dialog: window.cpp, units.*, canvas.*;
//  - the main loop, the nested pump, clean-ups, EndProgram, RunDir, the hot
//    key, foreground and flash, handlers that never let an exception into
//    GTK: process.cpp (the grab itself: key_grab.*);
//  - the screen (the primary monitor), pointer position and snapshots of the
//    screen or a part of it through MIT-SHM: screen.cpp (the reading itself:
//    screen_reader.*);
//  - files (the routines' backslash paths mapped in one place), code page
//    936: files.cpp (held files and atomic writes: platform/posix/files.*);
//  - message boxes, the folder picker, showing a folder: shell.cpp;
//  - BMP to JPEG and image decoding through libjpeg, the skin as a GTK
//    style sheet: images.cpp.
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dpi_scale.h"
#include "platform/platform.h"
#include "platform/x11/key_grab.h"
#include "platform/x11/screen_reader.h"

namespace platform::x11 {

class X11Platform;

// Style sheets: ours over the theme's (whose rules come in above
// GTK_STYLE_PROVIDER_PRIORITY_THEME), the skin's over ours, the user's own
// (GTK_STYLE_PROVIDER_PRIORITY_USER) over all.
constexpr guint kUnitsPriority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION;
constexpr guint kSkinPriority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1;

// The routines build paths with backslashes; the file system wants slashes.
// Every path the backend is handed goes through here. (A backslash inside a
// Linux file name therefore cannot be reached: the routines never make one.)
std::string NativePath(const std::string& path);

// The screen's dpi as GTK scales fonts by it (Xft/DPI times GDK_DPI_SCALE),
// 96 when unset.
int ScreenDpi();

// '&X' (a Windows access key) as GTK's '_X'; '&&' is a plain '&', and a
// plain '_' is doubled so that it shows.
std::string Mnemonic(const std::string& caption);

// One unit as the window knows it: its layout row, its widget (none for
// timers and dialogs) and the portable object the routines hold.
struct UnitEntry {
    const platform::UnitLayout* layout = nullptr;
    GtkWidget* widget = nullptr;
    std::unique_ptr<platform::Unit> unit;
};

class GtkWindowed : public platform::Window {
public:
    GtkWindowed(X11Platform& os, const platform::WindowLayout& layout);
    ~GtkWindowed() override;

    void Create();
    void Show();

    WindowHandle Handle() const override { return reinterpret_cast<WindowHandle>(window_); }
    std::string Title() const override { return title_; }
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

    GtkWindow* window() const { return window_; }
    bool destroyed() const { return destroyed_; }
    int dpi() const { return dpi_; }
    const platform::WindowLayout& layout() const { return layout_; }
    std::vector<UnitEntry>& entries() { return entries_; }
    X11Platform& os() { return os_; }
    // Closing as the close button, Alt+F4 and Esc ask for it.
    void RequestClose();

private:
    void CreateUnit(UnitEntry& entry);
    GtkWidget* ParentOf(const platform::UnitLayout& unit) const;
    image::Rect UnitRect(const platform::UnitLayout& unit) const;
    // The frame the window manager adds, as Windows would draw it.
    int FrameWidth() const;
    int FrameHeight() const;
    void Place();

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);

    X11Platform& os_;
    const platform::WindowLayout& layout_;
    GtkWindow* window_ = nullptr;
    GtkWidget* fixed_ = nullptr;
    GtkWidget* radio_none_ = nullptr;  // the hidden member of the radio group: "none checked"
    std::string title_;
    bool destroyed_ = false;
    bool iconified_ = false;
    int dpi_ = platform::kLayoutDpi;
    // Where the routines put the window, in screen pixels; -1 where unset.
    int left_ = -1, top_ = -1, width_ = -1, height_ = -1;
    std::vector<UnitEntry> entries_;
};

class X11Platform : public platform::Platform {
public:
    // Needs gtk_init to have succeeded on an X11 display.
    X11Platform();
    ~X11Platform() override;

    Window& LoadWindow(const platform::WindowLayout& layout, const std::function<void(Window&)>& created) override;
    void RunMessageLoop() override;
    void ProcessPendingEvents() override;
    void RegisterCleanup(std::function<void()> cleanup) override;
    [[noreturn]] void EndProgram(int exit_code) override;
    std::string RunDir() const override;

    int ScreenWidth() const override;
    int ScreenHeight() const override;
    Point PointerPosition() const override;
    image::Picture& SnapshotScreen() override;
    image::Picture& SnapshotScreenArea(const image::Rect& area, image::Rect& taken) override;
    // Where the screen's coordinates start on the root window: the primary
    // monitor's top left corner.
    Point ScreenOrigin() const;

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
    // The first window loaded and still open: parent of dialogs.
    GtkWindow* MainWindow() const;
    GtkWindowed* WindowOf(WindowHandle handle) const;
    // The window is gone: free it once no handler of it runs any more.
    void Retire(GtkWindowed* window);
    // Runs a handler of the routines. Windows are freed only while none
    // runs. An exception never reaches GTK: the user is told, and the
    // program (and a recording in progress) goes on.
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
        if (--handler_depth_ == 0) retired_.clear();
    }

private:
    void ReportFailure(const char* what);
    void OnHotKey(int32_t id);
    static GdkFilterReturn FilterEvent(GdkXEvent* xevent, GdkEvent*, gpointer self);

    Display* display_;
    ScreenReader screen_;
    image::Picture snapshot_;  // refilled in its storage at every snapshot
    KeyGrab grab_;
    GtkCssProvider* units_css_ = nullptr;
    GtkCssProvider* skin_css_ = nullptr;
    int handler_depth_ = 0;
    bool reporting_ = false;
    std::vector<std::unique_ptr<GtkWindowed>> windows_;
    std::vector<std::unique_ptr<GtkWindowed>> retired_;
    std::vector<std::function<void()>> cleanups_;
    mutable std::string run_dir_;  // found at the first call
    struct HotKey {
        WindowHandle owner;
        Label* receiver;
        KeyGrab::Key key;
        uint32_t detail;  // what WM_HOTKEY carries: the key and its modifiers
    };
    std::map<int32_t, HotKey> hot_keys_;
    int32_t next_hot_key_ = 1;
};

}  // namespace platform::x11
