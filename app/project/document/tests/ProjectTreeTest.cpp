/*
 * Tests the free functions that read and check project trees: key names, time points, strip and
 * asset lookups, and mixer routing. They run on bare trees without a ProjectDocument, so no repair
 * touches the broken routes and stray points that some tests plant. The strip and send helpers
 * append a node and return its handle. Comparing two handles with == asks whether they are the
 * same node, which is how the lookups are checked.
 */
#include "app/project/document/ProjectDocument.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
// The mixer is passed by value, but the copy refers to the same node, so the strip lands in the
// caller's tree.
juce::ValueTree strip (juce::ValueTree mixer, const char* id, const char* role, const char* sendTo = nullptr)
{
    juce::ValueTree s (ids::MIXTRACK);
    s.setProperty (ids::id, id, nullptr);
    s.setProperty (ids::role, role, nullptr);
    if (sendTo != nullptr)
        s.setProperty (ids::sendTo, sendTo, nullptr);
    mixer.appendChild (s, nullptr);
    return s;
}

juce::ValueTree send (juce::ValueTree from, const char* target)
{
    juce::ValueTree s (ids::SEND);
    s.setProperty (ids::target, target, nullptr);
    from.appendChild (s, nullptr);
    return s;
}

TEST (ProjectTree, NormaliseKeyAcceptsOnlyTheTwentyFourNames)
{
    EXPECT_EQ (keyNames().size(), 24);
    for (auto& key : keyNames())
        EXPECT_EQ (normaliseKey (key), key);
    // Matching is exact: case, flats and a trailing space all count. A near miss such as "cm"
    // becomes C, not Cm.
    for (auto* bad : { "c", "Db", "H", "", "Cm ", "cm", "C#M" })
        EXPECT_EQ (normaliseKey (bad), "C") << bad;
}

TEST (ProjectTree, FindPointAtTick)
{
    juce::ValueTree timebase (ids::TIMEBASE);
    auto add = [&] (juce::var tick, const char* label)
    {
        juce::ValueTree p (ids::TEMPO);
        if (!tick.isVoid())
            p.setProperty (ids::tick, tick, nullptr);
        p.setProperty (ids::name, label, nullptr);
        // Points are added out of tick order on purpose, so the lookup cannot rely on sorted
        // children.
        timebase.appendChild (p, nullptr);
    };
    // With no points of the type the result is an invalid tree.
    EXPECT_FALSE (findPointAtTick (timebase, ids::TEMPO, 0).isValid());

    add (960, "b");
    add (-10, "negative");
    add ({}, "a");       // absent tick reads 0
    add (960, "b-late"); // equal ticks: the first in child order wins
    add ("1920", "c");   // numeric text is accepted

    // The result is the last point at or before the tick: 959 gives "a" and 960 gives "b". A query
    // before the first point, -100, gets the earliest one. The point at -10 is ignored, or it
    // would have been the answer there.
    const std::pair<juce::int64, const char*> cases[] = { { 0, "a" },    { 959, "a" },  { 960, "b" },
                                                          { 1919, "b" }, { 1920, "c" }, { 1 << 30, "c" },
                                                          { -100, "a" } };
    for (auto& [tick, label] : cases)
        EXPECT_EQ (findPointAtTick (timebase, ids::TEMPO, tick)[ids::name].toString(), label) << tick;
}

TEST (ProjectTree, LookupsOfStripsAndAssets)
{
    auto tree = makeDefaultProjectTree ("Untitled");
    auto mixer = tree.getChildWithName (ids::MIXER);
    auto bus = strip (mixer, "bus-1", "bus", "mix-master");
    EXPECT_EQ (findMixTrack (tree, "bus-1"), bus);
    // An empty id matches nothing, and ids are case-sensitive.
    EXPECT_FALSE (findMixTrack (tree, "").isValid());
    EXPECT_FALSE (findMixTrack (tree, "BUS-1").isValid());

    EXPECT_FALSE (isMixTrackReferenced (tree, "bus-1"));
    EXPECT_TRUE (isMixTrackReferenced (tree, "mix-master")); // the bus outputs to it
    EXPECT_FALSE (isMixTrackReferenced (tree, ""));
    // A channel's mixer property counts as a reference just as another strip's output does.
    juce::ValueTree channel (ids::CHANNEL);
    channel.setProperty (ids::mixer, "bus-1", nullptr);
    tree.getChildWithName (ids::CHANNELS).appendChild (channel, nullptr);
    EXPECT_TRUE (isMixTrackReferenced (tree, "bus-1"));

    auto assets = tree.getChildWithName (ids::ASSETS);
    // The MIDI asset has the same hash and comes first, so a lookup that ignored kind would return
    // it.
    juce::ValueTree midi (ids::ASSET);
    midi.setProperty (ids::kind, "midi", nullptr);
    midi.setProperty (ids::hashAlgo, "sha256", nullptr);
    midi.setProperty (ids::hashValue, "abcd", nullptr);
    assets.appendChild (midi, nullptr);
    juce::ValueTree audio (ids::ASSET);
    audio.setProperty (ids::kind, "audio", nullptr);
    // Upper case in the algorithm and the hash must not prevent a match.
    audio.setProperty (ids::hashAlgo, "SHA256", nullptr);
    audio.setProperty (ids::hashValue, "ABCD", nullptr);
    assets.appendChild (audio, nullptr);
    EXPECT_EQ (findAudioAssetBySha256 (assets, "abcd"), audio);
    EXPECT_FALSE (findAudioAssetBySha256 (assets, "abce").isValid());

    auto fresh = newMixerStripId (tree);
    EXPECT_TRUE (fresh.startsWith ("mix-track-"));
    // The prefix has 10 characters and is followed by 8 hex digits.
    EXPECT_EQ (fresh.length(), 18);
    EXPECT_TRUE (fresh.substring (10).containsOnly ("0123456789abcdef"));
}

