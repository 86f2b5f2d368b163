/*
 * Checks the factory presets and the embedded resources through a real processor. Each preset test
 * builds a processor and asks it for its preset library; loading an entry writes to that
 * processor's parameters, which are then read back as plain values or heard by processing audio.
 * Bypass stays outside the presets throughout.
 */
#include "effects/phaser/PhaserParameters.h"
#include "effects/phaser/PhaserProcessor.h"
#include "effects/phaser/PhaserResources.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::phaser
{
namespace
{
// Takes a value in the parameter's own units. The host-facing setter expects 0 to 1, hence the
// conversion through the parameter's range.
void set (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Reads the value in its own units, not normalised, so a choice comes back as its index.
float plain (Processor& processor, const char* id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

TEST (PhaserPresets, NineMainThenFourExtraThenSevenRetired)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    const std::vector<juce::String> expected {
        "Init",           "Liquid Sweep",     "Classic Slow Swirl",     "Jet Wash",     "Vocal Phase",
        "Guitar Sweep",   "Wide Shimmer",     "Synced Pulse",           "Random Drift", "Funk Guitar Phase",
        "Bi-Phase Swirl", "Synth Pad Phaser", "Square Wave Chop Phase",
    };
    std::vector<juce::String> names;
    for (const auto& preset : presets.library->entries)
    {
        SCOPED_TRACE (preset.name);
        names.push_back (preset.name);
        EXPECT_TRUE (preset.isFactory);
        EXPECT_EQ (preset.category, "Factory");
        // The phaser has 14 parameters; a preset stores all but bypass, which leaves 13.
        EXPECT_EQ (preset.values.size(), 13u);
        EXPECT_EQ (preset.values.count (ids::bypass), 0u);
    }
    EXPECT_EQ (names, expected);

    const std::vector<juce::String> retired { "Init",        "Classic Slow Swirl", "Jet Wash",
                                              "Vocal Phase", "Wide Shimmer",       "Synced Pulse",
                                              "Random Drift" };
    std::vector<juce::String> retiredNames;
    for (const auto& preset : presets.library->retired)
    {
        // Retired presets differ from their namesakes only in output, which is 0 dB here. The name
        // check after the loop matters for this comparison too: all seven retired names also occur
        // among the current ones, so none goes through without a counterpart.
        retiredNames.push_back (preset.name);
        EXPECT_EQ (preset.values.at (ids::output), 0.0f) << preset.name;
        // Everything else as the current preset of that name.
        for (const auto& current : presets.library->entries)
        {
            if (current.name != preset.name)
                continue;
            for (const auto& [id, value] : current.values)
            {
                if (id != ids::output)
                {
                    EXPECT_EQ (preset.values.at (id), value) << preset.name << " " << id;
                }
            }
        }
    }
    EXPECT_EQ (retiredNames, retired);
    // The last entry is "Square Wave Chop Phase", as the list of names above has established;
    // shape 2 is Square.
    const auto& chop = presets.library->entries.back();
    EXPECT_EQ (chop.values.at (ids::rate), 4.0f);
    EXPECT_EQ (chop.values.at (ids::shape), 2.0f);
}

TEST (PhaserPresets, AFreshLibraryOnTheDefaultsReadsCustomSinceInitIsLouder)
{
    Processor processor;
    auto presets = processor.buildPresets();
    // The library points at entry 0 from the start, but the name it shows depends on the values.
    // The output default is 0 dB and Init stores 2.2 dB, so it reads "Custom" until Init is really
    // loaded.
    EXPECT_EQ (presets.library->current, 0);
    EXPECT_EQ (presets.library->entries[0].values.at (ids::output), 2.2f);
    EXPECT_EQ (presets.library->currentName(), "Custom");
    ASSERT_TRUE (presets.library->load (0));
    EXPECT_NEAR (plain (processor, ids::output), 2.2f, 1e-4f);
    EXPECT_EQ (presets.library->currentName(), "Init");
}

TEST (PhaserPresets, LoadingSetsSyncAndLeavesBypassAlone)
{
    Processor processor;
    auto presets = processor.buildPresets();
    // Bypass is switched on before loading, so a preset load that reset it to the default would be
    // noticed.
    set (processor, ids::bypass, 1.0f);
    ASSERT_TRUE (presets.library->load (7));
    EXPECT_EQ (presets.library->entries[7].name, "Synced Pulse");
    EXPECT_EQ (plain (processor, ids::sync), 1.0f);
    EXPECT_EQ (plain (processor, ids::shape), 2.0f);
    EXPECT_EQ (plain (processor, ids::division), 1.0f);
    EXPECT_EQ (plain (processor, ids::bypass), 1.0f);
    EXPECT_TRUE (processor.readParameters().sync);
}

TEST (PhaserPresets, EveryPresetLoadsAndSounds)
{
    Processor processor;
    auto presets = processor.buildPresets();
    for (size_t i = 0; i < presets.library->entries.size(); ++i)
    {
        SCOPED_TRACE (presets.library->entries[i].name);
        ASSERT_TRUE (presets.library->load ((int) i));
        // Preparing after each load restarts the audio state, so one preset's feedback and glides
        // do not carry over into the next.
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        double energy = 0.0;
        for (int block = 0; block < 20; ++block)
        {
            // The sine's argument counts on across blocks, so there is no jump at a block edge. At
            // 0.05 radians per sample it is a tone of about 382 Hz.
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 512; ++s)
                    buffer.setSample (c, s, std::sin ((float) (block * 512 + s) * 0.05f) * 0.5f);
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 512; ++s)
                {
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, s)));
                    energy += buffer.getSample (c, s) * buffer.getSample (c, s);
                }
        }
        // The input's own energy is about 20 × 512 × 2 samples × 0.125 = 2560, so the floor of 100
        // asks for roughly 4 % of it: enough to catch a silent preset without pinning its level.
        EXPECT_GT (energy, 100.0);
    }
}

TEST (PhaserPresets, ResourcesAreKnownByTheirNamesOnly)
{
    for (const char* name :
         { "presets_json", "factorypresetsextra_json", "factorypresetsretired_json", "scene_json",
           "displays_json", "logodark_svg", "logolight_svg", "markdark_svg", "marklight_svg" })
    {
        int size = 0;
        EXPECT_NE (findResource (name, size), nullptr) << name;
        EXPECT_GT (size, 0) << name;
    }
    for (const char* name : { "factorypresets_json", "presets.json", "" })
    {
        // Starts at a value other than 0, so the check below proves that a failed lookup itself
        // writes 0 to the size.
        int size = 7;
        EXPECT_EQ (findResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }
}
} // namespace
} // namespace corvane::phaser
