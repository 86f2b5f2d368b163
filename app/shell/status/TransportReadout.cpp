/*
 * Turns a playhead in samples into the position, clock time, tempo and signature to display. In
 * pattern mode the sample position is wrapped first, and the ticks, the clock and the bar position
 * all derive from that wrapped value, so they cannot disagree.
 */
#include "app/shell/status/TransportReadout.h"

#include "app/views/common/SnapDivision.h"

#include <cmath>

namespace mirelo
{
namespace
{
juce::String clockText (juce::int64 position, double sampleRate)
{
    // A missing rate falls back to 48000 to avoid dividing by zero, and a negative position reads
    // as 0.
    const auto ms = std::max<juce::int64> (
        (juce::int64) ((double) position * 1000.0 / (sampleRate > 0.0 ? sampleRate : 48000.0)), 0);
    return juce::String::formatted ("%02d:%02d:%02d.%03d", (int) (ms / 3600000), (int) (ms / 60000 % 60),
                                    (int) (ms / 1000 % 60), (int) (ms % 1000));
}
} // namespace

TransportReadout computeTransportReadout (const TransportReadoutInput& in)
{
    static const TempoMap defaultTempo;
    static const MeterMap defaultMeter;
    const auto& tempoMap = in.tempoMap != nullptr ? *in.tempoMap : defaultTempo;
    const auto& meterMap = in.meterMap != nullptr ? *in.meterMap : defaultMeter;
    const bool hasRate = in.sampleRate > 0.0;

    TransportReadout out;
    out.position = in.playheadSample;
    // Adding the length before the second modulo keeps a negative playhead in range: with 96000
    // samples, -1 becomes 95999. An empty pattern is left unwrapped, as the modulo would divide by
    // zero.
    if (in.patternMode && in.patternLength > 0 && hasRate)
        if (const auto samples = tempoMap.ticksToSamples (in.patternLength, in.sampleRate); samples > 0)
            out.position = ((out.position % samples) + samples) % samples;
    out.ticks = hasRate ? tempoMap.samplesToTicks (out.position, in.sampleRate) : 0.0;

    const auto wholeTick = (juce::int64) std::max (std::floor (out.ticks), 0.0);
    // A tempo map with fewer than two segments gives way to the project's single tempo.
    out.tempo = tempoMap.getSegments().size() >= 2 ? tempoMap.bpmAtTick (wholeTick) : in.projectBpm;

    BarBeatTick place;
    if (!in.patternMode && meterMap.getEntries().size() >= 2)
    {
        const auto signature = meterMap.signatureAt (wholeTick);
        out.numerator = signature.num;
        out.denominator = signature.den;
        place = meterMap.barBeatTickAt ((double) wholeTick);
    }
    else
    {
        out.numerator = in.numerator;
        out.denominator = in.denominator;
        place = barBeatTickForSignature (out.ticks, in.numerator, in.denominator, in.ppq);
    }
    const auto sixteenth =
        snapDivisionTicks (SnapDivision::Sixteenth, in.ppq, out.numerator, out.denominator);
    // The tick counts from 0 within the beat, hence the added 1: tick 480 with sixteenths of 240
    // is the third.
    out.positionText = juce::String (place.bar) + "." + juce::String (place.beat) + "." +
                       juce::String (place.tick / sixteenth + 1);
    out.timeText = clockText (out.position, in.sampleRate);
    return out;
}
} // namespace mirelo
