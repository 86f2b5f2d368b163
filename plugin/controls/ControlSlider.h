#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::kit
{
/** The slider of the kit: arrow keys step by the interval (a hundredth of the range without
    one, six times that with Shift), Home and End reach the limits, and each key press is one
    drag, so a bound attachment makes one gesture and one undo step of it. */
class ControlSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    bool keyPressed (const juce::KeyPress& key) override;
};
} // namespace corvane::kit
