#pragma once

#include <X11/Xlib.h>

#include <cstdint>

namespace corvane::platform::x11
{
/** A display connection of our own: JUCE keeps its connection private, and X11 lets any client
    change a property of any window on the same server. Opened on first use, kept for the process;
    nullptr without a display. Message thread. */
Display* display();

inline Window toWindow (void* nativeWindow)
{
    return static_cast<Window> (reinterpret_cast<std::uintptr_t> (nativeWindow));
}

/** Catches the X errors of one request, such as a window that was destroyed meanwhile. Xlib's
    default handler would end the process; a host's handler gets its own errors back afterwards. */
class ErrorTrap
{
public:
    explicit ErrorTrap (Display* d);
    ~ErrorTrap();

    /** Waits for the server's answer and tells whether the requests since construction failed. */
    bool sync();

private:
    static int handle (Display*, XErrorEvent*);

    static inline bool failed = false;
    Display* connection;
    XErrorHandler previous = nullptr;
};
} // namespace corvane::platform::x11
