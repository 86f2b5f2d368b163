/*
 * Checks the tremolo's presets through a Processor without a host: the factory list and its
 * values, loading and sounding, the two compare slots, user preset files and the embedded
 * resources. Each preset test calls buildPresets, which returns the preset library together with
 * the compare slots, and both of these act on the processor's parameter state. Preset values are
 * in plain units, while the parameters themselves are set in the range 0 to 1. User presets are
 * real files in the library's folder, so the test that writes them also removes them.
 */
#include "effects/tremolo/TremoloParameters.h"
#include "effects/tremolo/TremoloProcessor.h"
#include "effects/tremolo/TremoloResources.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::tremolo
{
namespace
{
TEST (TremoloPresets, NineMainThenFourExtraAllFactory)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    const std::vector<juce::String> expected {
        "Init",
        "Classic Pulse",
        "Slow Swell",
        "Vintage Amp",
        "Choppy Gate",
        "Ping Pong Eighths",
        "Sidestep Pump",
        "Random Walk",
        "Swung Sixteenths",
        "Helicopter Chop",
        "Gentle Amp Wobble",
        "Slow Autopan",
        "Trance Gate Sixteenths",
    };
    std::vector<juce::String> names;
    for (size_t i = 0; i < presets.library->entries.size(); ++i)
    {
        const auto& preset = presets.library->entries[i];
        SCOPED_TRACE (preset.name);
        names.push_back (preset.name);
        EXPECT_TRUE (preset.isFactory);
        EXPECT_EQ (preset.category, "Factory");
        // The main presets hold 31 values: the 18 general parameters without bypass, view and
        // tempo, plus the 16 steps of pattern 1. The extra ones also hold tempo and the other two
        // patterns, 15 + 1 + 48 = 64. Bypass and view are in neither, so a preset has no value to
        // give them.
        const bool extra = i >= 9;
        EXPECT_EQ (preset.values.size(), extra ? 64u : 31u);
        EXPECT_EQ (preset.values.count (ids::bypass), 0u);
        EXPECT_EQ (preset.values.count (ids::view), 0u);
        EXPECT_EQ (preset.values.count (ids::tempo), extra ? 1u : 0u);
        EXPECT_EQ (preset.values.count ("p2s01"), extra ? 1u : 0u);
        EXPECT_EQ (preset.values.count ("p3s16"), extra ? 1u : 0u);
        EXPECT_EQ (preset.values.at ("p1s16") >= 0.0f, true);
    }
    // Compares the whole list, so order matters and a missing or additional preset fails too. The
    // indices used in the tests below rely on this order.
    EXPECT_EQ (names, expected);
    EXPECT_EQ (presets.library->current, 0);
    ASSERT_NE (presets.compare, nullptr);
}

TEST (TremoloPresets, ValuesOfTheTable)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    const auto& entries = presets.library->entries;
    // Looking up with at throws when the id is missing, so an absent value fails the test instead
    // of passing for 0.
    const auto valueOf = [&] (int index, const char* id) { return entries[(size_t) index].values.at (id); };
    EXPECT_EQ (valueOf (1, ids::depth), 75.0f);
    EXPECT_EQ (valueOf (1, ids::sync), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (1, "p1s13"), 0.97f);
    EXPECT_EQ (valueOf (3, ids::bias), 20.0f);
    EXPECT_EQ (valueOf (3, ids::mode), 0.0f);
    EXPECT_EQ (valueOf (4, "p1s01"), 0.5f);
    EXPECT_EQ (valueOf (4, "p1s02"), 0.0f);
    EXPECT_EQ (valueOf (6, "p1s12"), 0.3f);
    EXPECT_EQ (valueOf (8, ids::swing), 50.0f);
    EXPECT_EQ (valueOf (8, ids::shape), 3.0f);
    EXPECT_EQ (valueOf (9, ids::rate), 14.0f);
    EXPECT_EQ (valueOf (11, ids::rate), 0.25f);
    EXPECT_EQ (valueOf (12, ids::tempo), 120.0f);
    EXPECT_EQ (valueOf (12, "p1s02"), 0.0f);
    EXPECT_EQ (valueOf (12, "p1s16"), 0.0f);
    EXPECT_EQ (valueOf (12, "p2s07"), 0.5f);
}

TEST (TremoloPresets, EveryPresetLoadsAndSounds)
{
    Processor processor;
    auto presets = processor.buildPresets();
    for (size_t i = 0; i < presets.library->entries.size(); ++i)
    {
        SCOPED_TRACE (presets.library->entries[i].name);
        ASSERT_TRUE (presets.library->load ((int) i));
        // Prepared after loading, so each preset starts from its own settings and not from the
        // state the previous one left.
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        double energy = 0.0;
        // The 40 blocks last about 0.43 s, and the sine runs on across their edges. Unprocessed,
        // its energy over both channels would be about 40960 x 0.125 = 5120, so the limit of 1
        // only catches a preset that is practically silent.
        for (int block = 0; block < 40; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 512; ++s)
                    buffer.setSample (c, s, std::sin ((block * 512 + s) * 0.05f) * 0.5f);
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 512; ++s)
                {
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, s)));
                    energy += buffer.getSample (c, s) * buffer.getSample (c, s);
                }
        }
        EXPECT_GT (energy, 1.0);
    }
}

