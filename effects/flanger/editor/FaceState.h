#pragma once

#include "effects/face/FaceLayers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace corvane::flanger::drawing
{
/** The face's layer state, also its variant keys in this order. The base layers show mode 0
    (through-zero), polarity 0, shape 0, voicing 1 and stereo 1. */
struct LayerState
{
    int mode = 0;     ///< 0 through-zero, 1 classic, 2 tape, 3 multi-stage
    int polarity = 0; ///< 0 positive, 1 negative feedback, 2 inverted wet
    int shape = 0;    ///< 0 sine, 1 triangle, 2 square, 3 saw, 4 random
    int sync = 0;
    int view = 0; ///< 0 comb response, 1 time view
    int ab = 0;   ///< the compare slot, 0 A, 1 B
    int voicing = 1;
    int stereo = 1;
    int gain = 0;

    /** "mode", "polarity", "shape", "sync", "view", "ab", "voicing", "stereo", "gain". */
    std::vector<corvane::drawing::VariantKey> keys() const;
};

/** The state from the parameters' raw values (choices rounded, switches on above 0.5), the
    graph view and the compare slot. Message thread. */
LayerState layerStateOf (const juce::AudioProcessorValueTreeState& parameters, int view, int compareSlot);

/** A knob or mix readout: the value at 3 decimals with its unit, the cuts in kHz from 1000 Hz. */
juce::String valueText (const juce::String& parameterId, double value);

/** The stage count of a "stages" choice and the face's up-down mark: "4 ⌃⌄". */
juce::String stagesText (double choice);

/** "Stereo Offset", two blanks, the value and " %". */
juce::String stereoOffsetText (double value);
} // namespace corvane::flanger::drawing
