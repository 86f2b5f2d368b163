/*
 * Feeds damaged, incomplete or older project trees to the ProjectDocument constructor and checks
 * how it repairs them. A test builds nodes with node and strip, passes the root through adopt, and
 * then inspects either the returned tree or the handles it kept from before. Those handles stay
 * useful because repair changes the given nodes in place. Several expectations depend on the order
 * of repairs, such as ids before sends and outputs before sends.
 */
#include "app/project/document/ProjectDocument.h"

#include <gtest/gtest.h>

#include <functional>

namespace mirelo
{
namespace
{
// Builds trees compactly: node ("ITEM", { { "ref", "pat-1" } }, { children... }).
juce::ValueTree node (const char* type,
                      std::initializer_list<std::pair<const char*, juce::var>> properties = {},
                      std::initializer_list<juce::ValueTree> children = {})
{
    juce::ValueTree tree { juce::Identifier (type) };
    // Values are stored with the type they are given, so a tick written as an int stays an int
    // until repair converts it.
    for (auto& [name, value] : properties)
        tree.setProperty (juce::Identifier (name), value, nullptr);
    // Children are attached as handles, not copies, so a test that keeps the handle it passed in
    // sees what repair does to that node. A node can have one parent, so it belongs in a single
    // tree.
    for (auto& c : children)
        tree.appendChild (c, nullptr);
    return tree;
}

juce::ValueTree strip (const char* id, const char* role, const char* sendTo = nullptr)
{
    // The id doubles as the name, which makes a rename by repair easy to spot.
    auto s = node ("MIXTRACK", { { "id", id }, { "name", id }, { "role", role } });
    // Without a sendTo argument the property is absent, which is a different case from an output
    // naming an unknown strip.
    if (sendTo != nullptr)
        s.setProperty (ids::sendTo, sendTo, nullptr);
    return s;
}

juce::ValueTree adopt (juce::ValueTree tree)
{
    // The constructor does the repair, and it must not leave an undo step, since undoing would
    // bring the damage back. The document dies on return, but ValueTree nodes are reference
    // counted, so the returned tree and the caller's handles stay valid.
    ProjectDocument doc (tree);
    EXPECT_FALSE (doc.getUndoManager().canUndo());
    return doc.getTree();
}

juce::ValueTree firstOf (const juce::ValueTree& tree, const juce::Identifier& container)
{
    return tree.getChildWithName (container).getChild (0);
}

TEST (ProjectRepair, EmptyTreeGetsEveryContainerAndTheTimeBase)
{
    // The older version number must be replaced by the current one.
    auto tree = adopt (node ("PROJECT", { { "formatVersion", "0.9" } }));
    EXPECT_EQ (tree[ids::formatVersion].toString(), "1.3.0");

    // Missing containers are appended in this order, with MIXER before AUTOMATION, unlike in a new
    // document.
    const juce::Identifier appended[] = { ids::META,     ids::TIMEBASE,    ids::ASSETS, ids::CHANNELS,
                                          ids::PATTERNS, ids::ARRANGEMENT, ids::MIXER,  ids::AUTOMATION };
    ASSERT_EQ (tree.getNumChildren(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (tree.getChild (i).getType(), appended[i]) << i;

    auto timebase = tree.getChildWithName (ids::TIMEBASE);
    EXPECT_EQ (static_cast<int> (timebase[ids::ppq]), 960);
    EXPECT_EQ (timebase[ids::key].toString(), "C");
    auto tempo = timebase.getChildWithName (ids::TEMPO);
    EXPECT_EQ (static_cast<juce::int64> (tempo[ids::tick]), 0);
    EXPECT_EQ (static_cast<double> (tempo[ids::bpm]), 120.0);
    auto sig = timebase.getChildWithName (ids::TIMESIG);
    EXPECT_EQ (static_cast<int> (sig[ids::num]), 4);
    EXPECT_EQ (static_cast<int> (sig[ids::den]), 4);

    // An empty mixer also gets its master strip, since outputs need an end point.
    auto master = firstOf (tree, ids::MIXER);
    EXPECT_EQ (master[ids::id].toString(), "mix-master");
    EXPECT_EQ (master[ids::role].toString(), "master");
}

TEST (ProjectRepair, TimeBaseValuesAreBroughtIntoRange)
{
    struct Case
    {
        // A void var stands for a property that is absent from the tree.
        juce::var bpm, num, den, key;
        double bpmAfter;
        int numAfter, denAfter;
        const char* keyAfter;
    };
    // Tempo is clamped, so 1500 becomes 999 and 10 becomes 20, while infinity becomes the default
    // 120. Meter values are kept or replaced by 4: numerator 32 stays and 33 does not,
    // denominators 1 and 16 stay and 3 does not. In the last row the numerator's low 32 bits are
    // 5, a valid value, so a result of 4 shows the range is checked before narrowing.
    const Case cases[] = {
        { 1500.0, 0, 3, "c", 999.0, 4, 4, "C" },
        { std::numeric_limits<double>::infinity(), 33, 16, "Bm", 120.0, 4, 16, "Bm" },
        { 10.0, 32, 1, "H", 20.0, 32, 1, "C" },
        { juce::var(), juce::var(), juce::var(), juce::var(), 120.0, 4, 4, "C" },
        { 90.0, juce::int64 { 4294967301 }, juce::int64 { 4294967300 }, "G", 90.0, 4, 4,
          "G" }, // 2^32 + 5, 2^32 + 4
    };
    for (const auto& c : cases)
    {
        auto tempo = node ("TEMPO", { { "tick", 0 } });
        auto sig = node ("TIMESIG", { { "tick", 0 } });
        auto timebase = node ("TIMEBASE", { { "ppq", 480 } }, { tempo, sig });
        // Setting a void value would still create the property, so it is skipped to leave the
        // property really absent.
        if (!c.bpm.isVoid())
            tempo.setProperty (ids::bpm, c.bpm, nullptr);
        if (!c.num.isVoid())
            sig.setProperty (ids::num, c.num, nullptr);
        if (!c.den.isVoid())
            sig.setProperty (ids::den, c.den, nullptr);
        if (!c.key.isVoid())
            timebase.setProperty (ids::key, c.key, nullptr);
        // A second tempo point with an out-of-range value shows that repair corrects the first
        // point and leaves later ones alone.
        auto second = node ("TEMPO", { { "tick", 960 }, { "bpm", 1500.0 } });
        timebase.appendChild (second, nullptr);

        auto tree = adopt (node ("PROJECT", {}, { timebase }));
        EXPECT_EQ (static_cast<double> (tempo[ids::bpm]), c.bpmAfter);
        EXPECT_EQ (static_cast<int> (sig[ids::num]), c.numAfter);
        EXPECT_EQ (static_cast<int> (sig[ids::den]), c.denAfter);
        EXPECT_EQ (timebase[ids::key].toString(), c.keyAfter);
        EXPECT_EQ (static_cast<int> (timebase[ids::ppq]), 480);     // an existing ppq is kept
        EXPECT_EQ (static_cast<double> (second[ids::bpm]), 1500.0); // later points are the maps' business
    }
}

TEST (ProjectRepair, SwingIsClampedOrRemoved)
{
    struct Case
    {
        juce::var swing;
        bool present;
        double after;
    };
    // 80 is clamped to 75 and 62.5 is kept. For 50, 49 and NaN the property is removed altogether
    // instead of being raised to a bound.
    const Case cases[] = { { 50.0, false, 0 },
                           { 80.0, true, 75.0 },
                           { 49.0, false, 0 },
                           { 62.5, true, 62.5 },
                           { std::numeric_limits<double>::quiet_NaN(), false, 0 } };
    for (const auto& c : cases)
    {
        auto pattern = node ("PATTERN", { { "id", "pat-1" }, { "swing", c.swing } });
        // The returned tree is not needed, because pattern still refers to the repaired node.
        adopt (node ("PROJECT", {}, { node ("PATTERNS", {}, { pattern }) }));
        EXPECT_EQ (pattern.hasProperty (ids::swing), c.present) << c.swing.toString();
        // The value is compared only when the property should exist; a removed one would read as
        // 0.
        if (c.present)
        {
            EXPECT_EQ (static_cast<double> (pattern[ids::swing]), c.after);
        }
    }
}

TEST (ProjectRepair, PartsOfOneChannelMergeInOrder)
{
    // The ticks tell the notes apart after the merge; for controllers val does so, because two of
    // them share tick 50.
    auto note = [] (int t) { return node ("NOTE", { { "t", t }, { "d", 10 }, { "n", 60 } }); };
    auto cc = [] (int t, int val) { return node ("CC", { { "t", t }, { "num", 1 }, { "val", val } }); };

    auto first =
        node ("PART", { { "channel", "ch-1" } },
              { node ("NOTES", {}, { note (0), note (10) }), node ("CONTROLS", {}, { cc (50, 1) }) });
    auto other = node ("PART", { { "channel", "ch-2" } }, { node ("NOTES", {}, { note (5) }) });
    // The later PART of ch-1 carries two NOTES lists, and the notes of both must reach the first
    // PART.
    auto second = node ("PART", { { "channel", "ch-1" } },
                        { node ("NOTES", {}, { note (20) }), node ("NOTES", {}, { note (30) }),
                          node ("CONTROLS", {}, { cc (50, 2), cc (10, 3) }) });
    auto keptMarker = node ("OTHER");
    // A foreign node and another channel's PART sit between the two parts of ch-1, so merging
    // cannot rely on them being neighbours.
    auto pattern = node ("PATTERN", { { "id", "pat-1" } }, { first, keptMarker, other, second });

    adopt (node ("PROJECT", {}, { node ("PATTERNS", {}, { pattern }) }));

    // Four children become three: the second ch-1 PART is folded into the first and removed, while
    // the marker and the ch-2 PART keep their places.
    ASSERT_EQ (pattern.getNumChildren(), 3);
    EXPECT_EQ (pattern.getChild (1), keptMarker);
    auto notes = first.getChildWithName (ids::NOTES);
    ASSERT_EQ (notes.getNumChildren(), 4);
    const int expectedTicks[] = { 0, 10, 20, 30 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (static_cast<int> (notes.getChild (i)[ids::t]), expectedTicks[i]);

    // The merged list starts as ticks 50, 50, 10 with values 1, 2, 3. Sorting by tick moves value
    // 3 to the front and must leave 1 before 2.
    auto controls = first.getChildWithName (ids::CONTROLS);
    ASSERT_EQ (controls.getNumChildren(), 3);
    // Stable by tick: the kept PART's event at 50 stays ahead of the merged one.
    EXPECT_EQ (static_cast<int> (controls.getChild (0)[ids::val]), 3);
    EXPECT_EQ (static_cast<int> (controls.getChild (1)[ids::val]), 1);
    EXPECT_EQ (static_cast<int> (controls.getChild (2)[ids::val]), 2);
}

TEST (ProjectRepair, PatternClipOffsetsStayInsideTheirPattern)
{
    struct Case
    {
        const char* ref;
        juce::var clipStart;
        juce::var expected; // void: removed
    };
    // The pattern is 3840 ticks long, so 5000 is cut to 3839, the last tick inside it, and does
    // not wrap round to 1160. Offsets of 0 or below are removed, and so is one whose pattern does
    // not exist, as there is no length to hold it against.
    const Case cases[] = { { "pat-1", 5000, 3839 },
                           { "pat-1", 0, {} },
                           { "pat-1", -5, {} },
                           { "pat-1", 100, 100 },
                           { "pat-missing", 100, {} } };
    for (const auto& c : cases)
    {
        auto item =
            node ("ITEM", { { "itemType", "pattern" }, { "ref", c.ref }, { "clipStart", c.clipStart } });
        // The audio offset is far beyond the pattern length, so it would change if the clamp
        // ignored itemType.
        auto audio = node ("ITEM", { { "itemType", "audio" }, { "ref", "asset-1" }, { "clipStart", 99999 } });
        adopt (
            node ("PROJECT", {},
                  { node ("PATTERNS", {}, { node ("PATTERN", { { "id", "pat-1" }, { "length", 3840 } }) }),
                    node ("ARRANGEMENT", {}, { node ("ARRTRACK", { { "name", "T" } }, { item, audio }) }) }));
        if (c.expected.isVoid())
        {
            EXPECT_FALSE (item.hasProperty (ids::clipStart)) << c.clipStart.toString();
        }
        else
        {
            // Compared as int64, so the check does not depend on which integer type repair stored.
            EXPECT_EQ (static_cast<juce::int64> (item[ids::clipStart]),
                       static_cast<juce::int64> (c.expected));
        }
        EXPECT_EQ (static_cast<int> (audio[ids::clipStart]), 99999); // audio offsets are frames, untouched
    }
}

TEST (ProjectRepair, RolesAndMaster)
{
    auto second = strip ("m2", "master");
    auto odd = strip ("x", "weird", "m1");
    // Two masters compete: the first in child order keeps the role and the other is turned into a
    // bus.
    auto tree = adopt (node ("PROJECT", {}, { node ("MIXER", {}, { strip ("m1", "master"), second, odd }) }));
    EXPECT_EQ (ProjectDocument::findMasterStripId (tree), "m1");
    EXPECT_EQ (second[ids::role].toString(), "bus");
    // "weird" became "track"; no track owns it and nothing names it, so it is gone.
    EXPECT_FALSE (findMixTrack (tree, "x").isValid());

    // No master at all, and "mix-master" already taken by a bus.
    auto taken = strip ("mix-master", "bus");
    tree = adopt (node ("PROJECT", {}, { node ("MIXER", {}, { taken }) }));
    // The usual id is in use, so the new master gets a generated one. Code must look the master up
    // by role and not assume "mix-master".
    const auto masterId = ProjectDocument::findMasterStripId (tree);
    EXPECT_TRUE (masterId.startsWith ("mix-track-"));
    EXPECT_EQ (findMixTrack (tree, masterId)[ids::name].toString(), "Master");
    // The bus had no output and is now routed to the new master, so the master has to exist before
    // outputs are repaired.
    EXPECT_EQ (taken[ids::sendTo].toString(), masterId);
}

TEST (ProjectRepair, EveryTrackOwnsOneTrackStrip)
{
    auto shared = strip ("s1", "track", "bus1");
    auto bus = strip ("bus1", "bus");
    // Two tracks claim s1 and a third names a bus. The first claimant keeps the strip, and the
    // other two need strips of their own.
    auto first = node ("ARRTRACK", { { "name", "  Drums " }, { "mixer", "s1" } });
    auto second = node ("ARRTRACK", { { "name", "Bass" }, { "mixer", "s1" } });
    auto unnamed = node ("ARRTRACK", { { "name", "" }, { "mixer", "bus1" } });
    auto orphanPlayedInto = strip ("o1", "track");
    auto orphan = strip ("o2", "track");
    auto channel = node ("CHANNEL", { { "id", "ch-1" }, { "mixer", "o1" } });

    // The unrelated child between the tracks would shift the number in "Track 3" if it were
    // counted.
    auto tree = adopt (node (
        "PROJECT", {},
        { node ("CHANNELS", {}, { channel }),
          node ("ARRANGEMENT", {}, { first, node ("OTHER"), second, unnamed }),
          node ("MIXER", {}, { strip ("mix-master", "master"), bus, shared, orphanPlayedInto, orphan }) }));

    EXPECT_EQ (first[ids::mixer].toString(), "s1");
    // The strip takes the track's name with the outer spaces trimmed.
    EXPECT_EQ (shared[ids::name].toString(), "Drums");
    EXPECT_EQ (first[ids::name].toString(), "  Drums "); // the stored name keeps its spaces

    // The second track gets a new strip named after it, which copies the output of the strip it
    // had claimed, so its sound still goes through bus1.
    auto secondStrip = findMixTrack (tree, second[ids::mixer].toString());
    ASSERT_TRUE (secondStrip.isValid());
    EXPECT_NE (secondStrip, shared);
    EXPECT_EQ (secondStrip[ids::name].toString(), "Bass");
    EXPECT_EQ (secondStrip[ids::role].toString(), "track");
    EXPECT_EQ (secondStrip[ids::sendTo].toString(), "bus1"); // the claimed strip's output

    EXPECT_EQ (unnamed[ids::name].toString(), "Track 3"); // counts ARRTRACKs only
    auto unnamedStrip = findMixTrack (tree, unnamed[ids::mixer].toString());
    EXPECT_EQ (unnamedStrip[ids::sendTo].toString(), "bus1"); // the bus it named becomes its output

    // No arrangement track owns o1, but a channel plays into it, so it is kept as a bus. Nothing
    // refers to o2, so it is removed.
    EXPECT_EQ (orphanPlayedInto[ids::role].toString(), "bus");
    EXPECT_FALSE (findMixTrack (tree, "o2").isValid());
}

TEST (ProjectRepair, OutputsAndSendsAreRoutedWithoutCycles)
{
    auto busA = strip ("a", "bus", "b");
    auto busB = strip ("b", "bus", "a"); // a -> b -> a: a cycle
    auto busC = strip ("c", "bus", "nowhere");
    auto master = strip ("mix-master", "master", "a");
    auto track = strip ("t", "track", "mix-master");
    // This first send to c is the one of the five that should survive.
    track.appendChild (node ("SEND", { { "target", "c" }, { "gainDb", -6.0 } }), nullptr);
    track.appendChild (node ("SEND", { { "target", "c" } }), nullptr);          // duplicate target
    track.appendChild (node ("SEND", { { "target", "t" } }), nullptr);          // itself
    track.appendChild (node ("SEND", { { "target", "mix-master" } }), nullptr); // not a bus
    track.appendChild (node ("SEND", { { "target", "ghost" } }), nullptr);      // missing
    busC.appendChild (node ("SEND", { { "target", "a" } }), nullptr);
    master.appendChild (node ("SEND", { { "target", "a" } }), nullptr); // master sends nothing
    auto loopBack = node ("SEND", { { "target", "d" } });
    // Together d and e form a mixed loop: d outputs to e, and e sends back to d. Either link could
    // be cut to break it.
    auto busD = strip ("d", "bus", "e");
    auto busE = strip ("e", "bus", "mix-master");
    busE.appendChild (loopBack, nullptr); // e sends to d while d outputs to e

    // The arrangement track is there to own strip t; an unowned track strip would be removed or
    // turned into a bus before its sends could be checked.
    auto tree =
        adopt (node ("PROJECT", {},
                     { node ("ARRANGEMENT", {}, { node ("ARRTRACK", { { "name", "T" }, { "mixer", "t" } }) }),
                       node ("MIXER", {}, { master, busA, busB, busC, track, busD, busE }) }));

    // The master is the end of each route, so its own output is removed, not redirected.
    EXPECT_FALSE (master.hasProperty (ids::sendTo));
    EXPECT_EQ (busC[ids::sendTo].toString(), "mix-master");
    // One of the cycle's members is sent to the master; following outputs always ends there.
    for (auto s : tree.getChildWithName (ids::MIXER))
    {
        juce::String error;
        if (s[ids::role].toString() != "master")
        {
            // Checking a strip against the output it already has confirms that the target is a bus
            // or the master, that it reaches the master and that no cycle remains. This avoids
            // fixing which member of the a/b cycle gets rerouted.
            EXPECT_TRUE (checkStripOutput (tree, s, s[ids::sendTo].toString(), error)) << error;
        }
    }

    ASSERT_EQ (track.getNumChildren(), 1);
    EXPECT_EQ (track.getChild (0)[ids::target].toString(), "c");
    // The send from c to a stays, as nothing on the way from a leads back to c.
    EXPECT_EQ (busC.getNumChildren(), 1);
    EXPECT_EQ (master.getNumChildren(), 0);
    // Outputs are repaired before sends: d's output goes to the master, and e's send stays.
    EXPECT_EQ (busD[ids::sendTo].toString(), "mix-master");
    EXPECT_EQ (busE.getNumChildren(), 1);
}

TEST (ProjectRepair, AutomationLanesAreCleanedUp)
{
    // Void arguments leave the property out. The extra property is there to show that repair
    // strips points down to what it knows.
    auto point = [] (juce::var tick, juce::var value)
    {
        auto p = node ("POINT", { { "extra", 1 } });
        if (!tick.isVoid())
            p.setProperty (ids::tick, tick, nullptr);
        if (!value.isVoid())
            p.setProperty (ids::value, value, nullptr);
        return p;
    };
    // Of seven points three remain. Those with a negative tick, no tick or an infinite value are
    // dropped, and the missing value at tick 100 becomes 0. At tick 960 the later point wins,
    // giving 0.25. The rest are sorted by tick, and the JUNK child goes.
    auto good =
        node ("LANE", { { "target", "mixer/mix-master/gain" }, { "name", "Gain" } },
              { point (960, 0.5), point (0, 1.0), point (960, 0.25), point (-1, 3.0), point ({}, 4.0),
                point (480, std::numeric_limits<double>::infinity()), point (100, {}), node ("JUNK") });
    auto duplicate = node ("LANE", { { "target", "mixer/mix-master/gain" } }, { point (0, 1.0) });
    // This lane loses its one point and is dropped, yet it has already claimed its target. The
    // next lane on that target is therefore dropped as a duplicate, although its point is valid.
    auto noValidPoints =
        node ("LANE", { { "target", "mixer/x/pan" }, { "enabled", false } }, { point (-5, 1.0) });
    auto takenByEmpty = node ("LANE", { { "target", "mixer/x/pan" } }, { point (0, 1.0) });
    auto noTarget = node ("LANE", {}, { point (0, 1.0) });

    auto tree = adopt (
        node ("PROJECT", {},
              { node ("AUTOMATION", {},
                      { node ("NOTALANE"), good, duplicate, noValidPoints, takenByEmpty, noTarget }) }));
    auto automation = tree.getChildWithName (ids::AUTOMATION);
    // One lane is left: the foreign child, the repeated targets, the empty lane and the lane
    // without a target are gone.
    ASSERT_EQ (automation.getNumChildren(), 1);
    EXPECT_EQ (automation.getChild (0), good);
    // The lane had no enabled property, and repair adds it as true.
    EXPECT_TRUE (static_cast<bool> (good[ids::enabled]));
    EXPECT_EQ (good[ids::name].toString(), "Gain");

    const std::pair<juce::int64, double> expected[] = { { 0, 1.0 }, { 100, 0.0 }, { 960, 0.25 } };
    ASSERT_EQ (good.getNumChildren(), 3);
    for (int i = 0; i < 3; ++i)
    {
        auto p = good.getChild (i);
        EXPECT_EQ (static_cast<juce::int64> (p[ids::tick]), expected[i].first);
        EXPECT_EQ (static_cast<double> (p[ids::value]), expected[i].second);
        EXPECT_FALSE (p.hasProperty ("extra"));
        // The ticks were given as int and must come out as int64, the type a new document uses.
        EXPECT_TRUE (p[ids::tick].isInt64());
    }
}

TEST (ProjectRepair, DuplicateIdsGetFreshOnes)
{
    auto channelA = node ("CHANNEL", { { "id", "ch-1" }, { "name", "A" } });
    auto channelB = node ("CHANNEL", { { "id", "ch-1" }, { "name", "B" } });
    auto patternA = node ("PATTERN", { { "id", "pat-1" } });
    auto patternB = node ("PATTERN", { { "id", "pat-1" } });
    auto patternC = node ("PATTERN", { { "id", "pat-2" } });
    auto busA = strip ("bus-x", "bus");
    auto busB = strip ("bus-x", "bus");
    // While both buses share an id this send looks like a send to itself. Once busB is renamed it
    // points at busA, so ids must be repaired before sends are checked.
    busB.appendChild (node ("SEND", { { "target", "bus-x" } }), nullptr);

    auto tree = adopt (node ("PROJECT", {},
                             { node ("CHANNELS", {}, { channelA, channelB }),
                               node ("PATTERNS", {}, { patternA, patternB, patternC }),
                               node ("MIXER", {}, { strip ("mix-master", "master"), busA, busB }) }));

    // The first holder in child order keeps the id, so references by id now mean that one.
    EXPECT_EQ (channelA[ids::id].toString(), "ch-1");
    EXPECT_TRUE (channelB[ids::id].toString().startsWith ("ch-"));
    EXPECT_NE (channelB[ids::id].toString(), "ch-1");
    EXPECT_EQ (patternA[ids::id].toString(), "pat-1");
    EXPECT_EQ (patternC[ids::id].toString(), "pat-2");
    EXPECT_TRUE (patternB[ids::id].toString().startsWith ("pat-"));
    EXPECT_NE (patternB[ids::id].toString(), "pat-1");
    // A fresh id must also avoid ids found further down the list, such as pat-2.
    EXPECT_NE (patternB[ids::id].toString(), "pat-2");
    EXPECT_EQ (busA[ids::id].toString(), "bus-x");
    // A renamed strip gets the generated prefix, whatever its old id looked like.
    EXPECT_TRUE (busB[ids::id].toString().startsWith ("mix-track-"));
    // The renamed bus keeps its send to the first one.
    EXPECT_EQ (busB.getNumChildren(), 1);
}

TEST (ProjectRepair, InsertsOfOlderFilesGetStableIds)
{
    auto first = node ("INSERT", { { "uid", "builtin:gain" } });
    // The two inserts share an id but not a uid: ids must be unique whichever processor an insert
    // holds.
    auto repeated = node ("INSERT", { { "uid", "builtin:lopass" }, { "id", "same" } });
    auto again = node ("INSERT", { { "uid", "builtin:gain" }, { "id", "same" } });
    auto master = strip ("mix-master", "master");
    for (auto insert : { first, repeated, again })
        master.appendChild (insert, nullptr);

    adopt (node ("PROJECT", {}, { node ("MIXER", {}, { master }) }));
    // An insert without an id gets one of 32 characters, while an existing id is kept for its
    // first holder and replaced for the next.
    EXPECT_EQ (first[ids::id].toString().length(), 32);
    EXPECT_EQ (repeated[ids::id].toString(), "same");
    EXPECT_NE (again[ids::id].toString(), "same");
    EXPECT_NE (again[ids::id].toString(), first[ids::id].toString());
}
} // namespace
} // namespace mirelo
