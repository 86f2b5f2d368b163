/*
 * Marks a native X11 window with a property holding the number 1, and reads or removes that mark.
 * The property sits on the X server, so any client of the same display can see it.
 */
#include "platform/TextInputWindowMark.h"

#include "platform/X11Connection.h"

#include <X11/Xatom.h>

namespace corvane::platform
{
namespace
{
using x11::display;
using x11::ErrorTrap;
using x11::toWindow;

Atom markAtom (Display* d)
{
    // Interned once, through the first connection passed in, and reused for every later call.
    static const Atom atom = XInternAtom (d, textInputMarkName, False);
    return atom;
}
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
    // X errors arrive after the request returns, so success is known only after this round trip.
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
    // Asks for a single 32-bit unit from offset 0 and leaves the property in place.
    const auto status =
        XGetWindowProperty (d, toWindow (nativeWindow), markAtom (d), 0, 1, False, XA_CARDINAL, &actualType,
                            &actualFormat, &count, &bytesAfter, &data);
    bool marked = false;
    if (trap.sync() && status == Success && actualType == XA_CARDINAL && actualFormat == 32 && count == 1 &&
        data != nullptr)
        marked = *reinterpret_cast<const long*> (data) != 0;
    // Xlib allocates this buffer, so it is released even when the value was not accepted.
    if (data != nullptr)
        XFree (data);
    return marked;
}
} // namespace corvane::platform