TEST (TremoloPresets, SnapshotsSwapEveryParameterBypassIncluded)
{
    Processor processor;
    auto presets = processor.buildPresets();
    auto& state = processor.parameterState();
    const auto set = [&] (const char* id, float value)
    {
        auto* parameter = state.getParameter (id);
        // Tests give plain values and the parameter takes 0 to 1, so depth 30 goes in as 0.3. The
        // limited precision of that round trip is why restored values are compared with a
        // tolerance.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    const auto plain = [&] (const char* id) { return state.getRawParameterValue (id)->load(); };
    auto& snapshots = *presets.compare;

    set (ids::depth, 30.0f);
    set ("p2s07", 0.9f);
    snapshots.choose (1); // A keeps depth 30
    set (ids::depth, 80.0f);
    set ("p2s07", 0.1f);
    set (ids::bypass, 1.0f);
    snapshots.choose (1); // B again: nothing is stored or restored
    EXPECT_EQ (plain (ids::depth), 80.0f);
    // Leaving a slot stores it before the other is restored; otherwise the 80 set in B would be
    // lost by the time B is chosen again below.
    snapshots.choose (0);
    EXPECT_NEAR (plain (ids::depth), 30.0f, 1e-4f);
    EXPECT_NEAR (plain ("p2s07"), 0.9f, 1e-6f);
    // Bypass was switched on only after moving to B, so A brings it back off. Unlike presets, the
    // slots do carry it.
    EXPECT_EQ (plain (ids::bypass), 0.0f);
    snapshots.choose (1);
    EXPECT_NEAR (plain (ids::depth), 80.0f, 1e-4f);
    EXPECT_NEAR (plain ("p2s07"), 0.1f, 1e-6f);
    EXPECT_EQ (plain (ids::bypass), 1.0f);
    EXPECT_EQ (snapshots.activeSlot(), 1);
}

TEST (TremoloPresets, UserPresetsCarryTheProductAndOthersPresetsAreNotListed)
{
    Processor processor;
    auto presets = processor.buildPresets();
    auto* step = processor.parameterState().getParameter ("p3s09");
    // This call takes the 0 to 1 form, but a step's own range is 0 to 1 and linear, so 0.8 is also
    // the plain value expected in the file.
    step->setValueNotifyingHost (0.8f);
    ASSERT_TRUE (presets.library->saveUserPreset ("My Chop", "User"));
    const auto folder = presets.library->folder;
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.cvpreset");
    // Holds only if the folder had no preset files before the test, which the deletion at the end
    // provides for the next run.
    ASSERT_EQ (files.size(), 1);
    const auto saved = juce::JSON::parse (files[0].loadFileAsString());
    EXPECT_EQ (saved["product"].toString(), "Tremolo");
    EXPECT_FALSE (saved["values"].hasProperty ("bypass"));
    EXPECT_NEAR ((float) saved["values"]["p3s09"], 0.8f, 1e-6f);

    const auto foreign = folder.getChildFile ("Borrowed.cvpreset");
    // Readable JSON with a name, category and values like a saved preset's, but for another
    // product, which must keep it off the list.
    ASSERT_TRUE (foreign.replaceWithText (
        R"({"product": "Reverb", "name": "Borrowed", "category": "User", "values": {"depth": 3}})"));
    // The library built earlier isn't used here; building again makes the list from the files now
    // in the folder.
    const auto reopened = processor.buildPresets();
    juce::StringArray names;
    for (const auto& preset : reopened.library->entries)
        names.add (preset.name);
    EXPECT_TRUE (names.contains ("My Chop"));
    EXPECT_FALSE (names.contains ("Borrowed"));
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.cvpreset"))
        file.deleteFile();
}

TEST (TremoloPresets, ResourcesAreKnownByTheirNamesOnly)
{
    for (const char* name : { "presets_json", "factorypresetsextra_json" })
    {
        int size = 0;
        EXPECT_NE (findResource (name, size), nullptr) << name;
        EXPECT_GT (size, 0) << name;
    }
    for (const char* name : { "factorypresets_json", "factorypresetsretired_json", "presets.json", "" })
    {
        // Starts at a value other than 0, so the check below passes only if a failed lookup itself
        // sets the size to 0.
        int size = 7;
        EXPECT_EQ (findResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }
}
} // namespace
} // namespace corvane::tremolo
