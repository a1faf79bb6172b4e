/*
 * Acts as a test double for the platform: windows, a queue of pending events, a clock, hot keys
 * and an in-memory file system sit in plain fields that tests set and read. Verbs such as Click,
 * Wait or Drag act as a user would, and most end with CollectDestroyed. Windows whose Destroy ran
 * are therefore deleted only once their callbacks have returned. Each dialog records what it was
 * asked, runs while_dialog_open and pending events through RunModal, then hands back the next
 * scripted answer. File calls check directories, read-only folders and disk_full against the files
 * map.
 */
#include "platform/fake/fake_platform.h"

#include <algorithm>

#include "image/bmp.h"
#include "platform/fake/fake_window.h"
#include "platform/posix/code_page.h"
#include "platform/posix/jpeg.h"

namespace fake {

std::string ParentOf(const std::string& path) {
    // A path without a backslash has an empty parent. "C:\app\x.bin" gives "C:\app", and "C:\a"
    // gives "C:", which the constructor makes a directory.
    size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

uint32_t CoordinatePixel(int x, int y, int frame) {
    // Alpha is always 0xFF, and the low eight bits of x, y and frame fill the three lower bytes.
    // x=300, y=5, frame=2 gives 0xFF2C0502, so coordinates repeat every 256.
    return 0xFF000000u | (uint32_t(x & 0xFF) << 16) | (uint32_t(y & 0xFF) << 8) | uint32_t(frame & 0xFF);
}

image::Picture CoordinateScreen(int width, int height, int frame) {
    image::Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.at(x, y) = CoordinatePixel(x, y, frame);
    return p;
}

FakePlatform::FakePlatform() {
    // The default screen ignores the time and reads screen_width and screen_height on each call,
    // so later changes to them take effect. Only the run_dir and temp_dir set at construction
    // become directories.
    screen = [this](int64_t) { return CoordinateScreen(screen_width, screen_height, 0); };
    directories.insert("C:");
    directories.insert(run_dir);
    directories.insert(temp_dir);
}

FakePlatform::~FakePlatform() = default;

// ------------------------------------------------------------------ windows

platform::Window& FakePlatform::LoadWindow(const platform::WindowLayout& layout,
                                           const std::function<void(platform::Window&)>& created) {
    windows_.push_back(std::make_unique<FakeWindow>(*this, layout));
    FakeWindow& w = *windows_.back();
    // created runs before shown is set, so a window destroyed inside it is never shown. It stays
    // in windows_ until the next CollectDestroyed.
    if (created) created(w);
    w.shown = !w.destroyed;
    return w;
}

FakeWindow* FakePlatform::MainWindow() {
    // Returns the first framed window still open, in order of creation.
    for (auto& w : windows_)
        if (!w->destroyed && w->layout.framed) return w.get();
    return nullptr;
}

FakeWindow* FakePlatform::WindowTitled(const std::string& title) {
    for (auto& w : windows_)
        if (!w->destroyed && w->title == title) return w.get();
    return nullptr;
}

std::vector<FakeWindow*> FakePlatform::OpenWindows() {
    std::vector<FakeWindow*> open;
    for (auto& w : windows_)
        if (!w->destroyed) open.push_back(w.get());
    return open;
}

void FakePlatform::CollectDestroyed() {
    // This deletes the FakeWindow objects, so any pointer taken earlier from OpenWindows,
    // MainWindow or WindowTitled dangles afterwards.
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [](auto& w) { return w->destroyed; }),
                   windows_.end());
}

void FakePlatform::RunMessageLoop() { ProcessPendingEvents(); }

void FakePlatform::ProcessPendingEvents() {
    // Each action is popped before it runs, so actions it posts run in the same call, first in
    // first out. A nested call drains the same queue.
    while (!pending_.empty()) {
        auto action = std::move(pending_.front());
        pending_.pop_front();
        action();
    }
}

void FakePlatform::Post(std::function<void()> action) { pending_.push_back(std::move(action)); }

void FakePlatform::RegisterCleanup(std::function<void()> cleanup) { cleanups_.push_back(std::move(cleanup)); }

void FakePlatform::EndProgram(int exit_code) {
    // Cleanups run in the order they were registered and are then cleared, so a second EndProgram
    // does not repeat them. The function never returns; it ends by throwing.
    for (auto& c : cleanups_) c();
    cleanups_.clear();
    cleanup_ran = true;
    throw ProgramEnded{exit_code};
}

