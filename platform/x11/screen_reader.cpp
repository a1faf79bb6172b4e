/*
 * Reads the screen's pixels into opaque pictures. The screen is the primary XRandR monitor clipped
 * to the root window, or else the whole root window. Snapshot clips the requested area to the
 * screen, moves it by the screen's origin and passes it to Read. Read tries MIT-SHM through one
 * shared segment kept while the part's size stays the same, then falls back to XGetImage. Convert
 * turns either image into 32-bit pixels, copying the common layout row by row and unpacking any
 * other masks pixel by pixel; a failed attach turns shared memory off for later reads.
 */
#include "platform/x11/screen_reader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "image/canvas.h"
#include "platform/x11/error_trap.h"

namespace platform::x11 {
namespace {

// The shift that brings a channel mask's lowest bit to bit 0, and its width.
void MaskShape(unsigned long mask, int& shift, int& bits) {
    // A zero mask leaves both at 0, so Channel then yields 0 for that channel.
    shift = bits = 0;
    if (mask == 0) return;
    while (!(mask & 1)) mask >>= 1, ++shift;
    while (mask & 1) mask >>= 1, ++bits;
}

// Scales a channel of `bits` width to 8 bits: wider channels drop their low bits, narrower ones
// are multiplied by 255/(2^bits-1), rounded. For 5 bits, 31 gives (7905+15)/31 = 255 and 16 gives
// 4095/31 = 132.
uint32_t Channel(unsigned long pixel, int shift, int bits) {
    if (bits == 0) return 0;
    const uint32_t value = static_cast<uint32_t>((pixel >> shift) & ((1ul << bits) - 1));
    return bits >= 8 ? value >> (bits - 8) : (value * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
}

// The pixels of an image in a picture, opaque.
void Convert(const XImage& image, image::Picture& into);

}  // namespace

struct ScreenReader::Shm {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
};

namespace {

// XRRGetMonitors, which Bounds uses, needs RandR 1.5 or later.
bool HasMonitors(Display* display) {
    int event_base, error_base, major = 0, minor = 0;
    return XRRQueryExtension(display, &event_base, &error_base) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 5));
}

}  // namespace

ScreenReader::ScreenReader(Display* display)
    : display_(display),
      shm_available_(XShmQueryExtension(display) == True),
      monitors_available_(HasMonitors(display)) {}

ScreenReader::~ScreenReader() { DetachShm(); }

image::Rect ScreenReader::Root() const {
    ::Window root;
    int x, y;
    unsigned w = 0, h = 0, border, depth;
    // A failed query yields an empty rectangle, which makes Snapshot fail.
    if (!XGetGeometry(display_, DefaultRootWindow(display_), &root, &x, &y, &w, &h, &border, &depth)) w = h = 0;
    return {0, 0, static_cast<int>(w), static_cast<int>(h)};
}

image::Rect ScreenReader::Bounds() const {
    if (monitors_available_) {
        int count = 0;
        // Only active monitors are listed; if several are marked primary, the last one listed
        // wins.
        XRRMonitorInfo* monitors = XRRGetMonitors(display_, DefaultRootWindow(display_), True, &count);
        image::Rect primary;
        for (int i = 0; i < count; ++i)
            if (monitors[i].primary) primary = {monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
        if (monitors) XRRFreeMonitors(monitors);
        // A monitor reaching beyond the root window (while the screen's mode
        // changes) is read only where the root window is.
        if (!primary.empty()) return image::Intersect(primary, Root());
    }
    return Root();
}

bool ScreenReader::Pointer(int& x, int& y) const {
    ::Window root, child;
    int win_x, win_y;
    unsigned mask;
    // The root and window coordinates are not used; only the root-relative x and y matter.
    if (XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &win_x, &win_y, &mask) != True)
        return false;
    const image::Rect screen = Bounds();
    // Root coordinates become screen coordinates, so a pointer left of or above the primary
    // monitor gives negative values.
    x -= screen.left;
    y -= screen.top;
    return true;
}

void ScreenReader::DisableSharedMemory() {
    DetachShm();
    shm_available_ = false;
}

bool ScreenReader::AttachShm(int width, int height) {
    // XShmGetImage fills the whole shared image, so the segment is reused only for a part of
    // exactly the same size.
    if (shm_ && shm_->image->width == width && shm_->image->height == height) return true;
    DetachShm();
    auto shm = std::make_unique<Shm>();
    const int screen = DefaultScreen(display_);
    shm->image = XShmCreateImage(display_, DefaultVisual(display_, screen),
                                 static_cast<unsigned>(DefaultDepth(display_, screen)), ZPixmap, nullptr,
                                 &shm->segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!shm->image) return false;
    XShmSegmentInfo& segment = shm->segment;
    // The image was created without data; its bytes_per_line, which includes row padding, sizes
    // the segment.
    segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(shm->image->bytes_per_line) * height, IPC_CREAT | 0600);
    // (char*)-1 is shmat's failure value, used here as "not mapped" for every later check.
    segment.shmaddr = reinterpret_cast<char*>(-1);
    if (segment.shmid >= 0) segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    bool attached = segment.shmaddr != reinterpret_cast<char*>(-1);
    if (attached) {
        // A server on another machine cannot reach the segment: BadAccess.
        ErrorTrap trap(display_);
        attached = XShmAttach(display_, &segment) && trap.Check() == Success;
    }
    // Marked for removal now: it goes away with the last detach, also when
    // the process is killed.
    if (segment.shmid >= 0) shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
        // Data is cleared first so that XDestroyImage does not free the shared mapping itself.
        shm->image->data = nullptr;
        XDestroyImage(shm->image);
        // Any failed attach switches shared memory off for the rest of the reader's life, so later
        // reads use XGetImage directly.
        shm_available_ = false;
        return false;
    }
    shm->image->data = segment.shmaddr;
    shm_ = std::move(shm);
    return true;
}

