#pragma once

#include "app/shell/windows/Utf8TitledWindow.h"

#include <functional>

namespace mirelo
{
/** The window a floating workspace view lives in. It shows the view without owning it; what
    its close button and its activation mean is up to the owner. Message thread. */
class FloatHost : public Utf8TitledWindow
{
public:
    FloatHost (const juce::String& title, juce::Colour background);
    ~FloatHost() override;

    std::function<void()> onClose, onActivated, onDeactivated;

    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE (FloatHost)
};
} // namespace mirelo
