#pragma once

#include "app/views/plugin/KeyForwarding.h"

/** The message hook that catches keys inside plug-in editor windows, where the plug-in's own
    native child windows take them from the application. Windows only; message thread. */
namespace mirelo::key_forwarding
{
/** A plug-in editor window whose child windows the hook watches, with its keys. */
struct Registration
{
    juce::Component::SafePointer<juce::Component> window;
    ForwardedKeys keys;
};

#if JUCE_WINDOWS
/** Adds the registration; the first one installs the hook for the calling thread. */
void registerWindow (Registration& registration);

/** Removes the registration; the last one removes the hook. */
void unregisterWindow (Registration& registration);

bool isHookInstalled();

/** Releases the registration's held keys that are no longer down anywhere. */
void pollHeldKeys (Registration& registration);
#endif
} // namespace mirelo::key_forwarding
