/*
 * Checks the preset list a processor builds from its banks and the embedded presets, and what
 * loading an entry does to parameters, sounds and steps. Each test writes a bank into the
 * fixture's temporary folder before making the processor over it. Presets are mostly found by
 * name, because their index moves when banks are rescanned. Tests that look at loaded sounds wait
 * for settled(), while the last one renders audio directly.
 */
#include "instruments/qkeys/processor/tests/ProcessorFixture.h"

namespace corvane::qkeys
{
namespace
{
using fixtures::QKeysTest;

/** The eight sounds the embedded presets name, with their packs. */
std::vector<fixtures::TestSound> coreSounds()
{
    std::vector<fixtures::TestSound> sounds;
    // The prefix matters: the embedded presets name their sounds by these full ids, so short ones
    // would not be found. These four are marked A, the four below B.
    for (const auto* id : { "grand", "upright", "ep", "hybrid" })
        sounds.push_back ({ std::string ("corvane.qkeys.core.") + id, "A", "Grand", id, "", 0.0 });
    for (const auto* id : { "choir", "pad", "brass", "strings" })
        sounds.push_back ({ std::string ("corvane.qkeys.core.") + id, "B", "Pad", id, "", 0.0 });
    return sounds;
}

// Two presets for opposite cases: one with both layers, and one in single mode whose layer A is
// null. Neither gives knob positions, so the defaults from rebuildPresets apply.
nlohmann::json bankPresets()
{
    return nlohmann::json::parse (R"([
        { "id": "both", "name": "Both Layers", "category": "Hybrid", "mode": "layer",
          "layers": { "A": { "sound": "grand", "gainDb": -3 }, "B": { "sound": "pad" } } },
        { "id": "pad-only", "name": "Pad Only", "category": "Pads", "mode": "single", "singleLayer": "B",
          "layers": { "A": null, "B": { "sound": "brass" } } }
    ])");
}

class QKeysPresetsTest : public QKeysTest
{
protected:
    // Returns the first match, or -1 when the name is absent. Look the index up again after a
    // rescan or a save, as either can change the list.
    static int indexOf (Processor& p, const juce::String& name)
    {
        const auto& entries = p.presetLibrary().entries;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name)
                return (int) i;
        return -1;
    }
};

TEST_F (QKeysPresetsTest, BankPresetsComeFirstThenTheEmbeddedOnes)
{
    fixtures::writeBank (root() / "bank", fixtures::standardSounds(), bankPresets());
    auto p = make (false);
    const auto& entries = p->presetLibrary().entries;
    // Two bank presets and 24 embedded ones. This must stop the test on failure, because fixed
    // positions are read below.
    ASSERT_EQ (entries.size(), 26u);
    EXPECT_EQ (entries[0].name, "Both Layers");
    EXPECT_EQ (entries[1].name, "Pad Only");
    EXPECT_EQ (entries[2].name, "Studio Grand Close");
    EXPECT_EQ (entries[18].name, "Grand Bass Brass Lead");
    EXPECT_EQ (entries[25].name, "Temple Bells");
    // Starts at 2 to skip the bank presets.
    for (std::size_t i = 2; i < entries.size(); ++i)
        EXPECT_EQ (entries[i].values.size(), 50u) << entries[i].name;

    // A rescan lists each embedded preset once.
    fixtures::writeBank (root() / "second", { { "organ", "A", "Grand", "Organ", "", 0.0 } },
                         nlohmann::json::parse (R"([{ "id": "o", "name": "Organ Solo", "category": "Synth",
                             "mode": "single", "layers": { "A": { "sound": "organ" }, "B": null } }])"),
                         true, "second.bank");
    p->rescanBanks();
    EXPECT_TRUE (p->warnings().empty()) << p->warnings().front();
    // entries is a reference into the library, so it already shows the rescanned list: 3 bank
    // presets and the same 24 embedded ones.
    ASSERT_EQ (entries.size(), 27u);
    // The second bank's preset lands behind the first bank's two and moves the embedded ones from
    // position 2 to 3.
    EXPECT_EQ (entries[2].name, "Organ Solo");
    EXPECT_EQ (entries[3].name, "Studio Grand Close");
}

TEST_F (QKeysPresetsTest, ABankPresetSwitchesTheEffectsOffAndSetsTheirAmounts)
{
    fixtures::writeBank (root() / "bank", fixtures::standardSounds(), bankPresets());
    auto p = make();
    ASSERT_TRUE (settled (*p));
    // Switched on first, so the zeros expected below can only come from loading the preset.
    set (*p, "fx.delay.enabled", 1.0f);
    set (*p, "fx.space.enabled", 1.0f);
    ASSERT_TRUE (p->presetLibrary().load (indexOf (*p, "Both Layers")));
    // Values are in each parameter's own units. The effect amounts sit at 45 percent of their
    // range, such as 45 for the space mix, and layerA.tone shows the 0.5 knob default times 100.
    const std::pair<const char*, float> expected[] {
        { "fx.space.enabled", 0.0f },   { "fx.delay.enabled", 0.0f },  { "fx.motion.enabled", 0.0f },
        { "fx.comp.enabled", 0.0f },    { "fx.delay.time", 478.0f },   { "fx.motion.rate", 1.13f },
        { "fx.comp.attack", 21.0f },    { "fx.comp.release", 218.0f }, { "fx.space.preDelay", 90.0f },
        { "fx.delay.feedback", 40.5f }, { "fx.space.mix", 45.0f },     { "layerA.gain", -3.0f },
        { "keyboardMode", 2.0f },       { "layerA.tone", 50.0f },
    };
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (plain (*p, id), value, 1e-4f) << id;

    // Single B with layer A null: A off, its sound kept; B takes the brass.
    ASSERT_TRUE (p->presetLibrary().load (indexOf (*p, "Pad Only")));
    EXPECT_FLOAT_EQ (plain (*p, "layerA.enabled"), 0.0f);
    EXPECT_FLOAT_EQ (plain (*p, "keyboardMode"), 0.0f);
    EXPECT_FLOAT_EQ (plain (*p, "singleLayer"), 1.0f);
    // "grand" is left from the preset loaded before: a null layer writes an empty id, which
    // applyExtra skips.
    EXPECT_EQ (p->soundIdOf (0), "grand");
    EXPECT_EQ (p->soundIdOf (1), "brass");
}

