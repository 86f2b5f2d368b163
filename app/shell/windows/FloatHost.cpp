#include "app/shell/windows/FloatHost.h"

namespace mirelo
{
FloatHost::FloatHost (const juce::String& title, juce::Colour background)
    : Utf8TitledWindow (title, background, juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);
}

FloatHost::~FloatHost()
{
    // Nothing may call back into the owner while the window is going.
    onClose = nullptr;
    onActivated = nullptr;
    onDeactivated = nullptr;
}

void FloatHost::closeButtonPressed()
{
    if (onClose)
        onClose();
}

void FloatHost::activeWindowStatusChanged()
{
    const auto& callback = isActiveWindow() ? onActivated : onDeactivated;
    if (callback)
        callback();
}
} // namespace mirelo