void FakePlatform::RunModal() {
    // A dialog opened from while_dialog_open or from a pending event during a modal is still
    // recorded by its caller, but it does not run the hook or the queue again.
    if (in_modal_) return;
    in_modal_ = true;
    if (while_dialog_open) while_dialog_open();
    ProcessPendingEvents();
    in_modal_ = false;
}

// ------------------------------------------------------------------ verbs

void FakePlatform::Click(FakeWindow& window, const std::string& name) {
    platform::Unit* unit = window.FindUnit(name);
    if (!unit || !unit->Enabled()) return;
    if (auto* button = dynamic_cast<FakeButton*>(unit)) {
        if (button->onClick) button->onClick();
    } else if (auto* box = dynamic_cast<FakeCheckBox*>(unit)) {
        // Every radio box in the window is cleared, not just one group, before this one is
        // checked. onClick runs after the change, so the handler sees the new state.
        if (box->radio) {
            for (auto& other : window.units)
                if (auto* r = dynamic_cast<FakeCheckBox*>(other.get()); r && r->radio) r->checked = false;
            box->checked = true;
        } else {
            box->checked = !box->checked;
        }
        if (box->onClick) box->onClick();
    }
    CollectDestroyed();
}

void FakePlatform::PostClick(FakeWindow& window, const std::string& name) {
    // The handle is captured rather than the reference, because the window may be destroyed before
    // the event runs. A click posted for a window closed meanwhile does nothing.
    platform::WindowHandle handle = window.handle;
    Post([this, handle, name] {
        for (FakeWindow* w : OpenWindows())
            if (w->handle == handle) Click(*w, name);
    });
}

void FakePlatform::PressHotKey(uint32_t virtual_key) {
    // The lowest-numbered id for the key whose receiver has onFeedback wins, since the map is
    // ordered by id. The key goes in the high 16 bits, so 0x71 becomes 0x00710000.
    for (auto& [id, key] : hot_keys_)
        if (key.virtual_key == virtual_key && key.receiver->onFeedback) {
            key.receiver->onFeedback(id, static_cast<int32_t>(virtual_key << 16));
            break;
        }
    CollectDestroyed();
}

void FakePlatform::PostHotKey(uint32_t virtual_key) {
    Post([this, virtual_key] { PressHotKey(virtual_key); });
}

void FakePlatform::PressEsc(FakeWindow& window) {
    if (window.layout.esc_closes) ClickClose(window);
}

void FakePlatform::ClickClose(FakeWindow& window) {
    // The window is destroyed when it has no onCloseRequested or when that returns true.
    if (!window.onCloseRequested || window.onCloseRequested()) window.Destroy();
    CollectDestroyed();
}

void FakePlatform::Wait(int64_t ms) {
    // Each pass picks the earliest due tick across open windows, moves the clock to it and pushes
    // next_due on by one interval. It then runs the tick and any pending events, and the search
    // repeats so that ticks rescheduled within the wait are caught. For example, a timer with
    // interval 100 due at 100, and Wait(250) from 0, ticks at 100 and 200; the clock ends at 250
    // with the timer due at 300.
    int64_t end = now_ms + ms;
    for (;;) {
        // The earliest due tick of any running timer.
        FakeTimer* next = nullptr;
        for (FakeWindow* w : OpenWindows())
            for (auto& u : w->units)
                if (auto* t = dynamic_cast<FakeTimer*>(u.get()); t && t->interval > 0 && t->next_due <= end)
                    if (!next || t->next_due < next->next_due) next = t;
        if (!next) break;
        now_ms = next->next_due;
        next->next_due += next->interval;
        if (next->onTick) next->onTick();
        ProcessPendingEvents();
        CollectDestroyed();
    }
    now_ms = end;
}

namespace {
FakeCanvas* CanvasOf(FakeWindow& window, const std::string& name) {
    return dynamic_cast<FakeCanvas*>(window.FindUnit(name));
}
}  // namespace

void FakePlatform::MouseDown(FakeWindow& window, const std::string& canvas, int x, int y) {
    if (FakeCanvas* c = CanvasOf(window, canvas); c && c->onMouseDown) c->onMouseDown(x, y, 0);
    CollectDestroyed();
}

void FakePlatform::MouseMove(FakeWindow& window, const std::string& canvas, int x, int y) {
    // Only moves update pointer. Every mouse verb passes 0 as its third argument.
    pointer = {x, y};
    if (FakeCanvas* c = CanvasOf(window, canvas); c && c->onMouseMove) c->onMouseMove(x, y, 0);
    CollectDestroyed();
}

void FakePlatform::MouseUp(FakeWindow& window, const std::string& canvas, int x, int y) {
    if (FakeCanvas* c = CanvasOf(window, canvas); c && c->onMouseUp) c->onMouseUp(x, y, 0);
    CollectDestroyed();
}

