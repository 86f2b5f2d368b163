/*
 * Checks the factory presets as data and then what choosing one does to a real processor: its
 * parameters, its pack and its sound. Tests that build a processor make a CleanLibrary first and
 * write the packs they need before the processor, because it chooses its default pack when
 * constructed. Packs load in the background, so a test waits for the expected one before it reads
 * the status or renders. Presets are chosen by their position in the list, which is why some
 * positions are pinned by name.
 */
#include "instruments/dorvik-keys/KeysPresets.h"
#include "instruments/dorvik-keys/KeysParameters.h"
#include "instruments/dorvik-keys/tests/KeysFixtures.h"

#include <set>

namespace corvane::keys
{
namespace
{
using fixtures::CleanLibrary;

TEST (KeysPresets, ThirtyEightFactoryPresetsInThreeCategoriesAndTwelveRetired)
{
    CleanLibrary clean;
    Processor processor;
    const auto& library = processor.presetLibrary();
    // Asserted, not just expected, because fixed positions up to 37 are read below.
    ASSERT_EQ (library.entries.size(), 38u);
    EXPECT_EQ (library.retired.size(), 12u);
    std::set<juce::String> names;
    for (const auto& preset : library.entries)
    {
        EXPECT_TRUE (preset.isFactory) << preset.name;
        EXPECT_TRUE (preset.category == "Keys" || preset.category == "Pads" || preset.category == "Textures")
            << preset.name;
        // Thirteen is the nine macros plus a gain and an enable for each of the two sources. The
        // output gain, the fourteenth parameter, is not part of a preset.
        EXPECT_EQ (preset.values.size(), 13u) << preset.name << " sets every macro and both sources";
        EXPECT_EQ (preset.values.at ("source1gain"), preset.values.at ("source2gain")) << preset.name;
        EXPECT_EQ (preset.values.at ("source1enabled"), 1.0f) << preset.name;
        EXPECT_EQ (preset.values.at ("source2enabled"), 1.0f) << preset.name;
        EXPECT_TRUE (preset.extra.getProperty ("pack", {}).toString().startsWith ("corvane.factory.keys."))
            << preset.name;
        names.insert (preset.name);
    }
    // The set drops duplicates, so it reaches 38 only when no two presets share a name. Restoring
    // a state finds its preset by name and depends on this.
    EXPECT_EQ (names.size(), 38u) << "every name once";
    // Positions 0 to 11 are the ones paired by index with the retired entries below; 12 is the
    // first without a retired twin.
    EXPECT_EQ (library.entries[0].name, "Warm Glass Pad");
    EXPECT_EQ (library.entries[11].name, "Far Wood");
    EXPECT_EQ (library.entries[12].name, "Frosted Bell Keys");
    EXPECT_EQ (library.entries[37].name, "Dusty Mbira");

    // The retired list is the built-in one at 0 dB.
    for (std::size_t i = 0; i < 12; ++i)
    {
        const auto& retired = library.retired[i];
        const auto& builtIn = library.entries[i];
        EXPECT_EQ (retired.name, builtIn.name);
        EXPECT_EQ (retired.category, builtIn.category);
        EXPECT_EQ (retired.replacedBy, "");
        EXPECT_EQ (retired.extra.getProperty ("pack", {}).toString(), "corvane.factory.keys.glass-air");
        // Only ids that end in "gain" may differ. For Warm Glass Pad both source gains go from
        // -1.3 to 0 while its release stays at 1400. An id absent from the retired entry makes
        // at() throw, which fails the test too.
        for (const auto& [id, value] : builtIn.values)
            EXPECT_EQ (retired.values.at (id), id.endsWith ("gain") ? 0.0f : value)
                << retired.name << " " << id;
    }
}

TEST (KeysPresets, ChoosingABuiltInPresetSetsItsValues)
{
    CleanLibrary clean;
    Processor processor;
    // Switched off beforehand so that the enabled check below proves the preset wrote the value;
    // on is the default and would prove nothing.
    fixtures::setPlain (processor, melodic::sourceEnabledId (1), 0.0f);
    ASSERT_TRUE (processor.presetLibrary().load (0));
    EXPECT_EQ (processor.presetLibrary().currentName(), "Warm Glass Pad");
    EXPECT_EQ (fixtures::plain (processor, ids::mode), 2.0f) << "Hybrid";
    for (std::size_t s = 0; s < 2; ++s)
    {
        EXPECT_NEAR (fixtures::plain (processor, melodic::sourceGainId (s)), -1.3f, 1e-3f);
        EXPECT_EQ (fixtures::plain (processor, melodic::sourceEnabledId (s)), 1.0f);
    }
    // 0.05 is half of the 0.1 ms step of the two time parameters.
    EXPECT_NEAR (fixtures::plain (processor, ids::attack), 380.0f, 0.05f);
    EXPECT_NEAR (fixtures::plain (processor, ids::release), 1400.0f, 0.05f);
}

TEST (KeysPresets, APresetLoadsItsPackWhenInstalledForDorvikKeysAndElseKeepsTheCurrentOne)
{
    // One state of the balafon pack on disk, and whether choosing a balafon preset should then
    // change the loaded pack.
    struct Case
    {
        const char* what;
        std::vector<std::string> products; ///< of the installed balafon pack; none installed when null
        bool installed;
        bool switches;
    };
    const Case cases[] = {
        { "installed for Dorvik Keys", { "dorvik" }, true, true },
        { "installed for another product", { "qdrums" }, true, false },
        { "not installed", {}, false, false },
    };
    for (const auto& c : cases)
    {
        CleanLibrary clean;
        const auto library = fixtures::userLibrary();
        // The glass pack is there in each case, so there is always a loaded pack to stay with when
        // the preset's own cannot be used.
        const auto glass =
            fixtures::writePack (library.getChildFile (Processor::defaultPackId), Processor::defaultPackId);
        const auto balafon = library.getChildFile ("corvane.factory.keys.balafon-dusk");
        if (c.installed)
            fixtures::writePack (balafon, "corvane.factory.keys.balafon-dusk", c.products);
        Processor processor;
        processor.prepareToPlay (48000.0, 512);
        // The first load has to finish here. Otherwise a late glass pack could be mistaken for the
        // outcome of the preset chosen below.
        ASSERT_TRUE (fixtures::waitForPack (processor, glass)) << c.what;

        auto& presets = processor.presetLibrary();
        // Searched by name because this preset's position is not pinned. Starting from -1 turns a
        // missing name into a clear failure at the assert.
        int index = -1;
        for (int i = 0; i < (int) presets.entries.size(); ++i)
            if (presets.entries[(std::size_t) i].name == "Balafon Dry")
                index = i;
        ASSERT_GE (index, 0);
        ASSERT_TRUE (presets.load (index));
        // The parameter values apply in all three cases; only the change of pack depends on what
        // is installed.
        EXPECT_NEAR (fixtures::plain (processor, ids::wood), 40.0f, 1e-3f) << c.what;
        EXPECT_NEAR (fixtures::plain (processor, melodic::sourceGainId (0)), -3.6f, 1e-3f) << c.what;
        if (c.switches)
        {
            EXPECT_TRUE (fixtures::waitForPack (processor, balafon)) << c.what;
            EXPECT_EQ (processor.snapshotStatus().packId, "corvane.factory.keys.balafon-dusk");
        }
        else
            EXPECT_EQ (processor.snapshotStatus().packPath, glass.getFullPathName()) << c.what;

        // A preset of the loaded pack leaves it loaded; saving names it.
        const auto loadedPath = processor.snapshotStatus().packPath;
        // The path alone could not show a reload of the same pack, as it would read the same
        // afterwards. The generation would have moved on.
        const auto generationBefore = processor.generation();
        // After a switch the balafon preset is chosen a second time; otherwise preset 1 is chosen
        // while the glass pack is loaded.
        ASSERT_TRUE (presets.load (c.switches ? index : 1));
        EXPECT_EQ (processor.snapshotStatus().packPath, loadedPath) << c.what;
        EXPECT_EQ (processor.generation(), generationBefore) << c.what << ": no reload";
        ASSERT_TRUE (presets.extraProvider);
        EXPECT_EQ (presets.extraProvider().getProperty ("pack", {}).toString(),
                   juce::String (processor.snapshotStatus().packId));
    }
}

TEST (KeysPresets, EveryFactoryPresetRendersFiniteNonSilentAudio)
{
    CleanLibrary clean;
    const auto glass = fixtures::writePack (fixtures::userLibrary().getChildFile (Processor::defaultPackId),
                                            Processor::defaultPackId);
    Processor processor;
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (fixtures::waitForPack (processor, glass));
    auto& presets = processor.presetLibrary();
    for (int i = 0; i < (int) presets.entries.size(); ++i)
    {
        ASSERT_TRUE (presets.load (i));
        // The extra lists' other packs are not installed: every preset plays the glass pack.
        processor.reset();
        // The reset just before keeps the tail of the previous preset out of this one's energy, so
        // a silent preset cannot pass on leftovers.
        const auto out = fixtures::renderChord (processor, 6);
        double energy = 0.0;
        bool finite = true;
        for (const float sample : out)
        {
            // Gathered into one flag so that a bad render gives a single failure with the preset's
            // name, not one per sample.
            finite = finite && std::isfinite (sample);
            energy += (double) sample * sample;
        }
        EXPECT_TRUE (finite) << presets.entries[(std::size_t) i].name;
        EXPECT_GT (energy, 1e-3) << presets.entries[(std::size_t) i].name;
    }
}

TEST (KeysPresets, ResourcesAreFoundByNameOnly)
{
    // Starts at -1, a value no lookup should leave behind, so a size that was not written shows.
    int size = -1;
    EXPECT_NE (presetResource ("factorypresetsextra_json", size), nullptr);
    EXPECT_GT (size, 0);
    EXPECT_NE (presetResource ("factorypresetsretired_json", size), nullptr);
    EXPECT_GT (size, 0);
    for (const char* other : { "factorypresets_json", "", "presets_json" })
    {
        // On the first pass the size still holds that of the retired list, so the 0 must come from
        // this call. The name of the main preset list is refused like any unknown one.
        EXPECT_EQ (presetResource (other, size), nullptr) << other;
        EXPECT_EQ (size, 0) << other;
    }
    // A null name is a valid question with the same answer as an unknown name.
    EXPECT_EQ (presetResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}
} // namespace
} // namespace corvane::keys
