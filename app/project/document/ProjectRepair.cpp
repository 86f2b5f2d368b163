// The repair pass every adopted tree goes through before anyone edits it. Nothing here records
// undo history: the repaired tree is where the document's history starts.

#include "app/project/document/MixerInserts.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/json/JsonNumbers.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace mirelo
{
namespace
{
// The caller decides what a missing property means: 0 for lengths, clip offsets and controller
// times, -1 for automation points, which then fail the range test and are dropped.
juce::int64 tickOf (const juce::ValueTree& node, const juce::Identifier& property, juce::int64 absent)
{
    // Saturating: a hostile double beyond the range must not reach a plain cast.
    return node.hasProperty (property) ? readInteger64 (node[property], absent) : absent;
}

// Fills gaps in TIMEBASE and forces key, tempo and meter into range. It works on the first TEMPO
// and the first TIMESIG and leaves later ones as they are.
void repairTimebase (juce::ValueTree project)
{
    auto timebase = getOrCreateChild (project, ids::TIMEBASE);
    if (!timebase.hasProperty (ids::ppq))
        timebase.setProperty (ids::ppq, 960, nullptr);
    timebase.setProperty (ids::key, normaliseKey (timebase[ids::key].toString()), nullptr);

    auto tempo = timebase.getChildWithName (ids::TEMPO);
    if (!tempo.isValid())
    {
        tempo = juce::ValueTree (ids::TEMPO);
        tempo.setProperty (ids::tick, juce::int64 { 0 }, nullptr);
        tempo.setProperty (ids::bpm, 120.0, nullptr);
        timebase.appendChild (tempo, nullptr);
    }
    // The property test matters because a missing bpm would read as 0 and be clamped to 20 instead
    // of becoming 120.
    double bpm = tempo.hasProperty (ids::bpm) ? static_cast<double> (tempo[ids::bpm]) : 120.0;
    // The finite test comes first because a NaN fails both comparisons of a clamp and would pass
    // through. So 5000 becomes 999, 3 becomes 20 and infinity becomes 120.
    bpm = std::isfinite (bpm) ? juce::jlimit (20.0, 999.0, bpm) : 120.0;
    tempo.setProperty (ids::bpm, bpm, nullptr);

    auto sig = timebase.getChildWithName (ids::TIMESIG);
    if (!sig.isValid())
    {
        sig = juce::ValueTree (ids::TIMESIG);
        sig.setProperty (ids::tick, juce::int64 { 0 }, nullptr);
        sig.setProperty (ids::num, 4, nullptr);
        sig.setProperty (ids::den, 4, nullptr);
        timebase.appendChild (sig, nullptr);
    }
    const auto num = sig.hasProperty (ids::num) ? static_cast<juce::int64> (sig[ids::num]) : 4;
    const auto den = sig.hasProperty (ids::den) ? static_cast<juce::int64> (sig[ids::den]) : 4;
    // Read as 64 bits first: a 32-bit conversion would keep only the low bits of a huge value.
    sig.setProperty (ids::num, (num >= 1 && num <= 32) ? static_cast<int> (num) : 4, nullptr);
    // The denominator must be a power of two up to 16. Each half of the meter falls back to 4 on
    // its own: 7/3 becomes 7/4 and 40/8 becomes 4/8.
    sig.setProperty (ids::den,
                     (den == 1 || den == 2 || den == 4 || den == 8 || den == 16) ? static_cast<int> (den) : 4,
                     nullptr);
}

// Two nodes with one id would fold into one when the project is written and read again, so a
// later duplicate gets a fresh id. References keep naming the first, which is what they resolved
// to before.
template <typename MakeId>
void giveDuplicatesFreshIds (juce::ValueTree container, const juce::Identifier& type, MakeId makeId)
{
    // All ids of the type are gathered before one is changed, so a fresh id cannot clash with one
    // further down. With patterns A, A, pat-1, the second A is offered pat-1, finds it taken and
    // gets pat-2.
    std::unordered_set<juce::String> seen;
    for (auto node : container)
        if (node.hasType (type) && node.hasProperty (ids::id))
            seen.insert (node[ids::id].toString());

    // A second set is needed because seen already holds all the ids and cannot tell a first use
    // from a repeat.
    std::unordered_set<juce::String> kept;
    for (auto node : container)
    {
        if (!node.hasType (type) || !node.hasProperty (ids::id))
            continue;
        const auto id = node[ids::id].toString();
        if (kept.insert (id).second)
            continue;
        juce::String fresh;
        do
            fresh = makeId();
        while (seen.count (fresh) > 0);
        seen.insert (fresh);
        node.setProperty (ids::id, fresh, nullptr);
    }
}

} // namespace

void giveDuplicateIdsFreshOnes (juce::ValueTree project)
{
    // Eight characters of a random UUID can repeat, so uniqueness comes from the retry loop, not
    // from the generator.
    giveDuplicatesFreshIds (project.getChildWithName (ids::CHANNELS), ids::CHANNEL,
                            [] { return "ch-" + juce::Uuid().toString().substring (0, 8); });

    int nextPattern = 1;
    giveDuplicatesFreshIds (project.getChildWithName (ids::PATTERNS), ids::PATTERN,
                            [&] { return "pat-" + juce::String (nextPattern++); });

    giveDuplicatesFreshIds (project.getChildWithName (ids::MIXER), ids::MIXTRACK,
                            [&] { return newMixerStripId (project); });
}

namespace
{
// Orders controller events by t, a missing t counting as 0. The sort is stable, so on one tick the
// kept part's events stay ahead of those merged in later.
void sortControlsByTick (juce::ValueTree controls)
{
    std::vector<juce::ValueTree> events;
    for (auto cc : controls)
        events.push_back (cc);
    std::stable_sort (events.begin(), events.end(),
                      [] (const juce::ValueTree& a, const juce::ValueTree& b)
                      { return tickOf (a, ids::t, 0) < tickOf (b, ids::t, 0); });
    controls.removeAllChildren (nullptr);
    for (auto& cc : events)
        controls.appendChild (cc, nullptr);
}

// The children are collected first because taking them out while iterating would change the list
// being walked. A node can have only one parent, so they leave the old one before they join the
// new.
void moveChildrenToEnd (juce::ValueTree from, juce::ValueTree to)
{
    std::vector<juce::ValueTree> children;
    for (auto child : from)
        children.push_back (child);
    from.removeAllChildren (nullptr);
    for (auto& child : children)
        to.appendChild (child, nullptr);
}

/** Moves the duplicate's notes and controller events into the kept PART; true when controller
    events moved, so the kept CONTROLS must be re-sorted by tick. */
bool mergePartInto (juce::ValueTree duplicate, juce::ValueTree kept)
{
    for (auto notes : duplicate)
        if (notes.hasType (ids::NOTES))
            moveChildrenToEnd (notes, getOrCreateChild (kept, ids::NOTES));

    auto controls = duplicate.getChildWithName (ids::CONTROLS);
    // An absent CONTROLS is an invalid tree with no children, so it returns here as well and the
    // kept part gains no empty container.
    if (controls.getNumChildren() == 0)
        return false;
    moveChildrenToEnd (controls, getOrCreateChild (kept, ids::CONTROLS));
    return true;
}
} // namespace

// Leaves each PATTERN with one PART per channel and with a swing that is either absent or above 50
// and at most 75. The first PART of a channel stays in place and takes in the content of later
// ones.
void normalisePatterns (juce::ValueTree project)
{
    for (auto pattern : project.getChildWithName (ids::PATTERNS))
    {
        if (!pattern.hasType (ids::PATTERN))
            continue;

        if (pattern.hasProperty (ids::swing))
        {
            double swing = pattern[ids::swing];
            // The value 50 is stored as no property at all, so 40 and NaN both end in removal,
            // while 60 stays and 80 becomes 75.
            swing = std::isfinite (swing) ? juce::jlimit (50.0, 75.0, swing) : 50.0;
            if (swing == 50.0)
                pattern.removeProperty (ids::swing, nullptr);
            else
                pattern.setProperty (ids::swing, swing, nullptr);
        }

        std::unordered_map<juce::String, juce::ValueTree> keptParts; // by channel
        std::unordered_map<juce::String, juce::ValueTree> needsSort; // by channel
        for (int i = 0; i < pattern.getNumChildren();)
        {
            auto part = pattern.getChild (i);
            if (!part.hasType (ids::PART))
            {
                ++i;
                continue;
            }
            // An existing entry is left alone and returned, so second tells whether this is the
            // channel's first part. For channels a, b, a the third part merges into the first and
            // is removed; i then stays put because the next child has slid into its place.
            const auto kept = keptParts.emplace (part[ids::channel].toString(), part);
            if (kept.second)
            {
                ++i;
                continue;
            }
            // One stable sort after all merges orders events as a sort after each merge would.
            if (mergePartInto (part, kept.first->second))
                needsSort.emplace (kept.first->first, kept.first->second);
            pattern.removeChild (i, nullptr);
        }
        for (auto& [channel, part] : needsSort)
            sortControlsByTick (part.getChildWithName (ids::CONTROLS));
    }
}

// The steps depend on their order: a master must exist before strips are given outputs, tracks
// must claim their strips before unowned ones are dropped, and outputs are repaired before sends
// because the send check walks them.
void normaliseArrangementAndMixer (juce::ValueTree project)
{
    auto patterns = project.getChildWithName (ids::PATTERNS);
    auto arrangement = project.getChildWithName (ids::ARRANGEMENT);
    auto mixer = project.getChildWithName (ids::MIXER);

    // Pattern clip offsets stay inside their pattern.
    std::unordered_map<juce::String, juce::int64> patternLengths; // the first pattern of an id
    for (auto pattern : patterns)
        if (pattern.hasType (ids::PATTERN))
            patternLengths.emplace (pattern[ids::id].toString(), tickOf (pattern, ids::length, 0));
    for (auto track : arrangement)
        for (auto item : track)
        {
            if (!item.hasType (ids::ITEM) || item[ids::itemType].toString() != "pattern")
                continue;
            const auto found = patternLengths.find (item[ids::ref].toString());
            // An unknown pattern counts as length 0, which forces the offset to 0. With length
            // 3840, an offset of 5000 becomes 3839 and -10 becomes 0; an offset of 0 is stored as
            // no property.
            const juce::int64 patternLength = found != patternLengths.end() ? found->second : 0;
            const auto offset = tickOf (item, ids::clipStart, 0);
            const auto kept =
                offset >= 0 ? std::min (offset, patternLength > 0 ? patternLength - 1 : juce::int64 { 0 })
                            : 0;
            if (kept != 0)
                item.setProperty (ids::clipStart, kept, nullptr);
            else
                item.removeProperty (ids::clipStart, nullptr);
        }

    // Roles: one master, everything else a bus or a track.
    bool haveMaster = false;
    for (auto strip : mixer)
    {
        if (!strip.hasType (ids::MIXTRACK))
            continue;
        const auto role = strip[ids::role].toString();
        if (role == "master")
        {
            // A surplus master turns into a bus rather than a track because outputs may name a
            // bus, so strips that play into it can keep doing so.
            if (haveMaster)
                strip.setProperty (ids::role, "bus", nullptr);
            haveMaster = true;
        }
        else if (role != "bus" && role != "track")
        {
            strip.setProperty (ids::role, "track", nullptr);
        }
    }

    auto masterId = ProjectDocument::findMasterStripId (project);
    if (masterId.isEmpty())
    {
        // The usual id may already belong to a strip with another role. A generated id then keeps
        // the new master from being hidden behind it, since lookups return the first strip of an
        // id.
        masterId = findMixTrack (project, "mix-master").isValid() ? newMixerStripId (project)
                                                                  : juce::String ("mix-master");
        juce::ValueTree master (ids::MIXTRACK);
        master.setProperty (ids::id, masterId, nullptr);
        master.setProperty (ids::name, "Master", nullptr);
        master.setProperty (ids::role, "master", nullptr);
        mixer.appendChild (master, nullptr);
    }

    // Strips are looked up by id many times below: one index keeps the pass linear in the size of
    // the mixer rather than quadratic or worse, so a hostile file cannot stall the opening.
    MixerIndex strips (project);
    auto existingOr = [&] (const juce::String& id) { return strips.find (id).isValid() ? id : masterId; };

    // Every arrangement track owns one "track" strip.
    std::unordered_set<juce::String> claimed;
    int trackNumber = 1;
    for (auto track : arrangement)
    {
        if (!track.hasType (ids::ARRTRACK))
            continue;
        auto name = track[ids::name].toString().trim();
        if (name.isEmpty())
        {
            name = "Track " + juce::String (trackNumber);
            track.setProperty (ids::name, name, nullptr);
        }
        ++trackNumber;

        auto strip = strips.find (track[ids::mixer].toString());
        const bool isTrackStrip = strip.isValid() && strip[ids::role].toString() == "track";
        // The first track to name a "track" strip keeps it. A later track naming the same strip,
        // or one naming a bus, the master or nothing, gets a new strip.
        if (isTrackStrip && claimed.count (strip[ids::id].toString()) == 0)
        {
            strip.setProperty (ids::name, name, nullptr);
            if (!strips.find (strip[ids::sendTo].toString()).isValid())
                strip.setProperty (ids::sendTo, masterId, nullptr);
        }
        else
        {
            // The new strip keeps the signal going where it went: a shared "track" strip passes on
            // its output, a bus or master named directly becomes the output, and a missing strip
            // means the master.
            juce::String output = masterId;
            if (isTrackStrip)
                output = strip.hasProperty (ids::sendTo) ? strip[ids::sendTo].toString() : masterId;
            else if (strip.isValid())
                output = strip[ids::id].toString();
            output = existingOr (output);

            strip = juce::ValueTree (ids::MIXTRACK);
            strip.setProperty (ids::id, newMixerStripId (project), nullptr);
            strip.setProperty (ids::name, name, nullptr);
            strip.setProperty (ids::role, "track", nullptr);
            strip.setProperty (ids::sendTo, output, nullptr);
            mixer.appendChild (strip, nullptr);
            strips.add (strip);
            track.setProperty (ids::mixer, strip[ids::id], nullptr);
        }
        claimed.insert (strip[ids::id].toString());
    }

    // A "track" strip no track owns becomes a bus while something still plays into it. What
    // names a strip is counted once; a removed strip's own output and sends stop counting.
    std::unordered_map<juce::String, int> references;
    // Strips without an output count under the empty key, which is why an empty id is ruled out
    // below before its count is read.
    auto countReferences = [&references] (const juce::ValueTree& strip, int delta)
    {
        references[strip[ids::sendTo].toString()] += delta;
        for (auto send : strip)
            if (send.hasType (ids::SEND))
                references[send[ids::target].toString()] += delta;
    };
    for (auto channel : project.getChildWithName (ids::CHANNELS))
        if (channel.hasType (ids::CHANNEL))
            ++references[channel[ids::mixer].toString()];
    for (auto track : arrangement)
        if (track.hasType (ids::ARRTRACK))
            ++references[track[ids::mixer].toString()];
    for (auto strip : mixer)
        if (strip.hasType (ids::MIXTRACK))
            countReferences (strip, 1);

    // Going backwards keeps the remaining indices valid after a removal. Counts drop as strips go:
    // removing strip 5, which alone fed unowned strip 2, lets strip 2 go as well when its turn
    // comes.
    for (int i = mixer.getNumChildren(); --i >= 0;)
    {
        auto strip = mixer.getChild (i);
        const auto stripId = strip[ids::id].toString();
        if (!strip.hasType (ids::MIXTRACK) || strip[ids::role].toString() != "track" ||
            claimed.count (stripId) > 0)
            continue;
        if (stripId.isNotEmpty() && references[stripId] > 0)
        {
            strip.setProperty (ids::role, "bus", nullptr);
        }
        else
        {
            countReferences (strip, -1);
            // The index must let go first: remove looks through the strip's parent for another
            // strip with the same id, and after removeChild there is no parent.
            strips.remove (strip);
            mixer.removeChild (i, nullptr);
        }
    }

    // Outputs name the master or a bus, and reach the master.
    for (auto strip : mixer)
    {
        if (!strip.hasType (ids::MIXTRACK))
            continue;
        if (strip[ids::id].toString() == masterId)
        {
            strip.removeProperty (ids::sendTo, nullptr);
            continue;
        }
        const auto output = strips.find (strip[ids::sendTo].toString());
        const auto outputRole = output[ids::role].toString();
        if (!output.isValid() || (outputRole != "master" && outputRole != "bus"))
            strip.setProperty (ids::sendTo, masterId, nullptr);
    }
    // What remains is loops. If A and B output to each other, A is checked first, refused and sent
    // to the master, and B can then keep its output. Sends count in this check, so a loop of one
    // output and one send gives up the output.
    for (auto strip : mixer)
    {
        if (!strip.hasType (ids::MIXTRACK) || strip[ids::id].toString() == masterId)
            continue;
        juce::String error;
        if (!checkStripOutput (project, strips, strip, strip[ids::sendTo].toString(), error))
            strip.setProperty (ids::sendTo, masterId, nullptr);
    }

    // Sends go to buses other than their own strip, once per bus, without closing a cycle.
    for (auto strip : mixer)
    {
        if (!strip.hasType (ids::MIXTRACK))
            continue;
        const auto stripId = strip[ids::id].toString();
        const bool isMaster = stripId == masterId;
        juce::StringArray targets;
        for (int i = 0; i < strip.getNumChildren();)
        {
            auto send = strip.getChild (i);
            if (!send.hasType (ids::SEND))
            {
                ++i;
                continue;
            }
            const auto targetId = send[ids::target].toString();
            const auto target = strips.find (targetId);
            // The walk over the mixer comes last because it costs most. It starts at the target
            // and looks for this strip: if A and B send to each other and both output to the
            // master, the one checked first loses its send and the other keeps its own.
            const bool keep = !isMaster && target.isValid() && target[ids::role].toString() == "bus" &&
                              targetId != stripId && !targets.contains (targetId) &&
                              !mixerRouteReaches (strips, targetId, stripId, send, {});
            if (keep)
            {
                targets.add (targetId);
                ++i;
            }
            else
            {
                strip.removeChild (i, nullptr);
            }
        }
    }
}

// Rebuilds automation as one lane per target with points in rising tick order. The first lane of a
// target wins, and lanes without a target or a usable point are removed.
void ProjectDocument::normaliseAutomation (juce::ValueTree project)
{
    auto automation = project.getChildWithName (ids::AUTOMATION);
    std::unordered_set<juce::String> takenTargets;

    for (int i = 0; i < automation.getNumChildren();)
    {
        auto lane = automation.getChild (i);
        if (!lane.hasType (ids::LANE))
        {
            automation.removeChild (i, nullptr);
            continue;
        }

        const auto target = lane[ids::target].toString();
        if (target.isEmpty() || takenTargets.count (target) > 0)
        {
            automation.removeChild (i, nullptr);
            continue;
        }
        // The target stays taken even when this lane goes for want of points.
        takenTargets.insert (target);

        if (!lane.hasProperty (ids::enabled))
            lane.setProperty (ids::enabled, true, nullptr);

        struct Point
        {
            juce::int64 tick;
            double value;
        };
        std::vector<Point> points;
        for (auto point : lane)
        {
            if (!point.hasType (ids::POINT))
                continue;
            // A point without a tick reads as -1 and is dropped below, while a point without a
            // value is kept at 0.
            const auto tick = tickOf (point, ids::tick, -1);
            const double value =
                point.hasProperty (ids::value) ? static_cast<double> (point[ids::value]) : 0.0;
            if (tick >= 0 && std::isfinite (value))
                points.push_back ({ tick, value });
        }
        if (points.empty())
        {
            automation.removeChild (i, nullptr);
            continue;
        }

        // The sort must be stable: points on one tick have to stay in child order for the loop
        // below to pick the last of them.
        std::stable_sort (points.begin(), points.end(),
                          [] (const Point& a, const Point& b) { return a.tick < b.tick; });
        // The points were copied out as plain numbers, so the lane can be emptied first. The new
        // POINT nodes carry a tick and a value and nothing else.
        lane.removeAllChildren (nullptr);
        // Ticks 0, 480, 480 with values 0.2, 0.5, 0.9 leave two points: 0.2 at tick 0 and 0.9 at
        // tick 480.
        for (size_t p = 0; p < points.size(); ++p)
        {
            // Of several points on one tick, the last in child order wins.
            if (p + 1 < points.size() && points[p + 1].tick == points[p].tick)
                continue;
            juce::ValueTree point (ids::POINT);
            point.setProperty (ids::tick, points[p].tick, nullptr);
            point.setProperty (ids::value, points[p].value, nullptr);
            lane.appendChild (point, nullptr);
        }
        ++i;
    }
}

// Containers come first because later steps fetch them by name and append to them. Duplicate ids
// are settled before the pattern and mixer steps, whose maps let the first node of an id hide the
// rest.
void repairAdoptedTree (juce::ValueTree project)
{
    project.setProperty (ids::formatVersion, "1.3.0", nullptr);
    getOrCreateChild (project, ids::META);
    repairTimebase (project);
    for (auto* type :
         { &ids::ASSETS, &ids::CHANNELS, &ids::PATTERNS, &ids::ARRANGEMENT, &ids::MIXER, &ids::AUTOMATION })
        getOrCreateChild (project, *type);

    giveDuplicateIdsFreshOnes (project);
    giveInsertsUniqueIds (project);
    normalisePatterns (project);
    normaliseArrangementAndMixer (project);
    ProjectDocument::normaliseAutomation (project);
}
} // namespace mirelo
