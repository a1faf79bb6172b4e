// The process side of the backend: the units' base style, LoadWindow, the
// main loop, clean-ups and EndProgram, RunDir, the hot key, and the
// foreground/flash calls on windows.
#include "platform/x11/x11_platform.h"

#include <gdk/gdkx.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace platform::x11 {

namespace {

// Sizes a theme would impose beyond the layout's rectangles, taken off; the
// font of Windows' units (9 points) and its check marks (13 pixels at 96
// dpi), at the screen's dpi. A skin's style sheet comes on top.
std::string UnitsCss(int dpi) {
    const std::string mark = std::to_string(platform::ScaleToDpi(13, dpi)) + "px";
    const std::string gap = std::to_string(platform::ScaleToDpi(3, dpi)) + "px";
    const std::string pad = std::to_string(platform::ScaleToDpi(2, dpi)) + "px";
    return ".tovrik-layout * { font-family: \"Microsoft YaHei\", \"WenQuanYi Micro Hei\", \"Noto Sans CJK SC\", "
           "sans-serif; font-size: 9pt; }\n"
           ".tovrik-layout button { min-height: 0; min-width: 0; padding: 0 " + pad + "; }\n"
           ".tovrik-layout checkbutton, .tovrik-layout radiobutton { min-height: 0; padding: 0; }\n"
           ".tovrik-layout check, .tovrik-layout radio { min-width: " + mark + "; min-height: " + mark +
           "; margin: 0 " + gap + " 0 0; }\n"
           ".tovrik-layout combobox button { padding: 0 " + pad + "; }\n"
           ".tovrik-layout combobox arrow { min-width: " + mark + "; min-height: " + mark + "; }\n"
           ".tovrik-layout .tovrik-white button { background-image: none; background-color: white; }\n";
}

// `path` made with every missing folder above it; true when it is a folder.
bool MakeFolders(const std::string& path) {
    for (size_t slash = 1; (slash = path.find('/', slash)) != std::string::npos; ++slash)
        mkdir(path.substr(0, slash).c_str(), 0755);
    mkdir(path.c_str(), 0755);
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The executable's folder, or where the user's data go when that folder
// cannot be written (an installed package).
std::string FindRunDir() {
    char exe[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", exe, PATH_MAX);
    std::string dir = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
    const size_t slash = dir.rfind('/');
    dir.resize(slash == std::string::npos ? 0 : slash);
    if (!dir.empty() && access(dir.c_str(), W_OK) == 0) return dir;
    // Installed where the user may not write: the program's folder among
    // the user's data.
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        data = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        data = std::string(home) + "/.local/share";
    if (data.empty()) return dir;
    const std::string own = data + "/tovrik";
    return MakeFolders(own) ? own : dir;
}

}  // namespace

X11Platform::X11Platform()
    : display_(gdk_x11_display_get_xdisplay(gdk_display_get_default())), screen_(display_), grab_(display_) {
    units_css_ = gtk_css_provider_new();
    gtk_css_provider_load_from_data(units_css_, UnitsCss(ScreenDpi()).c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(units_css_),
                                              kUnitsPriority);
    gdk_window_add_filter(nullptr, &X11Platform::FilterEvent, this);
}

X11Platform::~X11Platform() {
    gdk_window_remove_filter(nullptr, &X11Platform::FilterEvent, this);
    for (const auto& [id, hot_key] : hot_keys_) grab_.Release(hot_key.key);
    windows_.clear();
    retired_.clear();
    if (skin_css_) g_object_unref(skin_css_);
    g_object_unref(units_css_);
}

Window& X11Platform::LoadWindow(const platform::WindowLayout& layout, const std::function<void(Window&)>& created) {
    const bool first = windows_.empty();
    windows_.push_back(std::make_unique<GtkWindowed>(*this, layout));
    GtkWindowed* window = windows_.back().get();
    window->Create();
    // The skin's style sheet scopes itself to the main window.
    if (first) gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(window->window())), "tovrik");
    if (created) RunHandler([&] { created(*window); });
    window->Show();
    return *window;
}

GtkWindow* X11Platform::MainWindow() const {
    for (const auto& window : windows_)
        if (!window->destroyed()) return window->window();
    return nullptr;
}

GtkWindowed* X11Platform::WindowOf(WindowHandle handle) const {
    for (const auto& window : windows_)
        if (!window->destroyed() && window->Handle() == handle) return window.get();
    return nullptr;
}

