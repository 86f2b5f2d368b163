#include "app/shell/transport/PatternTickMapping.h"

#include <limits>

namespace mirelo
{
std::optional<juce::int64> mapClipTickToPatternTick (juce::int64 songTick, juce::int64 clipStart,
                                                     juce::int64 clipLength, juce::int64 clipStartOffset,
                                                     juce::int64 patternLength, bool loop)
{
    if (clipStart < 0 || clipLength < 1 || songTick < clipStart || songTick - clipStart >= clipLength)
        return std::nullopt;

    auto offset = clipStartOffset;
    if (patternLength > 0)
        offset = juce::jlimit<juce::int64> (0, patternLength - 1, offset);
    else if (offset < 0)
        return std::nullopt;

    const auto intoClip = songTick - clipStart;
    if (offset > std::numeric_limits<juce::int64>::max() - intoClip)
        return std::nullopt;
    const auto t = intoClip + offset;

    if (patternLength <= 0)
        return t;
    if (loop)
        return t % patternLength;
    return t < patternLength ? std::optional<juce::int64> (t) : std::nullopt;
}
} // namespace mirelo
