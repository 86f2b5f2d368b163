#pragma once

#include "app/project/timebase/TempoMap.h"

#include <optional>

namespace mirelo
{
/** Converts audio clip spans between ticks and frames through a tempo map. Results are empty for
    a sample rate that is not finite and positive or a value outside 64 bits; rounding is half
    away from zero. */
class AudioTimeConverter
{
public:
    AudioTimeConverter (TempoMap map, double sampleRate);

    std::optional<juce::int64> ticksToFrames (juce::int64 start, juce::int64 duration) const;
    std::optional<juce::int64> framesToTicks (juce::int64 start, juce::int64 frames) const;

private:
    TempoMap tempoMap;
    double sampleRate;
};

/** A trimmed audio clip: where it now starts, which source frames it plays and its tick length. */
struct TrimmedAudioClip
{
    juce::int64 start = 0;
    juce::int64 clipStart = 0;
    juce::int64 clipLength = 0;
    juce::int64 lengthTicks = 0;
};

/** Moves the start of an audio clip (start tick, clipStart, clipLength, source frames) towards
    requestedStart while the end stays put; at least one frame is kept and the start never goes
    below tick 0. Empty when the clip's window is not valid or a conversion fails. */
std::optional<TrimmedAudioClip> trimAudioClipStart (juce::int64 start, juce::int64 clipStart,
                                                    juce::int64 clipLength, juce::int64 sourceFrames,
                                                    juce::int64 requestedStart,
                                                    const AudioTimeConverter& converter);
} // namespace mirelo
