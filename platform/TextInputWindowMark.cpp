#include "platform/TextInputWindowMark.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>

namespace corvane::platform
{
namespace
{
/** A display connection of our own: JUCE keeps its connection private, and X11 lets any client
    change a property of any window on the same server. Opened on first use, kept for the process. */
Display* display()
{
    static Display* const connection = XOpenDisplay (nullptr);
    return connection;
}

Atom markAtom (Display* d)
{
    static const Atom atom = XInternAtom (d, textInputMarkName, False);
    return atom;
}

Window toWindow (void* nativeWindow)
{
    return static_cast<Window> (reinterpret_cast<std::uintptr_t> (nativeWindow));
}

/** Catches the X errors of one request, such as a window that was destroyed meanwhile. Xlib's
    default handler would end the process; a host's handler gets its own errors back afterwards. */
class ErrorTrap
{
public:
    explicit ErrorTrap (Display* d)
        : display (d)
    {
        failed = false;
        previous = XSetErrorHandler (&ErrorTrap::handle);
    }

    ~ErrorTrap() { XSetErrorHandler (previous); }

    /** Waits for the server's answer and tells whether the requests since construction failed. */
    bool sync()
    {
        XSync (display, False);
        return !failed;
    }

private:
    static int handle (Display*, XErrorEvent*)
    {
        failed = true;
        return 0;
    }

    static inline bool failed = false;
    Display* display;
    XErrorHandler previous = nullptr;
};
} // namespace

bool setTextInputMark (void* nativeWindow)
{
    auto* d = display();
    if (d == nullptr || nativeWindow == nullptr)
        return false;

    const long value = 1; // format 32 properties travel as longs in Xlib
    ErrorTrap trap (d);
    XChangeProperty (d, toWindow (nativeWindow), markAtom (d), XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&value), 1);
    return trap.sync();
}

void clearTextInputMark (void* nativeWindow)
{
    auto* d = display();
    if (d == nullptr || nativeWindow == nullptr)
        return;

    ErrorTrap trap (d);
    XDeleteProperty (d, toWindow (nativeWindow), markAtom (d));
    trap.sync();
}

bool hasTextInputMark (void* nativeWindow)
{
    auto* d = display();
    if (d == nullptr || nativeWindow == nullptr)
        return false;

    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, bytesAfter = 0;
    unsigned char* data = nullptr;
    ErrorTrap trap (d);
    const auto status =
        XGetWindowProperty (d, toWindow (nativeWindow), markAtom (d), 0, 1, False, XA_CARDINAL, &actualType,
                            &actualFormat, &count, &bytesAfter, &data);
    bool marked = false;
    if (trap.sync() && status == Success && actualType == XA_CARDINAL && actualFormat == 32 && count == 1 &&
        data != nullptr)
        marked = *reinterpret_cast<const long*> (data) != 0;
    if (data != nullptr)
        XFree (data);
    return marked;
}
} // namespace corvane::platform
