/*
 * Checks how raw parameter values become engine settings, without running any audio. The fixture
 * holds a processor and a ParameterValues bound to its tree; a test stores a raw value, reads the
 * whole set and passes it to settingsFrom. Raw values may be out of range or not finite, so the
 * limits tested here are those of the conversion, not of the parameter objects.
 */
#include "effects/dynamics/compressor/CompressorParameters.h"
#include "effects/dynamics/compressor/CompressorProcessor.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane::compressor
{
namespace
{
/** Raw values written straight into a processor's tree, as any host could leave them. */
class SettingsFromValues : public ::testing::Test
{
protected:
    // Changes one value and converts all of them. The stored value stays for later calls in the
    // same test, while GoogleTest builds a new fixture for the next test.
    dsp::CompressorEngine::Parameters settingsWith (const char* id, float raw, bool hostBypass = false)
    {
        processor.parameterState().getRawParameterValue (id)->store (raw);
        return settingsFrom (values.read(), hostBypass);
    }

    // Declared before the values, which are bound to its tree and so must be built after it and
    // destroyed before it.
    Processor processor;
    ParameterValues values { processor.parameterState() };
};

TEST_F (SettingsFromValues, EachSlotReadsTheParameterInItsHostPlace)
{
    const auto& listed = processor.getParameters();
    // Stops the test on a different count, so the loop below cannot index past the end of either
    // list.
    ASSERT_EQ ((std::size_t) listed.size(), slots::count);
    for (std::size_t slot = 0; slot < slots::count; ++slot)
    {
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (listed[(int) slot]);
        ASSERT_NE (parameter, nullptr);
        // Compares addresses, not values: two parameters with equal defaults would still be told
        // apart if their slots were swapped.
        EXPECT_EQ (values.sources[slot], processor.parameterState().getRawParameterValue (parameter->paramID))
            << parameter->paramID;
    }
}

TEST_F (SettingsFromValues, TheDefaultsGiveTheEngineItsDefaultsButTheUpwardCeiling)
{
    const auto settings = settingsFrom (values.read(), false);
    const dsp::CompressorEngine::Parameters engineDefaults;
    EXPECT_EQ (settings.mode, engineDefaults.mode);
    EXPECT_EQ (settings.model, engineDefaults.model);
    EXPECT_EQ (settings.detector, 0);
    EXPECT_DOUBLE_EQ (settings.threshold, -18.0);
    EXPECT_DOUBLE_EQ (settings.attack, 10.0);
    EXPECT_DOUBLE_EQ (settings.mix, 1.0);
    EXPECT_DOUBLE_EQ (settings.stereoLink, 1.0);
    EXPECT_EQ (settings.slope, 1);
    EXPECT_FALSE (settings.bypass);
    // The two ceilings differ, 12 here against 24 in a bare engine, and both are fixed so that a
    // change to either one shows.
    EXPECT_DOUBLE_EQ (settings.upwardRange, 12.0);
    EXPECT_DOUBLE_EQ (engineDefaults.upwardRange, 24.0);
}

TEST_F (SettingsFromValues, KeySlopeIsOneStagePerSixDecibelsPerOctave)
{
    // The slope is divided by 6, rounded and held to 1 to 8: 8.9 / 6 is 1.48 and gives 1, 9.1 / 6
    // is 1.52 and gives 2, and 96 would be 16 but stops at 8. NaN falls to one stage.
    const std::pair<float, int> cases[] = {
        { 6, 1 },    { 12, 2 },
        { 18, 3 },   { 24, 4 },
        { 30, 5 },   { 36, 6 },
        { 42, 7 },   { 48, 8 },
        { 8.9f, 1 }, { 9.1f, 2 },
        { 0, 1 },    { 96, 8 },
        { -12, 1 },  { std::numeric_limits<float>::quiet_NaN(), 1 },
    };
    for (const auto& [slope, stages] : cases)
        EXPECT_EQ (settingsWith (ids::slope, slope).slope, stages) << slope;
}

TEST_F (SettingsFromValues, ChoicesAreTruncatedAndHeldToTheirRanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The fraction is dropped, not rounded, so 2.9 is mode 2. Numbers too large stop at the last
    // choice, but infinity gives 0 like NaN, so it cannot simply be clamped.
    const std::tuple<const char*, float, int> cases[] = {
        { ids::mode, 2.9f, 2 },  { ids::mode, 3.0f, 3 },  { ids::mode, 7.0f, 3 },  { ids::mode, -1.0f, 0 },
        { ids::mode, nan, 0 },   { ids::mode, inf, 0 },   { ids::model, 6.5f, 6 }, { ids::model, 40.0f, 6 },
        { ids::model, -inf, 0 }, { ids::model, 1.2f, 1 },
    };
    for (const auto& [id, raw, expected] : cases)
    {
        const auto settings = settingsWith (id, raw);
        EXPECT_EQ (juce::String (id) == ids::mode ? settings.mode : settings.model, expected)
            << id << " " << raw;
    }
}

TEST_F (SettingsFromValues, SwitchesPercentagesAndHostBypass)
{
    EXPECT_EQ (settingsWith (ids::detector, 1.0f).detector, dsp::CompressorEngine::rmsDetector);
    EXPECT_DOUBLE_EQ (settingsWith (ids::mix, 40.0f).mix, 0.4);
    EXPECT_DOUBLE_EQ (settingsWith (ids::stereoLink, 25.0f).stereoLink, 0.25);
    EXPECT_TRUE (settingsWith (ids::midSide, 1.0f).midSide);
    // 0.6 counts as on and 0.4, two lines below, as off.
    EXPECT_TRUE (settingsWith (ids::listen, 0.6f).listen);
    EXPECT_TRUE (settingsWith (ids::external, 1.0f).external);
    EXPECT_FALSE (settingsWith (ids::bypass, 0.4f).bypass);
    // The raw value is 0 here, so the host's flag alone must be enough to bypass.
    EXPECT_TRUE (settingsWith (ids::bypass, 0.0f, true).bypass);
    EXPECT_TRUE (settingsWith (ids::bypass, 1.0f).bypass);
}
} // namespace
} // namespace corvane::compressor
