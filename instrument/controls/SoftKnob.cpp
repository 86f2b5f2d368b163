/*
 * Stacks a label, a rotary slider and an optional value text in one component bound to a plug-in
 * parameter. The slider draws only the dial; this component paints both texts in the strips that
 * resized() leaves free.
 */
#include "instrument/controls/SoftKnob.h"

#include "design/app/ControlProperties.h"
#include "design/tokens/Palette.h"

namespace corvane::plugin
{
namespace
{
// resized() and paint() both cut their strips with these heights, so the texts stay clear of the
// slider.
constexpr int labelHeight = 13;
constexpr int valueHeight = 14;
} // namespace

SoftKnob::SoftKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                    juce::String labelText, bool isBipolar, bool withValue)
    : label (std::move (labelText))
    , bipolar (isBipolar)
    , showValue (withValue)
{
    slider.getProperties().set (mirelo::properties::bipolar, bipolar);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    slider.setTitle (label);
    addAndMakeVisible (slider);
    // An unknown parameter id leaves the slider working but unbound.
    if (state.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            state, parameterId, slider);
    // The value text belongs to this component, not the slider, so it would go stale without this
    // repaint.
    slider.onValueChange = [this] { repaint(); };
}

SoftKnob::~SoftKnob() = default;

void SoftKnob::resized()
{
    auto area = getLocalBounds();
    // The minimum keeps the cuts within a very small component. At 60 × 80 with a value, 53 of the
    // height remain and the slider gets 52 × 45.
    area.removeFromTop (juce::jmin (area.getHeight(), labelHeight));
    if (showValue)
        area.removeFromBottom (juce::jmin (area.getHeight(), valueHeight));
    slider.setBounds (area.reduced (4));
}

void SoftKnob::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    g.setColour (mirelo::palette::muted);
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawText (label.toUpperCase(), area.removeFromTop (juce::jmin (area.getHeight(), labelHeight)),
                juce::Justification::centred, true);
    if (!showValue)
        return;
    g.setColour (mirelo::palette::text);
    g.setFont (juce::Font (11.0f));
    g.drawText (slider.getTextFromValue (slider.getValue()),
                area.removeFromBottom (juce::jmin (area.getHeight(), valueHeight)),
                juce::Justification::centred, true);
}
} // namespace corvane::plugin
