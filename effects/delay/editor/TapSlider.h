#pragma once

#include "design/kit/LookAndFeel.h"
#include "plugin/Base.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledSliderAttachment.h"

namespace corvane::delay
{
/** The tap slider's look: a thin track and a round handle in the scene's theme colours. */
class TapLook : public kit::LookAndFeel
{
public:
    TapLook (const juce::var& sceneRoot, bool connected);

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

private:
    const juce::var& sceneRoot;
    const bool connected;
};

/** One vertical slider of the tap pattern, bound to a tap position; without a parameter it is
    drawn disabled and says so. Message thread. */
class TapSlider : public juce::Component
{
public:
    /** An empty parameter id makes an unconnected slider. */
    TapSlider (plugin::Base& processor, const juce::String& parameterId, juce::Rectangle<int> bounds,
               const juce::String& tooltip, const juce::var& sceneRoot);
    ~TapSlider() override;

    void resized() override;

    bool isConnected() const noexcept { return connected; }
    kit::ControlSlider& control() noexcept { return slider; }

private:
    const bool connected;
    TapLook look;
    kit::ControlSlider slider;
    kit::PolledSliderAttachmentPtr attachment;
};
} // namespace corvane::delay
