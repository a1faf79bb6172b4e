// Checks of the X11 backend's services against a real X server (Xvfb with a
// window manager, started by run_service_checks.sh): showing a folder, files
// under the routines' paths, code page 936, JPEG read back by ffmpeg, the
// screen snapshot against what another client drew and what ImageMagick
// reads, parts of the screen, the pointer, F2 from a focused xterm, a grab
// another client holds, the main window's client area and its units at
// their layout rectangles, Esc, the region window's canvas, pointer and
// drag, the question with three answers, message boxes and Enter in the
// save dialog. Prints one line per check and a closing "N passed, N
// failed"; exits non-zero on any failure, 77 when there is no display.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "image/bmp.h"
#include "image/canvas.h"
#include "platform/dpi_scale.h"
#include "platform/x11/key_grab.h"
#include "platform/x11/screen_reader.h"
#include "platform/x11/x11_platform.h"
#include "ui/layouts.h"

// After our headers: Xlib's macros (None) would clash with their names.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace {

using platform::x11::X11Platform;

int passed = 0, failed = 0;

void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
    ++(ok ? passed : failed);
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Runs the GTK loop until `done` or a generous bound; the checks never
// depend on how fast anything is.
bool PumpUntil(X11Platform& os, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        os.ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Three colour bands, so that a swapped channel or a flipped image shows.
constexpr uint32_t kBands[3] = {0xDC1E1E, 0x1EC828, 0x1428D2};

image::Picture Bands(int width, int height) {
    image::Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.at(x, y) = 0xFF000000u | kBands[y * 3 / height];
    return p;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// ------------------------------------------------------------------ the shell

// ShowFolder hands only directories to xdg-open: a stand-in first on PATH
// writes down what it was given. Run first, while the checks have no other
// child processes, so that "no child" means "nothing was started".
void ShowFolderChecks(X11Platform& os, const std::string& dir) {
    const std::string bin = dir + "/bin", log = dir + "/xdg-open.log", folder = dir + "/文件 夹";
    mkdir(bin.c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    {
        std::ofstream script(bin + "/xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log << "'; done\n";
    }
    chmod((bin + "/xdg-open").c_str(), 0755);
    std::ofstream(dir + "/run.sh") << "#!/bin/sh\ntouch " << dir << "/ran\n";
    chmod((dir + "/run.sh").c_str(), 0755);
    setenv("PATH", (bin + ":" + std::getenv("PATH")).c_str(), 1);

    int status = 0;
    const struct {
        const char* what;
        std::string path;
    } refused[] = {
        {"a program", dir + "/run.sh"},
        {"a missing path", dir + "/missing"},
        {"a relative path", "."},
    };
    for (const auto& c : refused) {
        os.ShowFolder(c.path);
        Check(waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD,
              std::string("ShowFolder starts nothing for ") + c.what);
    }
    os.ShowFolder(dir + "\\文件 夹");  // the routines' separator
    pid_t child = 0;
    for (int tries = 0; tries < 1000 && child == 0; ++tries) {
        child = waitpid(-1, &status, WNOHANG);
        if (child == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
    Check(child > 0 && Slurp(log) == std::string(uri) + "\n",
          "ShowFolder hands a folder to xdg-open as one file:// argument");
    g_free(uri);
    Check(!IsFile(dir + "/ran"), "the program was never run");
}

// ------------------------------------------------------------------ files and text

void FileChecks(X11Platform& os, const std::string& dir) {
    const std::string routines_dir = dir + "\\GIF";  // as the routines build it
    Check(os.MakeDirectory(routines_dir) && os.PathExists(routines_dir), "a folder under a backslash path is made");
    const std::string file = routines_dir + "\\配置.ini";
    const platform::Bytes abc{'a', 'b', 'c'};
    Check(os.WriteBytes(file, abc) && Slurp(dir + "/GIF/配置.ini") == "abc", "backslashes become folders on disk");
    Check(os.ReadSmallFile(file, 3) == abc && !os.ReadSmallFile(file, 2), "a file over the limit is not read");
    Check(!os.CreateNewFile(file, {'x'}) && os.ReadBytes(file) == abc, "a new file is not made over another");
    Check(os.SetHiddenAttribute(file) && os.ReadBytes(file) == abc && IsFile(dir + "/GIF/配置.ini"),
          "hiding a file succeeds and leaves it as it was");
    Check(!os.SetHiddenAttribute(routines_dir + "\\missing"), "hiding a missing file fails");
    const auto names = os.FindFiles(routines_dir, "配", ".ini");
    Check(names.size() == 1 && names[0] == "配置.ini", "files are found by prefix and suffix");
    Check(os.WriteBytes(file + ".new", {'n'}) && os.MoveFileOver(file + ".new", file) &&
              os.ReadBytes(file) == platform::Bytes{'n'},
          "a file is moved over another");
    char exe[4096] = {};
    const std::string self(exe, size_t(std::max<ssize_t>(0, readlink("/proc/self/exe", exe, sizeof exe - 1))));
    Check(os.RunDir() == self.substr(0, self.rfind('/')), "the run folder is the executable's, where it may write");
    setenv("TMPDIR", (dir + "/").c_str(), 1);
    Check(os.TempDirectory() == dir, "the temporary folder is $TMPDIR");
    unsetenv("TMPDIR");
    Check(os.TempDirectory() == "/tmp", "the temporary folder is /tmp without $TMPDIR");
}

void CodePageChecks(X11Platform& os) {
    // The bytes Windows writes for these texts in code page 936.
    const struct {
        const char* utf8;
        const char* cp936;
    } round_trips[] = {
        {"路径", "\xC2\xB7\xBE\xB6"},
        {"D:\\录像\\GIF", "D:\\\xC2\xBC\xCF\xF1\\GIF"},
        {"€", "\x80"},
        {"", ""},
    };
    for (const auto& c : round_trips) {
        const auto encoded = os.ToCodePage936(c.utf8);
        Check(encoded == std::string(c.cp936) && os.FromCodePage936(c.cp936) == std::string(c.utf8),
              std::string("code page 936 round trip of \"") + c.utf8 + "\"");
    }
    const char* unencodable[] = {"😀", "한국어 path", "bad \xFF utf-8"};
    for (const char* text : unencodable)
        Check(!os.ToCodePage936(text), std::string("refused, not replaced: \"") + text + "\"");
    const char* undecodable[] = {"\x81", "ok\xC2", "\xFF\xFF"};
    for (const char* bytes : undecodable) Check(!os.FromCodePage936(bytes), "broken code page 936 bytes are refused");
}

// ------------------------------------------------------------------ images

// The band colours of an image file as ffmpeg decodes it, one pixel per band.
bool FfmpegBands(const std::string& file, int width, int height, const char* format, int channels,
                 std::vector<uint32_t>& bands) {
    const std::string raw = file + ".raw";
    const std::string command = "ffmpeg -v error -y -i '" + file + "' -f rawvideo -pix_fmt " + format + " '" + raw + "'";
    if (std::system(command.c_str()) != 0) return false;
    const std::string bytes = Slurp(raw);
    if (bytes.size() != size_t(width) * height * channels) return false;
    bands.clear();
    for (int band = 0; band < 3; ++band) {
        const size_t at = (size_t(band * height / 3 + height / 6) * width + width / 2) * channels;
        uint32_t pixel = 0;
        for (int c = 0; c < 3; ++c) pixel = pixel << 8 | uint8_t(bytes[at + (channels == 1 ? 0 : c)]);
        bands.push_back(pixel);
    }
    return true;
}

void JpegChecks(X11Platform& os, const std::string& dir) {
    const image::Picture bands = Bands(48, 24);
    const std::string bmp = dir + "\\bands.bmp", jpeg = dir + "\\bands.jpg", gray = dir + "\\gray.jpg";
    Check(os.WriteBytes(bmp, image::EncodeBmp(bands)), "BMP written");
    std::vector<uint32_t> seen;
    Check(os.ConvertBmpToJpeg(bmp, jpeg, false, 90) && FfmpegBands(dir + "/bands.jpg", 48, 24, "rgb24", 3, seen) &&
              Near(seen[0], kBands[0], 16) && Near(seen[1], kBands[1], 16) && Near(seen[2], kBands[2], 16),
          "BMP to JPEG: ffmpeg reads the colours back");
    Check(os.ConvertBmpToJpeg(bmp, gray, true, 90) && FfmpegBands(dir + "/gray.jpg", 48, 24, "gray", 1, seen) &&
              seen[0] != seen[1] && seen[1] != seen[2],
          "BMP to gray JPEG: ffmpeg reads one channel of distinct grays");
    const auto decoded = os.DecodeImageFile(jpeg);
    Check(decoded && decoded->width == 48 && decoded->height == 24 && Near(decoded->at(24, 4), kBands[0], 16) &&
              Near(decoded->at(24, 20), kBands[2], 16),
          "a JPEG file decodes");
    Check(!os.ConvertBmpToJpeg(dir + "\\missing.bmp", jpeg, false, 90), "a missing BMP converts to nothing");
}

// ------------------------------------------------------------------ screen and pointer

// A window of another client showing the bands at a known place.
Window ShowBands(Display* painter, int left, int top, int width, int height) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;  // no window manager moves it
    attributes.background_pixel = 0;
    const int screen = DefaultScreen(painter);
    Window window = XCreateWindow(painter, DefaultRootWindow(painter), left, top, unsigned(width), unsigned(height), 0,
                                  CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                  &attributes);
    XSelectInput(painter, window, ExposureMask);
    XMapRaised(painter, window);
    // Drawn once the server shows it (the last Expose); not waited for beyond ten seconds.
    XEvent event;
    for (int tries = 0; tries < 1000; ++tries) {
        if (XCheckWindowEvent(painter, window, ExposureMask, &event) && event.xexpose.count == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    GC gc = XCreateGC(painter, window, 0, nullptr);
    for (int band = 0; band < 3; ++band) {
        XSetForeground(painter, gc, kBands[band]);
        XFillRectangle(painter, window, gc, 0, band * height / 3, unsigned(width), unsigned(height / 3));
    }
    XFreeGC(painter, gc);
    XSync(painter, False);
    (void)screen;
    return window;
}

bool ShowsBands(const image::Picture& screen, int left, int top, int width, int height) {
    if (screen.width < left + width || screen.height < top + height) return false;
    const image::Picture expected = Bands(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (screen.at(left + x, top + y) != expected.at(x, y)) return false;
    return true;
}

// The colour a pattern window shows at (x, y) of the screen: its place
// spelled out, so that a part read from anywhere else shows.
uint32_t PlaceColour(int x, int y) { return 0xFF000000u | uint32_t(y & 0xFFF) << 12 | uint32_t(x & 0xFFF); }

// A window of another client over the whole screen, each pixel its
// PlaceColour (a 24-bit TrueColor screen, as Xvfb's).
Window ShowPlaces(Display* painter, int width, int height) {
    Window window = ShowBands(painter, 0, 0, width, height);
    const int screen = DefaultScreen(painter);
    XImage* image = XCreateImage(painter, DefaultVisual(painter, screen), unsigned(DefaultDepth(painter, screen)),
                                 ZPixmap, 0, nullptr, unsigned(width), unsigned(height), 32, 0);
    image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) XPutPixel(image, x, y, PlaceColour(x, y) & 0xFFFFFF);
    GC gc = XCreateGC(painter, window, 0, nullptr);
    XPutImage(painter, window, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
    XFreeGC(painter, gc);
    XDestroyImage(image);
    XSync(painter, False);
    return window;
}

bool ShowsPlaces(const image::Picture& picture, const image::Rect& at) {
    if (picture.width != at.width || picture.height != at.height) return false;
    for (int y = 0; y < at.height; ++y)
        for (int x = 0; x < at.width; ++x)
            if (picture.at(x, y) != PlaceColour(at.left + x, at.top + y)) return false;
    return true;
}

std::string Describe(const image::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// A part of the screen is read on its own, through MIT-SHM and without it,
// cut to the screen; a part wholly off the screen gives the whole screen.
void PartChecks(X11Platform& os, Display* painter, int width, int height) {
    Window places = ShowPlaces(painter, width, height);
    const struct {
        const char* what;
        image::Rect area, taken;
    } parts[] = {
        {"inside", {203, 111, 61, 33}, {203, 111, 61, 33}},
        {"one pixel", {17, 9, 1, 1}, {17, 9, 1, 1}},
        {"at the top left corner", {0, 0, 100, 50}, {0, 0, 100, 50}},
        {"at the bottom right corner", {width - 90, height - 40, 90, 40}, {width - 90, height - 40, 90, 40}},
        {"off the left and top edges", {-30, -20, 130, 70}, {0, 0, 100, 50}},
        {"off the right and bottom edges", {width - 50, height - 30, 200, 100}, {width - 50, height - 30, 50, 30}},
        {"over the whole screen", {-5, -5, width + 10, height + 10}, {0, 0, width, height}},
        {"wholly off the screen", {width + 10, 0, 40, 40}, {0, 0, width, height}},
    };
    platform::x11::ScreenReader shm(painter), plain(painter);
    plain.DisableSharedMemory();
    for (const auto& c : parts) {
        image::Rect taken{1, 1, 1, 1};
        const image::Picture& part = os.SnapshotScreenArea(c.area, taken);
        Check(taken.left == c.taken.left && taken.top == c.taken.top && taken.width == c.taken.width &&
                  taken.height == c.taken.height && ShowsPlaces(part, c.taken),
              std::string("a part ") + c.what + " shows just that part of the screen (" + Describe(taken) + ")");
        image::Picture through_shm, through_get_image;
        image::Rect shm_taken, plain_taken;
        Check(shm.Snapshot(c.area, through_shm, shm_taken) && shm.UsedSharedMemory() &&
                  plain.Snapshot(c.area, through_get_image, plain_taken) && !plain.UsedSharedMemory() &&
                  ShowsPlaces(through_shm, c.taken) && ShowsPlaces(through_get_image, c.taken),
              std::string("a part ") + c.what + " reads the same through MIT-SHM and through XGetImage");
    }
    // The shared segment follows the part's size, and a whole snapshot
    // after parts is whole again.
    image::Picture whole;
    Check(shm.Snapshot(whole) && shm.UsedSharedMemory() && ShowsPlaces(whole, {0, 0, width, height}) &&
              ShowsPlaces(os.SnapshotScreen(), {0, 0, width, height}),
          "a whole snapshot after parts shows the whole screen");
    XDestroyWindow(painter, places);
    XSync(painter, False);
}

void ScreenChecks(X11Platform& os, Display* painter, const std::string& dir) {
    constexpr int kLeft = 203, kTop = 111, kWidth = 61, kHeight = 33;
    Window bands = ShowBands(painter, kLeft, kTop, kWidth, kHeight);
    const int width = DisplayWidth(painter, DefaultScreen(painter)), height = DisplayHeight(painter, DefaultScreen(painter));
    Check(os.ScreenWidth() == width && os.ScreenHeight() == height, "the screen size is the root window's");

    image::Picture& snapshot = os.SnapshotScreen();
    Check(snapshot.width == width && snapshot.height == height && ShowsBands(snapshot, kLeft, kTop, kWidth, kHeight),
          "the snapshot shows what another client drew, where it drew it");

    // ImageMagick reads the same screen on its own.
    const std::string raw = dir + "/root.rgb";
    bool same = std::system(("import -window root -depth 8 rgb:'" + raw + "'").c_str()) == 0;
    const std::string bytes = Slurp(raw);
    same = same && bytes.size() == size_t(width) * height * 3;
    for (int i = 0; same && i < width * height; ++i) {
        const uint32_t theirs = 0xFF000000u | uint32_t(uint8_t(bytes[3 * i])) << 16 |
                                uint32_t(uint8_t(bytes[3 * i + 1])) << 8 | uint8_t(bytes[3 * i + 2]);
        same = snapshot.pixels[size_t(i)] == theirs;
    }
    Check(same, "the snapshot equals ImageMagick's reading of the screen, pixel for pixel");

    platform::x11::ScreenReader shm(painter), plain(painter);
    plain.DisableSharedMemory();
    image::Picture through_shm, through_get_image;
    Check(shm.Snapshot(through_shm) && shm.UsedSharedMemory(), "snapshots go through MIT-SHM on a local server");
    Check(plain.Snapshot(through_get_image) && !plain.UsedSharedMemory() &&
              through_get_image.pixels == through_shm.pixels,
          "without MIT-SHM, XGetImage gives the same picture");
    XDestroyWindow(painter, bands);
    XSync(painter, False);
    PartChecks(os, painter, width, height);

    const platform::Point points[] = {{321, 123}, {0, 0}, {width - 1, height - 1}};
    for (const platform::Point& p : points) {
        XWarpPointer(painter, 0, DefaultRootWindow(painter), 0, 0, 0, 0, p.x, p.y);
        XSync(painter, False);
        const platform::Point at = os.PointerPosition();
        Check(at.x == p.x && at.y == p.y, "the pointer is where it was warped: " + std::to_string(p.x) + "," +
                                              std::to_string(p.y));
    }
}

// ------------------------------------------------------------------ windows and the hot key

// What shows of a widget, in `root`'s coordinates: its allocation cut to
// every ancestor that has a window of its own (which clips it).
image::Rect SeenRect(GtkWidget* widget, GtkWidget* root) {
    auto place = [root](GtkWidget* w) {
        GtkAllocation a;
        gtk_widget_get_allocation(w, &a);
        int x = 0, y = 0;
        gtk_widget_translate_coordinates(w, root, 0, 0, &x, &y);
        return image::Rect{x, y, a.width, a.height};
    };
    image::Rect seen = place(widget);
    for (GtkWidget* up = gtk_widget_get_parent(widget); up && up != root; up = gtk_widget_get_parent(up)) {
        if (gtk_widget_get_has_window(up)) seen = Intersect(seen, place(up));
    }
    return seen;
}

// Every widget inside `widget`, its own internal ones (a list's button and
// arrow) included.
void Descendants(GtkWidget* widget, std::vector<GtkWidget*>& into) {
    if (!GTK_IS_CONTAINER(widget)) return;
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer list) {
            static_cast<std::vector<GtkWidget*>*>(list)->push_back(child);
            Descendants(child, *static_cast<std::vector<GtkWidget*>*>(list));
        },
        &into);
}

// The parts of a unit that reach outside its rectangle (and so are cut
// off), by their CSS names.
std::string PartsOutside(GtkWidget* widget, int width, int height) {
    std::vector<GtkWidget*> parts;
    Descendants(widget, parts);
    std::string outside;
    for (GtkWidget* part : parts) {
        if (!gtk_widget_get_visible(part)) continue;
        GtkAllocation a;
        gtk_widget_get_allocation(part, &a);
        int x = 0, y = 0;
        gtk_widget_translate_coordinates(part, widget, 0, 0, &x, &y);
        if (x < 0 || y < 0 || x + a.width > width || y + a.height > height)
            outside += std::string(" ") + gtk_widget_path_iter_get_object_name(gtk_widget_get_path(part), -1);
    }
    return outside;
}

// The main window's units seen at their layout rectangles, cut to their
// group box as Windows cuts a child to its parent: a theme's minimum sizes
// would push them out of place, and the options laid out below the group
// box must not show.
void LayoutChecks(X11Platform& os, platform::Window& window) {
    const platform::WindowLayout& layout = ui::MainWindowLayout();
    const int dpi = static_cast<int>(gdk_screen_get_resolution(gdk_screen_get_default()) + 0.5);
    auto* top = reinterpret_cast<GtkWidget*>(window.Handle());
    // The list filled as the program fills it: its widest item is wider
    // than the list.
    auto* list = dynamic_cast<platform::DropDownList*>(window.FindUnit("组合框时钟周期"));
    for (int i = 1; i <= 10; ++i) list->AddItem(std::to_string(i * 100) + "毫秒");
    list->SetSelectedIndex(9);
    Check(PumpUntil(os, [&] { return gtk_widget_get_mapped(top) != FALSE; }), "the main window is shown");
    PumpUntil(os, [] { return gtk_events_pending() == FALSE; });
    // The client area of the Windows program under Wine, as xwininfo gives it.
    const struct {
        int dpi, width, height;
    } clients[] = {{96, 260, 134}, {144, 393, 205}};
    GdkWindow* client = gtk_widget_get_window(top);
    for (const auto& c : clients)
        if (c.dpi == dpi)
            Check(gdk_window_get_width(client) == c.width && gdk_window_get_height(client) == c.height,
                  "the client area is Windows' at " + std::to_string(dpi) + " dpi (" +
                      std::to_string(gdk_window_get_width(client)) + "x" +
                      std::to_string(gdk_window_get_height(client)) + ")");
    for (const platform::UnitLayout& unit : layout.units) {
        if (unit.kind == platform::UnitKind::Timer || unit.kind == platform::UnitKind::SaveDialog ||
            (unit.state & platform::kHidden))
            continue;
        image::Rect expected = platform::ScaledUnitRect(unit, dpi > 0 ? dpi : 96);
        if (unit.parent)
            for (const platform::UnitLayout& parent : layout.units)
                if (std::string(parent.name) == unit.parent) {
                    const image::Rect host = platform::ScaledUnitRect(parent, dpi > 0 ? dpi : 96);
                    expected.left += host.left;
                    expected.top += host.top;
                    expected = Intersect(expected, host);
                }
        if (expected.empty()) expected = {};
        auto* widget = reinterpret_cast<GtkWidget*>(window.FindUnit(unit.name)->Handle());
        image::Rect seen = SeenRect(widget, gtk_bin_get_child(GTK_BIN(top)));
        if (seen.empty()) seen = {};
        // Buttons, lists and frames draw a border round their rectangle:
        // all of it must fit. A check box's or label's text may be cut, as
        // Windows cuts it.
        GtkAllocation whole;
        gtk_widget_get_allocation(widget, &whole);
        const bool bordered = unit.kind == platform::UnitKind::Button ||
                              unit.kind == platform::UnitKind::DropDownList ||
                              unit.kind == platform::UnitKind::GroupBox;
        const image::Rect laid = platform::ScaledUnitRect(unit, dpi > 0 ? dpi : 96);
        const bool fits = !bordered || (whole.width == laid.width && whole.height == laid.height);
        const std::string outside = bordered ? PartsOutside(widget, laid.width, laid.height) : "";
        Check(fits && outside.empty() && seen.left == expected.left && seen.top == expected.top &&
                  seen.width == expected.width && seen.height == expected.height,
              std::string("unit ") + unit.name + " seen at its rectangle (" + std::to_string(seen.left) + "," +
                  std::to_string(seen.top) + " " + std::to_string(seen.width) + "x" + std::to_string(seen.height) +
                  ")" + (outside.empty() ? "" : ", cut off:" + outside));
    }
}

std::string Command(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// F2 reaches the receiver while an xterm has the focus, with or without the
// lock keys on; a grab of another client makes registering fail.
void HotKeyChecks(X11Platform& os, platform::Window& window, Display* painter) {
    auto* receiver = dynamic_cast<platform::Label*>(window.FindUnit("标签录像反馈"));
    int presses = 0;
    receiver->onFeedback = [&](int32_t, int32_t) { ++presses; };
    const int32_t id = os.RegisterHotKey(window.Handle(), *receiver, 0, 0x71);
    Check(id != 0, "F2 is registered");

    const pid_t xterm = fork();
    if (xterm == 0) {
        execlp("xterm", "xterm", "-geometry", "40x8+600+400", "-title", "focus-holder", static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string holder = Command("timeout 20 xdotool search --sync --onlyvisible --name '^focus-holder$' | head -1");
    std::system(("timeout 20 xdotool windowactivate --sync " + holder + " >/dev/null 2>&1").c_str());
    const std::string focused = Command("xdotool getwindowfocus");
    Check(!holder.empty() && focused == holder, "the xterm has the focus");

    const struct {
        const char* what;
        const char* locks;  // toggled before F2 and after it
    } cases[] = {{"no lock key", ""}, {"NumLock on", "Num_Lock"}, {"CapsLock on", "Caps_Lock"},
                 {"NumLock and CapsLock on", "Num_Lock Caps_Lock"}};
    for (const auto& c : cases) {
        const std::string locks = c.locks;
        if (!locks.empty()) std::system(("xdotool key " + locks).c_str());
        const int before = presses;
        std::system("xdotool key F2");
        Check(PumpUntil(os, [&] { return presses == before + 1; }) && Command("xdotool getwindowfocus") == holder,
              std::string("F2 pressed in the xterm reaches the receiver once, ") + c.what);
        if (!locks.empty()) std::system(("xdotool key " + locks).c_str());
    }

    platform::x11::KeyGrab other(painter);
    const auto f2 = other.FromVirtualKey(0, 0x71);
    Check(!other.Grab(f2), "another client cannot grab F2 while we hold it");
    Check(os.RevokeHotKey(window.Handle(), id), "F2 is revoked");
    Check(other.Grab(f2), "another client grabs F2 once we let it go");
    Check(os.RegisterHotKey(window.Handle(), *receiver, 0, 0x71) == 0,
          "registering F2 answers 0 while another client holds it");
    other.Release(f2);
    XSync(painter, False);
    const int32_t again = os.RegisterHotKey(window.Handle(), *receiver, 0, 0x71);
    Check(again != 0, "F2 is registered again once the other client let it go");
    Check(os.RegisterHotKey(window.Handle(), *receiver, 0, 0x71) == 0, "the same key is not registered twice");

    kill(xterm, SIGTERM);
    waitpid(xterm, nullptr, 0);
}

// Esc asks the routines whether the window may close, as on Windows, and
// Alt with an access key clicks its button.
void EscapeChecks(X11Platform& os, platform::Window& window) {
    int asked = 0;
    window.onCloseRequested = [&] {
        ++asked;
        return false;
    };
    auto* top = reinterpret_cast<GtkWidget*>(window.Handle());
    const std::string id = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(top)));
    std::system(("timeout 20 xdotool windowactivate --sync " + id + " >/dev/null 2>&1").c_str());
    PumpUntil(os, [&] { return gtk_window_is_active(GTK_WINDOW(top)) != FALSE; });
    std::system("xdotool key Escape");
    Check(PumpUntil(os, [&] { return asked == 1; }) && gtk_widget_get_visible(top),
          "Esc asks to close, and the window stays when the answer is no");

    // Access keys: Alt and the letter after '&' click the button.
    const struct {
        const char* unit;
        const char* keys;
    } access_keys[] = {{"按钮选择区域", "alt+x"}, {"按钮保存", "alt+s"}, {"按钮打开目录", "alt+o"}};
    for (const auto& c : access_keys) {
        auto* button = dynamic_cast<platform::Button*>(window.FindUnit(c.unit));
        int clicks = 0;
        button->onClick = [&] { ++clicks; };
        std::system((std::string("xdotool key ") + c.keys).c_str());
        Check(PumpUntil(os, [&] { return clicks == 1; }) && button->Caption().find("(&") != std::string::npos,
              std::string(c.keys) + " clicks " + button->Caption() + ", whose caption keeps its '&'");
        button->onClick = nullptr;
    }
}


// While a modal dialog runs its own loop: once the dialog of that title is
// the active window, `act` is called with it (keys are then sent to it). A
// dialog that never becomes active is asked to come forward, and after ten
// seconds closed, so that the check fails instead of waiting for ever.
struct DialogAction {
    std::string title;
    std::function<void(GtkWindow*)> act;
    bool done = false;
    int ticks = 0;
};

gboolean ActOnDialog(gpointer data) {
    auto* action = static_cast<DialogAction*>(data);
    const bool give_up = ++action->ticks > 200;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        const char* title = gtk_window_get_title(window);
        if (action->done || !GTK_IS_DIALOG(window) || !title || action->title != title) continue;
        if (gtk_window_is_active(window)) {
            action->done = true;
            action->act(window);
        } else if (give_up) {
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_NONE);
        } else if (action->ticks % 20 == 0) {
            gtk_window_present(window);
        }
    }
    g_list_free(windows);
    return action->done || give_up ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// The question with three answers as a user gives them: 是 and 否 by their
// access keys, 是 by Enter, anything that closes it otherwise is Cancel. Messages show
// the icon their style asks for.
void DialogChecks(X11Platform& os) {
    const struct {
        const char* keys;
        platform::Answer answer;
        const char* what;
    } answers[] = {
        {"alt+y", platform::Answer::Yes, "Alt+Y answers 是"},
        {"alt+n", platform::Answer::No, "Alt+N answers 否"},
        {"Return", platform::Answer::Yes, "Enter answers 是, the first button"},
        {"Escape", platform::Answer::Cancel, "Esc answers 取消"},
        {"alt+F4", platform::Answer::Cancel, "closing the box answers 取消"},
    };
    for (const auto& c : answers) {
        DialogAction action{"问题", [&](GtkWindow*) { std::system((std::string("xdotool key ") + c.keys).c_str()); }};
        g_timeout_add(50, ActOnDialog, &action);
        const platform::Answer answer = os.AskYesNoCancel("保存吗？", "问题");
        g_source_remove_by_user_data(&action);
        Check(action.done && answer == c.answer, c.what);
    }
    const struct {
        uint32_t style;
        GtkMessageType type;
    } messages[] = {{0x10, GTK_MESSAGE_ERROR}, {0x30, GTK_MESSAGE_WARNING}, {0x40, GTK_MESSAGE_INFO}};
    for (const auto& c : messages) {
        GtkMessageType shown = GTK_MESSAGE_OTHER;
        std::string text;
        DialogAction action{"通知", [&](GtkWindow* dialog) {
                                g_object_get(dialog, "message-type", &shown, nullptr);
                                gchar* primary = nullptr;
                                g_object_get(dialog, "text", &primary, nullptr);
                                text = primary ? primary : "";
                                g_free(primary);
                                std::system("xdotool key Return");
                            }};
        g_timeout_add(50, ActOnDialog, &action);
        os.ShowMessage("第一行\r\n第二行", c.style, "通知");
        g_source_remove_by_user_data(&action);
        Check(action.done && shown == c.type && text == "第一行\n第二行",
              "a message of style " + std::to_string(c.style) + " shows its icon and its lines; Enter closes it");
    }
}

// Whether a pop-up window (a completion list) is showing.
bool PopupShown() {
    bool shown = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next)
        if (gtk_window_get_window_type(GTK_WINDOW(item->data)) == GTK_WINDOW_POPUP &&
            gtk_widget_get_mapped(GTK_WIDGET(item->data)))
            shown = true;
    g_list_free(windows);
    return shown;
}

// A name typed in the save dialog and Enter: saved under that name, with
// the default extension, even where files in the folder begin with it.
void SaveDialogChecks(platform::Window& window, const std::string& dir) {
    const std::string folder = dir + "/saves";
    mkdir(folder.c_str(), 0755);
    for (const char* name : {"rec1.gif", "rec2.gif", "rec10.gif", "record.gif"}) std::ofstream(folder + "/" + name) << "x";
    auto* dialog = dynamic_cast<platform::SaveDialog*>(window.FindUnit("通用对话框1"));
    struct Typed {
        std::string text;
        bool popup = false, entered = false;
    } typed{folder + "/rec"};
    DialogAction action{"保存录象图片", [&](GtkWindow*) {
                            std::system(("xdotool type --delay 20 '" + typed.text + "'").c_str());
                            // Enter once the typing has been taken in, and a pop-up had its chance.
                            g_timeout_add(
                                1500,
                                [](gpointer data) {
                                    auto* t = static_cast<Typed*>(data);
                                    t->popup = PopupShown();
                                    t->entered = true;
                                    std::system("xdotool key Return");
                                    return G_SOURCE_REMOVE;
                                },
                                &typed);
                        }};
    g_timeout_add(50, ActOnDialog, &action);
    const bool saved = dialog->Show();
    g_source_remove_by_user_data(&action);
    Check(action.done && typed.entered && !typed.popup && saved && dialog->FileName() == folder + "/rec.gif",
          "a name typed in the save dialog and Enter save under it, with no completion list in the way (" +
              (saved ? dialog->FileName() : std::string("not saved")) + ")");
}

// The region window as the routines open it: full screen at the top left,
// showing a picture through the canvas (channels in order, repainted where
// a line is drawn), a crosshair over it, a drag reported in the canvas's
// pixels, and Esc closing it.
void RegionChecks(X11Platform& os) {
    const int width = os.ScreenWidth(), height = os.ScreenHeight();
    platform::Canvas* canvas = nullptr;
    platform::Point down{-1, -1}, up{-1, -1}, moved{-1, -1};
    bool released = false, destroyed = false;
    platform::Window& window = os.LoadWindow(ui::RegionWindowLayout(), [&](platform::Window& w) {
        w.SetLeft(0);
        w.SetTop(0);
        w.SetHeight(height);
        w.SetWidth(width);
        canvas = dynamic_cast<platform::Canvas*>(w.FindUnit("画板1"));
        canvas->SetWidth(w.Width());
        canvas->SetHeight(w.Height());
        canvas->SetBackground(Bands(width, height));
        canvas->onMouseDown = [&](int32_t x, int32_t y, int32_t) { down = {x, y}; };
        canvas->onMouseMove = [&](int32_t x, int32_t y, int32_t) { moved = {x, y}; };
        canvas->onMouseUp = [&](int32_t x, int32_t y, int32_t) {
            up = {x, y};
            released = true;
        };
        w.onDestroying = [&] { destroyed = true; };
    });
    auto* top = reinterpret_cast<GtkWidget*>(window.Handle());
    auto shown = [&](int x, int y, uint32_t colour) { return os.SnapshotScreen().at(x, y) == (0xFF000000u | colour); };
    Check(PumpUntil(os, [&] {
              return gtk_widget_get_mapped(top) && shown(2, 2, kBands[0]) && shown(width / 2, height / 2, kBands[1]) &&
                     shown(width - 1, height - 1, kBands[2]);
          }),
          "the region window covers the screen and shows the canvas's picture, channels in order");
    canvas->DrawLine(0, 3, width - 1, 3);
    Check(PumpUntil(os, [&] { return shown(width / 2, 3, 0x000000) && shown(width / 2, 4, kBands[0]); }),
          "a line drawn on the canvas is repainted, and only the line");

    GdkWindow* canvas_window = gtk_widget_get_window(reinterpret_cast<GtkWidget*>(canvas->Handle()));
    GdkCursor* cursor = canvas_window ? gdk_window_get_cursor(canvas_window) : nullptr;
    Check(cursor && gdk_cursor_get_cursor_type(cursor) == GDK_CROSSHAIR, "the pointer over it is a crosshair");

    std::system("xdotool mousemove 100 120 mousedown 1 mousemove 200 180 mousemove 301 251 mouseup 1");
    Check(PumpUntil(os, [&] { return released; }) && down.x == 100 && down.y == 120 && moved.x == 301 &&
              moved.y == 251 && up.x == 301 && up.y == 251,
          "a drag arrives in the canvas's pixels: press, moves, release");

    const std::string id = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(top)));
    std::system(("timeout 20 xdotool windowactivate --sync " + id + " >/dev/null 2>&1").c_str());
    std::system("xdotool key Escape");
    Check(PumpUntil(os, [&] { return destroyed; }), "Esc closes the region window");
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);  // every line out, even if the run is cut short
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no X display: nothing checked\n");
        return 77;
    }
    char dir_template[] = "/tmp/tovrik-x11-checks-XXXXXX";
    const std::string dir = mkdtemp(dir_template);
    Display* painter = XOpenDisplay(nullptr);
    {
        X11Platform os;
        ShowFolderChecks(os, dir);
        FileChecks(os, dir);
        CodePageChecks(os);
        JpegChecks(os, dir);
        ScreenChecks(os, painter, dir);
        platform::Window& window = os.LoadWindow(ui::MainWindowLayout(), nullptr);
        LayoutChecks(os, window);
        HotKeyChecks(os, window, painter);
        EscapeChecks(os, window);
        RegionChecks(os);
        DialogChecks(os);
        SaveDialogChecks(window, dir);
    }
    XCloseDisplay(painter);
    std::system(("rm -rf '" + dir + "'").c_str());
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
