/*
 * Drives the delay's preset library through a real Processor, covering the factory and retired
 * lists, loading, stepping by category, and user presets on disk. The loading tests pick an entry
 * by index, let the library write its values, and read the result back from the processor's
 * parameter state. The selection itself is checked by name. User presets are files in the
 * library's folder and outlive the Processor that saved them, so the test that writes them also
 * deletes them.
 */
#include "effects/delay/DelayParameters.h"
#include "effects/delay/DelayPresetLists.h"
#include "effects/delay/DelayProcessor.h"
#include "plugin/presets/PresetBrowserModel.h"
#include "testing/ImpulseRenders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::delay
{
namespace
{
// Keeps the order of the indexes. They are not range-checked here, so they have to come from the
// same library they are looked up in.
std::vector<juce::String> namesOf (const presets::PresetLibrary& library, const std::vector<int>& indexes)
{
    std::vector<juce::String> names;
    for (const int index : indexes)
        names.push_back (library.entries[(std::size_t) index].name);
    return names;
}

TEST (DelayPresets, FactoryListsInOrderEachSettingThePresetValueSet)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    const std::vector<juce::String> expected {
        "Clean Digital",    "Slap Back",        "Tape Echo Motion",     "Worn Tape",
        "Warm Analog",      "Bucket Brigade",   "Ping Pong Wide",       "Dotted Ping Pong",
        "Four Taps",        "Triplet Taps",     "Vocal Ducker",         "Guitar Ducker",
        "Chorus Echo",      "Underwater",       "Tremolo Repeats",      "Crushed Digital",
        "Mono Slap",        "Quarter Echo 120", "Dotted Eighth 120",    "Triplet Tube Echo",
        "Offset Ping Pong", "Octave Up Echo",   "Octave Down Dub",      "Dub Feedback Tape",
        "Lo-Fi Cassette",   "Rhythm Taps 120",  "Quarter Vocal Ducker",
    };
    std::vector<juce::String> names;
    for (const auto& preset : presets.library->entries)
    {
        SCOPED_TRACE (preset.name);
        names.push_back (preset.name);
        EXPECT_TRUE (preset.isFactory);
        EXPECT_TRUE (presetCategories().contains (preset.category)) << preset.category;
        // Equal sizes together with a count of one for each id mean that a preset holds exactly
        // the preset parameters, with no gap and no extra key.
        ASSERT_EQ (preset.values.size(), presetParameterIds().size());
        for (const auto& id : presetParameterIds())
            EXPECT_EQ (preset.values.count (id), 1u) << id;
        // These two parameters stay out of the presets, which is why loading one can leave the
        // user's tempo and MIDI tap switch as they were.
        EXPECT_EQ (preset.values.count ("tempo"), 0u);
        EXPECT_EQ (preset.values.count ("midiTap"), 0u);
    }
    EXPECT_EQ (names, expected);
    EXPECT_EQ (presetParameterIds().size(), 43u);

    const std::vector<juce::String> retiredNames { "Ping Pong Wide", "Underwater", "Dotted Ping Pong" };
    // Has to stop the test on a mismatch, as the loop and the last check index three entries
    // directly.
    ASSERT_EQ (presets.library->retired.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const auto& retired = presets.library->retired[i];
        EXPECT_EQ (retired.name, retiredNames[i]);
        // A retired entry holds 39 values against the 43 of a current one and has no sync value,
        // so code that reads it can't expect the full set.
        EXPECT_EQ (retired.values.size(), 39u);
        EXPECT_EQ (retired.values.count ("sync"), 0u);
        EXPECT_TRUE (retired.replacedBy.isEmpty());
    }
    EXPECT_EQ (presets.library->retired[2].values.at ("time"), 500.0f);
}

TEST (DelayPresets, ResourceLookupKnowsOnlyTheExtraAndRetiredLists)
{
    for (const char* name : { "factorypresetsextra_json", "factorypresetsretired_json" })
    {
        int size = 0;
        const char* data = findPresetResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        EXPECT_TRUE (juce::JSON::parse (juce::String::fromUTF8 (data, size)).isObject()) << name;
    }
    // Starts at a non-zero size so that the zero below proves the failed lookup wrote it, rather
    // than leaving the caller's old value beside a null pointer.
    int size = 7;
    EXPECT_EQ (findPresetResource ("factorypresets_json", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (DelayPresets, LoadingFourTapsSetsThePatternAndHalfNoteSyncAndNeverTheTempo)
{
    Processor processor;
    auto presets = processor.buildPresets();
    auto& state = processor.parameterState();
    // setValueNotifyingHost takes a normalised 0 to 1 value, hence the conversion from 97. The raw
    // value read back after each load is in plain units again.
    state.getParameter ("tempo")->setValueNotifyingHost (state.getParameter ("tempo")->convertTo0to1 (97.0f));
    state.getParameter ("midiTap")->setValueNotifyingHost (1.0f);
    for (int index = 0; index < (int) presets.library->entries.size(); ++index)
    {
        const auto& preset = presets.library->entries[(std::size_t) index];
        SCOPED_TRACE (preset.name);
        // Presets are loaded one after another into the same processor, so a single entry that
        // touched tempo or midiTap would fail under its own name in the trace.
        ASSERT_TRUE (presets.library->load (index));
        EXPECT_EQ (presets.library->currentName(), preset.name);
        EXPECT_NEAR (state.getRawParameterValue ("tempo")->load(), 97.0f, 1e-3f);
        EXPECT_EQ (state.getRawParameterValue ("midiTap")->load(), 1.0f);
        // These checks run only if an entry has this exact name; the list test above is what pins
        // it.
        if (preset.name == "Four Taps")
        {
            EXPECT_EQ (state.getRawParameterValue ("pattern")->load(), 1.0f);
            EXPECT_EQ (state.getRawParameterValue ("sync")->load(), 1.0f);
            EXPECT_EQ (state.getParameter ("division")->getCurrentValueAsText(), "1/2");
        }
    }
    // Moving a preset parameter by hand after a load drops the preset's name. The last preset in
    // the list is the one selected at this point.
    state.getParameter ("mix")->setValueNotifyingHost (0.9f);
    EXPECT_EQ (presets.library->currentName(), "Custom");
}

TEST (DelayPresets, EveryFactoryPresetRendersFiniteEchoes)
{
    Processor processor;
    auto presets = processor.buildPresets();
    for (int index = 0; index < (int) presets.library->entries.size(); ++index)
    {
        SCOPED_TRACE (presets.library->entries[(std::size_t) index].name);
        presets.library->load (index);
        const double energy = corvane::testing::impulseTailEnergy (processor, 200);
        // The lower bound catches a silent preset, and a NaN energy fails as well because
        // comparing with NaN is false.
        EXPECT_GT (energy, 1e-4);
    }
}

TEST (DelayPresets, NextAndPreviousStayInTheSelectedCategory)
{
    Processor processor;
    auto presets = processor.buildPresets();
    auto& library = *presets.library;
    int refreshed = 0;
    const auto refresh = [&] { ++refreshed; };
    std::vector<juce::String> forwards, backwards;
    // The category has four presets, so the fifth step wraps round to the first one, Tape Echo
    // Motion.
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_TRUE (presets::nextInCategory (library, "Tape", refresh));
        forwards.push_back (library.currentName());
    }
    // Starts from Tape Echo Motion, so the first step back wraps to the category's last preset,
    // Lo-Fi Cassette, and the second reaches Dub Feedback Tape.
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE (presets::previousInCategory (library, "Tape", refresh));
        backwards.push_back (library.currentName());
    }
    EXPECT_EQ (forwards, (std::vector<juce::String> { "Tape Echo Motion", "Worn Tape", "Dub Feedback Tape",
                                                      "Lo-Fi Cassette", "Tape Echo Motion" }));
    EXPECT_EQ (backwards, (std::vector<juce::String> { "Lo-Fi Cassette", "Dub Feedback Tape" }));
    // Five steps forwards and two back, with one refresh for each successful step. The refused
    // step further down must leave this count at 7.
    EXPECT_EQ (refreshed, 7);

    // Both "All" and an empty category mean no filter. The count equals the factory list only
    // while the user folder holds no presets, so files left behind by another test would break it.
    EXPECT_EQ (presets::presetsInSelectedCategory (library, "All").size(), 27u);
    EXPECT_EQ (presets::presetsInSelectedCategory (library, "").size(), 27u);
    // No user presets yet: nothing to step to, and the selection stays.
    EXPECT_FALSE (presets::nextInCategory (library, "User Presets", refresh));
    EXPECT_EQ (library.currentName(), "Dub Feedback Tape");
    EXPECT_EQ (refreshed, 7);
}

TEST (DelayPresets, UserPresetsAreTheDelaysAndStepAmongThemselves)
{
    Processor processor;
    auto presets = processor.buildPresets();
    auto& state = processor.parameterState();
    for (const auto& [name, mix] : { std::pair { "Mine A", 0.2f }, std::pair { "Mine B", 0.4f } })
    {
        // The values are normalised: 0.2 on the mix is 20 in plain units, which is what the last
        // check reads. Each save captures the mix set just before it.
        state.getParameter ("mix")->setValueNotifyingHost (mix);
        ASSERT_TRUE (presets.library->saveUserPreset (name, "User"));
    }
    const auto files = presets.library->folder.findChildFiles (juce::File::findFiles, false, "*.cvpreset");
    ASSERT_EQ (files.size(), 2);
    EXPECT_EQ (juce::JSON::parse (files[0].loadFileAsString())["product"].toString(), "Delay");

    // A second processor builds its library after the files were written, so the names it lists
    // can only have come from disk.
    Processor another;
    auto reopened = another.buildPresets();
    auto& library = *reopened.library;
    EXPECT_EQ (namesOf (library, presets::presetsInSelectedCategory (library, "User Presets")),
               (std::vector<juce::String> { "Mine A", "Mine B" }));
    std::vector<juce::String> stepped;
    // Two presets and three steps end on Mine A again, so the mix read below has to be its 20 and
    // not Mine B's 40. The empty callback also requires stepping to work without a refresh.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (presets::nextInCategory (library, "User Presets", {}));
        stepped.push_back (library.currentName());
    }
    EXPECT_EQ (stepped, (std::vector<juce::String> { "Mine A", "Mine B", "Mine A" }));
    EXPECT_NEAR (another.parameterState().getRawParameterValue ("mix")->load(), 20.0f, 1e-3f);
    for (const auto& file : files)
        file.deleteFile();
}
} // namespace
} // namespace corvane::delay
