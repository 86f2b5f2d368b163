/*
 * Changes the position and extent of clips already on a track. resizeClip moves an edge of a
 * pattern clip, sliceClip cuts one in two, and editClipProperties sets start and length of pattern
 * and audio clips, with a sentence for each refusal. Each finishes its checks before it begins its
 * one transaction, so a refused call changes nothing. Starts and pattern lengths are in ticks, but
 * an audio clip's length is in frames.
 */
#include "app/project/document/ArrangementNodes.h"
#include "app/project/document/ProjectDocument.h"

#include <cmath>

namespace mirelo
{
namespace
{
/** Length in ticks of the PATTERN the clip plays; 0 when there is none. */
juce::int64 patternLengthOf (const juce::ValueTree& project, const juce::ValueTree& clip)
{
    const auto pattern =
        childWithId (project.getChildWithName (ids::PATTERNS), ids::PATTERN, clip[ids::ref].toString());
    return int64Property (pattern, ids::length);
}

// Needed beside patternLengthOf, whose 0 does not tell a missing pattern from one with a length of
// 0.
bool patternExists (const juce::ValueTree& project, const juce::ValueTree& clip)
{
    return childWithId (project.getChildWithName (ids::PATTERNS), ids::PATTERN, clip[ids::ref].toString())
        .isValid();
}

/** value > limit, exactly: a limit near the top of int64 has no double of its own, so comparing
    in doubles would let 2^63 pass as the largest int64. */
bool exceedsInt64 (double value, juce::int64 limit)
{
    constexpr double twoTo63 = 9223372036854775808.0;
    if (!(value < twoTo63))
        return true; // NaN included
    // Negative values stay in doubles, since one below -2^63 could not be cast.
    if (value < 0.0)
        return value > static_cast<double> (limit);
    // Between 0 and 2^63 the cast is defined. With limit 10, 10.0 passes, while 10.5 has the same
    // whole part but is larger, so it exceeds.
    const auto whole = static_cast<juce::int64> (std::floor (value));
    return whole > limit || (whole == limit && value > static_cast<double> (whole));
}
} // namespace

bool ProjectDocument::resizeClip (juce::ValueTree clip, juce::int64 start, juce::int64 clipStart,
                                  juce::int64 length)
{
    if (!isPlacedClipOfType (tree, clip, "pattern"))
        return false;

    const auto patternLength = patternLengthOf (tree, clip);
    // Subtracting avoids an overflow that clipStart + length could cause. In a pattern of 3840
    // ticks with clipStart 960, the longest clip is 2880.
    if (patternLength <= 0 || start < 0 || clipStart < 0 || clipStart >= patternLength || length <= 0 ||
        length > patternLength - clipStart)
        return false;

    // The left edge moves start and clipStart together; the right edge moves neither.
    const auto oldStart = int64Property (clip, ids::start);
    const auto oldClipStart = int64Property (clip, ids::clipStart);
    // Moving the left edge from 1920 to 2160 must take clipStart from 0 to 240, both by 240. The
    // fit tests come first so that neither subtraction can overflow.
    if (!differenceFitsInt64 (start, oldStart) || !differenceFitsInt64 (clipStart, oldClipStart) ||
        start - oldStart != clipStart - oldClipStart)
        return false;
    if (start == oldStart && clipStart == oldClipStart && length == int64Property (clip, ids::length))
        return false;

    undoManager->beginNewTransaction ("Resize clip");
    clip.setProperty (ids::start, start, undo());
    setClipOffset (clip, clipStart, undo());
    clip.setProperty (ids::length, length, undo());
    // The checked length fits in one pass through the pattern, so there is nothing left to repeat.
    clip.setProperty (ids::loop, false, undo());
    return true;
}

juce::ValueTree ProjectDocument::sliceClip (juce::ValueTree clip, juce::int64 tick)
{
    if (!isPlacedClipOfType (tree, clip, "pattern"))
        return {};

    const auto start = int64Property (clip, ids::start);
    const auto clipStart = int64Property (clip, ids::clipStart);
    const auto length = int64Property (clip, ids::length);
    // The cut must lie strictly inside the clip, so both pieces keep at least one tick. As start
    // is 0 or more and below tick, the subtraction that follows cannot overflow.
    if (start < 0 || start >= tick || length <= 0)
        return {};
    const auto offset = tick - start;
    if (offset >= length)
        return {};

    const auto patternLength = patternLengthOf (tree, clip);
    // A clip that runs past the pattern's end by looping is refused, because the second piece is
    // described by one offset into the pattern.
    if (!patternExists (tree, clip) || clipStart < 0 || clipStart >= patternLength ||
        patternLength - clipStart < length)
        return {};

    // Copied before the original is shortened. Start 960, clipStart 240 and length 1920 cut at
    // 1440 give an offset of 480: the original keeps 480 ticks, and the piece gets start 1440,
    // clipStart 720 and length 1440.
    auto piece = clip.createCopy();
    piece.setProperty (ids::start, tick, nullptr);
    piece.setProperty (ids::clipStart, clipStart + offset, nullptr);
    piece.setProperty (ids::length, length - offset, nullptr);
    piece.setProperty (ids::loop, false, nullptr);

    auto track = clip.getParent();
    undoManager->beginNewTransaction ("Slice clip");
    clip.setProperty (ids::length, offset, undo());
    clip.setProperty (ids::loop, false, undo());
    track.addChild (piece, track.indexOf (clip) + 1, undo());
    return piece;
}

bool ProjectDocument::editClipProperties (juce::ValueTree clip, juce::int64 start, juce::int64 length)
{
    juce::String ignored;
    return editClipProperties (clip, start, length, ignored);
}

bool ProjectDocument::editClipProperties (juce::ValueTree clip, juce::int64 start, juce::int64 length,
                                          juce::String& errorText)
{
    auto refuse = [&errorText] (const char* sentence)
    {
        errorText = sentence;
        return false;
    };
    errorText.clear();
    if (!isPlacedClip (tree, clip))
        return refuse ("The clip is no longer on a track.");
    const auto clipStart = int64Property (clip, ids::clipStart);
    if (start < 0 || length < 1 || clipStart < 0)
        return refuse ("A clip needs a start of 0 or more and a positive length.");

    const auto itemType = clip[ids::itemType].toString();
    // Picks the property that the shared comparison and write at the end use. It is set by then,
    // as any other item type has already returned.
    const juce::Identifier* lengthProperty = nullptr;
    constexpr auto pastTheEnd = "The clip would end beyond the last position of the timeline.";

    if (itemType == "pattern")
    {
        const auto patternLength = patternLengthOf (tree, clip);
        if (!patternExists (tree, clip) || clipStart >= patternLength)
            return refuse ("The clip's pattern no longer holds the part the clip plays.");
        // A clip without the property counts as looping and may be longer than its pattern.
        const bool loop = clip.getProperty (ids::loop, true);
        if (!loop && length > patternLength - clipStart)
            return refuse ("The clip does not loop, so it cannot be longer than its pattern.");
        if (!sumFitsInt64 (start, length))
            return refuse (pastTheEnd);
        lengthProperty = &ids::length;
    }
    else if (itemType == "audio")
    {
        const auto asset = childWithId (tree.getChildWithName (ids::ASSETS), clip[ids::ref].toString());
        const auto frames = int64Property (asset, ids::frames);
        const auto sampleRate = static_cast<double> (asset.getProperty (ids::sampleRate, 0.0));
        // Written as a negation so that NaN is refused along with 0, the value of a missing rate.
        if (!asset.hasType (ids::ASSET) || !(sampleRate > 0.0))
            return refuse ("The clip's audio is missing from the project.");
        if (frames < clipStart || length > frames - clipStart)
            return refuse ("The clip cannot be longer than the rest of its audio.");

        // The clip's extent on the timeline, at the project's initial tempo.
        const auto lengthTicks = static_cast<double> (length) / sampleRate * getBpm() / 60.0 * getPpq();
        // 48000 frames at 48000 Hz last one second, which at 120 bpm and 960 ticks per quarter is
        // 1920 ticks. Subtracting start from the maximum cannot overflow, since start is not
        // negative.
        if (exceedsInt64 (lengthTicks, std::numeric_limits<juce::int64>::max() - start))
            return refuse (pastTheEnd);
        lengthProperty = &ids::clipLength;
    }
    else
    {
        return refuse ("Only pattern and audio clips have a start and a length to edit.");
    }

    // Also returns false, but errorText stays empty, which tells a caller that nothing had to
    // change from a refusal.
    if (int64Property (clip, ids::start) == start && int64Property (clip, *lengthProperty) == length)
        return false;

    undoManager->beginNewTransaction ("Edit clip properties");
    clip.setProperty (ids::start, start, undo());
    clip.setProperty (*lengthProperty, length, undo());
    return true;
}
} // namespace mirelo
