#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirelo
{
/** A document window that also publishes its title as the X11 UTF-8 window name, so window
    managers show characters such as the em dash that WM_NAME loses. Every new native window
    (a title-bar switch makes one) gets the name again. Message thread. */
class Utf8TitledWindow : public juce::DocumentWindow
{
public:
    Utf8TitledWindow (const juce::String& title, juce::Colour background, int buttons);

    void setName (const juce::String& newName) override;
    void addToDesktop (int windowStyleFlags, void* nativeWindowToAttachTo = nullptr) override;

private:
    void publishUtf8Name();
};
} // namespace mirelo
