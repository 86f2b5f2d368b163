#pragma once

#include "effects/face/FrequencyHandle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace corvane::filter
{
/** The magnitude in dB of one type's analog prototype, warped as at 48 kHz whatever the host's
    rate, squared for slope 1 (two stages); never below -120 dB. */
double responseDb (double frequency, double cutoff, double resonance, int type, int slope);

/** A level to the graph's y: 0 dB at 50, boosts towards 20 and cuts towards 260. */
double dbToGraphY (double db);

/** The graph's x of a frequency: 20 Hz at 64, 20 kHz at 502. */
double graphXOf (double frequency);
/** The frequency at a graph x, the x kept within the 20 Hz .. 20 kHz span. */
double frequencyAtGraphX (double x);

/** How much of a meter's bar a linear peak fills: -48 dB empty to 0 dB full. */
double meterFraction (double value);

/** The cutoff readout: "800 Hz" and "999.5 Hz" below 1000, "1 kHz", "12.34 kHz" from there. */
juce::String cutoffText (double hertz);
/** The resonance an entry's text sets, clamped to 0.5 .. 4; nothing for a text without a digit. */
std::optional<float> typedResonance (const juce::String& text);

/** The cutoff handle over the graph: whole hertz steps of 199.8 (six with Shift), Home 20 Hz, End
    20 kHz, a double click back to 2400 Hz. */
class GraphHandle : public drawing::FrequencyHandle
{
public:
    GraphHandle();

    /** Puts the handle on the processor's response curve, drawn through graphToCanvas: it sits at
        the cutoff and sets "cutoff", within 20 Hz .. 20 kHz, as one gesture. The parameters are
        read at each call. */
    void connect (juce::AudioProcessor& processor, const juce::AudioProcessorValueTreeState& state,
                  juce::AffineTransform graphToCanvas);
};
} // namespace corvane::filter
