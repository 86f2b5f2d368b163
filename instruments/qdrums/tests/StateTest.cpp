/*
 * Checks what the drum processor saves and restores: its kit, patterns, parameters, presets and
 * favourites, and how it describes itself for playback. Most tests take a state with savedState(),
 * sometimes alter one root attribute with withRootAttribute(), and feed it to another processor
 * with restore(), then compare what that processor reports or plays. Sample kits are folders on
 * disk that reach the processor as a path, or by pack id through a preset. Favourites, user
 * presets and installed packs outlive a single processor, so the order of steps within those tests
 * matters.
 */
#include "instruments/qdrums/tests/KitFixtures.h"
#include "instruments/qdrums/tests/ProcessorFixture.h"
#include "platform/UserDataFolder.h"

#include <gtest/gtest.h>

namespace corvane::drums
{
using namespace fixtures;

namespace
{
juce::MemoryBlock savedState (Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** The saved state with one attribute of its root set afterwards, as the application's pack drop
    sets "kitPath". */
juce::MemoryBlock withRootAttribute (const juce::MemoryBlock& state, const juce::String& key,
                                     const juce::String& value)
{
    // The block has to be one that copyXmlToBinary wrote, as savedState() returns; for other data
    // getXmlFromBinary gives null. An existing attribute is replaced and a missing one added.
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    xml->setAttribute (key, value);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

// Makes a fresh save on each call, so it shows what a save writes and not what the live tree
// holds. A missing attribute and an empty one both come back as "". Returning by value matters,
// because the XML is gone once the return statement ends.
juce::String savedAttribute (Processor& processor, const juce::String& key)
{
    const auto state = savedState (processor);
    return juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize())
        ->getStringAttribute (key);
}

void restore (Processor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), (int) state.getSize());
}

juce::String path (const std::filesystem::path& folder)
{
    return juce::String (folder.string());
}
} // namespace

TEST (DrumsKitState, LoadingAndLeavingASampleKit)
{
    auto processor = preparedProcessor();
    const auto folder = fourByFourKit ("kit.one");
    // loadKit() returns the error text, so nullopt means that the kit loaded.
    EXPECT_EQ (processor->loadKit (path (folder)), std::nullopt);
    auto description = processor->kitDescription();
    EXPECT_TRUE (description.sampleKit);
    EXPECT_EQ (description.name, "kit.one");
    EXPECT_EQ (description.path, path (folder));
    EXPECT_EQ (description.padNames[3], "padr0c3");
    // Kept for the comparison after the restore: going back to the built-in voices has to raise
    // the number as well, not return to an earlier one.
    const auto generation = description.generation;

    // A restore without a kit goes back to the built-in voices.
    const auto state = withRootAttribute (savedState (*processor), "kitPath", {});
    restore (*processor, state);
    description = processor->kitDescription();
    EXPECT_FALSE (description.sampleKit);
    EXPECT_EQ (description.name, "Built-in voices");
    EXPECT_EQ (description.padNames[0], "Kick");
    EXPECT_GT (description.generation, generation);
}

TEST (DrumsKitState, FailedLoadsNameWhatWentWrong)
{
    auto processor = preparedProcessor();
    const auto root = sampler::fixtures::freshFolder ("qdrums-state");

    // A factory kit that has gone: its short name, and the path is kept for the next save.
    const auto gone = path (root / "corvane.factory.kit.rusty");
    // The folder is never created, so this load fails because nothing is there, unlike the broken
    // pack below, whose folder exists.
    restore (*processor, withRootAttribute (savedState (*processor), "kitPath", gone));
    // The name shown is the folder name without its "corvane.factory.kit." prefix.
    EXPECT_EQ (processor->kitDescription().name, "Pack not found: rusty");
    EXPECT_FALSE (processor->kitDescription().sampleKit);
    EXPECT_EQ (savedAttribute (*processor, "kitPath"), gone);

    // A pack that is there but broken: its folder name and the loader's error.
    const auto broken = root / "broken";
    std::filesystem::create_directories (broken);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // restore reads it.
    std::ofstream (broken / "pack.json") << "{ not json";
    restore (*processor, withRootAttribute (savedState (*processor), "kitPath", path (broken)));
    const auto name = processor->kitDescription().name;
    // Only the start is compared; whatever the loader adds after "Cannot load " is left open.
    EXPECT_TRUE (name.startsWith ("broken could not be loaded: This kit could not be loaded: Cannot load "))
        << name;

    // Chosen in the editor, a kit that does not load leaves the one playing.
    ASSERT_EQ (processor->loadKit (path (fourByFourKit ("kit.two"))), std::nullopt);
    const auto error = processor->loadKit (path (broken));
    ASSERT_TRUE (error.has_value());
    EXPECT_TRUE (processor->drumKit().isSampleKit());
    // The description shows the error while the earlier kit goes on playing, so its name alone
    // does not tell which kit is loaded.
    EXPECT_EQ (processor->kitDescription().name, *error);
    // The save names the kit that plays. This differs from a failed restore, which keeps the path
    // it could not load, as checked above for the missing kit.
    EXPECT_TRUE (savedAttribute (*processor, "kitPath").endsWith ("kit.two"));
}

