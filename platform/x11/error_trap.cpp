#include "platform/x11/error_trap.h"

namespace platform::x11 {
namespace {

// The first error since the innermost trap was set. Xlib calls the handler
// on the thread that reads the connection: the user-interface thread.
int g_first_error = Success;

int Record(Display*, XErrorEvent* event) {
    if (g_first_error == Success) g_first_error = event->error_code;
    return 0;
}

}  // namespace

ErrorTrap::ErrorTrap(Display* display) : display_(display), saved_code_(g_first_error) {
    // Errors of requests made before the trap belong to the handler before it.
    XSync(display_, False);
    g_first_error = Success;
    previous_ = XSetErrorHandler(Record);
}

ErrorTrap::~ErrorTrap() {
    if (!checked_) XSync(display_, False);
    XSetErrorHandler(previous_);
    g_first_error = saved_code_;
}

int ErrorTrap::Check() {
    XSync(display_, False);
    checked_ = true;
    return g_first_error;
}

}  // namespace platform::x11
