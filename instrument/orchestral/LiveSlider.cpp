/*
 * Wraps a slider bound to one plug-in parameter, with an optional look of its own, and fills the
 * component's bounds with it.
 */
#include "instrument/orchestral/LiveSlider.h"

namespace corvane::orchestral
{
LiveSlider::LiveSlider (juce::AudioProcessorValueTreeState& tree, juce::RangedAudioParameter& parameter,
                        const juce::String& controlId, bool horizontal,
                        std::unique_ptr<juce::LookAndFeel> look)
    : ownLook (std::move (look))
{
    slider.setSliderStyle (horizontal ? juce::Slider::LinearHorizontal : juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setLookAndFeel (ownLook.get());
    const auto name = parameter.getName (100);
    slider.setName (name);
    slider.setTooltip (name);
    slider.setComponentID (controlId);
    slider.setWantsKeyboardFocus (true);
    // The slider works in the parameter's own units, so the normalised default is converted first.
    // An Alt-click resets as well as a double-click.
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()),
                                      juce::ModifierKeys::altModifier);
    addAndMakeVisible (slider);
    attachment = kit::makeSliderAttachment (tree, parameter.getParameterID(), slider);
}

LiveSlider::~LiveSlider()
{
    // The attachment goes while the slider still exists, and the slider drops its pointer to
    // ownLook before that look is destroyed.
    attachment.reset();
    slider.setLookAndFeel (nullptr);
}

void LiveSlider::resized()
{
    slider.setBounds (getLocalBounds());
}
} // namespace corvane::orchestral
