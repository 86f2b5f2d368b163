// Turning a prepared MIDI import and the dialog's choices into the import the project applies.

#include "app/interchange/midi/MidiFileInterop.h"

#include <algorithm>
#include <map>

namespace mirelo
{
namespace
{
constexpr juce::int32 maxBars = 100000;

bool isIncluded (const MidiImportRange& range, size_t stream)
{
    return range.includedStreams.empty() ||
           (stream < range.includedStreams.size() && range.includedStreams[stream]);
}

/** The entries that still matter in [start, end): the one in force at start (moved to 0) and
    those after it. */
template <typename Change>
std::vector<Change> changesWithin (const std::vector<Change>& changes, juce::int64 start, juce::int64 end)
{
    std::vector<Change> kept;
    for (size_t j = 0; j < changes.size(); ++j)
    {
        // An entry is dropped when the next one already applies at start, so the entries must be
        // in tick order. With start 1920, end 5000 and changes at 0, 960 and 3840, the first is
        // dropped, the second moves to 0 and the third to 1920.
        const bool lastInForce = j + 1 == changes.size() || changes[j + 1].tick > start;
        if (!lastInForce || changes[j].tick >= end)
            continue;
        auto change = changes[j];
        change.tick = std::max<juce::int64> (0, change.tick - start);
        kept.push_back (change);
    }
    return kept;
}

/** The stream's controllers in the range, shifted, behind the values chased from before it. */
std::vector<PreparedMidiController> controllersWithin (const std::vector<PreparedMidiController>& events,
                                                       juce::int64 start, juce::int64 end)
{
    std::map<juce::int32, juce::int32> before;
    std::vector<PreparedMidiController> inside;
    for (const auto& event : events)
    {
        // Later events overwrite earlier ones, so each controller ends up with its last value
        // before the range, provided the events are in tick order.
        if (event.tick < start)
            before[event.controller] = event.value;
        else if (event.tick < end)
            inside.push_back ({ event.tick - start, event.controller, event.value });
    }
    std::vector<PreparedMidiController> chased;
    for (const auto& [controller, value] : before)
    {
        // An event exactly at the start already sets the controller, and a chased value beside it
        // would give two values at tick 0.
        const bool setAtStart =
            std::any_of (inside.begin(), inside.end(),
                         [c = controller] (const auto& e) { return e.tick == 0 && e.controller == c; });
        if (!setAtStart)
            chased.push_back ({ 0, controller, value });
    }
    chased.insert (chased.end(), inside.begin(), inside.end());
    return chased;
}
} // namespace

MeterMap MidiFileInterop::importMeterMap (const std::vector<MidiMeterChange>& meterChanges, int ppq,
                                          int numerator, int denominator)
{
    std::vector<MeterPoint> points;
    for (const auto& change : meterChanges)
        points.push_back ({ change.tick, change.numerator, change.denominator });
    if (points.empty())
        points.push_back ({ 0, numerator, denominator });
    return MeterMap (ppq, std::move (points));
}

juce::int32 MidiFileInterop::barsSpanned (juce::int64 lengthTicks, const MeterMap& map)
{
    if (lengthTicks <= 0)
        return 0;
    // The length is exclusive, so the tick before it decides. With bars of 3840 ticks, a length of
    // 3840 still ends in bar 0 and gives 1, while 3841 gives 2.
    const auto bars = map.positionAt (lengthTicks - 1).bar + 1;
    return static_cast<juce::int32> (std::min<juce::int64> (bars, maxBars));
}

MidiImportRange MidiFileInterop::clipImportRange (const MidiImportChoices& choices, juce::int32 fromBar,
                                                  juce::int32 toBar, const MeterMap& map,
                                                  juce::int64 importLength)
{
    MidiImportRange range;
    range.includedStreams = choices.includedStreams;
    // Taken from the first meter alone, so a range in a later meter is still rounded to bars of
    // the first.
    range.lengthStep = map.getEntries().empty() ? 0 : map.getEntries().front().ticksPerBar;
    const int first = std::max (fromBar, 1);
    range.startTick = map.barStart (first - 1).barStartTick;
    // A last bar below the first is raised to it, so the range covers at least one bar. Bars count
    // from 1 here but from 0 in barStart, so the inclusive last bar doubles as the index of the
    // bar after it: bars 2 to 3 of 3840 ticks each give 3840 to 11520.
    const int last = std::max (first, toBar);
    const auto end = map.barStart (last).barStartTick;
    // An end at or past the import's end becomes 0, which applyImportChoices reads as the import's
    // own length.
    range.endTick = end < importLength ? end : 0;
    return range;
}

bool MidiFileInterop::applyImportChoices (const PreparedMidiImport& prepared, const MidiImportRange& range,
                                          PreparedMidiImport& out, juce::String& error)
{
    error.clear();
    // The copy carries over the fields that are not rebuilt below. The two objects must differ,
    // because clearing out.streams would otherwise empty the source. After a failure out is partly
    // filled, so its contents count only when true is returned.
    out = prepared;
    out.streams.clear();
    out.noteCount = 0;

    const auto start = std::max<juce::int64> (0, range.startTick);
    const auto end = range.endTick < 1 ? prepared.lengthTicks : range.endTick;
    if (start >= end)
    {
        error = "The range to import is empty.";
        return false;
    }

    bool anyIncluded = false;
    for (size_t i = 0; i < prepared.streams.size(); ++i)
    {
        if (!isIncluded (range, i))
            continue;
        anyIncluded = true;
        const auto& source = prepared.streams[i];
        PreparedMidiStream stream;
        for (const auto& note : source.notes)
        {
            // A note that began before the range stays out even when it sounds into it.
            if (note.tick < start || note.tick >= end)
                continue;
            auto kept = note;
            kept.tick = note.tick - start;
            // A note that sounds past the end is shortened: with a range of 3840 to 7680, a note
            // at 7200 lasting 960 is kept at 3360 lasting 480.
            kept.duration = static_cast<juce::int32> (std::min<juce::int64> (note.duration, end - note.tick));
            stream.notes.push_back (kept);
        }
        // Skipping a stream without notes also drops its controllers, and positions in out.streams
        // need not match those in prepared.streams.
        if (stream.notes.empty())
            continue;
        stream.controllers = controllersWithin (source.controllers, start, end);
        stream.name = source.name;
        stream.track = source.track;
        stream.channel = source.channel;
        stream.program = source.program;
        stream.percussion = source.percussion;
        stream.index = source.index;
        updateStreamBounds (stream);
        out.noteCount += static_cast<juce::int64> (stream.notes.size());
        out.streams.push_back (std::move (stream));
    }

    if (!anyIncluded)
    {
        error = "Choose at least one track to import.";
        return false;
    }
    if (out.streams.empty())
    {
        error = "The chosen tracks have no notes in the range.";
        return false;
    }

    out.lengthTicks = end - start;
    // Rounds up in whole numbers: 5000 ticks with a step of 3840 become (5000 + 3839) / 3840 = 2
    // steps, or 7680 ticks.
    if (range.lengthStep > 0)
        out.lengthTicks = (out.lengthTicks + range.lengthStep - 1) / range.lengthStep * range.lengthStep;
    out.tempoChanges = changesWithin (prepared.tempoChanges, start, end);
    out.meterChanges = changesWithin (prepared.meterChanges, start, end);
    return true;
}

juce::String MidiFileInterop::describeSkippedEvents (const SkippedMidiEvents& skipped)
{
    const std::pair<juce::int32, const char*> counts[] = {
        { skipped.controllers, "controller" },
        { skipped.pitchBends, "pitch bend" },
        { skipped.programChanges, "program change" },
        { skipped.aftertouch, "aftertouch event" },
        { skipped.systemExclusive, "system exclusive message" },
        { skipped.tempoMeterKey, "tempo, meter or key event" },
        { skipped.other, "other event" },
    };
    juce::StringArray phrases;
    for (const auto& [count, noun] : counts)
        if (count > 0)
            phrases.add (juce::String (count) + " " + noun + (count == 1 ? "" : "s"));
    if (phrases.size() < 2)
        return phrases.joinIntoString ({});
    // A copy, because the entry is removed before it is used. Three phrases read like "3
    // controllers, 1 pitch bend and 2 other events".
    const auto last = phrases[phrases.size() - 1];
    phrases.remove (phrases.size() - 1);
    return phrases.joinIntoString (", ") + " and " + last;
}

std::vector<juce::int32>
MidiFileInterop::defaultInstrumentKinds (const std::vector<PreparedMidiStream>& streams,
                                         const juce::StringArray& channelIds, int maxMelodic)
{
    std::vector<juce::int32> kinds (streams.size(), 0);
    bool drumsGiven = false;
    int melodicGiven = 0;
    for (size_t i = 0; i < streams.size(); ++i)
    {
        // A stream bound for an existing channel keeps 0 and uses up neither the drum place nor a
        // melodic one.
        if (static_cast<int> (i) < channelIds.size() && channelIds[static_cast<int> (i)].isNotEmpty())
            continue;
        // With maxMelodic 2 and no channels chosen, the streams melodic, percussion, melodic,
        // melodic, percussion give 1, 2, 1, 0, 0.
        if (streams[i].percussion)
        {
            if (!drumsGiven)
                kinds[i] = 2;
            drumsGiven = true;
        }
        else if (melodicGiven < maxMelodic)
        {
            kinds[i] = 1;
            ++melodicGiven;
        }
    }
    return kinds;
}

std::pair<juce::String, juce::String>
MidiFileInterop::defaultInstrumentFor (const std::vector<MidiSoundPack>& packs, juce::int32 kind)
{
    if (kind != 1 && kind != 2)
        return {};
    const juce::String product = kind == 1 ? "Dorvik Keys" : "qDrums";
    std::pair<juce::String, juce::String> remembered;
    for (const auto& pack : packs)
    {
        // This pack wins wherever it stands in the list, so a match by product name is merely
        // remembered until the loop ends.
        if (kind == 1 && pack.packId == "corvane.factory.keys.grand" && pack.productName.isNotEmpty())
            return { pack.productName, pack.packId };
        if (remembered.first.isEmpty() && pack.productName == product)
            remembered = { pack.productName, pack.packId };
    }
    return remembered;
}
} // namespace mirelo