void FakePlatform::Drag(FakeWindow& window, const std::string& canvas, int x1, int y1, int x2, int y2) {
    platform::WindowHandle handle = window.handle;
    // Openness is checked by handle because `window` may be deleted by a handler's
    // CollectDestroyed. The moves land on quarter points with integer division, so x going 0 to 10
    // passes through 2, 5, 7 and 10.
    auto still_open = [&] {
        for (FakeWindow* w : OpenWindows())
            if (w->handle == handle) return true;
        return false;
    };
    MouseDown(window, canvas, x1, y1);
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps && still_open(); ++i)
        MouseMove(window, canvas, x1 + (x2 - x1) * i / kSteps, y1 + (y2 - y1) * i / kSteps);
    if (still_open()) MouseUp(window, canvas, x2, y2);
}

bool FakePlatform::IsRegisteredHotKey(uint32_t virtual_key) const {
    for (auto& [id, key] : hot_keys_)
        if (key.virtual_key == virtual_key) return true;
    return false;
}

// ------------------------------------------------------------------ screen and windows

image::Picture& FakePlatform::SnapshotScreen() {
    // Every call refills and returns the same snapshot_, so a picture a caller still holds changes
    // with the next snapshot.
    const image::Picture shown = screen(now_ms);
    image::CopyOpaque(shown.pixels.data(), shown.width, shown.height, snapshot_);
    return snapshot_;
}

image::Picture& FakePlatform::SnapshotScreenArea(const image::Rect& area, image::Rect& taken) {
    // When area lies wholly off the screen, taken falls back to the whole screen. Copied pixels
    // are forced opaque.
    const image::Picture shown = screen(now_ms);
    const image::Rect whole{0, 0, shown.width, shown.height};
    taken = image::Intersect(area, whole);
    if (taken.empty()) taken = whole;  // wholly off the screen: the whole screen
    snapshot_.Reshape(taken.width, taken.height);
    image::CopyRect(shown, taken, snapshot_, 0);
    for (uint32_t& pixel : snapshot_.pixels) pixel |= 0xFF000000u;
    return snapshot_;
}

void FakePlatform::SetForegroundWindow(platform::WindowHandle window) { foreground_calls.push_back(window); }

void FakePlatform::FlashWindow(platform::WindowHandle window, bool) { flash_calls.push_back(window); }

int32_t FakePlatform::RegisterHotKey(platform::WindowHandle owner, platform::Label& receiver, uint32_t,
                                     uint32_t virtual_key) {
    // hot_key_taken makes every registration fail with 0. Ids count up from 0xC000 and are never
    // reused, and modifiers are ignored, so keys that differ only in modifiers collide.
    if (hot_key_taken) return 0;
    int32_t id = next_hot_key_id_++;
    hot_keys_[id] = {owner, &receiver, virtual_key};
    return id;
}

bool FakePlatform::RevokeHotKey(platform::WindowHandle owner, int32_t id) {
    auto it = hot_keys_.find(id);
    // Only the owner that registered an id can revoke it.
    if (it == hot_keys_.end() || it->second.owner != owner) return false;
    hot_keys_.erase(it);
    return true;
}

// ------------------------------------------------------------------ files

bool FakePlatform::PathExists(const std::string& path) const {
    return files.count(path) || directories.count(path);
}

bool FakePlatform::MakeDirectory(const std::string& path) {
    // The parent must already exist, so folders are never created recursively.
    if (PathExists(path) || !directories.count(ParentOf(path)) || read_only_dirs.count(ParentOf(path))) return false;
    directories.insert(path);
    return true;
}

bool FakePlatform::RemoveFile(const std::string& path) {
    if (read_only_dirs.count(ParentOf(path))) return false;
    hidden_files.erase(path);
    return files.erase(path) > 0;
}

std::optional<platform::Bytes> FakePlatform::ReadBytes(const std::string& path) const {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
}

std::optional<platform::Bytes> FakePlatform::ReadSmallFile(const std::string& path, size_t max_bytes) const {
    auto it = files.find(path);
    if (it == files.end() || it->second.size() > max_bytes) return std::nullopt;
    return it->second;
}

bool FakePlatform::CreateNewFile(const std::string& path, const platform::Bytes& bytes) {
    // When WriteBytes fails after leaving a partial file on a full disk, that file is erased, so a
    // failed creation leaves nothing behind.
    if (PathExists(path)) return false;
    if (WriteBytes(path, bytes)) return true;
    files.erase(path);
    return false;
}

