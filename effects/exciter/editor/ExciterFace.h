#pragma once

#include "effects/exciter/ExciterAnalysis.h"
#include "effects/face/FaceLayers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

namespace corvane::plugin
{
class StaticLayerCache;
}

namespace corvane::exciter::painting
{
/** The selection the face's variants follow. */
struct LayerState
{
    int mode = 0, target = 2, character = 0, view = 0, compareSlot = 0, autoGainOff = 0;

    /** The variant keys in the order the layers look them up. */
    std::vector<drawing::VariantKey> keys() const;
};

/** Everything one paint of the face reads. */
struct FaceState
{
    LayerState layers;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    /** Percent for low, high, excitement, harmonics and mix; Hz for the frequencies. */
    double low = 20.0, high = 65.0, excitement = 48.0, harmonics = 62.0, mix = 100.0;
    double bodyHz = 120.0, airHz = 8000.0, airLimit = 16000.0;
    const Analysis* analysis = nullptr;
    std::array<float, 2> peaks {};
    juce::String presetName;
    std::array<const juce::Component*, 2> sliders {};
};

inline constexpr int curvePoints = 241;
using Curve = std::array<float, curvePoints>;

/** Graph x of a frequency: 20 Hz at 60, 20 kHz at 770, logarithmic. */
float graphX (double hertz);
/** Graph y of a level: +12 dB at 30, -24 dB at 250, clamped to that range. */
float graphY (double decibels);

/** The synthetic resting spectrum, added air and response, as graph y. */
std::array<Curve, 3> responseCurves (const FaceState& state);

/** The output readout: "-inf dB" for no level or one below -99 dB, else one decimal and " dB". */
juce::String peakText (float peak);

/** The static layers from the cache under the backdrop key, then the slots live, then the texts. */
void paintFace (juce::Graphics& g, const FaceState& state, plugin::StaticLayerCache& cache);

/** Each named slot of the face. */
void paintSlot (juce::Graphics& g, const juce::String& name, const FaceState& state);
void paintGraph (juce::Graphics& g, const FaceState& state);
void paintBar (juce::Graphics& g, int index, const FaceState& state);
void paintMeter (juce::Graphics& g, int index, float peak);

/** The face's texts, live readouts and preset name included. */
void paintTexts (juce::Graphics& g, const FaceState& state);

/** What changes between parameter changes: the graph, bars and meters grown by 8 and the output
    readouts, in whole canvas units. */
std::vector<juce::Rectangle<int>> dirtyRegions();
} // namespace corvane::exciter::painting
