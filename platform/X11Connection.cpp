/*
 * Opens one display connection on first use and turns X errors into a flag: an ErrorTrap resets
 * the flag, installs its handler and puts the earlier one back when destroyed.
 */
#include "platform/X11Connection.h"

namespace corvane::platform::x11
{
Display* display()
{
    static Display* const connection = XOpenDisplay (nullptr);
    return connection;
}

ErrorTrap::ErrorTrap (Display* d)
    : connection (d)
{
    failed = false;
    previous = XSetErrorHandler (&ErrorTrap::handle);
}

ErrorTrap::~ErrorTrap()
{
    XSetErrorHandler (previous);
}

bool ErrorTrap::sync()
{
    XSync (connection, False);
    return !failed;
}

int ErrorTrap::handle (Display*, XErrorEvent*)
{
    failed = true;
    return 0;
}
} // namespace corvane::platform::x11