bool FakePlatform::WriteBytes(const std::string& path, const platform::Bytes& bytes) {
    std::string dir = ParentOf(path);
    if (!directories.count(dir) || read_only_dirs.count(dir) || directories.count(path)) return false;
    // On a full disk the first half, rounded down, is stored and the call fails: 10 bytes leave 5,
    // and 1 byte leaves an empty file.
    if (disk_full) {
        // A full disk leaves whatever part fitted.
        files[path] = platform::Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2);
        return false;
    }
    files[path] = bytes;
    return true;
}

bool FakePlatform::MoveFileOver(const std::string& from, const std::string& to) {
    auto it = files.find(from);
    if (it == files.end() || !directories.count(ParentOf(to)) || read_only_dirs.count(ParentOf(to))) return false;
    files[to] = std::move(it->second);
    files.erase(from);
    hidden_files.erase(to);
    return true;
}

bool FakePlatform::SetHiddenAttribute(const std::string& path) {
    if (!files.count(path) || read_only_dirs.count(ParentOf(path))) return false;
    hidden_files.insert(path);
    return true;
}

void FakePlatform::PutFile(const std::string& path, const std::string& bytes) {
    files[path] = platform::Bytes(bytes.begin(), bytes.end());
}

std::string FakePlatform::FileText(const std::string& path) const {
    auto it = files.find(path);
    return it == files.end() ? std::string() : std::string(it->second.begin(), it->second.end());
}

// ------------------------------------------------------------------ text, dialogs, shell

std::optional<std::string> FakePlatform::ToCodePage936(const std::string& utf8) const {
    return platform::posix::Utf8ToCodePage936(utf8);
}

std::optional<std::string> FakePlatform::FromCodePage936(const std::string& bytes) const {
    return platform::posix::CodePage936ToUtf8(bytes);
}

void FakePlatform::ShowMessage(const std::string& text, uint32_t style, const std::string& title) {
    messages.push_back({text, title, style});
    RunModal();
}

platform::Answer FakePlatform::AskYesNoCancel(const std::string& text, const std::string& title) {
    // Questions are recorded with style 0, and the answer is taken only after the modal hook and
    // pending events have run.
    questions.push_back({text, title, 0});
    RunModal();
    if (question_answers.empty()) return platform::Answer::Cancel;
    platform::Answer answer = question_answers.front();
    question_answers.pop_front();
    return answer;
}

std::string FakePlatform::BrowseForFolder(const std::string&) {
    RunModal();
    if (folder_answers.empty()) return std::string();
    std::string answer = folder_answers.front();
    folder_answers.pop_front();
    return answer;
}

void FakePlatform::ShowFolder(const std::string& path) { shown_folders.push_back(path); }

// ------------------------------------------------------------------ images and skin

bool FakePlatform::ConvertBmpToJpeg(const std::string& bmp_path, const std::string& jpeg_path, bool grayscale,
                                    int quality) {
    // The request is recorded before the source is read, so failed conversions appear in
    // conversions too.
    conversions.push_back(bmp_path + " -> " + jpeg_path + (grayscale ? " gray " : " colour ") +
                          std::to_string(quality));
    auto bmp = ReadBytes(bmp_path);
    if (!bmp) return false;
    auto picture = image::DecodeBmp(bmp->data(), bmp->size());
    if (!picture) return false;
    auto jpeg = platform::posix::EncodeJpeg(*picture, grayscale, quality);
    return jpeg && WriteBytes(jpeg_path, *jpeg);
}

std::optional<image::Picture> FakePlatform::DecodeImageFile(const std::string& path) {
    auto bytes = ReadBytes(path);
    if (!bytes) return std::nullopt;
    // BMP is tried first, and anything it rejects goes to the JPEG decoder.
    if (auto bmp = image::DecodeBmp(bytes->data(), bytes->size())) return bmp;
    return platform::posix::DecodeJpeg(*bytes);
}

bool FakePlatform::AttachSkin(const std::string& library_path, const uint8_t* skin, int32_t skin_size,
                              const char* text, int32_t a, int32_t b, int32_t c) {
    // Bytes are copied only for a non-null pointer with a positive size, and a null text is
    // recorded as "<null>". The result is whether library_path exists as a file or a folder.
    SkinCall call;
    call.library_path = library_path;
    call.null_address = skin == nullptr;
    call.size = skin_size;
    if (skin && skin_size > 0) call.skin.assign(skin, skin + skin_size);
    call.text = text ? text : "<null>";
    call.a = a, call.b = b, call.c = c;
    skin_calls.push_back(std::move(call));
    return PathExists(library_path);
}

}  // namespace fake