void X11Platform::Retire(GtkWindowed* window) {
    for (auto it = hot_keys_.begin(); it != hot_keys_.end();) {
        if (it->second.owner != window->Handle()) {
            ++it;
            continue;
        }
        grab_.Release(it->second.key);
        it = hot_keys_.erase(it);
    }
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == window; });
    if (it == windows_.end()) return;
    retired_.push_back(std::move(*it));
    windows_.erase(it);
    // Nothing left to show: let RunMessageLoop return.
    if (windows_.empty() && gtk_main_level() > 0) gtk_main_quit();
}

void X11Platform::RunMessageLoop() {
    if (!windows_.empty()) gtk_main();
}

void X11Platform::ProcessPendingEvents() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void X11Platform::RegisterCleanup(std::function<void()> cleanup) { cleanups_.push_back(std::move(cleanup)); }

void X11Platform::EndProgram(int exit_code) {
    std::vector<std::function<void()>> cleanups;
    cleanups.swap(cleanups_);  // a clean-up that ends the program again finds none left
    for (auto& cleanup : cleanups)
        if (cleanup) cleanup();
    // As ExitProcess: no destructors of statics, which the routines still
    // reference; the server drops our grabs and windows with the connection.
    XFlush(display_);
    std::fflush(nullptr);
    _exit(exit_code);
}

std::string X11Platform::RunDir() const {
    if (run_dir_.empty()) run_dir_ = FindRunDir();
    return run_dir_;
}

void X11Platform::SetForegroundWindow(WindowHandle handle) {
    GtkWindowed* window = WindowOf(handle);
    if (!window) return;
    GtkWindow* gtk_window = window->window();
    // With the server's time, so that focus-stealing prevention lets it through.
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(gtk_window));
    if (gdk_window && GDK_IS_X11_WINDOW(gdk_window))
        gtk_window_present_with_time(gtk_window, gdk_x11_get_server_time(gdk_window));
    else
        gtk_window_present(gtk_window);
}

void X11Platform::FlashWindow(WindowHandle handle, bool invert) {
    if (GtkWindowed* window = WindowOf(handle)) gtk_window_set_urgency_hint(window->window(), invert ? TRUE : FALSE);
}

int32_t X11Platform::RegisterHotKey(WindowHandle owner, Label& receiver, uint32_t modifiers, uint32_t virtual_key) {
    const KeyGrab::Key key = grab_.FromVirtualKey(modifiers, virtual_key);
    // One key, one hot key, as on Windows.
    for (const auto& [id, hot_key] : hot_keys_)
        if (hot_key.key.key_code == key.key_code && hot_key.key.modifiers == key.modifiers) return 0;
    if (!grab_.Grab(key)) return 0;
    if (next_hot_key_ > 0xBFFF) next_hot_key_ = 1;
    const int32_t id = next_hot_key_++;
    hot_keys_[id] = HotKey{owner, &receiver, key, (virtual_key << 16) | (modifiers & 0xFFFF)};
    return id;
}

bool X11Platform::RevokeHotKey(WindowHandle owner, int32_t id) {
    auto it = hot_keys_.find(id);
    if (it == hot_keys_.end() || it->second.owner != owner) return false;
    grab_.Release(it->second.key);
    hot_keys_.erase(it);
    return true;
}

GdkFilterReturn X11Platform::FilterEvent(GdkXEvent* xevent, GdkEvent*, gpointer self) {
    auto* os = static_cast<X11Platform*>(self);
    const XEvent* event = static_cast<const XEvent*>(xevent);
    if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
    if (event->xkey.window != os->grab_.root()) return GDK_FILTER_CONTINUE;
    for (const auto& [id, hot_key] : os->hot_keys_) {
        if (!os->grab_.Matches(hot_key.key, event->xkey.keycode, event->xkey.state)) continue;
        if (event->type == KeyPress) os->OnHotKey(id);
        return GDK_FILTER_REMOVE;  // ours: no widget sees it
    }
    return GDK_FILTER_CONTINUE;
}

void X11Platform::OnHotKey(int32_t id) {
    auto it = hot_keys_.find(id);
    if (it == hot_keys_.end() || !WindowOf(it->second.owner)) return;
    auto handler = it->second.receiver->onFeedback;
    if (!handler) return;
    const int32_t detail = static_cast<int32_t>(it->second.detail);
    RunHandler([&] { handler(id, detail); });
}

void X11Platform::ReportFailure(const char* what) {
    if (reporting_) return;  // one message at a time; the dialog runs its own loop
    reporting_ = true;
    const std::string text = what ? std::string("操作未能完成：") + what : std::string("内存不足，操作未能完成。");
    ShowMessage(text + "\n正在录制的内容已保存在录制文件中，程序继续运行。", 0x10, "出错");
    reporting_ = false;
}

}  // namespace platform::x11
