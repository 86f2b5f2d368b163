#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::filter
{
/** A paint description's colour: CSS text ("rgb(212, 220, 229)") or an ink object. */
juce::Colour inkOf (const juce::var& spec);

/** The response of the given settings drawn in a paint description's "graph" entry
    ("transform", "clip" "d", "styles"): background, grid, the fixed spectrum hump, the response
    and the cutoff handle, with a focus ring when focused. */
void paintGraph (juce::Graphics& g, const juce::var& graph, double cutoff, double resonance, int type,
                 int slope, bool focused);

/** One meter entry ("bounds", "border", "well", "grid", "borderInk") holding a linear peak: the
    well, a bar from the bottom over -48 .. 0 dB, the border. */
void paintMeter (juce::Graphics& g, const juce::var& meter, double value);

/** The union of the "slot" layers named "meter…" (empty ones left out), grown by 8 and rounded
    outwards: what a moving meter repaints. */
juce::Rectangle<int> meterArea (const juce::var& layers);

/** Depth's slider is live only while a modulation source is; mix's always. */
bool sliderIsActive (int index, int modulationActive);

/** A slider entry ("bounds") in "sliderStyle": the rounded track, the accent up to the value
    (normalised 0 .. 1), the thumb filled in "thumbFill" while active or else "thumbDisabled", and
    a focus ring. */
void paintSlider (juce::Graphics& g, const juce::var& style, const juce::var& slider, double value,
                  bool active, bool focused);
} // namespace corvane::filter
