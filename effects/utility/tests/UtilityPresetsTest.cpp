/*
 * Checks the preset library that buildPresets sets up for a processor: its contents and order,
 * browsing by category and search text, and what a load does to the parameters and the sound.
 * Tests that need a processor build their own along with its library, so no selection or parameter
 * value carries over between them. Entries are addressed by index: visiblePresets yields indices,
 * load takes one, and next steps through such a list. After a load, the tests read the plain
 * parameter values back from the processor.
 */
#include "effects/utility/presets/UtilityPresets.h"
#include "effects/utility/UtilityParameters.h"
#include "effects/utility/UtilityProcessor.h"
#include "effects/utility/UtilityResources.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::utility
{
namespace
{
// Turns indices into names in the order given, so a comparison also checks the order of the list.
// The lookup is unchecked: each index must lie inside library.entries.
std::vector<juce::String> namesOf (const presets::PresetLibrary& library, const std::vector<int>& indices)
{
    std::vector<juce::String> names;
    for (const int i : indices)
        names.push_back (library.entries[(size_t) i].name);
    return names;
}

// visiblePresets takes a category as its position in the name list. Looking it up by name keeps
// the tests valid if the categories are reordered.
int category (const char* name)
{
    return presetCategoryNames().indexOf (name);
}

TEST (UtilityPresets, TheListsHoldTheirPresetsInOrderEachWithTheSeventeenIds)
{
    Processor processor;
    const auto presets = buildPresets (processor, processor.parameterState());
    const std::vector<juce::String> expected { "Init",
                                               "Utility",
                                               "Phase Flip",
                                               "Left Only",
                                               "Mono Sum",
                                               "Narrow",
                                               "Wide",
                                               "Mono Bass 120",
                                               "Safe Output",
                                               "Warm Clip",
                                               "DC Clean",
                                               "Align 1 ms",
                                               "Right Only",
                                               "Swap Channels",
                                               "Flip Left Polarity",
                                               "Mono Bass Wide Top",
                                               "Headroom -6 dB" };
    const auto ids = presetParameterIds (processor);
    // The 17 ids and the 17 names above are separate counts that happen to agree; adding a preset
    // changes the names alone.
    ASSERT_EQ (ids.size(), 17u);
    std::vector<juce::String> names;
    for (const auto& preset : presets.library->entries)
    {
        names.push_back (preset.name);
        EXPECT_EQ (preset.values.size(), 17u) << preset.name;
        // Together with the size check, one hit per id means that no value is missing and that no
        // unknown id has slipped in, as long as the ids are distinct.
        for (const auto& id : ids)
            EXPECT_EQ (preset.values.count (id), 1u) << preset.name << " " << id;
    }
    EXPECT_EQ (names, expected);
    // This has to stop the test on failure, since front() on an empty list is undefined.
    ASSERT_EQ (presets.library->retired.size(), 1u);
    EXPECT_EQ (presets.library->retired.front().name, "Safe Output");
    EXPECT_EQ (presets.library->current, 0);
}

TEST (UtilityPresets, TheListLookupAnswersOnlyTheExtraAndRetiredLists)
{
    for (const auto* name : { "factorypresetsextra_json", "factorypresetsretired_json" })
    {
        // Starting from 0 here and from 7 below proves that the lookup writes the size itself, on
        // a miss as well as on a hit.
        int size = 0;
        EXPECT_NE (findPresetList (name, size), nullptr) << name;
        EXPECT_GT (size, 0) << name;
    }
    for (const auto* name : { "presets_json", "factorypresets_json", "", "factorypresetsextra" })
    {
        int size = 7;
        EXPECT_EQ (findPresetList (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }
}

TEST (UtilityPresets, LoadingAnyPresetLeavesTheMonitoringParametersAlone)
{
    Processor processor;
    auto presets = buildPresets (processor, processor.parameterState());
    // Set once before the loop, so the three values have to outlast all the loads in a row.
    testing::setPlain (processor, ids::listen, 5.0f);
    testing::setPlain (processor, ids::bypassFx, 1.0f);
    testing::setPlain (processor, ids::bypass, 1.0f);
    juce::MidiBuffer midi;
    for (int i = 0; i < (int) presets.library->entries.size(); ++i)
    {
        const auto name = presets.library->entries[(size_t) i].name;
        ASSERT_TRUE (presets.library->load (i)) << name;
        EXPECT_EQ (testing::plainValue (processor, ids::listen), 5.0f) << name;
        EXPECT_EQ (testing::plainValue (processor, ids::bypassFx), 1.0f) << name;
        EXPECT_EQ (testing::plainValue (processor, ids::bypass), 1.0f) << name;
    }
}

TEST (UtilityPresets, AlignOneMillisecondSetsFortyEightSamplesOfLatency)
{
    Processor processor;
    auto presets = buildPresets (processor, processor.parameterState());
    const auto found = visiblePresets (*presets.library, 0, "Align 1 ms");
    ASSERT_EQ (found.size(), 1u);
    ASSERT_TRUE (presets.library->load (found.front()));
    // The preset stores samples, not time: 48 samples last 1 ms at 48 kHz but would last 0.5 ms at
    // 96 kHz.
    EXPECT_EQ (testing::plainValue (processor, ids::delay), 48.0f);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), 48);
}

TEST (UtilityPresets, TheRetiredSafeOutputHidesNoLivePreset)
{
    Processor processor;
    auto presets = buildPresets (processor, processor.parameterState());
    // The name stands in both the live and the retired list; the live entry must still be found
    // and loadable.
    const auto found = visiblePresets (*presets.library, category ("Dynamics"), {});
    ASSERT_EQ (namesOf (*presets.library, found), std::vector<juce::String> { "Safe Output" });
    ASSERT_TRUE (presets.library->load (found.front()));
    EXPECT_EQ (testing::plainValue (processor, ids::limThreshold), -1.0f);
    EXPECT_NEAR (testing::plainValue (processor, ids::limCeiling), -1.0f, 1e-5f);
    EXPECT_EQ (testing::plainValue (processor, ids::limRelease), 120.0f);
}

TEST (UtilityPresets, CategoriesNarrowTheBrowsedListAndSteppingStaysInside)
{
    Processor processor;
    auto presets = buildPresets (processor, processor.parameterState());
    auto& library = *presets.library;
    EXPECT_EQ (namesOf (library, visiblePresets (library, category ("Width"), {})),
               (std::vector<juce::String> { "Narrow", "Wide", "Mono Bass 120", "Mono Bass Wide Top" }));
    EXPECT_TRUE (visiblePresets (library, category ("Modulation"), {}).empty());
    EXPECT_TRUE (visiblePresets (library, category ("Reverb"), {}).empty());
    // The lower-case text finds "Left Only" and "Right Only", so the search ignores case and
    // matches inside a name.
    EXPECT_EQ (namesOf (library, visiblePresets (library, category ("Utility"), "only")),
               (std::vector<juce::String> { "Left Only", "Right Only" }));

    // The first step enters the list from Init, which lies outside it. The next two must come back
    // round to the same single entry.
    const auto eq = visiblePresets (library, category ("EQ"), {});
    for (int step = 0; step < 3; ++step)
    {
        ASSERT_TRUE (library.next (eq));
        EXPECT_EQ (library.selectedName(), "DC Clean");
    }
    const auto home = visiblePresets (library, category ("Home"), {});
    ASSERT_EQ (home.size(), library.entries.size());
    std::vector<juce::String> visited;
    // The walk starts at DC Clean, so reaching all the entries in as many steps requires wrapping
    // at the end of the list.
    for (size_t step = 0; step < home.size(); ++step)
    {
        ASSERT_TRUE (library.next (home));
        visited.push_back (library.selectedName());
    }
    // std::unique drops adjacent repeats only, hence the sort. A full count afterwards means that
    // no preset was visited twice.
    std::sort (visited.begin(), visited.end());
    EXPECT_EQ (std::unique (visited.begin(), visited.end()) - visited.begin(), (long) home.size());
}

TEST (UtilityPresets, EveryPresetSoundsFinite)
{
    Processor processor;
    auto presets = buildPresets (processor, processor.parameterState());
    juce::MidiBuffer midi;
    for (int i = 0; i < (int) presets.library->entries.size(); ++i)
    {
        ASSERT_TRUE (presets.library->load (i));
        processor.prepareToPlay (48000.0, 512);
        auto buffer = testing::noiseBuffer (2, 2048, i + 1);
        testing::renderInBlocks (processor, buffer, 512);
        const auto name = presets.library->entries[(size_t) i].name;
        // The level is taken from the second half, samples 1024 to 2047, well clear of a start
        // delayed by a preset such as the 48-sample one.
        EXPECT_GT (buffer.getMagnitude (1024, 1024), 0.01f) << name;
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 2048; ++n)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, n))) << name;
    }
}
} // namespace
} // namespace corvane::utility
