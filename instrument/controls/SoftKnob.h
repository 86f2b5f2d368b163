#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace corvane::plugin
{
/** A labelled rotary knob bound to one parameter of a processor's tree, showing its value
    under the face. A parameter id the tree lacks leaves it unbound. Message thread. */
class SoftKnob : public juce::Component
{
public:
    SoftKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::String label,
              bool bipolar, bool showValue);
    ~SoftKnob() override;

    juce::Slider& getSlider() { return slider; }
    bool isBound() const { return attachment != nullptr; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String label;
    bool bipolar = false;
    bool showValue = true;
    juce::Slider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
} // namespace corvane::plugin
