// Kept apart from the tests: Xlib's macros clash with GoogleTest's and JUCE's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>

namespace mirelo::testing
{
/** The width the window's _NET_WM_ICON property starts with, 0 without one. */
long nativeWindowIconWidth (void* nativeHandle)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr || nativeHandle == nullptr)
        return 0;
    long width = 0;
    const auto property = XInternAtom (display, "_NET_WM_ICON", True);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (property != 0 &&
        XGetWindowProperty (display, (Window) (std::uintptr_t) nativeHandle, property, 0, 2, False,
                            XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count >= 2)
        width = reinterpret_cast<long*> (data)[0];
    if (data != nullptr)
        XFree (data);
    XCloseDisplay (display);
    return width;
}
} // namespace mirelo::testing