TEST (DrumsKitState, AStateRestoredBeforeThePrepareLoadsItsKit)
{
    auto donor = preparedProcessor();
    ASSERT_EQ (donor->loadKit (path (fourByFourKit ("kit.early"))), std::nullopt);
    const auto state = savedState (*donor);

    // Built directly instead of with preparedProcessor(), so that the restore comes before the
    // first prepareToPlay().
    Processor processor;
    restore (processor, state);
    EXPECT_TRUE (processor.drumKit().isSampleKit());
    // prepareToPlay() does not itself set what getSampleRate() and getBlockSize() return; a host
    // sets these first, and so does the test.
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (processor.drumKit().isSampleKit());
    EXPECT_EQ (processor.kitDescription().name, "kit.early");
    const auto buffer = processNotes (processor, { { 0, 36, 100 } }, 512);
    // A sounding note shows that the kit reached playback and not just the description.
    EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.1f);
}

TEST (DrumsKitState, PadDisplayNames)
{
    // Underscores and hyphens become single spaces, and a last word of "v" and digits is dropped:
    // "snare_top-v3" becomes "snare top". The word stays if nothing else would be left ("v3"), if
    // it has no digits ("kick v") or if a letter follows them ("hat v12x").
    const struct
    {
        const char *raw, *shown;
    } cases[] { { "snare_top-v3", "snare top" }, { "v3", "v3" },
                { "kick v", "kick v" },          { "Tom--Low__", "Tom Low" },
                { "hat v12x", "hat v12x" },      { "", "" } };
    for (const auto& c : cases)
        EXPECT_EQ (Processor::padDisplayName (c.raw), c.shown) << c.raw;
}

TEST (DrumsKitState, GarbageChangesNothing)
{
    auto processor = preparedProcessor();
    // Not the default of -60 dB, so a fall back to defaults would show in the comparison.
    setPlain (*processor, "room", -20.0f);
    processor->setStep (0, 0, 100);
    const auto before = savedState (*processor);
    const char garbage[] = "not a state at all";
    processor->setStateInformation (garbage, (int) sizeof (garbage));
    // Compares the blocks byte for byte, which also requires two saves of an unchanged processor
    // to be identical.
    EXPECT_EQ (savedState (*processor), before);
    // Still 100 and not 104: the live pattern has not been through the saved form, which would
    // have rounded it.
    EXPECT_EQ (processor->cell (0, 0), 100);
}

TEST (DrumsKitState, KitPatternsAndSlotRoundTripWithIdenticalOutput)
{
    auto donor = preparedProcessor();
    ASSERT_EQ (donor->loadKit (path (fourByFourKit ("kit.round"))), std::nullopt);
    setPlain (*donor, "pad01gain", 55.0f);
    setPlain (*donor, "seqrun", 1.0f);
    donor->setStep (0, 0, 120);
    donor->setStep (1, 4, 64);
    // Steps set from here on go into slot 2, and the save has to carry this selection along with
    // the patterns.
    donor->selectPatternSlot (2);
    donor->setStep (2, 8, 100);

    auto copy = preparedProcessor();
    restore (*copy, savedState (*donor));
    EXPECT_EQ (copy->currentSlot(), 2);
    EXPECT_EQ (copy->cell (2, 8), 104); // the saved form keeps levels in steps of eight
    EXPECT_TRUE (copy->drumKit().isSampleKit());
    // Both from the start of the pattern, as a fresh restore starts the sequencer.
    donor->reset();
    // Takes the donor through its own save, so that its levels are rounded like the copy's. Step 8
    // of row 2 held 100, which is 12.5 steps of eight and comes back as 13 * 8 = 104. A second
    // pass changes nothing more.
    restore (*donor, savedState (*donor));
    donor->reset();
    copy->reset();
    const auto a = renderLeft (*donor, { { 10, 36, 90 } }, 8192, 512);
    const auto b = renderLeft (*copy, { { 10, 36, 90 } }, 8192, 512);
    // Exact equality, sample by sample, so the two renders must start from the same point and use
    // the same notes and block size.
    EXPECT_EQ (a, b);
}

