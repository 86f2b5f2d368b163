#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirelo
{
/** A menu entry that cannot be chosen, drawn greyed, with a tooltip saying why. */
class DisabledMenuTooltipItem : public juce::PopupMenu::CustomComponent, public juce::SettableTooltipClient
{
public:
    DisabledMenuTooltipItem (juce::String text, const juce::String& tooltip);

    const juce::String& getText() const noexcept { return text; }

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics& g) override;

private:
    juce::String text;
};
} // namespace mirelo
