/*
 * Checks the compressor's presets together with the library, compare slots and undo history that
 * buildPresets ties to a processor's parameter state. Tests change parameters through set, act on
 * one of those three objects and read the result back with plain. Favourites and user presets
 * outlive a library object: building a second one finds them again. Tests that store either
 * therefore remove it before they end, since others expect to find none.
 */
#include "effects/dynamics/compressor/CompressorPresets.h"
#include "effects/dynamics/compressor/CompressorParameters.h"
#include "effects/dynamics/compressor/CompressorProcessor.h"
#include "plugin/presets/PresetBrowserModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::compressor
{
namespace
{
using presets::PresetBrowserModel;

// Gives the value in the parameter's own units, not 0 to 1. The id must exist, because the pointer
// is used unchecked.
float plain (Processor& processor, const char* id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

// Takes a value in the parameter's own units and converts it, as setValueNotifyingHost expects 0
// to 1. The notifying call also tells the parameter's listeners, which a direct write to the raw
// value would not.
void set (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Keeps the order of the indexes, so callers can check sorting as well as content. Each index must
// be valid for this library.
std::vector<juce::String> namesOf (const presets::PresetLibrary& library, const std::vector<int>& indexes)
{
    std::vector<juce::String> names;
    for (const int index : indexes)
        names.push_back (library.entries[(std::size_t) index].name);
    return names;
}

TEST (CompressorPresets, FactoryListsInOrderEachSettingEveryPresetParameter)
{
    Processor processor;
    const auto presets = buildPresets (processor.parameterState());
    // Compared as a whole list, so order, spelling and duplicates all count.
    const std::vector<juce::String> expected {
        "Mix Bus Glue",  "Drum Bus",           "Vocal Leveler",     "Smooth Vocal",
        "Drum Smash",    "Room Crush",         "Mastering Glue",    "Parallel Punch",
        "New York",      "Vintage Bus Warmth", "VCA Drum Bus Snap", "Bass Even Out",
        "FET Rap Vocal", "Vintage Vocal Warm", "Vocal De-esser",    "FET Snare Crack",
        "Kick Tighten",  "VCA Master Clamp",   "Parallel FET Grit", "Parallel Vintage Thick",
    };
    std::vector<juce::String> names;
    for (const auto& preset : presets.library->entries)
    {
        SCOPED_TRACE (preset.name);
        EXPECT_TRUE (preset.isFactory);
        names.push_back (preset.name);
        // The same size plus every id present means that a preset has no value beyond the expected
        // ones.
        EXPECT_EQ (preset.values.size(), presetIds().size());
        for (const auto& id : presetIds())
            EXPECT_EQ (preset.values.count (id), 1u) << id;
        EXPECT_TRUE (presetCategories().contains (preset.category));
    }
    EXPECT_EQ (names, expected);
    EXPECT_EQ (presetIds().size(), 17u);
    // These four stay out of presets, so loading one leaves them as they were.
    for (const char* left : { ids::lookahead, ids::external, ids::bypass, ids::listen })
        EXPECT_EQ (std::count (presetIds().begin(), presetIds().end(), left), 0) << left;

    // Retired presets live in a list of their own. Five of the six share a name with a live
    // preset; only "Mastering Gentle" does not.
    ASSERT_EQ (presets.library->retired.size(), 6u);
    const char* retired[] = { "Room Crush", "Drum Smash",   "Vocal Leveler",
                              "New York",   "Mix Bus Glue", "Mastering Gentle" };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (presets.library->retired[i].name, retired[i]);
        EXPECT_TRUE (presets.library->retired[i].replacedBy.isEmpty());
    }
    // The live "Room Crush" has makeup 19 and model 5, so these two values tell the retired one
    // from its namesake.
    EXPECT_EQ (presets.library->retired[0].values.at (ids::makeup), 10.0f);
    EXPECT_EQ (presets.library->retired[0].values.at (ids::model), 2.0f);
}

TEST (CompressorPresets, ResourceLookupKnowsOnlyTheExtraAndRetiredLists)
{
    for (const char* name : { "factorypresetsextra_json", "factorypresetsretired_json" })
    {
        int size = 0;
        const char* data = findPresetResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        EXPECT_TRUE (juce::JSON::parse (juce::String::fromUTF8 (data, size)).isObject()) << name;
    }
    for (const char* name : { "factorypresets_json", "", "scene_json" })
    {
        // Starts at 7 so that the zero below proves a failed lookup resets the size and does not
        // just leave it alone.
        int size = 7;
        EXPECT_EQ (findPresetResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }
}

TEST (CompressorPresets, LiveNamesakesOfRetiredPresetsLoadTheirOwnValues)
{
    Processor processor;
    auto presets = buildPresets (processor.parameterState());
    auto& library = *presets.library;
    // The library's functions take an index, which is worked out below as the distance from the
    // first entry.
    const auto room = std::find_if (library.entries.begin(), library.entries.end(),
                                    [] (const auto& p) { return p.name == "Room Crush"; });
    ASSERT_NE (room, library.entries.end());
    ASSERT_TRUE (library.toggleFavourite ((int) (room - library.entries.begin())));
    ASSERT_TRUE (library.load ((int) (room - library.entries.begin())));
    // The retired namesake holds 10 and 2 here, so a lookup by name that landed in the wrong list
    // would show.
    EXPECT_EQ (plain (processor, ids::makeup), 19.0f);
    EXPECT_EQ (plain (processor, ids::model), 5.0f);
    EXPECT_EQ (library.currentName(), "Room Crush");

    // Built again, the empty "replacedBy" moves no favourite.
    const auto reopened = buildPresets (processor.parameterState());
    EXPECT_TRUE (reopened.library->favourites.contains ("factory:Room Crush"));
    // Takes the favourite off again, because it is stored outside this library and would be seen
    // by later ones.
    library.toggleFavourite ((int) (room - library.entries.begin()));
}

TEST (CompressorPresets, CategoriesFilterInLibraryOrder)
{
    Processor processor;
    const auto presets = buildPresets (processor.parameterState());
    auto& library = *presets.library;
    struct Case
    {
        const char* row;
        std::vector<juce::String> names;
    };
    // Names stand in library order, not by alphabet: "Room Crush" comes before "FET Snare Crack".
    // "Drum Smash" is both a category and a preset in it. "User Presets" is empty as long as no
    // test leaves a saved file behind.
    const Case cases[] = {
        { "Mastering", { "Mastering Glue", "VCA Master Clamp" } },
        { "Parallel", { "Parallel Punch", "New York", "Parallel FET Grit", "Parallel Vintage Thick" } },
        { "Drum Smash", { "Drum Smash", "Room Crush", "FET Snare Crack", "Kick Tighten" } },
        { "User Presets", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (namesOf (library, PresetBrowserModel::entriesInCategory (
                                         library, "", presets::userCategoryLabel (c.row))),
                   c.names)
            << c.row;
    EXPECT_EQ (presetCategories(),
               juce::StringArray ({ "Bus", "Vocal", "Drum Smash", "Mastering", "Parallel", "User Presets" }));
}

TEST (CompressorPresets, UserPresetsAreListedUnderUserPresets)
{
    Processor processor;
    auto presets = buildPresets (processor.parameterState());
    set (processor, ids::threshold, -44.0f);
    ASSERT_TRUE (presets.library->saveUserPreset ("My Squash", "User"));
    const auto files = presets.library->folder.findChildFiles (juce::File::findFiles, false, "*.cvpreset");
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (juce::JSON::parse (files[0].loadFileAsString())["product"].toString(), "Compressor");

    // A second processor has never had its threshold set, so the -44 read at the end can only have
    // come from the saved file.
    Processor another;
    const auto reopened = buildPresets (another.parameterState());
    const auto users = PresetBrowserModel::entriesInCategory (*reopened.library, "",
                                                              presets::userCategoryLabel ("User Presets"));
    // Must hold exactly one entry before users[0] is read.
    ASSERT_EQ (namesOf (*reopened.library, users), std::vector<juce::String> { "My Squash" });
    ASSERT_TRUE (reopened.library->load (users[0]));
    EXPECT_EQ (plain (another, ids::threshold), -44.0f);
    files[0].deleteFile();
}

TEST (CompressorPresets, VocalDeEsserSwitchesToTheDeEsserBandAndEveryPresetSounds)
{
    Processor processor;
    auto presets = buildPresets (processor.parameterState());
    // Set once, before the loop; the check after every load then shows that no preset touches it.
    set (processor, ids::lookahead, 4.0f);
    set (processor, ids::bypass, 0.0f);
    for (int index = 0; index < (int) presets.library->entries.size(); ++index)
    {
        const auto& preset = presets.library->entries[(std::size_t) index];
        SCOPED_TRACE (preset.name);
        ASSERT_TRUE (presets.library->load (index));
        EXPECT_EQ (plain (processor, ids::lookahead), 4.0f); // presets leave the lookahead alone
        if (preset.name == "Vocal De-esser")
        {
            // Raw parameter values are floats, so the engine's mode constant is cast for the
            // comparison.
            EXPECT_EQ (plain (processor, ids::mode), (float) dsp::CompressorEngine::deEsserMode);
            EXPECT_EQ (plain (processor, ids::bandFrequency), 6500.0f);
        }
        // Prepared again after each load, so processing starts with that preset's values already
        // in place.
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        double energy = 0.0;
        // 20 blocks of 512 are 10240 samples per channel, about 0.21 seconds. The sine runs on
        // across blocks without a jump, and the channel number shifts its phase so that left and
        // right differ.
        for (int block = 0; block < 20; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, 0.3f * (float) std::sin (0.05 * (block * 512 + i) + c));
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                {
                    // An infinite sample would pass the energy check below, so each one is tested
                    // on its own.
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
                    energy += buffer.getSample (c, i) * buffer.getSample (c, i);
                }
        }
        // The input's own energy is about 0.3 * 0.3 / 2 * 20480 = 922, so this asks only that a
        // preset is not close to silent, however hard it compresses.
        EXPECT_GT (energy, 1.0);
    }
}

TEST (CompressorPresets, CompareSlotsKeepWhatNoSlotStores)
{
    Processor processor;
    auto presets = buildPresets (processor.parameterState());
    // Slot A is active at first, so these edits belong to it. Choosing B stores them in A, except
    // the lookahead, which no slot holds and which therefore stays at 7 throughout.
    set (processor, ids::threshold, -30.0f);
    set (processor, ids::lookahead, 7.0f);
    presets.compare->choose (1); // B still holds the values the editor opened with
    EXPECT_EQ (plain (processor, ids::threshold), -18.0f);
    EXPECT_EQ (plain (processor, ids::lookahead), 7.0f);
    set (processor, ids::ratio, 9.0f);
    set (processor, ids::external, 1.0f);
    presets.compare->choose (1); // the active slot: nothing
    EXPECT_EQ (plain (processor, ids::ratio), 9.0f);
    // Back in A, the threshold of -30 and the untouched ratio of 4 return, while B's ratio of 9
    // stays behind. External was switched on in B and remains on, as it is not stored either.
    presets.compare->choose (0);
    EXPECT_EQ (plain (processor, ids::threshold), -30.0f);
    EXPECT_EQ (plain (processor, ids::ratio), 4.0f);
    EXPECT_EQ (plain (processor, ids::external), 1.0f);
    EXPECT_EQ (plain (processor, ids::lookahead), 7.0f);
}

TEST (CompressorPresets, UndoRightAfterAChangeUndoesIt)
{
    Processor processor;
    auto presets = buildPresets (processor.parameterState());
    // Times are passed in by the caller, so the test controls the settle time without waiting.
    auto& history = *presets.history;
    set (processor, ids::knee, 12.0f);
    history.tick (1000.0);
    set (processor, ids::knee, 14.0f); // the same gesture, within the settle time
    history.tick (1100.0);
    // Undo comes before the gesture has settled and must still catch it. Both changes count as one
    // step, so the knee goes from 14 straight to the opening 6, not to 12, and a second undo finds
    // nothing.
    EXPECT_TRUE (history.undo (1150.0));
    EXPECT_EQ (plain (processor, ids::knee), 6.0f);
    EXPECT_FALSE (history.undo (1200.0));
    EXPECT_TRUE (history.redo (1250.0));
    EXPECT_EQ (plain (processor, ids::knee), 14.0f);

    set (processor, ids::bypass, 1.0f); // not an edit the history keeps
    history.tick (2000.0);
    history.tick (2400.0);
    // The redone knee change is still the newest step. Undoing it returns the knee to 6 and leaves
    // the bypass on, which shows that the bypass neither added a step nor is restored by one.
    EXPECT_TRUE (history.undo (2500.0));
    EXPECT_EQ (plain (processor, ids::knee), 6.0f);
    EXPECT_EQ (plain (processor, ids::bypass), 1.0f);
}
} // namespace
} // namespace corvane::compressor