TEST (DrumsKitState, ARootKitPathSetAfterTheSaveLoadsThatKitAndKeepsTheParameters)
{
    auto donor = preparedProcessor();
    setPlain (*donor, "eq2gain", 4.5f);
    setPlain (*donor, "pad03tune", -3.0f);
    const auto folder = fourByFourKit ("kit.dropped");
    const auto state = withRootAttribute (savedState (*donor), "kitPath", path (folder));

    auto processor = preparedProcessor();
    restore (*processor, state);
    EXPECT_TRUE (processor->drumKit().isSampleKit());
    EXPECT_EQ (processor->kitDescription().name, "kit.dropped");
    // The raw value is in plain units, here dB, not normalised. Both parameters default to 0, so
    // these numbers can only have come from the state.
    EXPECT_FLOAT_EQ (processor->parameterState().getRawParameterValue ("eq2gain")->load(), 4.5f);
    EXPECT_FLOAT_EQ (processor->parameterState().getRawParameterValue ("pad03tune")->load(), -3.0f);
}

TEST (DrumsKitState, KitFavouritesAreSharedAndKeptApartFromPresetFavourites)
{
    // Both exist before anything is toggled, so neither can have picked up the other's change
    // while it was built. The results below need a list that starts empty.
    Processor first, second;
    // toggle() returns whether the id is a favourite afterwards: true here, and false below when
    // the same id is taken out.
    EXPECT_TRUE (first.kitFavourites().toggle ("builtin"));
    EXPECT_TRUE (second.kitFavourites().toggle ("corvane.factory.kit.rusty"));
    EXPECT_TRUE (second.kitFavourites().contains ("builtin"));
    // The first processor has to remove its id without losing the one added by the second. The
    // stored list goes from builtin, to builtin and rusty, to rusty alone.
    EXPECT_FALSE (first.kitFavourites().toggle ("builtin"));
    first.presetLibrary().toggleFavourite (0);
    // The second processor still holds the list from its own toggle, so it has to load again to
    // see the removal.
    second.kitFavourites().load();
    EXPECT_EQ (second.kitFavourites().ids, (std::set<juce::String> { "corvane.factory.kit.rusty" }));
    EXPECT_NE (second.kitFavourites().file, first.presetLibrary().favourites.file);
}

// Presets ------------------------------------------------------------------------------------------

TEST (DrumsPresets, TheTwentyFourFactoryPresetsInOrder)
{
    Processor processor;
    auto& library = processor.presetLibrary();
    // An assertion, because the checks below index up to entry 23.
    ASSERT_EQ (library.entries.size(), 24u);
    EXPECT_EQ (library.entries[0].name, "Acoustic Tight Studio");
    EXPECT_EQ (library.entries[14].name, "Boom Sub Heavy");
    EXPECT_EQ (library.entries[23].name, "Ember Tight");
    EXPECT_EQ (library.entries[23].category, "Electronic Hybrid");
    for (const auto& preset : library.entries)
    {
        EXPECT_EQ (preset.values.size(), 25u) << preset.name;
        EXPECT_EQ (preset.values.at ("eq2q"), 1.0f) << preset.name;
        // The preset names its kit by pack id, not by a path, so it does not depend on where the
        // pack is installed.
        EXPECT_TRUE (preset.extra.getProperty ("kit", {}).toString().startsWith ("corvane.factory.kit."))
            << preset.name;
    }
}

TEST (DrumsPresets, EveryFactoryPresetSoundsFinite)
{
    auto processor = preparedProcessor();
    for (int index = 0; index < (int) processor->presetLibrary().entries.size(); ++index)
    {
        SCOPED_TRACE (index);
        ASSERT_TRUE (processor->presetLibrary().load (index));
        // Clears what still sounds from the preset before, which could otherwise lift the peak of
        // a silent one.
        processor->reset();
        float peak = 0.0f;
        for (int block = 0; block < 8; ++block)
        {
            // One new note in each block, 36 to 43, so eight different keys are played for each
            // preset.
            const auto buffer = processNotes (*processor, { { 0, 36 + block, 110 } }, 512);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
            // std::max keeps the old peak when the new value is NaN, so the peak cannot stand in
            // for the finite check above.
            peak = std::max (peak, buffer.getMagnitude (0, 512));
        }
        EXPECT_GT (peak, 0.01f);
    }
}

