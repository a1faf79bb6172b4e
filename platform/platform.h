#pragma once
// The services the routines call. Interfaces only: platform/win32 implements
// them on Windows, platform/fake in memory for tests.
//
// Text is UTF-8 everywhere here. Paths are UTF-8 with backslash separators, as
// the routines build them; a backend maps them to its own file system.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/canvas.h"
#include "image/picture.h"
#include "platform/file_io.h"
#include "platform/layout.h"

namespace platform {

using Bytes = std::vector<uint8_t>;
using WindowHandle = uintptr_t;

struct Point {
    int x = 0, y = 0;
};

// ---------------------------------------------------------------- units

class Unit {
public:
    virtual ~Unit() = default;
    virtual const char* Name() const = 0;
    virtual WindowHandle Handle() const = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

class Button : public Unit {
public:
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    std::function<void()> onClick;
};

// Check boxes and radio buttons. Clicking a radio button checks it and
// unchecks the other radio buttons of its window.
class CheckBox : public Unit {
public:
    virtual bool Checked() const = 0;
    virtual void SetChecked(bool checked) = 0;
    std::function<void()> onClick;
};
using RadioButton = CheckBox;

class DropDownList : public Unit {
public:
    virtual void AddItem(const std::string& text) = 0;
    virtual int ItemCount() const = 0;
    virtual std::string Item(int index) const = 0;
    virtual void SetSelectedIndex(int index) = 0;
    virtual int SelectedIndex() const = 0;  // -1 when nothing is selected
    virtual std::string Text() const = 0;   // the text shown
};

// A label; the hot key raises its feedback event with two integers.
class Label : public Unit {
public:
    std::function<void(int32_t, int32_t)> onFeedback;
};

class GroupBox : public Unit {};

class Timer : public Unit {
public:
    // 0 stops the timer; any other value (re)starts it with that period.
    virtual void SetInterval(int32_t interval_ms) = 0;
    virtual int32_t Interval() const = 0;
    std::function<void()> onTick;
};

class SaveDialog : public Unit {
public:
    // Modal. True when the user confirmed a file name.
    virtual bool Show() = 0;
    virtual std::string FileName() const = 0;
};

// A canvas unit: a portable surface the backend presents when it is visible.
class Canvas : public Unit {
public:
    image::Canvas& Surface() { return surface_; }
    const image::Canvas& Surface() const { return surface_; }

    int Width() const { return surface_.width(); }
    int Height() const { return surface_.height(); }
    void SetWidth(int width) { surface_.Resize(width, surface_.height()); Changed({0, 0, width, Height()}); }
    void SetHeight(int height) { surface_.Resize(surface_.width(), height); Changed({0, 0, Width(), height}); }
    void SetBackground(image::Picture picture) {
        surface_.SetBackground(std::move(picture));
        Changed({0, 0, Width(), Height()});
    }
    void Clear() {
        for (const image::Rect& r : surface_.Clear()) Changed(r);
    }
    void DrawLine(int x1, int y1, int x2, int y2) { Changed(surface_.DrawLine(x1, y1, x2, y2)); }
    void DrawPicture(const image::Picture& picture, int x, int y) { Changed(surface_.DrawPicture(picture, x, y)); }
    void DrawMasked(const image::Picture& picture, int x, int y) { Changed(surface_.DrawMasked(picture, x, y)); }
    void CopyFrom(const Canvas& source, const image::Rect& from) { Changed(surface_.CopyFrom(source.surface_, from)); }

    // Mouse events: x and y in the canvas's pixels, then the modifier keys.
    std::function<void(int32_t, int32_t, int32_t)> onMouseDown, onMouseUp, onMouseMove;

protected:
    // A backend that shows the canvas repaints `dirty` (and its own size).
    virtual void Changed(const image::Rect& dirty) { (void)dirty; }

private:
    image::Canvas surface_;
};

// ---------------------------------------------------------------- windows

enum class WindowState { Normal, Minimized };

class Window {
public:
    virtual ~Window() = default;
    virtual WindowHandle Handle() const = 0;
    virtual std::string Title() const = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual WindowState State() const = 0;
    virtual void SetState(WindowState state) = 0;
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetLeft(int value) = 0;
    virtual void SetTop(int value) = 0;
    virtual void SetWidth(int value) = 0;
    virtual void SetHeight(int value) = 0;
    // Closes the window: its about-to-be-destroyed handler runs, and no event
    // of the window or its units arrives afterwards. The backend frees the
    // window once the running handler has returned.
    virtual void Destroy() = 0;
    // The unit of that name in this window, or nullptr.
    virtual Unit* FindUnit(const std::string& name) = 0;

    // The user asks to close the window (close button, Alt+F4, Esc): false
    // keeps it open. Unset, the window closes.
    std::function<bool()> onCloseRequested;
    std::function<void()> onDestroying;
};

// ---------------------------------------------------------------- services

// The answer to a question with three choices (是 / 否 / 取消).
enum class Answer { Yes, No, Cancel };

class Platform {
public:
    virtual ~Platform() = default;

    // Process.
    // Creates the window and its units from the layout (parents before their
    // children), runs `created` once they exist, then shows the window.
    virtual Window& LoadWindow(const platform::WindowLayout& layout, const std::function<void(Window&)>& created) = 0;
    virtual void RunMessageLoop() = 0;
    // Handles every event already waiting, then returns.
    virtual void ProcessPendingEvents() = 0;
    virtual void RegisterCleanup(std::function<void()> cleanup) = 0;
    // Runs the registered clean-up and ends the process. Does not return on
    // Windows; the fake backend records the exit and unwinds to its driver.
    [[noreturn]] virtual void EndProgram(int exit_code) = 0;
    // The executable's directory, without a trailing backslash.
    virtual std::string RunDir() const = 0;

