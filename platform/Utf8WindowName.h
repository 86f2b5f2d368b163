#pragma once

#include <string>

namespace corvane::platform
{
/** Sets a native window's UTF-8 names (_NET_WM_NAME and _NET_WM_ICON_NAME), which window managers
    prefer to WM_NAME, whose encoding loses characters such as the em dash. nativeWindow is the X11
    window id juce::ComponentPeer::getNativeHandle() returns. Returns false without a display or
    window. Message thread. */
bool setUtf8WindowName (void* nativeWindow, const std::string& utf8Name);

/** The window's _NET_WM_NAME, empty when it has none. Message thread. */
std::string utf8WindowName (void* nativeWindow);
} // namespace corvane::platform
