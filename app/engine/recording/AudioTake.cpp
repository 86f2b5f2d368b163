/*
 * Decides whether a recorded take is usable, whether it belongs to the open project, and at which
 * tick it starts. takeStartTick first gets the latency-corrected sample from alignedStartSample,
 * then converts it with either one tempo or a tempo map.
 */
#include "app/engine/recording/AudioTake.h"

#include "app/project/timebase/TempoMap.h"

#include <cmath>
#include <limits>

namespace mirelo
{
bool AudioTake::isCompleteAndValid() const noexcept
{
    return file != juce::File() && sampleRate > 0.0 && channels > 0 && frames > 0 && droppedFrames == 0 &&
           !aborted;
}

std::int64_t AudioTake::alignedStartSample (const AudioTake& take, std::int64_t offset) noexcept
{
    // Values come from sidecars too, so every step saturates instead of overflowing.
    const auto add = [] (std::int64_t a, std::int64_t b)
    {
        std::int64_t sum = 0;
        // Overflow needs both operands to have the same sign, so the sign of b tells which limit
        // was passed.
        if (__builtin_add_overflow (a, b, &sum))
            return b > 0 ? std::numeric_limits<std::int64_t>::max()
                         : std::numeric_limits<std::int64_t>::min();
        return sum;
    };
    auto aligned = add (offset, take.transportStartSample);
    // Negative latencies count as 0. A start of 48000 with latencies of 256, 512 and 128 gives
    // 47104.
    aligned = add (aligned, -(std::int64_t) std::max (take.hardwareOutputLatencySamples, 0));
    aligned = add (aligned, -(std::int64_t) std::max (take.outputLatencySamples, 0));
    aligned = add (aligned, -(std::int64_t) std::max (take.inputLatencySamples, 0));
    return std::max<std::int64_t> (aligned, 0);
}

bool AudioTakePlacementContext::matchesProject (const juce::File& projectFile,
                                                const juce::StringArray& mixerIds) const
{
    if (projectFile == juce::File() || projectPath.isEmpty() || !juce::File::isAbsolutePath (projectPath))
        return false;
    if (juce::File (projectPath) != projectFile)
        return false;
    // Without a target id the project match is enough; otherwise the id must match in exact case.
    return targetMixerId.isEmpty() || mixerIds.contains (targetMixerId, false);
}

std::int64_t takeStartTick (const AudioTake& take, const AudioTakePlacementContext& context,
                            std::int64_t offset)
{
    // The negated comparisons also reject NaN.
    if (!(take.sampleRate > 0.0) || !(context.tempo > 0.0) || context.ppq <= 0)
        return 0;
    const auto start = AudioTake::alignedStartSample (take, offset);

    // A single tempo point is ignored in favour of context.tempo. Sample 48000 at 48000 Hz, 120
    // bpm and 960 ppq gives tick 1920.
    if (context.tempoMap.size() < 2)
    {
        const auto ticks = (double) start * context.tempo * (double) context.ppq / (take.sampleRate * 60.0);
        if (!(ticks > 0.0))
            return 0;
        // This is 2 to the power 63, one above the largest int64; casting such a double would be
        // undefined.
        if (ticks >= 9223372036854775808.0)
            return std::numeric_limits<std::int64_t>::max();
        return (std::int64_t) std::round (ticks);
    }

    std::vector<TempoPoint> points;
    points.reserve (context.tempoMap.size());
    for (const auto& [tick, bpm] : context.tempoMap)
        points.push_back ({ tick, bpm });
    const TempoMap map (context.ppq, std::move (points));
    const auto ticks = map.samplesToTicks (start, take.sampleRate);
    if (!(ticks > 0.0))
        return 0;
    if (ticks >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    return (std::int64_t) std::round (ticks);
}
} // namespace mirelo
