#include "testing/DisplayAtoms.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace corvane::testing
{
void prepareDisplayWithoutWindowManager()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;
    // Kept open to the end: the server forgets its atoms when its last client leaves.
    static Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    const char* names[] = { "WM_PROTOCOLS",        "WM_TAKE_FOCUS",   "WM_DELETE_WINDOW",
                            "_NET_WM_PING",        "WM_CHANGE_STATE", "WM_STATE",
                            "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",   "_NET_WM_STATE_HIDDEN" };
    for (const auto* name : names)
        XInternAtom (display, name, False);
    XSync (display, False);
}
} // namespace corvane::testing
