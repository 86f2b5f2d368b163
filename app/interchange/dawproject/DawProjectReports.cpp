/*
 * Turns the counters of an import or export report into English sentences for the user. In both
 * reports describe tells what was transferred, and describeNotRepresented lists what was lost or
 * changed. The latter collects its items in a list first, and notRepresented joins them into one
 * sentence or returns an empty string. The methods read the counters and change nothing, so the
 * report has to be filled in beforehand.
 */
#include "app/project/imports/DawProjectReports.h"

namespace mirelo::dawproject
{
namespace
{
// Only a count of exactly 1 takes the singular, so zero reads "0 tracks".
juce::String phrase (juce::int64 count, const char* singular, const char* plural)
{
    return juce::String (count) + " " + (count == 1 ? singular : plural);
}

// Adds the names in brackets, as in "2 devices (EQ, Delay)", and leaves the phrase alone when
// there are none. The count comes from the caller and need not equal the number of names.
juce::String withNames (juce::String text, const juce::StringArray& names)
{
    if (!names.isEmpty())
        text << " (" << formatList (names) << ")";
    return text;
}

// An empty list gives an empty string instead of a heading with nothing after it, so callers can
// test the result for emptiness.
juce::String notRepresented (const juce::StringArray& items)
{
    return items.isEmpty() ? juce::String() : "Not represented: " + items.joinIntoString (", ") + ".";
}
} // namespace

juce::String formatList (const juce::StringArray& list)
{
    // Keeps the sentence short however long the list is: eight names show the first six and then
    // ", +2 more", while exactly six show without a suffix.
    constexpr int shown = 6;
    juce::StringArray head;
    for (int i = 0; i < juce::jmin (shown, list.size()); ++i)
        head.add (list[i]);
    auto text = head.joinIntoString (", ");
    if (list.size() > shown)
        text << ", +" << (list.size() - shown) << " more";
    return text;
}

juce::String ImportReport::describe() const
{
    juce::String text;
    // Either a format version or an application name is enough for the source sentence; a missing
    // format version reads "unknown". An application version without a name is left out, as it
    // would have nothing to refer to.
    if (formatVersion.isNotEmpty() || applicationName.isNotEmpty())
    {
        text << "Source: DAWproject " << (formatVersion.isEmpty() ? juce::String ("unknown") : formatVersion);
        if (applicationName.isNotEmpty())
        {
            text << " - " << applicationName;
            if (applicationVersion.isNotEmpty())
                text << " " << applicationVersion;
        }
        text << ". ";
    }

    // Tracks, note clips, notes and audio clips are stated even at zero, so this sentence is
    // present in every description. The optional sentences after it can therefore begin with a
    // space.
    text << "Imported " << phrase (trackCount, "track", "tracks");
    if (groupBusCount > 0)
        text << ", " << phrase (groupBusCount, "group bus", "group buses");
    text << ", " << phrase (noteClipCount, "note clip", "note clips") << ", " << juce::String (noteCount)
         << (noteCount == 1 ? " note, " : " notes, ") << phrase (audioClipCount, "audio clip", "audio clips")
         << ".";

    if (mixerLaneCount > 0)
        text << " Imported " << phrase (mixerLaneCount, "mixer automation lane", "mixer automation lanes")
             << ".";

    // Collected first so that one or two kinds of change both read well: "Imported 2 tempo changes
    // and 1 time-signature change." or just one half of it, without a stray "and".
    juce::StringArray changes;
    if (tempoChangeCount > 0)
        changes.add (phrase (tempoChangeCount, "tempo change", "tempo changes"));
    if (timeSignatureChangeCount > 0)
        changes.add (phrase (timeSignatureChangeCount, "time-signature change", "time-signature changes"));
    if (!changes.isEmpty())
        text << " Imported " << changes.joinIntoString (" and ") << ".";

    if (disabledClipCount > 0)
        text << " " << phrase (disabledClipCount, "disabled clip", "disabled clips") << " came in muted.";
    if (hybridTrackCount > 0)
        text << " Split " << phrase (hybridTrackCount, "hybrid note/audio track", "hybrid note/audio tracks")
             << ".";
    return text;
}

juce::String ImportReport::describeNotRepresented() const
{
    // The order of the tests is the order of the items in the sentence. A counter at zero adds
    // nothing, so a report without losses ends as an empty string.
    juce::StringArray items;
    if (deviceCount > 0)
        items.add (withNames (phrase (deviceCount, "device", "devices"), deviceNames));
    if (automationLaneCount > 0)
        items.add (phrase (automationLaneCount, "automation lane", "automation lanes"));
    if (warpedTimelineCount > 0)
        items.add (
            withNames (phrase (warpedTimelineCount, "warped timeline", "warped timelines"), warpedClipNames));
    if (loopedClipCount > 0)
        items.add (phrase (loopedClipCount, "looped clip", "looped clips"));
    if (clipFadeCount > 0)
        items.add (phrase (clipFadeCount, "clip fade", "clip fades"));
    if (correctedMediaCount > 0)
        items.add (phrase (correctedMediaCount, "media declaration corrected from the verified WAV",
                           "media declarations corrected from the verified WAVs"));
    // A flag and not a counter, so this item has no number in front.
    if (tempoRampsConverted)
        items.add ("tempo ramps, converted to steps");
    if (otherUnsupportedCount > 0)
        items.add (phrase (otherUnsupportedCount, "other unsupported item", "other unsupported items"));
    return notRepresented (items);
}

// Unlike the import text, this is a single sentence; the group buses are its one optional part.
juce::String ExportReport::describe() const
{
    juce::String text = "Exported " + phrase (trackCount, "track", "tracks");
    if (groupBusCount > 0)
        text << ", " << phrase (groupBusCount, "group bus", "group buses");
    text << ", " << phrase (noteClipCount, "note clip", "note clips") << ", "
         << phrase (noteCount, "note", "notes") << ", "
         << phrase (audioClipCount, "audio clip", "audio clips") << ".";
    return text;
}

juce::String ExportReport::describeNotRepresented() const
{
    juce::StringArray items;
    if (deviceCount > 0)
        items.add (withNames (phrase (deviceCount, "device", "devices"), deviceNames));
    // The names come from a separate list that may hold fewer entries than the count, since the
    // export adds a repeated lane target once.
    if (unsupportedLaneCount > 0)
        items.add (withNames (
            phrase (unsupportedLaneCount, "unsupported automation lane", "unsupported automation lanes"),
            unsupportedLaneNames));
    if (swingPatternCount > 0)
        items.add (phrase (swingPatternCount, "pattern swing setting", "pattern swing settings"));
    if (adjustmentCount > 0)
        items.add (
            phrase (adjustmentCount, "audio gain/fade/send adjustment", "audio gain/fade/send adjustments"));
    return notRepresented (items);
}
} // namespace mirelo::dawproject
