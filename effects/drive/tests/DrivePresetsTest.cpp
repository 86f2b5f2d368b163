/*
 * Checks the preset library that a Processor builds: its contents, loading, filtering and
 * stepping. Each test makes its own Processor and calls buildPresets(). visiblePresets() yields
 * indices into library.entries, which load() accepts and namesOf() turns into names. Loading
 * changes the processor's parameters, so the results are read from its audio or its plain values.
 */
#include "effects/drive/presets/DrivePresets.h"
#include "effects/drive/DriveParameters.h"
#include "effects/drive/DriveProcessor.h"
#include "plugin/parameters/ParameterBuilders.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::drive
{
namespace
{
// Keeps the order of the indices, so comparisons check the order of a list as well as its members.
// The indices must be valid for library.entries, as they are not checked here.
std::vector<juce::String> namesOf (const presets::PresetLibrary& library, const std::vector<int>& indices)
{
    std::vector<juce::String> names;
    for (const int i : indices)
        names.push_back (library.entries[(size_t) i].name);
    return names;
}

// The order of the names is part of the check, because the list is browsed and stepped in that
// order.
TEST (DrivePresets, ThirteenFactoryPresetsInListOrderAndSevenRetiredInitSelected)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    const std::vector<juce::String> expected {
        "Init",        "Warm Tape Crunch",   "Gentle Warmth", "Tube Glow", "Tape Saturation",
        "Bass Tight",  "Transistor Edge",    "Diode Grit",    "Fuzz Face", "Parallel Squash",
        "Loud Master", "Bass Grit Parallel", "Lo-Fi Radio"
    };
    std::vector<juce::String> names;
    for (const auto& preset : presets.library->entries)
        if (preset.isFactory)
        {
            names.push_back (preset.name);
            // One value for each of the 20 parameters, so loading a factory preset leaves no
            // setting over from the preset before it.
            EXPECT_EQ (preset.values.size(), 20u) << preset.name;
            EXPECT_EQ (preset.values.at (ids::oversampling), 1.0f) << preset.name;
            EXPECT_EQ (preset.values.at (ids::stereoLink), 1.0f) << preset.name;
        }
    EXPECT_EQ (names, expected);
    // Retired presets are kept in a list of their own, apart from the entries that are browsed.
    // None names a replacement, and all have an output of 0 dB.
    ASSERT_EQ (presets.library->retired.size(), 7u);
    for (const auto& preset : presets.library->retired)
    {
        EXPECT_TRUE (preset.replacedBy.isEmpty()) << preset.name;
        EXPECT_EQ (preset.values.at (ids::output), 0.0f) << preset.name;
    }
    // Index 0 is Init only while Init stays first in the entries.
    EXPECT_EQ (presets.library->current, 0);
    EXPECT_NE (presets.compare, nullptr);
}

TEST (DrivePresets, EveryFactoryPresetSoundsFinite)
{
    Processor processor;
    auto presets = processor.buildPresets();
    juce::MidiBuffer midi;
    for (int i = 0; i < (int) presets.library->entries.size(); ++i)
    {
        ASSERT_TRUE (presets.library->load (i));
        // Preparing after each load starts every preset from a prepared state with its own values
        // already set.
        processor.prepareToPlay (48000.0, 512);
        auto buffer = testing::noiseBuffer (2, 2048, i + 1);
        for (int at = 0; at < 2048; at += 512)
        {
            // This buffer refers to the samples of the larger one without copying them, so
            // processBlock() writes its result straight into it. Four blocks of 512 cover the 2048
            // samples.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, at, 512);
            processor.processBlock (block, midi);
        }
        const auto name = presets.library->entries[(size_t) i].name;
        // The level is taken from the second half only, well past the 32 samples of latency and
        // the start of the sound. The finite check below covers every sample, including the start.
        EXPECT_GT (buffer.getMagnitude (1024, 1024), 0.01f) << name;
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 2048; ++n)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, n))) << name;
    }
}

TEST (DrivePresets, ARetiredNameStillLoadsTheLivePreset)
{
    Processor processor;
    auto presets = processor.buildPresets();
    // Category 0 does not narrow the list, so the search text alone has to leave exactly one
    // entry.
    const auto visible = visiblePresets (*presets.library, 0, "Diode Grit");
    ASSERT_EQ (namesOf (*presets.library, visible), std::vector<juce::String> { "Diode Grit" });
    ASSERT_TRUE (presets.library->load (visible.front()));
    // The retired presets have an output of 0 dB, so -9.6 shows that the live entry was loaded.
    // Drive type 3 is Diode.
    EXPECT_NEAR (testing::plainValue (processor, ids::output), -9.6f, 1e-4f);
    EXPECT_NEAR (testing::plainValue (processor, ids::driveType), 3.0f, 1e-6f);
}

TEST (DrivePresets, CategoriesAndSearchNarrowTheBrowsedList)
{
    Processor processor;
    auto presets = processor.buildPresets();
    auto& library = *presets.library;
    // Looks the index up by name, so the test does not depend on the order of the categories.
    const auto category = [] (const char* name) { return presetCategoryNames().indexOf (name); };
    // The search ignores case and matches inside a name: "grit" finds both "Diode Grit" and "Bass
    // Grit Parallel".
    EXPECT_EQ (namesOf (library, visiblePresets (library, category ("Distortion"), "grit")),
               (std::vector<juce::String> { "Diode Grit", "Bass Grit Parallel" }));
    EXPECT_EQ (namesOf (library, visiblePresets (library, category ("Saturation"), {})),
               (std::vector<juce::String> { "Gentle Warmth", "Tube Glow" }));
    // Category 0 with no search text lets every entry through.
    EXPECT_EQ (visiblePresets (library, 0, {}).size(), library.entries.size());

    // An empty category steps nowhere.
    const int before = library.current;
    EXPECT_FALSE (stepVisiblePreset (library, +1, category ("Modulation"), {}));
    EXPECT_FALSE (stepVisiblePreset (library, -1, category ("Modulation"), {}));
    EXPECT_EQ (library.current, before);

    // Stepping wraps within the visible list.
    ASSERT_TRUE (stepVisiblePreset (library, -1, category ("Utility"), {}));
    // Init is selected at this point and is not in the Utility list, so a step back from it lands
    // on the last visible entry. The step forward then wraps from the last entry to the first.
    EXPECT_EQ (library.selectedName(), "Loud Master");
    ASSERT_TRUE (stepVisiblePreset (library, +1, category ("Utility"), {}));
    EXPECT_EQ (library.selectedName(), "Parallel Squash");

    ASSERT_TRUE (library.saveUserPreset ("My Grit", "User"));
    EXPECT_EQ (namesOf (library, visiblePresets (library, category ("User Presets"), {})),
               std::vector<juce::String> { "My Grit" });
    // "My Grit" matches the text but belongs to another category, so both conditions must hold for
    // an entry to be listed.
    EXPECT_EQ (namesOf (library, visiblePresets (library, category ("Distortion"), "grit")),
               (std::vector<juce::String> { "Diode Grit", "Bass Grit Parallel" }));
    // User presets are stored as files in the library's folder, so they are removed to keep "My
    // Grit" from outliving the test.
    for (const auto& file : library.folder.findChildFiles (juce::File::findFiles, false, "*.cvpreset"))
        file.deleteFile();
}
} // namespace
} // namespace corvane::drive
