/*
 * Turns a prepared MIDI selection into parts of a project pattern as a single undoable step.
 * Destination, limits and stream content are checked before the undo transaction opens, and a
 * refusal hands back an invalid tree with one sentence for the user. After that, streams are
 * paired with channels by position, existing or new, and their notes and controllers are shifted
 * by the start tick and cut or dropped at the pattern's end. One helper looks up the channel in
 * both passes, so checking and writing agree.
 */
#include "app/project/document/ArrangementNodes.h"
#include "app/project/document/ProjectDocument.h"

#include <limits>

namespace mirelo
{
namespace
{
constexpr juce::int64 maxNotes = 500000;
constexpr size_t maxStreams = 128;
constexpr int maxChannels = 128;

const char* const limitsMessage = "The prepared MIDI import exceeds the project limits.";

/** Inclusive range test that also refuses negative values, as an unsigned compare would. */
template <typename Value>
bool inRange (Value value, juce::int64 low, juce::int64 high)
{
    // Widening to 64 bits first lets ticks and 32-bit fields share one comparison; when high is
    // below low, as with a length of 0, nothing passes.
    return static_cast<juce::int64> (value) >= low && static_cast<juce::int64> (value) <= high;
}

bool isValidNote (const PreparedMidiNote& note, juce::int64 lengthTicks)
{
    // The duration is held against what remains after the tick instead of adding the two, so a
    // huge value cannot overflow: with a length of 960, a note at 900 may last 60 ticks at most.
    return inRange (note.tick, 0, lengthTicks - 1) && note.duration >= 1 &&
           note.duration <= lengthTicks - note.tick && inRange (note.pitch, 0, 127) &&
           inRange (note.velocity, 1, 127) && inRange (note.channel, 0, 15);
}

bool isValidController (const PreparedMidiController& event, juce::int64 lengthTicks)
{
    return inRange (event.tick, 0, lengthTicks - 1) && inRange (event.controller, 0, 127) &&
           inRange (event.value, 0, 127);
}

/** The first sentence the streams' content earns, or empty; counts the notes on the way. */
juce::String checkStreams (const MidiImportSelection& selection, juce::int64& notesSeen)
{
    notesSeen = 0;
    for (const auto& stream : selection.streams)
    {
        if (stream.name.trim().isEmpty() || stream.notes.empty() || !inRange (stream.channel, 0, 15))
            return "The prepared MIDI import contains an invalid stream.";
        for (const auto& event : stream.controllers)
            if (!isValidController (event, selection.lengthTicks))
                return "The prepared MIDI import contains an invalid controller event.";
        for (const auto& note : stream.notes)
            if (!isValidNote (note, selection.lengthTicks))
                return "The prepared MIDI import contains an invalid note.";
        notesSeen += static_cast<juce::int64> (stream.notes.size());
    }
    return {};
}

juce::String newPatternId (const juce::ValueTree& patterns)
{
    for (;;)
        if (auto id = "pat-" + juce::Uuid().toString().toLowerCase().substring (0, 8);
            !childWithId (patterns, ids::PATTERN, id).isValid())
            return id;
}

juce::String channelIdFor (const MidiImportDestination& destination, size_t stream)
{
    return stream < static_cast<size_t> (destination.channelIds.size())
               ? destination.channelIds[static_cast<int> (stream)]
               : juce::String();
}
} // namespace

juce::ValueTree ProjectDocument::applyMidiImport (const MidiImportSelection& selection,
                                                  const MidiImportDestination& destination,
                                                  juce::String& error)
{
    error.clear();
    auto refuse = [&error] (const juce::String& sentence)
    {
        error = sentence;
        return juce::ValueTree();
    };

    auto patterns = getOrCreateChild (tree, ids::PATTERNS);
    const auto channels = tree.getChildWithName (ids::CHANNELS);
    const bool intoNewPattern = destination.patternId.isEmpty();
    auto pattern =
        intoNewPattern ? juce::ValueTree() : childWithId (patterns, ids::PATTERN, destination.patternId);
    if (!intoNewPattern && !pattern.isValid())
        return refuse ("The pattern to import into no longer exists.");

    // Counted ahead of the limit check because a stream that reuses a channel adds nothing to the
    // total.
    int newChannels = 0;
    for (size_t i = 0; i < selection.streams.size(); ++i)
    {
        const auto id = channelIdFor (destination, i);
        if (id.isEmpty())
            ++newChannels;
        else if (!childWithId (channels, ids::CHANNEL, id).isValid())
            return refuse ("A channel to import into no longer exists.");
    }

    // A blank name matters only for a new pattern, since an existing one keeps its own. The upper
    // limits are inclusive.
    if ((intoNewPattern && selection.name.trim().isEmpty()) || selection.lengthTicks < 1 ||
        selection.streams.empty() || selection.streams.size() > maxStreams ||
        !inRange (selection.noteCount, 1, maxNotes) ||
        newChannels + channels.getNumChildren() > maxChannels || destination.startTick < 0)
        return refuse (limitsMessage);

    juce::int64 notesSeen = 0;
    if (const auto sentence = checkStreams (selection, notesSeen); sentence.isNotEmpty())
        return refuse (sentence);
    // The claimed count has already passed the cap, so requiring equality also bounds the notes
    // really present.
    if (notesSeen != selection.noteCount)
        return refuse ("The prepared MIDI import note count is inconsistent.");

    // Compared by subtraction, since adding first could overflow; the length is at least 1 here,
    // so the subtraction cannot.
    if (destination.startTick > std::numeric_limits<juce::int64>::max() - selection.lengthTicks)
        return refuse (limitsMessage);
    const auto importEnd = destination.startTick + selection.lengthTicks;

    // A new pattern is sized to hold the whole shifted import, so a late start never leaves it
    // empty; an existing one grows only when asked to.
    juce::int64 endTick = importEnd;
    if (!intoNewPattern)
    {
        const auto length = static_cast<juce::int64> (pattern.getProperty (ids::length, 0));
        // A pattern is never shortened. For length 3840, start 3360 and import length 960 the
        // import ends at 4320: the result is 4320 when extending and 3840 when not.
        endTick = importEnd > length && destination.extendPattern ? importEnd : length;
        // Can hold only when not extending, as an extended pattern ends at least one tick after
        // the start.
        if (destination.startTick >= endTick)
            return refuse ("The import starts after the end of the pattern.");
    }

    // No refusal follows this point, so the edits below belong to one step and undo together.
    undoManager->beginNewTransaction ("Import MIDI");
    if (intoNewPattern)
        pattern = addPattern (newPatternId (patterns), selection.name.trim(), endTick, {});
    else if (static_cast<juce::int64> (pattern.getProperty (ids::length, 0)) != endTick)
        pattern.setProperty (ids::length, endTick, undo());

    const auto masterId = findMasterStripId (tree);
    for (size_t i = 0; i < selection.streams.size(); ++i)
    {
        const auto& stream = selection.streams[i];
        auto channelId = channelIdFor (destination, i);
        if (channelId.isEmpty())
        {
            // Drawn inside the loop, so that the id is chosen against a tree already holding the
            // channels added for earlier streams.
            channelId = newChannelId (tree);
            addChannel (channelId, stream.name.trim(), {}, 60, masterId);
        }

        auto part = findOrAddPart (pattern, channelId);
        auto notes = getOrCreateChild (part, ids::NOTES);
        for (const auto& note : stream.notes)
        {
            // Cannot overflow, because the tick lies below the length and start plus length was
            // checked above.
            const auto t = note.tick + destination.startTick;
            if (t >= endTick)
                continue;
            // The node is still detached while its properties are set, so they bypass undo;
            // appending it is the one recorded action, and undoing that removes the note whole.
            juce::ValueTree node (ids::NOTE);
            node.setProperty (ids::t, t, nullptr);
            // The result never exceeds the note's own 32-bit duration, so the narrowing cast loses
            // nothing.
            node.setProperty (ids::d, static_cast<int> (std::min<juce::int64> (note.duration, endTick - t)),
                              nullptr);
            node.setProperty (ids::n, note.pitch, nullptr);
            node.setProperty (ids::v, note.velocity, nullptr);
            node.setProperty (ids::ch, note.channel, nullptr);
            notes.appendChild (node, undo());
        }

        if (stream.controllers.empty())
            continue;
        auto controls = part.getChildWithName (ids::CONTROLS);
        if (!controls.isValid())
        {
            controls = juce::ValueTree (ids::CONTROLS);
            part.appendChild (controls, undo());
        }
        for (const auto& event : stream.controllers)
        {
            const auto k = event.tick + destination.startTick;
            if (k >= endTick)
                continue;
            juce::ValueTree node (ids::CC);
            node.setProperty (ids::t, k, nullptr);
            node.setProperty (ids::num, event.controller, nullptr);
            node.setProperty (ids::val, event.value, nullptr);
            // Controller events carry no channel of their own, unlike notes, so the stream's is
            // used.
            node.setProperty (ids::ch, stream.channel, nullptr);
            controls.appendChild (node, undo());
        }
    }
    return pattern;
}
} // namespace mirelo
