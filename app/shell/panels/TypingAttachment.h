#pragma once

#include "app/shell/panels/MusicalTypingController.h"

namespace mirelo
{
/** The two callbacks of a plug-in editor window's key forwarder. */
struct ForwardedKeyCallbacks
{
    std::function<bool (const juce::KeyPress&)> keyDown, keyUp;
};

/** Keys caught inside the editor window's plug-in reach the typing controller as keys that the
    window holds until their release. The controller must outlive the window's forwarder. */
ForwardedKeyCallbacks forwardedKeyCallbacks (MusicalTypingController& typing, juce::Component& editorWindow);

/** The typing controller listens to a plug-in editor window's own keys and to those its plug-in
    takes; install passes the callbacks to the window's key forwarder. */
void attachTypingToEditorWindow (MusicalTypingController& typing, juce::Component& editorWindow,
                                 const std::function<void (ForwardedKeyCallbacks)>& install);
} // namespace mirelo
