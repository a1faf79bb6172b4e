#pragma once
// An in-memory platform for tests. Implemented:
//  - windows and units from the layouts, behaving like the real ones: a
//    disabled unit ignores clicks, a check box toggles, radio buttons of a
//    window exclude each other, a timer ticks only while started;
//  - a clock advanced by the test, firing due timer ticks;
//  - a queue of pending events, run by ProcessPendingEvents (a nested pump);
//  - a scripted screen (a function of the time) and pointer position;
//  - an in-memory file system with directories, read-only folders and a
//    disk that can be made full;
//  - scripted dialog answers and a record of messages, shell and skin calls;
//  - code page 936 through iconv, JPEG through libjpeg.
// Verbs are named after what a person does: Click, PressHotKey, Wait, Drag.
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fake {

class FakeWindow;

// Thrown by EndProgram: the driver catches it where the process would end.
struct ProgramEnded {
    int exit_code;
};

struct SkinCall {
    std::string library_path;
    std::vector<uint8_t> skin;  // the bytes handed over, copied during the call
    bool null_address = false;
    int32_t size = 0;
    std::string text;
    int32_t a = 0, b = 0, c = 0;
};

struct Message {
    std::string text, title;
    uint32_t style;
};

class FakePlatform : public platform::Platform {
public:
    FakePlatform();
    ~FakePlatform() override;

    // ---- the script
    int screen_width = 64, screen_height = 48;
    // The screen at a given time (ms). Default: pixels encode their own (x, y).
    std::function<image::Picture(int64_t now_ms)> screen;
    platform::Point pointer;
    std::string run_dir = "C:\\app";
    // Answers of the save dialog, in order: a path, or "" for cancel.
    std::deque<std::string> save_dialog_answers;
    // Answers of the folder browser, in order ("" = nothing chosen).
    std::deque<std::string> folder_answers;
    // Answers to three-way questions, in order; none left answers Cancel.
    std::deque<platform::Answer> question_answers;
    // Runs while a modal dialog (save, folder, message) is open.
    std::function<void()> while_dialog_open;
    bool disk_full = false;
    std::set<std::string> read_only_dirs;
    std::string temp_dir = "C:\\temp";
    // Files another running copy of the program holds open.
    std::set<std::string> held_elsewhere;
    bool hot_key_taken = false;  // another program holds the key

    // ---- what happened
    std::vector<Message> messages;
    std::vector<Message> questions;  // three-way questions asked
    std::vector<std::string> shown_folders;
    std::vector<SkinCall> skin_calls;
    std::vector<platform::WindowHandle> foreground_calls, flash_calls;
    std::vector<std::string> save_dialogs_shown;  // title, filter, extension per show
    std::vector<std::string> conversions;  // "src -> dst gray|colour quality"
    std::map<std::string, platform::Bytes> files;
    std::set<std::string> directories;
    std::set<std::string> hidden_files;
    std::set<std::string> held_files;  // open through a RandomAccessFile of ours
    int64_t now_ms = 0;
    bool cleanup_ran = false;

    // ---- verbs
    FakeWindow* MainWindow();
    FakeWindow* WindowTitled(const std::string& title);
    std::vector<FakeWindow*> OpenWindows();
    // Clicks a unit (or presses its access key): ignored when disabled.
    void Click(FakeWindow& window, const std::string& unit);
    void PostClick(FakeWindow& window, const std::string& unit);
    void PressHotKey(uint32_t virtual_key = 0x71);
    void PostHotKey(uint32_t virtual_key = 0x71);
    void PressEsc(FakeWindow& window);
    // The close button (or Alt+F4).
    void ClickClose(FakeWindow& window);
    // Advances the clock, firing every timer tick that falls due.
    void Wait(int64_t ms);
    // Mouse on a canvas: press, moves, release.
    void MouseDown(FakeWindow& window, const std::string& canvas, int x, int y);
    void MouseMove(FakeWindow& window, const std::string& canvas, int x, int y);
    void MouseUp(FakeWindow& window, const std::string& canvas, int x, int y);
    void Drag(FakeWindow& window, const std::string& canvas, int x1, int y1, int x2, int y2);
    // Runs `action` as a pending event.
    void Post(std::function<void()> action);
    // Deletes windows whose Destroy ran (done after each verb).
    void CollectDestroyed();

    // Files: helpers for tests.
    void PutFile(const std::string& path, const std::string& bytes);
    std::string FileText(const std::string& path) const;
    bool IsRegisteredHotKey(uint32_t virtual_key) const;

    // ---- platform::Platform
    platform::Window& LoadWindow(const platform::WindowLayout& layout,
                                 const std::function<void(platform::Window&)>& created) override;
    void RunMessageLoop() override;
    void ProcessPendingEvents() override;
    void RegisterCleanup(std::function<void()> cleanup) override;
    [[noreturn]] void EndProgram(int exit_code) override;
    std::string RunDir() const override { return run_dir; }
    int ScreenWidth() const override { return screen_width; }
    int ScreenHeight() const override { return screen_height; }
    platform::Point PointerPosition() const override { return pointer; }
    image::Picture& SnapshotScreen() override;
    // Just the part of `area` on the screen, as the Windows backend reads it.
    image::Picture& SnapshotScreenArea(const image::Rect& area, image::Rect& taken) override;
    void SetForegroundWindow(platform::WindowHandle window) override;
    void FlashWindow(platform::WindowHandle window, bool invert) override;
    int32_t RegisterHotKey(platform::WindowHandle owner, platform::Label& receiver, uint32_t modifiers,
                           uint32_t virtual_key) override;
    bool RevokeHotKey(platform::WindowHandle owner, int32_t id) override;
    bool PathExists(const std::string& path) const override;
    bool MakeDirectory(const std::string& path) override;
    bool RemoveFile(const std::string& path) override;
    std::optional<platform::Bytes> ReadBytes(const std::string& path) const override;
    std::optional<platform::Bytes> ReadSmallFile(const std::string& path, size_t max_bytes) const override;
    bool WriteBytes(const std::string& path, const platform::Bytes& bytes) override;
    bool CreateNewFile(const std::string& path, const platform::Bytes& bytes) override;
    bool MoveFileOver(const std::string& from, const std::string& to) override;
    bool SetHiddenAttribute(const std::string& path) override;
    std::unique_ptr<platform::RandomAccessFile> CreateUniqueFile(const std::string& dir, const std::string& prefix,
                                                                 const std::string& suffix,
                                                                 platform::FileError& error) override;
    std::unique_ptr<platform::RandomAccessFile> OpenHeldFile(const std::string& path) override;
    platform::FileError WriteFileAtomically(const std::string& path, platform::ByteSource& bytes,
                                            platform::Existing existing) override;
    std::vector<std::string> FindFiles(const std::string& dir, const std::string& prefix,
                                       const std::string& suffix) override;
    std::string TempDirectory() const override { return temp_dir; }
    // Why a new file in `dir` cannot be written, or None.
    platform::FileError WriteErrorIn(const std::string& dir) const;
    std::optional<std::string> ToCodePage936(const std::string& utf8) const override;
    std::optional<std::string> FromCodePage936(const std::string& bytes) const override;
    void ShowMessage(const std::string& text, uint32_t style, const std::string& title) override;
    platform::Answer AskYesNoCancel(const std::string& text, const std::string& title) override;
    std::string BrowseForFolder(const std::string& title) override;
    void ShowFolder(const std::string& path) override;
    bool ConvertBmpToJpeg(const std::string& bmp_path, const std::string& jpeg_path, bool grayscale,
                          int quality) override;
    std::optional<image::Picture> DecodeImageFile(const std::string& path) override;
    bool AttachSkin(const std::string& library_path, const uint8_t* skin, int32_t skin_size, const char* text,
                    int32_t a, int32_t b, int32_t c) override;

    platform::WindowHandle NewHandle() { return ++last_handle_; }
    void RunModal();  // what a modal dialog does while open

private:
    struct HotKey {
        platform::WindowHandle owner;
        platform::Label* receiver;
        uint32_t virtual_key;
    };
    std::vector<std::unique_ptr<FakeWindow>> windows_;
    std::deque<std::function<void()>> pending_;
    std::vector<std::function<void()>> cleanups_;
    std::map<int32_t, HotKey> hot_keys_;
    int32_t next_hot_key_id_ = 0xC000;
    platform::WindowHandle last_handle_ = 0x100;
    bool in_modal_ = false;
    image::Picture snapshot_;  // refilled by every SnapshotScreen
};

// The folder part of a backslash path.
std::string ParentOf(const std::string& path);

// A synthetic screen: each pixel encodes its own (x, y) and a frame number,
// so a wrong crop or a stale frame shows as wrong values.
image::Picture CoordinateScreen(int width, int height, int frame);
uint32_t CoordinatePixel(int x, int y, int frame);

}  // namespace fake
