#pragma once
// Catches the X errors of a few requests instead of letting the installed
// handler (GDK's ends the program) see them: a temporary error handler,
// and XSync so that every error of the requests has arrived.
#include <X11/Xlib.h>

namespace platform::x11 {

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the server to handle every request so far; the first
    // error's code (BadAccess, ...) or Success. The trap stays set; made
    // last, it spares the destructor another round trip.
    int Check();

private:
    Display* display_;
    XErrorHandler previous_;
    int saved_code_;
    bool checked_ = false;  // no request since the last Check
};

}  // namespace platform::x11
