#pragma once

#include "design/kit/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::kit
{
/** The style of the component's kit look-and-feel, or the module's default plug-in style when it
    has none. */
const StyleContext& styleOf (const juce::Component& component);

/** Tooltips drawn in the style of the controls they describe, shown only while the tooltip
    switch of the appearance settings is on. Message thread. */
class TooltipWindow : public juce::TooltipWindow
{
public:
    explicit TooltipWindow (juce::Component* parent, int delayMs = 700);
    ~TooltipWindow() override;

    juce::String getTipFor (juce::Component& component) override;

private:
    std::unique_ptr<LookAndFeel> ownLookAndFeel;
};
} // namespace corvane::kit