    // Screen.
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    virtual Point PointerPosition() const = 0;
    // The whole screen: top-down rows, every pixel opaque; empty when the
    // screen cannot be read. The picture is the backend's, refilled at every
    // call in the storage it then holds. A caller keeps a snapshot by
    // swapping it with a picture of its own whose storage it no longer needs,
    // so that snapshots of one size cost no allocation and no extra copy.
    virtual image::Picture& SnapshotScreen() = 0;
    // At least the part `area` of the screen (screen coordinates), taken as
    // SnapshotScreen takes it and in the same storage; `taken` is set to the
    // part of the screen that the picture shows. A backend that reads a part
    // of the screen for less than the whole reads just the part of `area` on
    // the screen; by default, the whole screen.
    virtual image::Picture& SnapshotScreenArea(const image::Rect& area, image::Rect& taken) {
        (void)area;
        image::Picture& whole = SnapshotScreen();
        taken = {0, 0, whole.width, whole.height};
        return whole;
    }

    // Windows of other programs and of ours.
    virtual void SetForegroundWindow(WindowHandle window) = 0;
    virtual void FlashWindow(WindowHandle window, bool invert) = 0;

    // Hot key: the receiver's feedback event fires on every press, anywhere.
    // Returns the key's id, or 0 when it cannot be had (another program holds it).
    virtual int32_t RegisterHotKey(WindowHandle owner, Label& receiver, uint32_t modifiers, uint32_t virtual_key) = 0;
    virtual bool RevokeHotKey(WindowHandle owner, int32_t id) = 0;

    // Files.
    virtual bool PathExists(const std::string& path) const = 0;
    virtual bool MakeDirectory(const std::string& path) = 0;
    virtual bool RemoveFile(const std::string& path) = 0;
    virtual std::optional<Bytes> ReadBytes(const std::string& path) const = 0;
    // The same for a file of at most `max_bytes`; a larger one is not read
    // (nullopt, as for a missing or unreadable file).
    virtual std::optional<Bytes> ReadSmallFile(const std::string& path, size_t max_bytes) const = 0;
    // Replaces the file's content (creating it).
    virtual bool WriteBytes(const std::string& path, const Bytes& bytes) = 0;
    // Creates the file with the bytes, only if nothing is at the path yet.
    // On failure it leaves no file of its own behind.
    virtual bool CreateNewFile(const std::string& path, const Bytes& bytes) = 0;
    // Renames `from` over `to`, replacing `to` if it exists.
    virtual bool MoveFileOver(const std::string& from, const std::string& to) = 0;
    // Sets the file's attributes to hidden and nothing else.
    virtual bool SetHiddenAttribute(const std::string& path) = 0;
    // A new file `dir` + "\" + `prefix` + a unique part + `suffix`, created
    // exclusively (never through an existing name or link) and held open
    // (see RandomAccessFile). Null on failure, with the reason in `error`.
    virtual std::unique_ptr<RandomAccessFile> CreateUniqueFile(const std::string& dir, const std::string& prefix,
                                                               const std::string& suffix, FileError& error) = 0;
    // Opens an existing file of ours, held as above. Null when another
    // process holds it, or when it cannot be opened.
    virtual std::unique_ptr<RandomAccessFile> OpenHeldFile(const std::string& path) = 0;
    // Writes all of `bytes` into a new unique file beside `path`, then moves
    // it to `path` in one step: replacing a file there (Existing::Replace)
    // or failing with FileError::Exists (Existing::Keep). A folder or device
    // at `path` is never replaced. On failure `path` is as it was and no
    // temporary file is left.
    virtual FileError WriteFileAtomically(const std::string& path, ByteSource& bytes, Existing existing) = 0;
    // Names of the files in `dir` that start with `prefix` and end with `suffix`.
    virtual std::vector<std::string> FindFiles(const std::string& dir, const std::string& prefix,
                                               const std::string& suffix) = 0;
    // The user's folder for temporary files, without a trailing backslash.
    virtual std::string TempDirectory() const = 0;

    // Text in code page 936. Encoding fails (nullopt) for text that the code
    // page cannot hold, rather than substituting other characters.
    virtual std::optional<std::string> ToCodePage936(const std::string& utf8) const = 0;
    // Decoding fails (nullopt) for bytes that are not valid code page 936.
    virtual std::optional<std::string> FromCodePage936(const std::string& bytes) const = 0;

    // Dialogs and the shell.
    virtual void ShowMessage(const std::string& text, uint32_t style, const std::string& title) = 0;
    // Modal question with the buttons 是, 否 and 取消; closing it any other
    // way answers Cancel.
    virtual Answer AskYesNoCancel(const std::string& text, const std::string& title) = 0;
    // Modal folder picker; the chosen directory, or "" when nothing was chosen.
    virtual std::string BrowseForFolder(const std::string& title) = 0;
    // Shows a directory in the file manager. Never runs or opens anything else.
    virtual void ShowFolder(const std::string& path) = 0;

    // Images.
    // BMP file to JPEG file at the given quality (1..100), in gray when asked.
    virtual bool ConvertBmpToJpeg(const std::string& bmp_path, const std::string& jpeg_path, bool grayscale,
                                  int quality) = 0;
    // Decodes an image file (JPEG or BMP) into a picture.
    virtual std::optional<image::Picture> DecodeImageFile(const std::string& path) = 0;

    // The skin library: loads `library_path` (a full path) and calls its
    // SkinH_AttachRes export. Returns false when it cannot be loaded or bound.
    virtual bool AttachSkin(const std::string& library_path, const uint8_t* skin, int32_t skin_size,
                            const char* text, int32_t a, int32_t b, int32_t c) = 0;
};

}  // namespace platform
