/*
 * Builds the tree of a new project and answers questions about existing ones: which node has an
 * id, which point applies at a tick, and whether a mixer route is allowed. Lookups return handles
 * to the live nodes, invalid when nothing matches. The routing checks read the mixer through a
 * MixerIndex; their overloads without one build a temporary index and forward to the others. They
 * change nothing in the tree, so the caller writes the output or send itself. An index kept across
 * calls must be told when strips are added or removed.
 */
#include "app/project/document/ProjectTree.h"

#include <unordered_set>

namespace mirelo
{
// No repair runs on this tree, so it has to meet the rules of the repair pass by itself, including
// the same formatVersion that repairAdoptedTree stamps.
juce::ValueTree makeDefaultProjectTree (const juce::String& title)
{
    juce::ValueTree project (ids::PROJECT);
    project.setProperty (ids::formatVersion, "1.3.0", nullptr);

    juce::ValueTree meta (ids::META);
    meta.setProperty (ids::title, title, nullptr);
    project.appendChild (meta, nullptr);

    juce::ValueTree timebase (ids::TIMEBASE);
    timebase.setProperty (ids::ppq, 960, nullptr);
    timebase.setProperty (ids::key, "C", nullptr);
    juce::ValueTree tempo (ids::TEMPO);
    tempo.setProperty (ids::tick, juce::int64 { 0 }, nullptr);
    tempo.setProperty (ids::bpm, 120.0, nullptr);
    timebase.appendChild (tempo, nullptr);
    juce::ValueTree sig (ids::TIMESIG);
    sig.setProperty (ids::tick, juce::int64 { 0 }, nullptr);
    sig.setProperty (ids::num, 4, nullptr);
    sig.setProperty (ids::den, 4, nullptr);
    timebase.appendChild (sig, nullptr);
    project.appendChild (timebase, nullptr);

    // MIXER is left out here because it is built below with its master strip.
    for (auto* type : { &ids::ASSETS, &ids::CHANNELS, &ids::PATTERNS, &ids::ARRANGEMENT, &ids::AUTOMATION })
        project.appendChild (juce::ValueTree (*type), nullptr);

    juce::ValueTree mixer (ids::MIXER);
    juce::ValueTree master (ids::MIXTRACK);
    master.setProperty (ids::id, "mix-master", nullptr);
    master.setProperty (ids::name, "Master", nullptr);
    master.setProperty (ids::role, "master", nullptr);
    mixer.appendChild (master, nullptr);
    project.appendChild (mixer, nullptr);
    return project;
}

const juce::StringArray& keyNames()
{
    static const juce::StringArray names { "C",  "C#", "D",   "D#", "E",   "F",   "F#",  "G",
                                           "G#", "A",  "A#",  "B",  "Cm",  "C#m", "Dm",  "D#m",
                                           "Em", "Fm", "F#m", "Gm", "G#m", "Am",  "A#m", "Bm" };
    return names;
}

juce::String normaliseKey (const juce::String& key)
{
    return keyNames().contains (key, false) ? key : juce::String ("C");
}

juce::ValueTree getOrCreateChild (juce::ValueTree parent, const juce::Identifier& type)
{
    auto child = parent.getChildWithName (type);
    if (!child.isValid())
    {
        child = juce::ValueTree (type);
        parent.appendChild (child, nullptr);
    }
    return child;
}

juce::ValueTree findMixTrack (const juce::ValueTree& project, const juce::String& stripId)
{
    // A strip without an id reads as empty text, so without this test an empty id would match it.
    if (stripId.isEmpty())
        return {};
    for (auto strip : project.getChildWithName (ids::MIXER))
        if (strip.hasType (ids::MIXTRACK) && strip[ids::id].toString() == stripId)
            return strip;
    return {};
}

bool isMixTrackReferenced (const juce::ValueTree& project, const juce::String& stripId)
{
    if (stripId.isEmpty())
        return false;

    for (auto channel : project.getChildWithName (ids::CHANNELS))
        if (channel.hasType (ids::CHANNEL) && channel[ids::mixer].toString() == stripId)
            return true;
    for (auto track : project.getChildWithName (ids::ARRANGEMENT))
        if (track.hasType (ids::ARRTRACK) && track[ids::mixer].toString() == stripId)
            return true;

    auto mixer = project.getChildWithName (ids::MIXER);
    for (auto strip : mixer)
        if (strip.hasType (ids::MIXTRACK) && strip[ids::sendTo].toString() == stripId)
            return true;
    for (auto strip : mixer)
        for (auto send : strip)
            if (send.hasType (ids::SEND) && send[ids::target].toString() == stripId)
                return true;
    return false;
}

juce::ValueTree findAudioAssetBySha256 (const juce::ValueTree& assets, const juce::String& hash)
{
    for (auto asset : assets)
        if (asset.hasType (ids::ASSET) && asset[ids::kind].toString() == "audio" &&
            asset[ids::hashAlgo].toString().equalsIgnoreCase ("sha256") &&
            asset[ids::hashValue].toString().equalsIgnoreCase (hash))
            return asset;
    return {};
}

juce::ValueTree findPointAtTick (const juce::ValueTree& parent, const juce::Identifier& type,
                                 juce::int64 tick)
{
    // One pass tracks both candidates. With points at 960 and 1920, tick 2000 gives 1920, while
    // tick 100 has nothing at or before it and falls back to the earliest, 960.
    juce::ValueTree atOrBefore, earliest;
    juce::int64 atOrBeforeTick = 0, earliestTick = 0;

    for (auto child : parent)
    {
        if (!child.hasType (type))
            continue;
        // A child without a tick counts as tick 0; negative ticks are skipped.
        const auto t = static_cast<juce::int64> (child.getProperty (ids::tick, 0));
        if (t < 0)
            continue;
        // Strict comparisons keep the first child among equal ticks.
        if (t <= tick && (!atOrBefore.isValid() || t > atOrBeforeTick))
        {
            atOrBefore = child;
            atOrBeforeTick = t;
        }
        if (!earliest.isValid() || t < earliestTick)
        {
            earliest = child;
            earliestTick = t;
        }
    }
    return atOrBefore.isValid() ? atOrBefore : earliest;
}

// Eight characters of a UUID can repeat, hence the retry. The id is not reserved: it counts as
// taken once a strip carrying it is in the mixer.
juce::String newMixerStripId (const juce::ValueTree& project)
{
    for (;;)
    {
        auto id = "mix-track-" + juce::Uuid().toString().substring (0, 8);
        if (!findMixTrack (project, id).isValid())
            return id;
    }
}

namespace
{
// Tree comparison is by node identity, so a copy of a strip or one detached from the mixer is
// refused even when its properties match.
bool isStripOfProjectMixer (const juce::ValueTree& project, const juce::ValueTree& strip)
{
    return strip.isValid() && strip.hasType (ids::MIXTRACK) && strip.getRoot() == project &&
           strip.getParent() == project.getChildWithName (ids::MIXER);
}

bool hasRole (const juce::ValueTree& strip, const char* role)
{
    return strip.isValid() && strip[ids::role].toString() == role;
}
} // namespace

MixerIndex::MixerIndex (const juce::ValueTree& project)
{
    for (auto strip : project.getChildWithName (ids::MIXER))
        if (strip.hasType (ids::MIXTRACK))
            add (strip);
}

juce::ValueTree MixerIndex::find (const juce::String& stripId) const
{
    if (stripId.isEmpty())
        return {};
    const auto found = byId.find (stripId);
    return found != byId.end() ? found->second : juce::ValueTree();
}

void MixerIndex::add (const juce::ValueTree& strip)
{
    byId.emplace (strip[ids::id].toString(), strip); // the first strip of an id wins
}

// Call this while the strip is still in the mixer, since its parent is searched for a successor.
// If another strip holds the id in the index, nothing changes.
void MixerIndex::remove (const juce::ValueTree& strip)
{
    const auto found = byId.find (strip[ids::id].toString());
    if (found == byId.end() || found->second != strip)
        return;
    byId.erase (found);
    // A later strip with the same id now answers for it, as findMixTrack would.
    for (auto other : strip.getParent())
        if (other != strip && other.hasType (ids::MIXTRACK) && other[ids::id] == strip[ids::id])
        {
            byId.emplace (other[ids::id].toString(), other);
            break;
        }
}

// Indexes the whole mixer on each call; loops over many strips should build one index and use the
// other overload.
bool checkStripOutput (const juce::ValueTree& project, const juce::ValueTree& strip,
                       const juce::String& outputId, juce::String& errorText)
{
    return checkStripOutput (project, MixerIndex (project), strip, outputId, errorText);
}

bool mixerRouteReaches (const juce::ValueTree& project, const juce::String& startId,
                        const juce::String& goalId, const juce::ValueTree& ignoredSend,
                        const juce::ValueTree& ignoredStrip)
{
    return mixerRouteReaches (MixerIndex (project), startId, goalId, ignoredSend, ignoredStrip);
}

bool checkStripOutput (const juce::ValueTree& project, const MixerIndex& strips, const juce::ValueTree& strip,
                       const juce::String& outputId, juce::String& errorText)
{
    if (!isStripOfProjectMixer (project, strip) || hasRole (strip, "master"))
    {
        errorText = "Only non-master mixer strips can change output.";
        return false;
    }

    auto output = strips.find (outputId);
    if (!(hasRole (output, "master") || hasRole (output, "bus")))
    {
        errorText = "Choose Master or a user bus as the strip output.";
        return false;
    }

    const auto stripId = strip[ids::id].toString();
    // The strip's present output is ignored because the proposed one would replace it, but its
    // sends still count. Naming the strip itself is refused here too, as start and goal are then
    // equal.
    if (mixerRouteReaches (strips, outputId, stripId, {}, strip))
    {
        errorText = "That output would create a mixer routing cycle.";
        return false;
    }

    // Follows outputs alone from the proposed strip until the master. For bus A to bus B to master
    // it visits A and B, then accepts. The visited set ends the walk when the buses ahead loop
    // among themselves without passing through this strip; a missing output ends it as not
    // reaching the master.
    std::unordered_set<juce::String> visited;
    for (auto current = output;;)
    {
        if (!current.isValid())
        {
            errorText = "The selected output does not reach Master.";
            return false;
        }
        const auto currentId = current[ids::id].toString();
        if (currentId == stripId || visited.count (currentId) > 0)
        {
            errorText = "That output would create a mixer routing cycle.";
            return false;
        }
        if (hasRole (current, "master"))
        {
            errorText.clear();
            return true;
        }
        visited.insert (currentId);
        current = strips.find (current[ids::sendTo].toString());
    }
}

bool mixerRouteReaches (const MixerIndex& strips, const juce::String& startId, const juce::String& goalId,
                        const juce::ValueTree& ignoredSend, const juce::ValueTree& ignoredStrip)
{
    // Breadth first; an id joins the work list at most once, so each strip expands at most once.
    std::vector<juce::String> queue { startId };
    std::unordered_set<juce::String> queued { startId };

    // The queue grows inside the loop, so it is walked by index, and the id is copied because
    // push_back may move the elements.
    for (size_t next = 0; next < queue.size(); ++next)
    {
        const auto id = queue[next];
        // Tested before the lookup, so equal start and goal ids give true even when no strip has
        // that id.
        if (id == goalId)
            return true;

        auto strip = strips.find (id);
        if (!strip.isValid())
            continue;

        // Outputs may lead to a bus or the master, sends only to a bus. Other targets are not
        // followed, so a "track" strip is reached only when it is the start.
        auto enqueue = [&] (const juce::String& candidate, bool allowMaster)
        {
            auto target = strips.find (candidate);
            if ((hasRole (target, "bus") || (allowMaster && hasRole (target, "master"))) &&
                queued.insert (candidate).second)
                queue.push_back (candidate);
        };

        // An invalid ignoredStrip equals no strip found here, so no output is skipped. For a valid
        // one its sends are still followed.
        if (strip != ignoredStrip)
            enqueue (strip[ids::sendTo].toString(), true);
        for (auto send : strip)
            if (send.hasType (ids::SEND) && send != ignoredSend)
                enqueue (send[ids::target].toString(), false);
    }
    return false;
}
} // namespace mirelo
