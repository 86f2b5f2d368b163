/*
 * Connects a plug-in editor window to the typing controller, as a key listener and through a pair
 * of forwarder callbacks.
 */
#include "app/shell/panels/TypingAttachment.h"

namespace mirelo
{
ForwardedKeyCallbacks forwardedKeyCallbacks (MusicalTypingController& typing, juce::Component& editorWindow)
{
    // Once the window is deleted, presses are still handled, with a null origin.
    juce::Component::SafePointer<juce::Component> window (&editorWindow);
    return { [&typing, window] (const juce::KeyPress& key)
             { return typing.forwardKeyDown (key, window.getComponent()); },
             [&typing] (const juce::KeyPress& key)
             {
                 typing.forwardKeyUp (key);
                 return true;
             } };
}

void attachTypingToEditorWindow (MusicalTypingController& typing, juce::Component& editorWindow,
                                 const std::function<void (ForwardedKeyCallbacks)>& install)
{
    typing.attachTo (editorWindow);
    // Without an installer the window is attached all the same, just with no forwarder.
    if (install != nullptr)
        install (forwardedKeyCallbacks (typing, editorWindow));
}
} // namespace mirelo
