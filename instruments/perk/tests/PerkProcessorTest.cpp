/*
 * Checks the percussion processor from the outside: its parameter layout, factory presets, pack
 * lookup, step pattern and saved state. The tests build a Processor on a folder from the fixtures,
 * change it through setters, presets or state bytes, and read the result back through parameters,
 * properties and accessors. stateWith makes state bytes that may carry malformed values, while
 * loadPreset and raw serve the preset tests. The pattern is a text of 64 characters, four rows of
 * sixteen steps, and a malformed one has a different outcome by route: a state restore clears the
 * pattern, a preset leaves the present one.
 */
#include "instruments/perk/tests/PerkFixtures.h"

#include "instrument/orchestral/FactoryPacks.h"
#include "plugin/parameters/ParameterBuilders.h"
#include "plugin/settings/SettingsPage.h"

#include <gtest/gtest.h>

namespace corvane::perk
{
namespace
{
using namespace fixtures;

// A row of the table below. The members are filled by position, so one added here must take the
// same place in the rows.
struct Expected
{
    const char* id;
    const char* name;
    float minimum, maximum, step, skew, defaultValue;
    const char* unit;
};

// Index 0 is the output, 1 to 24 hold gain and enabled pairs for the twelve sources, 25 to 48 hold
// pan and pitch pairs, and 49 to 66 the eighteen that follow. The pitch of source 12 is therefore
// at 25 + 2 * 11 + 1 = 48.
TEST (PerkParameters, FollowTheBaseInLayoutOrderWithTheirRangesAndDefaults)
{
    Processor perk (juce::File (sampler::fixtures::freshFolder ("perk-empty").string()));
    const auto ids = plugin::parameterIds (perk);
    // Has to stop the test when it fails, because the fixed indices below would read past the end
    // of a shorter list.
    ASSERT_EQ (ids.size(), 1u + 24u + 24u + 18u);
    EXPECT_EQ (ids[0], "output");
    EXPECT_EQ (ids[1], "source1gain");
    EXPECT_EQ (ids[2], "source1enabled");
    EXPECT_EQ (ids[25], "source1pan");
    EXPECT_EQ (ids[26], "source1pitch");
    EXPECT_EQ (ids[48], "source12pitch");

    // A skew below 1 gives the low values more of the control's travel, as for the times and the
    // cutoff; 1 is linear.
    const Expected table[] = {
        { "source1pan", "Source 1 pan", -1, 1, 0.001f, 1, 0, "" },
        { "source12pitch", "Source 12 pitch", -12, 12, 0.01f, 1, 0, "st" },
        { "reverb", "Reverb", 0, 100, 0.1f, 1, 0, "%" },
        { "width", "Width", 0, 200, 0.1f, 1, 100, "%" },
        { "tone", "Tone", 0, 100, 0.1f, 1, 50, "%" },
        { "humanize", "Humanize", 0, 100, 0.1f, 1, 0, "%" },
        { "velocity", "Velocity", 0, 100, 0.1f, 1, 100, "%" },
        { "attack", "Attack", 0, 500, 0.1f, 0.4f, 0, "ms" },
        { "decay", "Decay", 20, 2000, 1, 0.5f, 180, "ms" },
        { "sustain", "Sustain", 0, 1, 0.01f, 1, 1, "" },
        { "release", "Release", 20, 2000, 1, 0.5f, 2000, "ms" },
        { "cutoff", "Cutoff", 20, 20000, 1, 0.3f, 20000, "Hz" },
        { "resonance", "Resonance", 0, 1, 0.01f, 1, 0.2f, "" },
        { "seqtempo", "Sequencer Tempo", 40, 240, 1, 1, 120, "BPM" },
        { "seqswing", "Swing", 0, 100, 0.1f, 1, 0, "%" },
    };
    for (const auto& e : table)
    {
        SCOPED_TRACE (e.id);
        // The cast gives null for an unknown id as well as for a parameter of another type, so the
        // assertion after it covers both before p is used.
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (perk.parameterState().getParameter (e.id));
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (64), e.name);
        EXPECT_FLOAT_EQ (p->range.start, e.minimum);
        EXPECT_FLOAT_EQ (p->range.end, e.maximum);
        EXPECT_FLOAT_EQ (p->range.interval, e.step);
        EXPECT_FLOAT_EQ (p->range.skew, e.skew);
        EXPECT_FLOAT_EQ (p->get(), e.defaultValue);
        EXPECT_EQ (p->getLabel(), e.unit);
    }

