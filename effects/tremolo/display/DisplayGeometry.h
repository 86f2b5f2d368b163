#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace corvane::tremolo
{
/** The raw parameter values the wave display draws from. */
struct WaveShape
{
    float depth = 0.0f; ///< %
    float bias = 0.0f;  ///< %
    float phase = 0.0f; ///< degrees
    float shape = 0.0f; ///< choice index
};

/** Two oscillator cycles across the well (local coordinates, 1272 × 238): unity gain on the
    middle line y 123, silence at y 226, +6 dB at y 20. The right channel is drawn with an offset
    in cycles; a closed path runs along the foot of the well back to its start. */
juce::Path wavePath (const WaveShape& wave, double offsetCycles, bool closed);

/** The beat ruler's label of a step: "bar.beat" where the step starts on a whole beat, else
    empty (steps shorter than a beat); division is the choice index. */
juce::String rulerLabel (int step, int division);

/** The filled part of a meter, 0 .. 1, over the 60 dB below full scale. */
float meterFill (double level);

/** A meter after one tick of the editor's timer: the block's peak, or the last reading fallen by
    0.88 (about 1.1 dB), whichever is higher. */
double decayedMeter (double meter, double peak);

/** The key of what the meters and the playhead show: both meters in quarter decibels and the
    step in halves. */
std::uint64_t displayHash (double meterLeft, double meterRight, double currentStep);

/** The published step as the playhead shows it: nearest (halves to even), within 0 .. 15. */
int playheadStep (double currentStep);
} // namespace corvane::tremolo
