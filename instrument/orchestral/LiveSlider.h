#pragma once

#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledSliderAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::orchestral
{
/** A slider bound to one parameter that fills the component, drawn by the product's look: named
    and tipped with the parameter's name, focusable, and returned to the parameter's default by a
    double-click or Alt-click. Message thread. */
class LiveSlider : public juce::Component
{
public:
    LiveSlider (juce::AudioProcessorValueTreeState& tree, juce::RangedAudioParameter& parameter,
                const juce::String& controlId, bool horizontal, std::unique_ptr<juce::LookAndFeel> look);
    ~LiveSlider() override;

    void resized() override;

    juce::Slider& control() { return slider; }

protected:
    const juce::LookAndFeel& look() const { return *ownLook; }

private:
    std::unique_ptr<juce::LookAndFeel> ownLook;
    kit::ControlSlider slider;
    kit::PolledSliderAttachmentPtr attachment;
};
} // namespace corvane::orchestral
