/*
 * Checks the factory presets against a real processor: the list and its order, the values a load
 * writes, and how a retired preset is told from a live one of the same name. Each test starts from
 * a fresh processor and a library built on it, looks a preset up by name, loads it by index and
 * reads the plain parameter values back. The last test also renders noise through every entry, to
 * show that each one reduces without silencing the signal.
 */
#include "effects/dynamics/deesser/DeEsserPresets.h"
#include "effects/dynamics/deesser/DeEsserProcessor.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvane::deesser
{
namespace
{
using corvane::testing::plainValue;
using corvane::testing::setPlain;

// The processor is declared before the presets because they are made from it; members are
// initialised in this order and destroyed in reverse, so the processor also outlives them.
struct DeEsserPresets : ::testing::Test
{
    std::unique_ptr<Processor> processor = std::make_unique<Processor>();
    presets::ProductPresets made = makeDeEsserPresets (*processor);

    // Returns the index that load expects, taking the first entry with that name, or -1 if there
    // is none.
    int find (const juce::String& name) const
    {
        for (size_t i = 0; i < made.library->entries.size(); ++i)
            if (made.library->entries[i].name == name)
                return (int) i;
        return -1;
    }
};

TEST_F (DeEsserPresets, EightThenTwoFactoryPresetsEachSettingTwelveValues)
{
    const char* names[] = { "Vocal Tamer",         "Soft Sibilance",   "Female Vocal", "Male Vocal",
                            "Broadcast",           "Cymbal Tamer",     "Airy Mix",     "Aggressive",
                            "Bright Vocal High S", "Guitar Fizz Tamer" };
    ASSERT_EQ (made.library->entries.size(), std::size (names));
    for (size_t i = 0; i < std::size (names); ++i)
    {
        EXPECT_EQ (made.library->entries[i].name, names[i]);
        EXPECT_EQ (made.library->entries[i].category, "");
        // The product has fourteen parameters. Bypass and the sidechain source are left out of a
        // preset, which leaves twelve.
        EXPECT_EQ (made.library->entries[i].values.size(), 12u) << names[i];
    }
    EXPECT_EQ (made.library->product, "DeEsser");

    int size = -1;
    for (const char* listed : { "factorypresetsextra_json", "factorypresetsretired_json" })
    {
        EXPECT_NE (presetResource (listed, size), nullptr) << listed;
        EXPECT_GT (size, 0) << listed;
    }
    // Names outside the two listed files give no data. The size still holds a positive number from
    // the loop above, so reading 0 shows that the call itself resets it.
    for (const char* other : { "factorypresets_json", "scene_json", "" })
    {
        EXPECT_EQ (presetResource (other, size), nullptr) << other;
        EXPECT_EQ (size, 0) << other;
    }
}

TEST_F (DeEsserPresets, PresetsSwitchModeAndFilterButLeaveBypassAndTheKeySourceAlone)
{
    // Both are moved off their default of 0 before any load. A preset that wrote either one would
    // bring it back to 0 and fail the last two checks.
    setPlain (*processor, "bypass", 1.0f);
    setPlain (*processor, "sidechainSource", 1.0f);
    struct Expected
    {
        const char* name;
        float frequency, q, threshold, range, intensity, mode, filter;
    } cases[] = {
        { "Vocal Tamer", 6500.0f, 3.0f, -26.0f, 8.0f, 85.0f, 0.0f, 0.0f },
        { "Cymbal Tamer", 9500.0f, 1.5f, -32.0f, 6.0f, 80.0f, 1.0f, 0.0f },
        { "Aggressive", 6500.0f, 2.0f, -34.0f, 14.0f, 100.0f, 0.0f, 0.0f },
        { "Bright Vocal High S", 8500.0f, 3.0f, -30.0f, 8.0f, 90.0f, 0.0f, 1.0f },
        { "Guitar Fizz Tamer", 4000.0f, 1.2f, -30.0f, 6.0f, 90.0f, 1.0f, 0.0f },
    };
    // The cases run on one processor without a reset, so each load has to overwrite what the
    // previous one set. Mode, for instance, goes 0, 1, 0, 0, 1.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (made.library->load (find (c.name)));
        EXPECT_FLOAT_EQ (plainValue (*processor, "frequency"), c.frequency);
        EXPECT_FLOAT_EQ (plainValue (*processor, "q"), c.q);
        EXPECT_FLOAT_EQ (plainValue (*processor, "threshold"), c.threshold);
        EXPECT_FLOAT_EQ (plainValue (*processor, "range"), c.range);
        EXPECT_FLOAT_EQ (plainValue (*processor, "intensity"), c.intensity);
        EXPECT_EQ (plainValue (*processor, "mode"), c.mode);
        EXPECT_EQ (plainValue (*processor, "filter"), c.filter);
        EXPECT_EQ (plainValue (*processor, "detector"), 0.0f);
        EXPECT_EQ (plainValue (*processor, "bypass"), 1.0f);
        EXPECT_EQ (plainValue (*processor, "sidechainSource"), 1.0f);
    }
}

TEST_F (DeEsserPresets, TheRetiredAiryMixIsKnownButTheLiveOneLoads)
{
    ASSERT_EQ (made.library->retired.size(), 1u);
    const auto& retired = made.library->retired.front();
    EXPECT_EQ (retired.name, "Airy Mix");
    EXPECT_EQ (retired.replacedBy, "");
    EXPECT_FLOAT_EQ (retired.values.at ("mix"), 60.0f);
    EXPECT_FLOAT_EQ (retired.values.at ("q"), 4.0f);

    // The live preset has a mix of 100 and a q of 2 where the retired one has 60 and 4, so these
    // two values show which of the namesakes was loaded.
    ASSERT_TRUE (made.library->load (find ("Airy Mix")));
    EXPECT_FLOAT_EQ (plainValue (*processor, "mix"), 100.0f);
    EXPECT_FLOAT_EQ (plainValue (*processor, "q"), 2.0f);

    // A state saved with the retired values names the retired preset, not the live namesake.
    for (const auto& [id, value] : retired.values)
        setPlain (*processor, id, value);
    // The name alone fits both presets, so the current parameter values decide. The result is
    // index 0 in the retired list, and -1 for the live selection.
    ASSERT_TRUE (made.library->restoreSelection ("Airy Mix"));
    EXPECT_EQ (made.library->currentRetired, 0);
    EXPECT_EQ (made.library->current, -1);
}
TEST_F (DeEsserPresets, EveryPresetDeEssesNoiseAndStaysFinite)
{
    for (int i = 0; i < (int) made.library->entries.size(); ++i)
    {
        const auto name = made.library->entries[(size_t) i].name;
        ASSERT_TRUE (made.library->load (i));
        // One processor serves all presets, and preparing it again resets the meters, so the
        // smallest gain read below belongs to this preset alone.
        processor->prepareToPlay (48000.0, 256);
        auto buffer = corvane::testing::noiseBuffer (2, 4096, i);
        corvane::testing::renderInBlocks (*processor, buffer, 256);
        for (int c = 0; c < 2; ++c)
        {
            const float* samples = buffer.getReadPointer (c);
            EXPECT_TRUE (std::all_of (samples, samples + 4096, [] (float x) { return std::isfinite (x); }))
                << name;
            // Measured over the second half, samples 2048 to 4095, so that a preset which let the
            // start through and then shut the signal off would fail.
            EXPECT_GT (buffer.getMagnitude (c, 2048, 2048), 0.1f) << name;
        }
        EXPECT_LT (processor->meters().smallestGain.load(), 1.0f)
            << name << ": loud noise is sibilant enough";
    }
}
} // namespace
} // namespace corvane::deesser
