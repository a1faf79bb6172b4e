// Entry point of the native program: GTK on an X11 display, the X11
// platform, handed to the routines. Without an X server (a Wayland session
// without XWayland, no DISPLAY) the program says so and ends: it could only
// record black screens.
#include "platform/x11/x11_platform.h"
#include "program/program.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// After our headers: Xlib's macros (None) would clash with their names.
#include <X11/Xlib.h>

namespace {

const char kNoXServer[] =
    "tovrik 需要 X11 显示服务器（或 Wayland 下的 XWayland）才能录制屏幕，但无法连接到显示 \"%s\"。\n"
    "tovrik needs an X11 display server (or XWayland under Wayland) to record the screen, "
    "and cannot reach display \"%s\".\n";

[[noreturn]] void NoXServer() {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, kNoXServer, display ? display : "", display ? display : "");
    // Say it in a window too, where GTK finds a display of another kind.
    if (gtk_init_check(nullptr, nullptr)) {
        GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                                                   "tovrik 需要 X11 显示服务器（或 XWayland）才能录制屏幕。");
        gtk_window_set_title(GTK_WINDOW(dialog), "tovrik");
        gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
    }
    std::exit(2);
}

// GTK on the X11 display; false when there is none.
bool OpenX11Display(int& argc, char**& argv) {
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) return false;
    XCloseDisplay(probe);
    gdk_set_allowed_backends("x11");
    // Canvases show the screen's own pixels, and the layout scales itself by
    // the screen's dpi, as on Windows: GDK's whole-window scaling (a HiDPI
    // session's factor 2) would double both again. GDK reads it when it
    // opens the display; programs we start get the user's own setting.
    const char* scale = std::getenv("GDK_SCALE");
    const std::string user_scale = scale ? scale : "";
    g_setenv("GDK_SCALE", "1", TRUE);
    // GDK titles its hidden client-leader window with the application's
    // name, by default the program's: "tovrik", the main window's title.
    // Left untitled, it is never taken for the main window by whoever looks
    // windows up by title.
    g_set_application_name("");
    const bool opened = gtk_init_check(&argc, &argv);
    if (scale)
        g_setenv("GDK_SCALE", user_scale.c_str(), TRUE);
    else
        g_unsetenv("GDK_SCALE");
    return opened;
}

}  // namespace

int main(int argc, char** argv) {
    if (!OpenX11Display(argc, argv)) NoXServer();
    // Static: the routines keep references to it until the process ends.
    static platform::x11::X11Platform os;
    program::RunProgram(os);
}