TEST_F (QKeysPresetsTest, TheSplitPresetSetsItsSoundsAndKeys)
{
    fixtures::writeBank (root() / "bank", coreSounds());
    auto p = make();
    ASSERT_TRUE (settled (*p));
    ASSERT_TRUE (p->presetLibrary().load (indexOf (*p, "Grand Bass Brass Lead")));
    EXPECT_FLOAT_EQ (plain (*p, "keyboardMode"), 1.0f);
    // The split key belongs to layer B, and A ends one key below it.
    EXPECT_FLOAT_EQ (plain (*p, "layerB.keyLow"), 55.0f);
    EXPECT_FLOAT_EQ (plain (*p, "layerA.keyHigh"), 54.0f);
    EXPECT_EQ (p->soundIdOf (0), "corvane.qkeys.core.grand");
    EXPECT_EQ (p->soundIdOf (1), "corvane.qkeys.core.brass");
    // The ids above are checked right after the choice; the layer's status is read once no load is
    // pending.
    ASSERT_TRUE (settled (*p));
    EXPECT_EQ (p->layerStatus (1).soundId, "corvane.qkeys.core.brass");
}

TEST_F (QKeysPresetsTest, ARescanLeavesNoFactoryPresetCurrentButKeepsAUserOne)
{
    fixtures::writeBank (root() / "bank", fixtures::standardSounds(), bankPresets());
    auto p = make (false);
    auto& library = p->presetLibrary();
    ASSERT_TRUE (library.load (indexOf (*p, "Felt Grand Night")));
    EXPECT_EQ (library.currentName(), "Felt Grand Night");
    p->rescanBanks();
    // A rescan removes and rebuilds the factory entries, so the selected one does not stay
    // current.
    EXPECT_EQ (library.currentName(), "Init");

    p->setArpStep (2, 100);
    ASSERT_TRUE (library.saveUserPreset ("Mine", "User"));
    const auto mine = indexOf (*p, "Mine");
    ASSERT_GE (mine, 0);
    ASSERT_TRUE (library.load (mine));
    p->rescanBanks();
    EXPECT_EQ (library.currentName(), "Mine");
    // The stored index must still point at the user preset after the entries around it were
    // rebuilt.
    EXPECT_EQ (library.entries[(std::size_t) library.current].name, "Mine");

    // The user preset brings back the sounds and the exact step level.
    p->setArpStep (2, 10);
    ASSERT_TRUE (library.load (indexOf (*p, "Mine")));
    // The coarse text would turn 100 into 'd' and bring back 104, so an exact 100 shows that the
    // level list was used.
    EXPECT_EQ (p->arpStep (2), 100);
    EXPECT_EQ (p->soundIdOf (0), "grand");
    EXPECT_TRUE (library.deleteUserPreset (indexOf (*p, "Mine")));
}

TEST_F (QKeysPresetsTest, EveryFactoryPresetSoundsWithItsSoundsInstalled)
{
    fixtures::writeBank (root() / "bank", coreSounds());
    auto p = make (false);
    // No settled() wait follows the loads in this test, so the first render after each load
    // already has to sound.
    p->setNonRealtime (true);
    p->prepareToPlay (48000.0, 512);
    const auto& entries = p->presetLibrary().entries;
    const auto count =
        (int) std::count_if (entries.begin(), entries.end(), [] (const auto& e) { return e.isFactory; });
    // The bank has no presets of its own, so these are the embedded ones alone. The loop below
    // relies on them filling the first 24 positions.
    ASSERT_EQ (count, 24);
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE (p->presetLibrary().entries[(std::size_t) i].name);
        ASSERT_TRUE (p->presetLibrary().load (i));
        // A tenth of a second at 48 kHz. In the split preset both notes lie above key 54, so layer
        // B alone has to sound.
        const auto out = render (*p, 4800, { { 0, 57, 110 }, { 0, 64, 100 } });
        double energy = 0.0;
        bool finite = true;
        for (const auto sample : out)
        {
            finite = finite && std::isfinite (sample);
            energy += (double) sample * sample;
        }
        EXPECT_TRUE (finite);
        // Over 4800 samples, a sum of squares above 1.0 means an RMS level above roughly 0.014.
        EXPECT_GT (energy, 1.0) << "a loaded sound, not the test tone";
        // Velocity 0 makes these note-offs, so the keys are not still held when the next preset
        // loads.
        render (*p, 512, { { 0, 57, 0 }, { 0, 64, 0 } });
    }
}
} // namespace
} // namespace corvane::qkeys