TEST (DrumsPresets, APresetSetsItsScopeAndLoadsItsKitWhenInstalled)
{
    auto processor = preparedProcessor();
    // This and the output level lie outside what a preset sets; moved off their defaults, they
    // show below whether a load touched them.
    setPlain (*processor, "pad01gain", 30.0f);
    setPlain (*processor, "output", -6.0f);
    auto& library = processor->presetLibrary();
    const auto raw = [&processor] (const char* id)
    { return processor->parameterState().getRawParameterValue (id)->load(); };

    // Not installed: the 25 parameters change, nothing else.
    ASSERT_TRUE (library.load (14));
    EXPECT_FLOAT_EQ (raw ("eq1freq"), 60.0f);
    EXPECT_FLOAT_EQ (raw ("eq1gain"), 5.0f);
    EXPECT_FLOAT_EQ (raw ("fxeq"), 1.0f);
    EXPECT_FLOAT_EQ (raw ("pad01gain"), 30.0f);
    EXPECT_FLOAT_EQ (raw ("output"), -6.0f);
    // load() has still returned true: a kit that is not installed does not make the preset fail.
    EXPECT_FALSE (processor->drumKit().isSampleKit());

    // Installed in the user's factory library under another folder name: found by its pack id.
    const auto installed =
        platform::userDataFolder().getChildFile ("factory-library").getChildFile ("boom-kit");
    // The folder name and the pack id differ on purpose of the check: a lookup by folder name
    // would not find this pack.
    writePack (installed.getFullPathName().toStdString(), gridManifest ("corvane.factory.kit.boom", 4, 4));
    ASSERT_TRUE (library.load (13));
    EXPECT_TRUE (processor->drumKit().isSampleKit());
    EXPECT_EQ (processor->kitDescription().name, "boom-kit");
    // The description shows the folder name, but a preset captures the pack id, which is what the
    // lookup goes by.
    EXPECT_EQ (processor->capturePresetExtra().getProperty ("kit", {}).toString(),
               "corvane.factory.kit.boom");
    // Left in place, the pack would be found by later tests that load a preset with this kit. The
    // kit already loaded stays, as the last check shows.
    installed.deleteRecursively();

    // No kit named: the kit stays.
    processor->applyPresetExtra (juce::var (new juce::DynamicObject()));
    EXPECT_TRUE (processor->drumKit().isSampleKit());
}

TEST (DrumsPresets, ThePresetNameIsSavedAndReselected)
{
    auto processor = preparedProcessor();
    EXPECT_EQ (savedAttribute (*processor, "presetName"), "");
    ASSERT_TRUE (processor->presetLibrary().load (2));
    EXPECT_EQ (savedAttribute (*processor, "presetName"), "Acoustic Crushed");
    // The live tree never holds it.
    EXPECT_FALSE (processor->parameterState().state.hasProperty ("presetName"));

    auto copy = preparedProcessor();
    restore (*copy, savedState (*processor));
    EXPECT_EQ (copy->presetLibrary().selectedName(), "Acoustic Crushed");
}

TEST (DrumsPresets, AUserPresetIsReselectedByName)
{
    auto processor = preparedProcessor();
    setPlain (*processor, "room", -12.0f);
    ASSERT_TRUE (processor->presetLibrary().saveUserPreset ("My Room", "User"));
    EXPECT_EQ (savedAttribute (*processor, "presetName"), "My Room");

    // Built after the preset was saved, so its library can find the new entry.
    auto copy = preparedProcessor();
    restore (*copy, savedState (*processor));
    EXPECT_EQ (copy->presetLibrary().selectedName(), "My Room");

    // Values that no longer match select nothing.
    auto changed = withRootAttribute (savedState (*processor), "presetName", "Acoustic Crushed");
    auto other = preparedProcessor();
    restore (*other, changed);
    // "Acoustic Crushed" is a factory preset, so the name can be found; it is the room level of
    // -12 dB and the other values that do not fit it.
    EXPECT_EQ (other->presetLibrary().selectedName(), "");
}

TEST (DrumsPlayback, DescribesTheKitAsPercussion)
{
    auto processor = preparedProcessor();
    plugin::PlaybackInfo without;
    processor->describePlayback (without);
    EXPECT_EQ (without.product, "qdrums");
    EXPECT_TRUE (without.percussion);
    // The built-in voices list no sounds, yet the product still counts as percussion.
    EXPECT_TRUE (without.sounds.empty());

    ASSERT_EQ (processor->loadKit (path (fourByFourKit ("kit.playback"))), std::nullopt);
    plugin::PlaybackInfo with;
    processor->describePlayback (with);
    // One entry stands for the whole kit and spans all MIDI keys, 0 to 127, rather than one entry
    // for each pad.
    ASSERT_EQ (with.sounds.size(), 1u);
    EXPECT_EQ (with.sounds[0].pack, "kit.playback");
    EXPECT_EQ (with.sounds[0].keyLow, 0);
    EXPECT_EQ (with.sounds[0].keyHigh, 127);
    EXPECT_EQ (with.sounds[0].gainDb, 0.0);
    EXPECT_EQ (with.generalMidiProgram, -1);
}
} // namespace corvane::drums
