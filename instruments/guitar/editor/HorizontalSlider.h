#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::guitar
{
/** One parameter as a horizontal bar with a round thumb: press or drag to set it, double-click
    for its default, arrow keys to nudge it. Message thread. */
class HorizontalSlider : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** A parameter id the tree lacks leaves the slider inert. */
    HorizontalSlider (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                      juce::Colour fill, juce::Colour track, juce::Colour thumb);

    /** Moves the parameter by one hundredth of its range per step, in one gesture. */
    void nudge (float steps);

    /** New colours, as after a theme change. */
    void setColours (juce::Colour fill, juce::Colour track, juce::Colour thumb)
    {
        fillColour = fill;
        trackColour = track;
        thumbColour = thumb;
        repaint();
    }
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    void setFromPointer (float x);

    juce::RangedAudioParameter* parameter = nullptr;
    juce::Colour fillColour, trackColour, thumbColour;
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalSlider)
};
} // namespace corvane::guitar