TEST (ProjectTree, GetOrCreateChildAppendsOnlyWhenMissing)
{
    juce::ValueTree parent (ids::PROJECT);
    juce::UndoManager undo;
    auto first = getOrCreateChild (parent, ids::MIXER);
    // The second call must find the first child and not append another.
    EXPECT_EQ (getOrCreateChild (parent, ids::MIXER), first);
    EXPECT_EQ (parent.getNumChildren(), 1);
    EXPECT_FALSE (undo.canUndo());
}

TEST (ProjectTree, CheckStripOutputSentences)
{
    auto tree = makeDefaultProjectTree ("Untitled");
    auto mixer = tree.getChildWithName (ids::MIXER);
    auto master = mixer.getChild (0);
    // Routes start as b to a to master, t to master, and d to a strip that does not exist.
    auto busA = strip (mixer, "a", "bus", "mix-master");
    auto busB = strip (mixer, "b", "bus", "a");
    auto track = strip (mixer, "t", "track", "mix-master");
    auto dangling = strip (mixer, "d", "bus", "nowhere");
    // This strip has the id of a real one but is not in the tree, so the check must not accept a
    // strip by id alone.
    juce::ValueTree foreign (ids::MIXTRACK);
    foreign.setProperty (ids::id, "t", nullptr);

    struct Case
    {
        juce::ValueTree strip;
        const char* output;
        const char* error; // empty: accepted
    };
    // The target's kind is judged before the route. A track choosing itself fails because it is no
    // bus, while bus a choosing itself is reported as a cycle. Choosing b for a closes the loop a
    // to b to a. Strip d is a valid bus, but its own output leads nowhere.
    const Case cases[] = {
        { master, "a", "Only non-master mixer strips can change output." },
        { foreign, "a", "Only non-master mixer strips can change output." },
        { juce::ValueTree(), "a", "Only non-master mixer strips can change output." },
        { track, "t", "Choose Master or a user bus as the strip output." },
        { track, "ghost", "Choose Master or a user bus as the strip output." },
        { busA, "b", "That output would create a mixer routing cycle." },
        { busA, "a", "That output would create a mixer routing cycle." },
        { track, "d", "The selected output does not reach Master." },
        { track, "b", "" },
        { busB, "mix-master", "" },
    };
    for (const auto& c : cases)
    {
        // Starting with old text shows that an accepted output clears the message.
        juce::String error = "stale";
        const bool ok = checkStripOutput (tree, c.strip, c.output, error);
        EXPECT_EQ (ok, juce::String (c.error).isEmpty()) << c.output;
        EXPECT_EQ (error, c.error) << c.output;
    }
}

TEST (ProjectTree, RouteReachesThroughOutputsAndSends)
{
    auto tree = makeDefaultProjectTree ("Untitled");
    auto mixer = tree.getChildWithName (ids::MIXER);
    auto busA = strip (mixer, "a", "bus", "mix-master");
    auto busB = strip (mixer, "b", "bus", "mix-master");
    auto track = strip (mixer, "t", "track", "a");
    auto sendToB = send (track, "b");
    send (busB, "mix-master"); // sends only follow buses

    // The fourth argument is a send to leave out of the search, the fifth a strip whose output is
    // left out. This lets a caller ask what would be reachable without a link it is about to
    // change.
    EXPECT_TRUE (mixerRouteReaches (tree, "t", "a", {}, {}));
    EXPECT_TRUE (mixerRouteReaches (tree, "t", "b", {}, {}));
    EXPECT_TRUE (mixerRouteReaches (tree, "t", "mix-master", {}, {}));
    EXPECT_TRUE (mixerRouteReaches (tree, "t", "t", {}, {})); // the start itself
    // The send is the only way from t to b, so leaving it out cuts the route.
    EXPECT_FALSE (mixerRouteReaches (tree, "t", "b", sendToB, {}));
    EXPECT_FALSE (mixerRouteReaches (tree, "t", "a", {}, track));
    EXPECT_TRUE (mixerRouteReaches (tree, "t", "b", {}, track)); // the send still goes
    // Routes are followed in signal direction: t feeds a, but a does not lead back.
    EXPECT_FALSE (mixerRouteReaches (tree, "a", "t", {}, {}));
    // An unknown start reaches nothing.
    EXPECT_FALSE (mixerRouteReaches (tree, "ghost", "a", {}, {}));
}
} // namespace
} // namespace mirelo