    // Positions on both sides of the places where the groups meet: reverb at 49 follows the last
    // source pitch at 48, and seqdiv at 66 is the last of the 67.
    const std::vector<std::pair<const char*, int>> ownOrder {
        { "reverb", 49 }, { "roomtype", 50 }, { "resonance", 61 }, { "seqrun", 62 }, { "seqdiv", 66 },
    };
    for (const auto& [id, index] : ownOrder)
        EXPECT_EQ (ids[(std::size_t) index], id);

    auto* room = dynamic_cast<juce::AudioParameterChoice*> (perk.parameterState().getParameter ("roomtype"));
    ASSERT_NE (room, nullptr);
    EXPECT_EQ (room->choices, juce::StringArray ({ "Small Room", "Studio", "Live Room", "Concert Hall" }));
    EXPECT_EQ (room->getIndex(), 3);
    auto* division =
        dynamic_cast<juce::AudioParameterChoice*> (perk.parameterState().getParameter ("seqdiv"));
    ASSERT_NE (division, nullptr);
    EXPECT_EQ (division->choices, juce::StringArray ({ "1/8", "1/8T", "1/16", "1/16T", "1/32" }));
    EXPECT_EQ (division->getIndex(), 2);
    auto* run = dynamic_cast<juce::AudioParameterBool*> (perk.parameterState().getParameter ("seqrun"));
    auto* follow = dynamic_cast<juce::AudioParameterBool*> (perk.parameterState().getParameter ("seqfollow"));
    ASSERT_TRUE (run != nullptr && follow != nullptr);
    EXPECT_FALSE (run->get());
    EXPECT_TRUE (follow->get());
    for (std::size_t s = 0; s < (std::size_t) sourceCount; ++s)
        EXPECT_GT (perk.parameterState().getRawParameterValue (melodic::sourceEnabledId (s))->load(), 0.5f);
    EXPECT_FLOAT_EQ (perk.parameterState().getRawParameterValue ("output")->load(), -6.0f);
}

TEST (PerkProcessor, DescribesTwelveMappedHits)
{
    Processor perk (juce::File (sampler::fixtures::freshFolder ("perk-empty").string()));
    const auto& spec = perk.description();
    EXPECT_EQ (spec.title, "qPerk");
    EXPECT_EQ (spec.subtitle, "SYNTHETIC PERCUSSION - TWELVE MAPPED HITS");
    EXPECT_EQ (spec.sidebarText, "RHYTHM CONNECTS US");
    EXPECT_EQ (spec.heroTags,
               (std::vector<juce::String> { "SYNTHETIC", "12 HITS", "ONE SHOTS", "MIDI 48-59" }));
    EXPECT_EQ (spec.categories.size(), 8u);
    EXPECT_EQ (spec.lowKey, 48);
    EXPECT_EQ (spec.highKey, 127);
    EXPECT_EQ (perk.getName(), "qPerk");
}

// Reads the value in the parameter's own units, not scaled to 0..1, so a gain comes back as -2.6.
// The id must exist, since the pointer is used unchecked.
float raw (Processor& perk, const juce::String& id)
{
    return perk.parameterState().getRawParameterValue (id)->load();
}

// Takes the first factory entry with exactly this name and passes over entries that are not
// factory presets. The result is false when no name matches, otherwise whatever the load reports.
bool loadPreset (Processor& perk, const juce::String& name)
{
    auto& library = perk.presetLibrary();
    for (std::size_t i = 0; i < library.entries.size(); ++i)
        if (library.entries[i].isFactory && library.entries[i].name == name)
            return library.load ((int) i);
    return false;
}

// The 42 entries are twelve kits at 0 to 11 and thirty presets from 12 on, whose extra data names
// a pack. Adding or removing a preset or a stored value means changing the counts here.
TEST (PerkPresets, KitsSpreadTheirActiveInstrumentsAndTheListsCarryEveryKey)
{
    Processor perk (juce::File (sampler::fixtures::freshFolder ("perk-empty").string()));
    EXPECT_EQ (presetValueKeys().size(), 61u);
    auto& library = perk.presetLibrary();
    ASSERT_EQ (library.entries.size(), 42u);
    EXPECT_EQ (library.entries[0].name, "Studio Hands");
    EXPECT_EQ (library.entries[12].name, "Cajon and Shaker");
    EXPECT_EQ (library.retired.size(), 12u);
    for (const auto& preset : library.entries)
        EXPECT_EQ (preset.values.size(), 61u) << preset.name;
    for (std::size_t i = 12; i < library.entries.size(); ++i)
        EXPECT_TRUE (
            library.entries[i].extra.getProperty ("pack", {}).toString().startsWith (Processor::packPrefix))
            << library.entries[i].name;
    for (const auto& retired : library.retired)
        for (std::size_t s = 0; s < (std::size_t) sourceCount; ++s)
            EXPECT_EQ (retired.values.at (melodic::sourceGainId (s)), 0.0f) << retired.name;

    struct Case
    {
        const char* name;
        std::array<float, 12> enabled, pan;
    };
    // Expected pans go by how many sources are enabled: eight sit in pairs at -0.3, -0.1, 0.1 and
    // 0.3, four in pairs at -0.6 and 0.6, and two stay in the centre. Disabled sources are
    // expected at 0, which the empty braces give for a whole row.
    const Case cases[] = {
        { "Shake and Jingle",
          { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1 },
          { 0, 0, 0, 0, 0, 0, 0, 0, -0.6f, -0.6f, 0.6f, 0.6f } },
        { "Hall Congas", { 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, {} },
        { "Studio Hands",
          { 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0 },
          { -0.3f, -0.3f, -0.1f, -0.1f, 0.1f, 0.1f, 0.3f, 0.3f } },
    };
    // The cases share one processor, so a load must also undo the one before: Hall Congas has to
    // bring sources 9 to 12 back to the centre after Shake and Jingle moved them to 0.6 on either
    // side.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (loadPreset (perk, c.name));
        for (std::size_t s = 0; s < (std::size_t) sourceCount; ++s)
        {
            EXPECT_FLOAT_EQ (raw (perk, melodic::sourceEnabledId (s)), c.enabled[s]) << s;
            EXPECT_NEAR (raw (perk, sourcePanId (s)), c.pan[s], 1.0e-6f) << s;
        }
    }
    ASSERT_TRUE (loadPreset (perk, "Far Away Drums"));
    EXPECT_FLOAT_EQ (raw (perk, "source3pitch"), -2.0f);
    EXPECT_FLOAT_EQ (raw (perk, "source12pitch"), -2.0f);
    EXPECT_NEAR (raw (perk, "source1gain"), -2.6f, 1.0e-5f);
    EXPECT_FLOAT_EQ (raw (perk, "source5gain"), 0.0f);
    EXPECT_FLOAT_EQ (raw (perk, "cutoff"), 3500.0f);
}

// A pack id becomes a folder name under a root, so an id that is not a plain name with the right
// prefix has to give an empty File even where the path it spells exists.
TEST (PerkPacks, LookUpIdsOnlyInsideTheRootsInOrder)
{
    const auto root = sampler::fixtures::freshFolder ("perk-root");
    const auto outside = sampler::fixtures::freshFolder ("perk-outside");
    writePerkPack (root, "corvane.factory.perk.seed");
    // A pack in the right place under a right-looking id, but written with qchoir where the lookup
    // expects qperk. It must not be found, so a matching folder name is not enough.
    writePerkPack (root, "corvane.factory.perk.drums", "qchoir");
    writePerkPack (root / "nested", "corvane.factory.perk.x");
    writePerkPack (outside, "corvane.factory.perk.away");
    Processor perk (juce::File (root.string()));
    const juce::File rootFolder (root.string());

    EXPECT_EQ (perk.findFactoryPack ("corvane.factory.perk.seed"),
               rootFolder.getChildFile ("corvane.factory.perk.seed"));
    const auto escape = "corvane.factory.perk.x/../../" + juce::String (outside.filename().string()) +
                        "/corvane.factory.perk.away";
    // Proves that the escaping path really reaches a pack. Without this the refusal below could
    // pass just because nothing is there.
    ASSERT_TRUE (rootFolder.getChildFile (escape).getChildFile ("pack.json").existsAsFile());
    // The bare prefix, the prefix without its dot, an absent pack, the pack for another
    // instrument, a trailing dot, a backslash, and two ids with parent steps. The first of those
    // two resolves to the seed pack inside the root and is refused all the same.
    for (const juce::String& id : juce::StringArray {
             "corvane.factory.perk.", "corvane.factory.perk", "corvane.factory.perk.missing",
             "corvane.factory.perk.drums", "corvane.factory.perk..", "corvane.factory.perk.a\\b",
             "corvane.factory.perk.x/../corvane.factory.perk.seed", escape })
        EXPECT_EQ (perk.findFactoryPack (id), juce::File()) << id;

    // Without a root of its own: the user's library, the installation's, then the framework's.
    const auto roots = Processor().factoryLibraryRoots();
    ASSERT_GE (roots.size(), 2u);
    EXPECT_EQ (roots[0], juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile ("Corvane")
                             .getChildFile ("factory-library"));
    EXPECT_TRUE (roots[1].getFullPathName().endsWith ("Resources/factory-library"));
    const auto framework = plugin::factoryLibraryFolder();
    // The framework's folder is listed when it exists for this build, so the list has two or three
    // entries and the last one differs accordingly.
    EXPECT_EQ (roots.size(), framework == juce::File() ? 2u : 3u);
    EXPECT_EQ (roots.back(), framework == juce::File() ? roots[1] : framework);

    // The first root holding the pack wins.
    const auto second = sampler::fixtures::freshFolder ("perk-second");
    writePerkPack (second, "corvane.factory.perk.seed");
    // The first root has no such pack and the other two do, so the answer shows both that a miss
    // moves on and that the earlier hit is taken.
    const auto found =
        orchestral::findPackById ({ juce::File (outside.string()), juce::File (second.string()), rootFolder },
                                  Processor::packPrefix, "qperk", "corvane.factory.perk.seed");
    EXPECT_EQ (found, juce::File (second.string()).getChildFile ("corvane.factory.perk.seed"));
}

// The stored path need not exist here: its last folder name is looked up as an id in the local
// roots. A trailing slash makes no difference, and a name that is not found or lacks the prefix
// gives an empty text.
TEST (PerkPacks, AProjectFromAnotherMachineFindsTheLocalPackByItsFolderName)
{
    LoadedPerk p;
    ASSERT_TRUE (p.loaded);
    const auto local =
        juce::File (p.root.string()).getChildFile ("corvane.factory.perk.seed").getFullPathName();
    EXPECT_EQ (p.perk->fallbackPackPath ("/home/elsewhere/library/corvane.factory.perk.seed"), local);
    EXPECT_EQ (p.perk->fallbackPackPath ("/home/elsewhere/library/corvane.factory.perk.seed/"), local);
    EXPECT_EQ (p.perk->fallbackPackPath ("/home/elsewhere/library/corvane.factory.perk.other"), "");
    EXPECT_EQ (p.perk->fallbackPackPath ("/home/elsewhere/library/something"), "");
}

// Writes the properties straight into the state tree, past the setters that check them, so that a
// test can restore bytes holding a malformed pattern or odd keys.
juce::MemoryBlock stateWith (const std::vector<std::pair<juce::Identifier, juce::var>>& properties)
{
    Processor source (juce::File (sampler::fixtures::freshFolder ("perk-empty").string()));
    for (const auto& [key, value] : properties)
        source.parameterState().state.setProperty (key, value, nullptr);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    return state;
}

std::array<int, 4> keysOf (const Processor& perk)
{
    return { perk.rowKey (0), perk.rowKey (1), perk.rowKey (2), perk.rowKey (3) };
}

// Restoring is lenient with keys and strict with the pattern. Keys missing from a short list take
// their defaults, 48 plus the row, and 200 is limited to 127; a pattern of the wrong length or
// with a character outside the hex digits and the dot leaves 64 empty steps.
TEST (PerkState, RestoresThePatternAndKeysAndClearsAMalformedPattern)
{
    // Four times "f..." fills the sixteen steps of the first row with hits at 0, 4, 8 and 12, and
    // 48 dots leave the other three rows empty, 64 characters in all.
    const juce::String pattern =
        juce::String::repeatedString ("f...", 4) + juce::String::repeatedString (".", 48);
    struct Case
    {
        juce::var pattern, keys;
        bool patternKept;
        std::array<int, 4> expectedKeys;
    };
    const Case cases[] = {
        { pattern, "36", true, { 36, 49, 50, 51 } },
        { pattern, "60,61,62,200", true, { 60, 61, 62, 127 } },
        { pattern + ".", "", false, { 48, 49, 50, 51 } },
        { pattern.replaceSection (3, 1, "g"), juce::var(), false, { 48, 49, 50, 51 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pattern.toString() + " " + c.keys.toString());
        Processor perk (juce::File (sampler::fixtures::freshFolder ("perk-empty").string()));
        // A hit set before the restore, at a place where no case has one. It must be gone
        // afterwards, whether the pattern was accepted or cleared.
        perk.setStep (1, 1, 50);
        const auto state =
            stateWith ({ { Processor::patternKey, c.pattern }, { Processor::keysKey, c.keys } });
        perk.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (keysOf (perk), c.expectedKeys);
        EXPECT_EQ (perk.stepVelocity (0, 0), c.patternKept ? 127 : 0);
        EXPECT_EQ (perk.stepVelocity (1, 1), 0);
        EXPECT_EQ (perk.patternText(), c.patternKept ? pattern : juce::String::repeatedString (".", 64));
    }
}

// A velocity is stored as one hex digit in steps of 8, so 100 becomes d (13) and comes back as
// 104, and 104 itself is stable. The top digit f stands for 127 and not 120.
TEST (PerkState, EditsPublishAndComeBackUnchangedFromAStateRoundTrip)
{
    Processor perk (juce::File (sampler::fixtures::freshFolder ("perk-empty").string()));
    perk.setStep (0, 3, 100);
    perk.setStep (2, 15, 104);
    perk.setStep (4, 0, 127); // no fifth row
    perk.setStep (0, 16, 127);
    perk.setRowKey (3, 70);
    // There is no sixth row either, so the key list checked below still shows only the change to
    // the last row.
    perk.setRowKey (5, 10);
    const auto text = perk.parameterState().state.getProperty (Processor::patternKey).toString();
    EXPECT_EQ (text.substring (0, 16), "...d............");
    EXPECT_EQ (text.substring (32, 48), "...............d");
    EXPECT_EQ (perk.parameterState().state.getProperty (Processor::keysKey).toString(), "48,49,50,70");

    juce::MemoryBlock state;
    perk.getStateInformation (state);
    Processor restored (juce::File (sampler::fixtures::freshFolder ("perk-empty").string()));
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.stepVelocity (0, 3), 104);
    EXPECT_EQ (restored.patternText(), text);
    EXPECT_EQ (restored.rowKey (3), 70);

    // One character short, one too long, and two texts of the right length with a character that
    // is neither a dot nor a hex digit. A refusal must leave the earlier pattern as it was.
    for (const auto& refused :
         { juce::String::repeatedString (".", 63), juce::String::repeatedString (".", 65),
           juce::String::repeatedString (".", 63) + "g", juce::String::repeatedString (".", 63) + " " })
        EXPECT_FALSE (restored.setPatternText (refused)) << refused.length();
    EXPECT_EQ (restored.patternText(), text);
    EXPECT_TRUE (restored.setPatternText (juce::String::repeatedString ("1", 64)));
    EXPECT_EQ (restored.stepVelocity (3, 15), 8);
    // Clearing writes 64 dots to the property, so a saved state carries an explicit empty pattern.
    restored.clearPattern();
    EXPECT_EQ (restored.parameterState().state.getProperty (Processor::patternKey).toString(),
               juce::String::repeatedString (".", 64));
}

// Unlike a restore, a preset changes nothing when its data is malformed. Keys must be a text of
// exactly four whole numbers, none negative; too large a number is limited, so 300 becomes 127.
TEST (PerkPresets, ExtraDataSetsPatternAndKeysOnlyWhenWellFormed)
{
    Processor perk (juce::File (sampler::fixtures::freshFolder ("perk-empty").string()));
    // A void argument leaves its property out altogether, which is how the tests supply keys
    // without a pattern and the reverse.
    const auto extra = [] (const juce::var& pattern, const juce::var& keys)
    {
        // The var returned below holds a counted reference to this object and frees it with the
        // last one, so there is no delete.
        auto* object = new juce::DynamicObject();
        if (!pattern.isVoid())
            object->setProperty ("pattern", pattern);
        if (!keys.isVoid())
            object->setProperty ("keys", keys);
        return juce::var (object);
    };
    for (const auto* keys : { "36,37,x,39", "36,37,38", "36,37,38,39,40", "36,,38,39", "36,37,38,-1" })
    {
        perk.applyPresetExtra (extra ({}, keys));
        EXPECT_EQ (keysOf (perk), (std::array<int, 4> { 48, 49, 50, 51 })) << keys;
    }
    // A number is refused here although it could be read as one key: the value has to be a text.
    perk.applyPresetExtra (extra ({}, juce::var (36)));
    EXPECT_EQ (keysOf (perk), (std::array<int, 4> { 48, 49, 50, 51 }));
    perk.applyPresetExtra (extra ({}, "36,37,38,300"));
    EXPECT_EQ (keysOf (perk), (std::array<int, 4> { 36, 37, 38, 127 }));

    // Carries no keys, so the row keys set just before must survive; the captured data at the end
    // shows them.
    const auto pattern = juce::String::repeatedString ("9", 16) + juce::String::repeatedString (".", 48);
    perk.applyPresetExtra (extra (pattern, {}));
    EXPECT_EQ (perk.stepVelocity (0, 7), 72);
    perk.applyPresetExtra (extra ("bad", {}));
    EXPECT_EQ (perk.patternText(), pattern);
    EXPECT_EQ (perk.parameterState().state.getProperty (Processor::patternKey).toString(), pattern);

    const auto captured = perk.capturePresetExtra();
    EXPECT_FALSE (captured.hasProperty ("pack"));
    EXPECT_EQ (captured.getProperty ("pattern", {}).toString(), pattern);
    EXPECT_EQ (captured.getProperty ("keys", {}).toString(), "36,37,38,127");
}

TEST (PerkPresets, APresetsPackLoadsWhenFoundAndIsCapturedAgain)
{
    LoadedPerk p;
    ASSERT_TRUE (p.loaded);
    writePerkPack (p.root, "corvane.factory.perk.world");
    EXPECT_TRUE (loadPreset (*p.perk, "Udu Water"));
    EXPECT_TRUE (
        waitFor ([&] { return p.perk->snapshotStatus().packPath.endsWith ("corvane.factory.perk.world"); }));
    // What is captured is the pack's id and not its path, so the preset can be resolved against
    // the roots of another machine.
    EXPECT_EQ (p.perk->capturePresetExtra().getProperty ("pack", {}).toString(),
               "corvane.factory.perk.world");
    // A pack this machine does not have leaves the loaded one.
    EXPECT_TRUE (loadPreset (*p.perk, "Taiko Thunder"));
    EXPECT_TRUE (p.perk->snapshotStatus().packPath.endsWith ("corvane.factory.perk.world"));
}

TEST (PerkState, KeepsThePresetNameAcrossARestore)
{
    Processor perk (juce::File (sampler::fixtures::freshFolder ("perk-empty").string()));
    ASSERT_TRUE (loadPreset (perk, "Night Room"));
    juce::MemoryBlock state;
    perk.getStateInformation (state);
    Processor restored (juce::File (sampler::fixtures::freshFolder ("perk-empty").string()));
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.presetLibrary().currentName(), "Night Room");
}
} // namespace
} // namespace corvane::perk
