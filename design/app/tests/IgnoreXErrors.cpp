// Kept apart from the tests: Xlib's macros clash with GoogleTest's names.
#include <X11/Xlib.h>

namespace mirelo::testing
{
void ignoreXErrors()
{
    // JUCE installs no X error handler outside a standalone application, and a display
    // without a window manager lacks some of the atoms it sets on a new window.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
} // namespace mirelo::testing
