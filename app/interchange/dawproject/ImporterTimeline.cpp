/*
 * Walks the arrangement's nested timelines and turns their notes into patterns placed as clips on
 * arrange tracks. readTimeline dispatches on the element name and recurses through containers,
 * handing down a TimelineScope with the unit, track, name, mute state, content origin and playing
 * window. Clips move the origin and narrow the window; notes are then trimmed to that window and
 * placed in ticks. Content that is not supported is counted in report and skipped, while malformed
 * data generally ends the walk with false. The tempo map in timeBase has to be complete
 * beforehand, because the conversions between seconds and ticks rely on it.
 */
#include "app/interchange/dawproject/Importer.h"

#include "app/project/document/ProjectIds.h"

#include <cmath>

namespace mirelo::dawproject
{
namespace
{
// The figures of these limits are also spelled out in the error texts, so the two have to change
// together.
constexpr int maxClips = 4096;
constexpr juce::int64 maxNotes = 500000;
constexpr const char* beyondLongestTick =
    "A DAWproject note lies beyond the longest position Corvane stores (2147483647 ticks).";

// Text nodes are children too in JUCE's XML tree, so they are stepped over to reach the first real
// element.
const juce::XmlElement* firstChildElement (const juce::XmlElement& element)
{
    for (const auto* child : element.getChildIterator())
        if (!child->isTextElement())
            return child;
    return nullptr;
}

/** Where a clip sits and how long it plays, in ticks, before its content is read. */
struct ClipSpan
{
    const juce::XmlElement* content = nullptr; ///< none: nothing to import
    TimeUnit contentUnit = TimeUnit::Beats;
    double playStart = 0.0; ///< content units
    // start and length are in song ticks and keep their fractions; rounding waits until the notes
    // are written.
    double start = 0.0;
    double length = 0.0;
};

// A true return with content still null means an empty clip. The other fields then keep their
// defaults, so callers have to test content before using them.
bool readClipSpan (const Importer& importer, const juce::XmlElement& clip, const TimelineScope& parent,
                   ClipSpan& span, juce::String& error)
{
    double time = 0.0;
    if (!readRequiredDouble (clip, "time", time, error))
        return false;
    span.content = firstChildElement (clip);
    if (span.content == nullptr)
        return true;

    // The clip's own contentTimeUnit wins, then the timeUnit of the content element, then the
    // parent's unit.
    span.contentUnit = parent.unit;
    if (clip.hasAttribute ("contentTimeUnit"))
    {
        if (!readTimeUnit (clip, "contentTimeUnit", parent.unit, span.contentUnit, error))
            return false;
    }
    else if (!readTimeUnit (*span.content, "timeUnit", parent.unit, span.contentUnit, error))
        return false;

    if (!readDoubleAttribute (clip, "playStart", 0.0, span.playStart, error))
        return false;
    span.start = importer.timeToTicks (parent, parent.unit, time);

    if (clip.hasAttribute ("duration"))
    {
        double duration = 0.0;
        if (!readRequiredDouble (clip, "duration", duration, error))
            return false;
        // Negated so that NaN is refused along with zero and negative values.
        if (!(duration > 0.0))
        {
            error = "A Clip duration must be positive.";
            return false;
        }
        span.length = importer.durationToTicks (parent.unit, span.start, duration);
    }
    else
    {
        double playStop = 0.0;
        if (!clip.hasAttribute ("playStop") ||
            !parseStrictDouble (clip.getStringAttribute ("playStop"), playStop) ||
            !(playStop > span.playStart))
        {
            error = "A Clip without duration needs a valid playStop.";
            return false;
        }
        // playStop counts in content units, whereas duration above counts in the parent's:
        // playStart 2 and playStop 6 give 4 content units. The start goes along because the ticks
        // in a span of seconds depend on where it lies in the tempo map.
        span.length = importer.durationToTicks (span.contentUnit, span.start, playStop - span.playStart);
    }
    if (!std::isfinite (span.length) || !(span.length > 0.0))
    {
        error = "A Clip resolves to an invalid duration.";
        return false;
    }
    return true;
}

/** Exporters write a loop range around clips that never wrap; such a loop changes nothing. */
bool loopHoldsPlayedSpan (const Importer& importer, const juce::XmlElement& clip, const ClipSpan& span)
{
    double loopStart = 0.0;
    double loopEnd = 0.0;
    // Both bounds have to parse, otherwise the loop is treated as one that wraps.
    if (!parseStrictDouble (clip.getStringAttribute ("loopStart"), loopStart) ||
        !parseStrictDouble (clip.getStringAttribute ("loopEnd"), loopEnd))
        return false;
    // The played length in content units. For seconds it is the difference of two song positions,
    // since the tempo may change inside the clip.
    const auto played =
        span.contentUnit == TimeUnit::Beats
            ? span.length / importPpq
            : importer.ticksToSeconds (span.start + span.length) - importer.ticksToSeconds (span.start);
    const auto playEnd = span.playStart + played;
    // The played length comes back through ticks, so equal ends may differ in their last bits.
    const auto slack = 1e-9 * juce::jmax (1.0, std::abs (span.playStart), std::abs (playEnd));
    // With 4 beats played from playStart 0, loops of 0 to 4 and 0 to 8 pass, while 0 to 2 fails
    // because the content would repeat.
    return loopStart <= span.playStart + slack && loopEnd >= playEnd - slack;
}
} // namespace

// scope is a copy, so a unit or track set on this element reaches its descendants but not its
// siblings.
bool Importer::readTimeline (const juce::XmlElement& element, TimelineScope scope, juce::String& error)
{
    if (!readTimeUnit (element, "timeUnit", scope.unit, scope.unit, error))
        return false;
    if (element.hasAttribute ("track"))
        scope.trackReference = element.getStringAttribute ("track").trim();

    if (isNamed (element, "Notes"))
        return readNotes (element, scope, error);
    if (isNamed (element, "Audio"))
        return readAudio (element, scope, error);
    if (isNamed (element, "Warps"))
        return readWarps (element, scope, error);
    if (isNamed (element, "Clip"))
        return readClip (element, scope, error);
    if (isNamed (element, "Points"))
        return readPoints (element, scope, error);
    if (isNamed (element, "Lanes") || isNamed (element, "Clips") || isNamed (element, "Timeline"))
    {
        for (const auto* child : element.getChildIterator())
            if (!child->isTextElement() && !readTimeline (*child, scope, error))
                return false;
        return true;
    }
    // An unknown element is counted instead of failing, so the rest of the arrangement still
    // imports.
    ++report.otherUnsupportedCount;
    return true;
}

bool Importer::readClip (const juce::XmlElement& clip, const TimelineScope& parent, juce::String& error)
{
    // Counted before any other test, so disabled, referenced and looped clips use up the limit as
    // well.
    if (++clipsSeen > maxClips)
    {
        error = "The DAWproject exceeds the 4,096-clip safety limit.";
        return false;
    }
    bool enabled = true;
    if (!readBoolAttribute (clip, "enable", true, enabled, error))
        return false;
    // A disabled clip is still read; scope.muted below carries its state down to the content.
    if (!enabled)
        ++report.disabledClipCount;
    if (clip.hasAttribute ("reference"))
    {
        ++report.otherUnsupportedCount;
        return true;
    }
    ClipSpan span;
    if (clip.hasAttribute ("loopStart") || clip.hasAttribute ("loopEnd"))
    {
        // A loop that cannot be shown to hold the whole clip stays a skipped loop.
        juce::String ignored;
        // Errors land in ignored, so a looped clip with bad timing is skipped and counted, where
        // the same fault in a clip without loop attributes fails the import.
        if (!readClipSpan (*this, clip, parent, span, ignored) || span.content == nullptr ||
            !loopHoldsPlayedSpan (*this, clip, span))
        {
            ++report.loopedClipCount;
            return true;
        }
    }
    else if (!readClipSpan (*this, clip, parent, span, error))
        return false;
    if (span.content == nullptr)
    {
        ++report.otherUnsupportedCount;
        return true;
    }

    // The origin is the position where content time 0 falls, which may lie before the song start.
    // A clip at beat 8 with playStart 2 has its origin at beat 6, so content time 3 lands on beat
    // 9.
    TimelineScope scope;
    const auto hasSteps = !timeBase.steps.empty();
    if (span.contentUnit == TimeUnit::Beats)
        scope.originTicks = span.start - importPpq * span.playStart;
    else if (!hasSteps)
        scope.originTicks = span.start - timeBase.ticksPerSecond() * span.playStart;
    else
    {
        // Ticks per second vary once the tempo changes, so playStart is taken off in seconds and
        // only the result is converted.
        scope.originSeconds = ticksToSeconds (span.start) - span.playStart;
        scope.originTicks = secondsToTicks (scope.originSeconds);
    }
    // Derived from the ticks for both units, so the two origins describe the same position.
    if (hasSteps)
        scope.originSeconds = ticksToSeconds (scope.originTicks);
    // Cut to the parent's window, so a nested clip cannot play outside the clip that holds it.
    scope.windowStart = juce::jmax (span.start, parent.windowStart);
    scope.windowEnd = juce::jmin (span.start + span.length, parent.windowEnd);
    scope.unit = span.contentUnit;
    scope.trackReference = parent.trackReference;
    scope.name = trimmedOrFallback (clip.getStringAttribute ("name"), parent.name);
    scope.muted = parent.muted || !enabled;

    // A clip wholly outside its parent's window is dropped here, before its fades are read or
    // counted.
    if (!(scope.windowStart < scope.windowEnd))
        return true;

    double fadeIn = 0.0;
    double fadeOut = 0.0;
    if (!readDoubleAttribute (clip, "fadeInTime", 0.0, fadeIn, error) ||
        !readDoubleAttribute (clip, "fadeOutTime", 0.0, fadeOut, error))
        return false;
    // Fades are only counted; the content is read without them.
    if (std::abs (fadeIn) > 1e-12 || std::abs (fadeOut) > 1e-12)
        ++report.clipFadeCount;

    return readTimeline (*span.content, scope, error);
}

// Reads the content as if unwarped when the warps map time onto itself, and otherwise skips it
// with an entry in report.
bool Importer::readWarps (const juce::XmlElement& warps, const TimelineScope& parent, juce::String& error)
{
    auto warpUnit = parent.unit;
    if (!readTimeUnit (warps, "timeUnit", parent.unit, warpUnit, error))
        return false;
    // This failure leaves error empty, so a caller cannot count on a message whenever false comes
    // back.
    if (!warps.hasAttribute ("contentTimeUnit"))
    {
        error.clear();
        return false;
    }
    auto contentUnit = parent.unit;
    if (!readTimeUnit (warps, "contentTimeUnit", parent.unit, contentUnit, error))
        return false;

    const auto ticksPer = [this] (TimeUnit unit)
    { return unit == TimeUnit::Beats ? importPpq : timeBase.ticksPerSecond(); };
    // ticksPerSecond is a single rate, so beats and seconds can be compared only while the tempo
    // is constant. Equal units can be compared at any tempo.
    const auto identityPossible = timeBase.steps.empty() || warpUnit == contentUnit;

    const juce::XmlElement* content = nullptr;
    int warpCount = 0;
    bool allIdentity = true;
    for (const auto* child : warps.getChildIterator())
    {
        if (child->isTextElement())
            continue;
        if (isNamed (*child, "Warp"))
        {
            double time = 0.0;
            double contentTime = 0.0;
            if (!readRequiredDouble (*child, "time", time, error) ||
                !readRequiredDouble (*child, "contentTime", contentTime, error))
                return false;
            ++warpCount;
            // At a constant 120 BPM, a time of 4 beats and a contentTime of 2 seconds are the same
            // position, hence an identity. One tick of difference is tolerated.
            allIdentity = allIdentity && identityPossible &&
                          std::abs (ticksPer (warpUnit) * time - ticksPer (contentUnit) * contentTime) <= 1.0;
        }
        else if (content != nullptr)
        {
            error = "A Warps timeline has multiple content timelines.";
            return false;
        }
        else
            content = child;
    }
    // A single warp pins one position but defines no rate, so at least two are required.
    if (content == nullptr || warpCount < 2)
    {
        error = "A Warps timeline is incomplete.";
        return false;
    }
    if (allIdentity)
    {
        // Only the unit changes: an identity warp moves nothing, so origin and window stay valid.
        auto scope = parent;
        scope.unit = contentUnit;
        return readTimeline (*content, scope, error);
    }
    ++report.warpedTimelineCount;
    report.warpedClipNames.addIfNotAlreadyThere (trimmedOrFallback (parent.name, "Unnamed clip"));
    return true;
}

// Checks and collects the notes before adding a pattern, so a refused Notes element leaves no
// half-filled pattern behind. If no note is kept, no pattern is added either.
bool Importer::readNotes (const juce::XmlElement& notes, const TimelineScope& scope, juce::String& error)
{
    if (scope.trackReference.isEmpty())
    {
        error = "A Notes timeline has no Structure track reference.";
        return false;
    }
    auto* track = findTrack (scope.trackReference, error);
    if (track == nullptr)
        return false;
    auto arrangeTrack = ensureArrangeTrack (*track, error);
    if (!arrangeTrack.isValid())
        return false;

    std::vector<ImportedNote> kept;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    for (const auto* note : notes.getChildIterator())
    {
        if (!isNamed (*note, "Note"))
            continue;
        double time = 0.0;
        double duration = 0.0;
        int key = 0;
        int channel = 0;
        if (!readRequiredDouble (*note, "time", time, error) ||
            !readRequiredDouble (*note, "duration", duration, error) ||
            !readRequiredInt (*note, "key", key, error) ||
            (note->hasAttribute ("channel") && !readRequiredInt (*note, "channel", channel, error)))
            return false;
        if (!(duration > 0.0) || key < 0 || key > 127 || channel < 0 || channel > 15)
        {
            error = "A DAWproject note is outside MIDI or duration bounds.";
            return false;
        }
        double velocity = 1.0;
        if (!readDoubleAttribute (*note, "vel", 1.0, velocity, error))
            return false;
        if (velocity < 0.0 || velocity > 1.0)
        {
            error = juce::String::fromUTF8 ("A DAWproject note velocity is outside 0\xe2\x80\x93"
                                            "1.");
            return false;
        }

        // Trims the note to the window and the song start: in a window of 960 to 1920, a note from
        // 900 to 1000 becomes 960 to 1000.
        const auto start = juce::jmax (timeToTicks (scope, scope.unit, time), scope.windowStart, 0.0);
        const auto end = juce::jmin (timeToTicks (scope, scope.unit, time + duration), scope.windowEnd);
        // Also drops notes wholly outside the window, whose trimmed end lies before their start.
        // NaN passes this test and is caught by the next one.
        if (end - start < 0.5)
            continue;
        if (!std::isfinite (start) || !std::isfinite (end) || end > longestTick)
        {
            error = beyondLongestTick;
            return false;
        }
        // 0.8 becomes 101.6 and then 102. The floor is 1 because a MIDI note-on with velocity 0
        // means note-off.
        const auto vel = juce::jlimit (1, 127, static_cast<int> (roundHalfAway (velocity * 127.0)));
        kept.push_back ({ start, end, key, vel, channel });
        // report.noteCount holds the notes from earlier Notes elements, so the limit covers the
        // whole import.
        if (static_cast<juce::int64> (kept.size()) + report.noteCount > maxNotes)
        {
            error = "The DAWproject exceeds the 500,000-note safety limit.";
            return false;
        }
        lowest = juce::jmin (lowest, start);
        highest = juce::jmax (highest, end);
    }
    if (kept.empty())
        return true;

    // Without a finite window end the pattern is fitted around the kept notes: 100.4 to 200.2
    // gives 100 to 201.
    const auto bounded = std::isfinite (scope.windowEnd);
    auto first = roundHalfAway (bounded ? juce::jmax (0.0, scope.windowStart) : std::floor (lowest));
    const auto last = roundHalfAway (bounded ? scope.windowEnd : std::ceil (highest));
    if (first < 1.0)
        first = 0.0;
    // A clip window may end far beyond its notes; the pattern spans the window.
    if (last > longestTick)
    {
        error = beyondLongestTick;
        return false;
    }
    const auto patternStart = static_cast<juce::int64> (first);
    // At least one tick, even if both edges round to the same value; the note limits below depend
    // on it.
    const auto length = static_cast<juce::int64> (juce::jmax (first + 1.0, last) - first);

    const auto patternId = "pat-daw-" + juce::String (++patternCounter);
    auto name = trimmedOrFallback (scope.name, track->displayPath + " Clip");
    // The first note clip of a track keeps its plain name, and the second gets "(Lane 2)".
    if (++track->noteClipCount > 1)
    {
        name << " (Lane " << track->noteClipCount << ")";
        ++report.extraNoteLaneCount;
    }
    auto pattern = document.addPattern (patternId, name, length,
                                        isHexColour (track->colour) ? track->colour : juce::String());

    // An empty channelId marks a track without a channel. It gets one with its first kept notes,
    // and later patterns of the track reuse it.
    if (track->channelId.isEmpty())
    {
        track->channelId = "ch-daw-" + juce::String (++channelCounter);
        document.addChannel (track->channelId, track->displayPath, {}, 60,
                             arrangeTrack[ids::mixer].toString());
    }
    auto part = document.findOrAddPart (pattern, track->channelId);
    for (const auto& note : kept)
    {
        // Relative to the pattern start. In a 960-tick pattern, a note from 959.6 to 960 would
        // round to start at 960; it is pulled back to 959 and keeps one tick. Stopping at length -
        // 1 also leaves room for the end, whose lower limit is tickStart + 1.
        const auto tickStart = juce::jlimit<juce::int64> (
            0, length - 1, static_cast<juce::int64> (roundHalfAway (note.startTick - first)));
        const auto tickEnd = juce::jlimit<juce::int64> (
            tickStart + 1, length, static_cast<juce::int64> (roundHalfAway (note.endTick - first)));
        auto added = document.addNote (part, tickStart, static_cast<int> (tickEnd - tickStart), note.key,
                                       note.velocity);
        added.setProperty (ids::ch, note.channel, nullptr);
    }

    auto clip = document.addPatternClip (arrangeTrack, patternId, patternStart, length, false);
    // True for a disabled clip and for a clip nested in a disabled one.
    if (scope.muted)
        clip.setProperty (ids::mute, true, nullptr);
    ++report.noteClipCount;
    // Added last, because the limit test above counts kept on top of this total.
    report.noteCount += static_cast<juce::int64> (kept.size());
    return true;
}
} // namespace mirelo::dawproject
