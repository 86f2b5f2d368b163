#pragma once

#include "effects/face/FaceLayers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace corvane::plugin
{
class StaticLayerCache;
}

// Included after the face controls, whose code names corvane::drawing as drawing.
namespace corvane::shimmer::drawing
{
/** The editor state that picks the face's variants, in their lookup order. */
struct LayerState
{
    int algorithm = 0;
    /** 1 while the modulation switch is off. */
    int modulation = 0;
    int ab = 0;

    std::vector<::corvane::drawing::VariantKey> keys() const;
};

/** Paints a canvas of size: the static layers through the cache, then the slots live. */
void backdrop (juce::Graphics& g, const LayerState& state, const ::corvane::drawing::SlotPainter& slotPainter,
               plugin::StaticLayerCache& cache, juce::Point<float> size);

/** The current theme's section of the overlay ("scene_json"): texts, targets, regions. */
juce::var overlay();

/** The stops' opacity at t: linear between the first stop at or past t and the one before it,
    the last stop's beyond them. The list must hold at least one stop. */
float fadeOpacity (const juce::var& stops, float t);

/** The third legend text: "Shimmer (+12)", "Shimmer (-3.5)"; the interval is the algorithm's
    own but for the plain Shimmer, which shifts by the interval parameter. */
juce::String shimmerLegend (int algorithm, float interval);

/** What the graph shows, in graph units. */
struct GraphData
{
    /** 0 decay, anything else frequency. */
    int view = 0;
    /** Input, reverb and shifted spectra in dB. */
    const std::array<std::array<float, 128>, 3>* spectra = nullptr;
    /** Rows of input, reverb and shifted levels, oldest first. */
    const std::vector<std::array<float, 3>>* history = nullptr;
    juce::String legend;
};

/** The graph in the face's "graph" transform: grid, scale labels, three series of gradient bars
    and the legend. Answers the bars drawn. */
int paintGraph (juce::Graphics& g, const GraphData& data);

/** What the live texts show in place of the written ones. */
struct TextSources
{
    std::function<juce::String (const juce::String& parameterId)> readout;
    std::function<float (const juce::String& parameterId)> raw;
    juce::String presetName;
    int view = 0;
};

/** Paints the overlay's texts that need painting: captions, readouts, the preset name and the
    view caption, each in its variant's colour. Answers the texts drawn. */
int paintTexts (juce::Graphics& g, const LayerState& state, const TextSources& sources);
} // namespace corvane::shimmer::drawing
