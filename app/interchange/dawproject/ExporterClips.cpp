/*
 * Turns the project's arranged items into clips in the project XML: one Clips lane for each entry
 * in trackEntries, with pattern items unrolled into single notes and audio items written as
 * references to media members. Positions are read as whole ticks and written in beats, while the
 * content of an audio clip is measured in seconds. trackEntries has to be filled beforehand, and
 * writing an audio clip enters its asset in the media map that spoolMedia walks. An invalid item
 * ends the export through fail, while swing, gain and fades are left out and only counted in the
 * report.
 */
#include "app/interchange/dawproject/Exporter.h"

#include "app/interchange/dawproject/ExportValues.h"
#include "app/project/document/ProjectIds.h"

#include <cmath>
#include <limits>

namespace mirelo::dawproject
{
namespace
{
// Compared with the report's running note count, so it limits the whole export and not a single
// clip.
constexpr juce::int64 maxNotes = 500000;

// Made once: a name built from text looks itself up in the global string pool, under its lock.
const juce::Identifier noteTag { "Note" };
const juce::Identifier timeAttribute { "time" };
const juce::Identifier durationAttribute { "duration" };
const juce::Identifier channelAttribute { "channel" };
const juce::Identifier keyAttribute { "key" };
const juce::Identifier velocityAttribute { "vel" };

// Callers mostly pass a fallback outside the valid range, such as -1 for a start, so a missing
// property fails the same check as a bad value.
juce::int64 int64Of (const juce::ValueTree& node, const juce::Identifier& name, juce::int64 fallback)
{
    return node.hasProperty (name) ? static_cast<juce::int64> (node[name]) : fallback;
}
} // namespace

bool Exporter::writeArrangement (juce::XmlElement& parent)
{
    auto* arrangement = parent.createNewChildElement ("Arrangement");
    arrangement->setAttribute ("id", "arrangement");
    auto* lanes = arrangement->createNewChildElement ("Lanes");
    lanes->setAttribute ("id", "arrangement-lanes");
    lanes->setAttribute ("timeUnit", "beats");
    for (const auto& entry : trackEntries)
    {
        // Made before the items are looked at, so a track without clips still gets an empty lane.
        auto* clips = lanes->createNewChildElement ("Clips");
        clips->setAttribute ("track", entry.trackId);
        for (const auto& item : entry.arrangeTrack)
        {
            if (!item.hasType (ids::ITEM))
                continue;
            const auto type = item[ids::itemType].toString();
            // An item of another type is passed over without an error; only a failed pattern or
            // audio clip stops the export.
            if ((type == "pattern" && !writeNoteClip (*clips, item)) ||
                (type == "audio" && !writeAudioClip (*clips, item)))
                return false;
        }
    }
    writeAutomationLanes (*lanes);
    writeTimelineAutomation (*arrangement);
    // The automation writers are called without looking at a result, so the message decides
    // whether this step succeeded.
    return result.message.isEmpty();
}

// Writes one placement of a pattern as a clip that starts at 0 and holds its notes already shifted
// by the offset and repeated for each loop pass. Nothing in the clip tells a reader to loop, so
// each audible repeat has to be a Note of its own.
bool Exporter::writeNoteClip (juce::XmlElement& clips, const juce::ValueTree& item)
{
    const auto pattern =
        project.getChildWithName (ids::PATTERNS).getChildWithProperty (ids::id, item[ids::ref].toString());
    const auto length = int64Of (pattern, ids::length, 0);
    const auto start = int64Of (item, ids::start, -1);
    const auto span = int64Of (item, ids::length, 0);
    // An unknown reference gives an invalid tree, whose length reads as 0, so it is refused here
    // along with empty or negative ranges.
    if (!pattern.hasType (ids::PATTERN) || length <= 0 || start < 0 || span <= 0)
        return fail ("The project contains an invalid pattern clip.");
    // The clamp relies on length being positive, which was checked above. With length 1920, a
    // clipStart of 2000 becomes 1919 and a negative one becomes 0.
    const auto offset = juce::jlimit<juce::int64> (0, length - 1, int64Of (item, ids::clipStart, 0));
    const auto looped = static_cast<bool> (item.getProperty (ids::loop, true));

    auto* clip = clips.createNewChildElement ("Clip");
    if (static_cast<bool> (item[ids::mute]))
        clip->setAttribute ("enable", "false");
    clip->setAttribute ("name", pattern.hasProperty (ids::name) ? pattern[ids::name].toString()
                                                                : juce::String ("Pattern"));
    clip->setAttribute ("time", beats (start));
    clip->setAttribute ("duration", beats (span));
    clip->setAttribute ("contentTimeUnit", "beats");
    clip->setAttribute ("playStart", "0");
    auto* notes = clip->createNewChildElement ("Notes");
    notes->setAttribute ("timeUnit", "beats");
    // Notes gather here and join the Notes element only after the whole pattern has been read
    // without an error.
    PendingChildren written;

    const auto patternId = pattern[ids::id].toString();
    // The set takes each pattern id once, so a pattern placed ten times adds one to the count. A
    // missing swing reads as 50, which counts as no swing.
    if (static_cast<double> (pattern.getProperty (ids::swing, 50.0)) != 50.0 &&
        swingPatternSet.insert (patternId).second)
        ++result.report.swingPatternCount;

    for (int k = 0; k < pattern.getNumChildren(); ++k)
    {
        const auto part = pattern.getChild (k);
        if (!part.hasType (ids::PART))
            continue;
        for (const auto& list : part)
        {
            if (!list.hasType (ids::NOTES))
                continue;
            for (const auto& note : list)
            {
                if (!note.hasType (ids::NOTE))
                    continue;
                const auto t = int64Of (note, ids::t, -1);
                const auto d = int64Of (note, ids::d, 0);
                const auto key = int64Of (note, ids::n, -1);
                const auto velocity = int64Of (note, ids::v, -1);
                const auto ch = int64Of (note, ids::ch, -1);
                // One bad note fails the export instead of being dropped. The channel is not
                // checked here because it has a fallback below.
                if (t < 0 || d < 1 || key < 0 || key > 127 || velocity < 0 || velocity > 127)
                    return fail ("The project contains an invalid note.");

                // A looped placement wraps notes before its offset to the end of each pass.
                juce::int64 position = t - offset;
                // With length 1920, offset 480 and a looped span of 3840, a note at 240 first
                // sounds at 240 + 1920 - 480 = 1680 and again at 3600. Without looping it lies
                // before the part that plays and is left out.
                if (t < offset)
                {
                    if (!looped || t > std::numeric_limits<juce::int64>::max() - length)
                        continue;
                    position = t + length - offset;
                    if (position < 0)
                        continue;
                }
                // A note without a channel from 0 to 15 takes one from its part's place among the
                // pattern's children, so the part at index 17 uses channel 1. Children of other
                // types count towards that index too.
                const auto channel = ch >= 0 && ch <= 15 ? ch : static_cast<juce::int64> (k % 16);
                // Velocity 0 is raised to 1, so the written value never falls below 1/127.
                const auto vel =
                    numberText (static_cast<double> (juce::jmax<juce::int64> (velocity, 1)) / 127.0);
                while (position < span)
                {
                    auto& element = written.add (noteTag);
                    element.setAttribute (timeAttribute, beats (position));
                    // A note that would ring past the clip's end is cut there: at position 3600 in
                    // a span of 3840, at most 240 ticks remain.
                    element.setAttribute (durationAttribute, beats (juce::jmin (d, span - position)));
                    element.setAttribute (channelAttribute, static_cast<int> (channel));
                    element.setAttribute (keyAttribute, static_cast<int> (key));
                    element.setAttribute (velocityAttribute, vel);
                    // The count rises before the comparison, so note 500,000 is still accepted and
                    // the next one fails.
                    if (++result.report.noteCount > maxNotes)
                        return fail ("The project exceeds the DAWproject 500,000-note export limit.");
                    // Tested before the addition because signed overflow is undefined. The step is
                    // the pattern length, which is positive, so the loop moves forward on each
                    // pass.
                    if (!looped || position > std::numeric_limits<juce::int64>::max() - length)
                        break;
                    position += length;
                }
            }
        }
    }
    written.moveInto (*notes);
    ++result.report.noteClipCount;
    return true;
}

// Writes one audio item with its place on the timeline in beats and the played part of the file in
// seconds. The asset supplies rate, channels and total frames, and the item's range must lie
// inside it.
bool Exporter::writeAudioClip (juce::XmlElement& clips, const juce::ValueTree& item)
{
    const auto start = int64Of (item, ids::start, -1);
    // Unlike a pattern clip, an audio clip must state its offset: a missing one reads as -1 and is
    // refused below.
    const auto offset = int64Of (item, ids::clipStart, -1);
    const auto frames = int64Of (item, ids::clipLength, 0);
    const auto* entry = mediaEntryFor (item[ids::ref].toString());
    // mediaEntryFor has already reported the failure, so no second message is set.
    if (entry == nullptr)
        return false;
    const auto rate = static_cast<double> (entry->asset.getProperty (ids::sampleRate, 0.0));
    const auto channels = static_cast<int> (entry->asset.getProperty (ids::channels, 0));
    const auto total = int64Of (entry->asset, ids::frames, 0);
    // The negated comparison also refuses a NaN rate. The last test subtracts instead of adding
    // offset and frames, which could overflow; the test before it keeps the difference positive.
    if (start < 0 || offset < 0 || frames <= 0 || !(rate > 0.0) || !std::isfinite (rate) ||
        (channels != 1 && channels != 2) || total <= 0 || offset >= total || frames > total - offset)
        return fail ("The project contains an invalid audio clip.");

    // The clip covers the audio's own length at the project's tempo.
    const auto end =
        tempoMap.secondsToTicks (tempoMap.ticksToSeconds (start) + static_cast<double> (frames) / rate);
    auto* clip = clips.createNewChildElement ("Clip");
    if (static_cast<bool> (item[ids::mute]))
        clip->setAttribute ("enable", "false");
    clip->setAttribute ("time", beats (start));
    clip->setAttribute ("duration", beats (end - static_cast<double> (start)));
    clip->setAttribute ("contentTimeUnit", "seconds");
    // At 48000 Hz, an offset of 24000 and 96000 frames give a playStart of 0.5 and a playStop of
    // 2.5.
    clip->setAttribute ("playStart", numberText (static_cast<double> (offset) / rate));
    clip->setAttribute ("playStop", numberText (static_cast<double> (offset + frames) / rate));
    auto* audio = clip->createNewChildElement ("Audio");
    audio->setAttribute ("timeUnit", "seconds");
    // This is the length of the whole file, not of the part the clip plays.
    audio->setAttribute ("duration", numberText (static_cast<double> (total) / rate));
    audio->setAttribute ("channels", channels);
    audio->setAttribute ("sampleRate", static_cast<int> (std::lround (rate)));
    auto* file = audio->createNewChildElement ("File");
    file->setAttribute ("path", entry->memberName);
    file->setAttribute ("external", "0");

    // Gain and fades are not written into the clip. A clip with several of them still counts as
    // one adjustment.
    if (std::abs (static_cast<double> (item.getProperty (ids::gain, 0.0))) > 1e-9 ||
        item.hasProperty (ids::fadeIn) || item.hasProperty (ids::fadeOut))
        ++result.report.adjustmentCount;
    ++result.report.audioClipCount;
    return true;
}
} // namespace mirelo::dawproject
