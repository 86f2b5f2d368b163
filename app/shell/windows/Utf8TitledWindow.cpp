/*
 * Keeps the native window's UTF-8 name in step with the component's name by publishing it after
 * each event that can change either.
 */
#include "app/shell/windows/Utf8TitledWindow.h"

#include "platform/Utf8WindowName.h"

namespace mirelo
{
Utf8TitledWindow::Utf8TitledWindow (const juce::String& title, juce::Colour background, int buttons)
    : juce::DocumentWindow (title, background, buttons, true)
{
    // The base class made the native window before this class's overrides were in place.
    publishUtf8Name();
}

void Utf8TitledWindow::setName (const juce::String& newName)
{
    juce::DocumentWindow::setName (newName);
    publishUtf8Name();
}

void Utf8TitledWindow::addToDesktop (int windowStyleFlags, void* nativeWindowToAttachTo)
{
    // The base call comes first, as it makes the peer that the name is written to.
    juce::DocumentWindow::addToDesktop (windowStyleFlags, nativeWindowToAttachTo);
    publishUtf8Name();
}

void Utf8TitledWindow::publishUtf8Name()
{
    // Off the desktop there is no peer, and the name waits for addToDesktop.
    if (auto* peer = getPeer(); peer != nullptr)
        corvane::platform::setUtf8WindowName (peer->getNativeHandle(), getName().toStdString());
}
} // namespace mirelo
