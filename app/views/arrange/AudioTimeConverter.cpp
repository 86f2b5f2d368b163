/*
 * Converts between ticks and frames and uses both directions to trim the start of an audio clip.
 * With several tempo segments a length depends on where it lies, so it is measured between two
 * absolute positions; otherwise plain arithmetic on the length is enough. Failures travel as empty
 * optionals, and the trim stops at the first one it can't work around.
 */
#include "app/views/arrange/AudioTimeConverter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
// The upper bound is exclusive because the largest 64-bit integer has no exact double; the nearest
// one is 2^63, which no longer fits. Casting a value out of range would be undefined behaviour.
std::optional<juce::int64> roundedInt64 (double value)
{
    if (!std::isfinite (value))
        return std::nullopt;
    const auto rounded = std::round (value);
    if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0)
        return std::nullopt;
    return (juce::int64) rounded;
}
} // namespace

AudioTimeConverter::AudioTimeConverter (TempoMap map, double rate)
    : tempoMap (std::move (map))
    , sampleRate (rate)
{
}

std::optional<juce::int64> AudioTimeConverter::ticksToFrames (juce::int64 start, juce::int64 duration) const
{
    if (!std::isfinite (sampleRate) || sampleRate <= 0.0)
        return std::nullopt;
    const auto& segments = tempoMap.getSegments();
    if (segments.size() > 1)
    {
        juce::int64 end = 0;
        // Signed overflow is undefined, so the sum is checked before it is used as a position.
        if (__builtin_add_overflow (start, duration, &end))
            return std::nullopt;
        return roundedInt64 ((tempoMap.ticksToSeconds (end) - tempoMap.ticksToSeconds (start)) * sampleRate);
    }
    // One tempo holds throughout, so start plays no part. At 120 bpm, 960 ticks per quarter and
    // 48000 Hz, 960 ticks give 960 * 60 * 48000 / (960 * 120) = 24000 frames.
    const auto bpm = segments.empty() ? 120.0 : segments.front().bpm;
    const auto ppq = tempoMap.getPpq();
    // Written as a negation so that a NaN tempo is refused too.
    if (ppq <= 0 || !(bpm > 0.0))
        return std::nullopt;
    return roundedInt64 ((double) duration * 60.0 * sampleRate / ((double) ppq * bpm));
}

std::optional<juce::int64> AudioTimeConverter::framesToTicks (juce::int64 start, juce::int64 frames) const
{
    if (!std::isfinite (sampleRate) || sampleRate <= 0.0)
        return std::nullopt;
    const auto& segments = tempoMap.getSegments();
    if (segments.size() > 1)
    {
        // The start is subtracted before rounding, so the result is a length in ticks and not a
        // position.
        const auto end = roundedInt64 (
            tempoMap.secondsToTicks (tempoMap.ticksToSeconds (start) + (double) frames / sampleRate) -
            (double) start);
        return end;
    }
    const auto bpm = segments.empty() ? 120.0 : segments.front().bpm;
    const auto ppq = tempoMap.getPpq();
    if (ppq <= 0 || !(bpm > 0.0))
        return std::nullopt;
    return roundedInt64 ((double) frames * bpm * (double) ppq / (sampleRate * 60.0));
}

std::optional<TrimmedAudioClip> trimAudioClipStart (juce::int64 start, juce::int64 clipStart,
                                                    juce::int64 clipLength, juce::int64 sourceFrames,
                                                    juce::int64 requestedStart,
                                                    const AudioTimeConverter& converter)
{
    // The window check subtracts instead of adding clipStart and clipLength, which could overflow.
    if (start < 0 || clipStart < 0 || clipLength <= 0 || sourceFrames <= 0 || clipStart >= sourceFrames ||
        sourceFrames - clipStart < clipLength)
        return std::nullopt;
    if (requestedStart < 1)
        requestedStart = 0;
    const auto delta = converter.ticksToFrames (start, requestedStart - start);
    if (!delta)
        return std::nullopt;
    // A negative offset uncovers earlier source frames, at most clipStart of them, and the upper
    // bound leaves one frame. With clipStart 1000 and clipLength 5000 the range is -1000 to 4999.
    auto offset = std::clamp (*delta, -clipStart, clipLength - 1);

    const auto startFor = [&] (juce::int64 o) -> std::optional<juce::int64>
    {
        const auto moved = converter.framesToTicks (start, o);
        if (!moved || *moved > std::numeric_limits<juce::int64>::max() - start || start + *moved < 0)
            return std::nullopt;
        return start + *moved;
    };
    // Rounding to whole frames can overshoot tick 0. At 100 Hz, 120 bpm and 960 ticks per quarter,
    // moving from tick 10 to 0 is -0.52 frames, rounded to -1, which is -19 ticks and would start
    // the clip at -9. The search below then settles on offset 0.
    auto newStart = startFor (offset);
    if (!newStart)
    {
        // The smallest offset whose start is not negative; a larger offset only moves it later.
        auto low = offset;
        auto high = clipLength - 1;
        if (!startFor (high))
            return std::nullopt;
        // high has a valid start throughout, so the offset where the two meet is valid as well.
        while (low < high)
        {
            const auto mid = low + (high - low) / 2;
            if (startFor (mid))
                high = mid;
            else
                low = mid + 1;
        }
        offset = low;
        newStart = startFor (offset);
    }
    // Measured from the new start, because the tempo there may differ from that at the old one.
    const auto lengthTicks = converter.framesToTicks (*newStart, clipLength - offset);
    if (!lengthTicks)
        return std::nullopt;
    return TrimmedAudioClip { *newStart, clipStart + offset, clipLength - offset,
                              std::max<juce::int64> (1, *lengthTicks) };
}
} // namespace mirelo
