/*
 * Writes and reads a window's title as UTF-8 window properties over the connection from
 * x11::display. Both functions return early without a display or window, then hold an ErrorTrap
 * around their requests. X errors arrive later than the call that caused them, so the outcome
 * counts only after sync.
 */
#include "platform/Utf8WindowName.h"

#include "platform/X11Connection.h"

namespace corvane::platform
{
namespace
{
Atom atom (Display* d, const char* name)
{
    return XInternAtom (d, name, False);
}
} // namespace

bool setUtf8WindowName (void* nativeWindow, const std::string& utf8Name)
{
    auto* d = x11::display();
    if (d == nullptr || nativeWindow == nullptr)
        return false;

    const auto utf8 = atom (d, "UTF8_STRING");
    const auto* bytes = reinterpret_cast<const unsigned char*> (utf8Name.data());
    const auto length = static_cast<int> (utf8Name.size());
    x11::ErrorTrap trap (d);
    // Format 8 makes the length a count of bytes, not characters: a title of four letters, one of
    // them two bytes long, is sent as 5.
    for (const auto* property : { "_NET_WM_NAME", "_NET_WM_ICON_NAME" })
        XChangeProperty (d, x11::toWindow (nativeWindow), atom (d, property), utf8, 8, PropModeReplace, bytes,
                         length);
    return trap.sync();
}

std::string utf8WindowName (void* nativeWindow)
{
    auto* d = x11::display();
    if (d == nullptr || nativeWindow == nullptr)
        return {};

    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, bytesAfter = 0;
    unsigned char* data = nullptr;
    x11::ErrorTrap trap (d);
    // A title longer than 4096 bytes is read only in part; no title of ours comes close.
    const auto status =
        XGetWindowProperty (d, x11::toWindow (nativeWindow), atom (d, "_NET_WM_NAME"), 0, 1024, False,
                            atom (d, "UTF8_STRING"), &actualType, &actualFormat, &count, &bytesAfter, &data);
    std::string name;
    // For a window without the property, Xlib still returns Success but with format 0, so the
    // format test is what leaves the name empty.
    if (trap.sync() && status == Success && actualFormat == 8 && data != nullptr)
        name.assign (reinterpret_cast<const char*> (data), count);
    if (data != nullptr)
        XFree (data);
    return name;
}
} // namespace corvane::platform
