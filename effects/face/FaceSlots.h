#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::drawing
{
/** Draws element index of the face's "sliders" in "sliderStyle" at its parameter's normalised
    value: track ("height" thick through the middle when the style gives one), accent up to the
    value, thumb, and a focus ring while slider (may be null) has the keyboard focus. A "vertical"
    entry runs from the bottom up. The face must name only parameters of the tree. */
void paintSceneSlider (juce::Graphics& g, int index, juce::AudioProcessorValueTreeState& tree,
                       const juce::Component* slider);

/** Draws element index of the face's "meters" at a linear peak level: its "well", then "fill"
    from the bottom up, −60 dB empty and 0 dB full. */
void paintSceneMeter (juce::Graphics& g, int index, float level);

/** A level bar in dB clipped to a rounded box: body from the bottom in bodyColour up to a tenth
    below the level (−48 dB empty, 0 dB full), then a cap of at most a tenth in a darker gold. */
void paintCappedMeter (juce::Graphics& g, juce::Rectangle<float> bounds, float levelDb, float cornerRadius,
                       juce::Colour bodyColour);

/** The meter level's share of the bar: (dB + 60) / 60 clamped to 0 .. 1, dB floored at −120. */
float meterFraction (float level);

/** The editor area to repaint for all meters: their union grown by 4; (−4, −4, 8, 8) for none. */
juce::Rectangle<int> meterBounds();

/** The same for the "slot" layers named "graph". */
juce::Rectangle<int> graphLayerBounds();
} // namespace corvane::drawing
