#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace corvane::guitar
{
class Processor;

/** The eight pattern step levels, "step1" to "step8", as columns to drag, with the playing step
    marked. Message thread. */
class StepBoard : public juce::Component, public juce::SettableTooltipClient
{
public:
    struct Style
    {
        bool bars = false;
        juce::Colour cell, track, fill, knob, dot, accent, rest, playhead;
    };

    static constexpr int steps = 8;

    StepBoard (Processor& guitar, juce::AudioProcessorValueTreeState& tree, Style look);

    /** New colours, as after a theme change. */
    void setStyle (Style look)
    {
        style = look;
        repaint();
    }
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The step the last paint marked as playing; -1 for none, -2 before the first paint. */
    int paintedStep() const { return lastPaintedStep; }

private:
    void setLevelFromPointer (float y);

    Processor& processor;
    std::array<juce::RangedAudioParameter*, steps> parameters {};
    Style style;
    int dragged = -1;
    int lastPaintedStep = -2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepBoard)
};
} // namespace corvane::guitar