void ScreenReader::DetachShm() {
    if (!shm_) return;
    {
        ErrorTrap trap(display_);
        XShmDetach(display_, &shm_->segment);
    }
    // The server's detach is requested before the client unmaps its side.
    shmdt(shm_->segment.shmaddr);
    shm_->image->data = nullptr;
    XDestroyImage(shm_->image);
    shm_.reset();
}

bool ScreenReader::Snapshot(image::Picture& into) {
    image::Rect taken;
    return Snapshot({}, into, taken);
}

bool ScreenReader::Snapshot(const image::Rect& area, image::Picture& into, image::Rect& taken) {
    const image::Rect screen = Bounds();
    // For example, area {-10,-10,20,20} on a 1920×1080 screen becomes {0,0,10,10}; an empty or
    // off-screen area becomes the whole screen.
    taken = image::Intersect(area, {0, 0, screen.width, screen.height});
    if (taken.empty()) taken = {0, 0, screen.width, screen.height};
    // Reset on every snapshot, so UsedSharedMemory describes only the latest one.
    used_shm_ = false;
    if (!taken.empty() && Read({screen.left + taken.left, screen.top + taken.top, taken.width, taken.height}, into))
        return true;
    taken = {};
    into.clear();
    return false;
}

bool ScreenReader::Read(const image::Rect& part, image::Picture& into) {
    const ::Window root = DefaultRootWindow(display_);
    // The part must lie inside the root window: both reads fail on coordinates outside it.
    if (shm_available_ && AttachShm(part.width, part.height)) {
        ErrorTrap trap(display_);
        if (XShmGetImage(display_, root, shm_->image, part.left, part.top, AllPlanes) && trap.Check() == Success) {
            used_shm_ = true;
            Convert(*shm_->image, into);
            return true;
        }
    }
    ErrorTrap trap(display_);
    XImage* image = XGetImage(display_, root, part.left, part.top, static_cast<unsigned>(part.width),
                              static_cast<unsigned>(part.height), AllPlanes, ZPixmap);
    // X errors arrive asynchronously; the trap's check catches a BadMatch that still returned no
    // image.
    const bool read = image && trap.Check() == Success;
    if (read) Convert(*image, into);
    if (image) XDestroyImage(image);
    return read;
}

namespace {

void Convert(const XImage& image, image::Picture& into) {
    // The pixels can be used as uint32_t only when the server's byte order matches this process's.
    const bool native_order = (image.byte_order == LSBFirst) == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    if (image.bits_per_pixel == 32 && native_order && image.red_mask == 0xFF0000 && image.green_mask == 0xFF00 &&
        image.blue_mask == 0xFF) {
        // The common case: the rows are a picture's pixels already.
        if (image.bytes_per_line == image.width * 4) {
            image::CopyOpaque(reinterpret_cast<const uint32_t*>(image.data), image.width, image.height, into);
            return;
        }
        into.Reshape(image.width, image.height);
        for (int y = 0; y < image.height; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(image.data + static_cast<size_t>(y) * image.bytes_per_line);
            uint32_t* out = into.pixels.data() + static_cast<size_t>(y) * image.width;
            // The unused top byte is forced to 0xFF so every pixel is opaque.
            for (int x = 0; x < image.width; ++x) out[x] = row[x] | 0xFF000000u;
        }
        return;
    }
    // Any other true-colour layout (16-bit screens, other channel orders).
    int rs, rb, gs, gb, bs, bb;
    MaskShape(image.red_mask, rs, rb);
    MaskShape(image.green_mask, gs, gb);
    MaskShape(image.blue_mask, bs, bb);
    into.Reshape(image.width, image.height);
    XImage& readable = const_cast<XImage&>(image);  // XGetPixel takes no const image
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // XGetPixel handles any depth and byte order, at the cost of one call per pixel.
            const unsigned long pixel = XGetPixel(&readable, x, y);
            into.at(x, y) = 0xFF000000u | Channel(pixel, rs, rb) << 16 | Channel(pixel, gs, gb) << 8 |
                            Channel(pixel, bs, bb);
        }
}

}  // namespace

}  // namespace platform::x11
