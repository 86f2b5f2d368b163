#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane::plugin
{
/** A placeholder over a feature that is not connected yet: disabled, never focused, with the
    tooltip "Not connected yet". It washes its area in the colour its owner supplies at half
    alpha, so the feature beneath reads as unavailable. Message thread. */
class DisabledHint : public juce::Component, public juce::SettableTooltipClient
{
public:
    using ColourSource = std::function<juce::Colour()>;

    /** Named text, with the accessible title text + ", not connected yet". */
    DisabledHint (const juce::String& text, ColourSource colourSource, float cornerRadius);

    void paint (juce::Graphics& g) override;

    ColourSource colour;
    float radius;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};
} // namespace corvane::plugin
