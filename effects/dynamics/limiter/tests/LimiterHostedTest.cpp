// What every hosted product is checked for: listing, buses, latency, state and allocation.
#include "effects/dynamics/limiter/tests/HostedLimiter.h"
#include "testing/HostedStates.h"

#include <gtest/gtest.h>

namespace corvane::limiter::testing
{
namespace
{
using corvane::testing::HostedSettings;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

TEST (LimiterHosted, ParametersAsTheHostSeesThem)
{
    auto limiter = loadLimiter (sampleRate, blockSize);
    ASSERT_NE (limiter, nullptr);
    EXPECT_EQ (limiter->getName(), "Corvane Limiter");
    EXPECT_EQ (limiter->getPluginDescription().category, "Fx");
    EXPECT_FALSE (limiter->acceptsMidi());
    EXPECT_TRUE (limiter->hasEditor());
    EXPECT_EQ (limiter->getLatencySamples(), 240);
    EXPECT_NEAR (limiter->getTailLengthSeconds(), 0.006, 1e-9);
    EXPECT_EQ (limiter->getParameters().size(), 11);

    int previousIndex = -1;
    for (const auto& spec : parameterSpecs())
    {
        SCOPED_TRACE (spec.id);
        auto* parameter =
            corvane::testing::expectListedParameter (*limiter, spec.id, spec.name, spec.label, previousIndex);
        ASSERT_NE (parameter, nullptr);
        const auto range = spec.range();
        EXPECT_NEAR (range.convertFrom0to1 (parameter->getDefaultValue()), spec.defaultValue, 1e-3f);
        for (int i = 0; i < spec.choices.size(); ++i)
            EXPECT_EQ (parameter->getText (range.convertTo0to1 ((float) i), 32), spec.choices[i]);
        for (float normalised : { 0.0f, 0.013f, 0.37f, 0.5f, 0.999f, 1.0f })
        {
            const auto text = parameter->getText (normalised, 64);
            EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 64), text) << normalised;
        }
    }
    EXPECT_EQ (corvane::testing::findParameter (*limiter, "ceiling")->getText (0.5f, 32), "-12.00");
}

TEST (LimiterHosted, MonoAndStereoOnlyWithTheLookaheadAsLatency)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        corvane::testing::expectMonoAndStereoOnly (
            CORVANE_VST3_BUNDLE, rate, 300, [] (juce::AudioPluginInstance&) {},
            [rate] (const std::vector<std::vector<float>>& channels)
            {
                const int latency = (int) std::lround (rate * 0.005);
                for (const auto& channel : channels)
                {
                    EXPECT_FLOAT_EQ (channel[(size_t) (50 + latency)], 0.5f) << rate;
                    EXPECT_EQ (channel[(size_t) (49 + latency)], 0.0f) << rate;
                }
            });
}

const HostedSettings& changedSettings()
{
    static const HostedSettings settings {
        { "drive", 9.5f },       { "ceiling", -2.5f },    { "release", 60.0f },
        { "threshold", -14.0f }, { "outputTrim", -1.5f }, { "knee", 1.0f },
        { "truePeak", 1.0f },    { "autoRelease", 1.0f }, { "softClip", 1.0f },
    };
    return settings;
}

std::unique_ptr<juce::AudioPluginInstance> loadChanged()
{
    auto limiter = loadLimiter (sampleRate, blockSize);
    if (limiter != nullptr)
        apply (*limiter, changedSettings());
    return limiter;
}

std::unique_ptr<juce::AudioPluginInstance> loadFresh()
{
    return loadLimiter (sampleRate, blockSize);
}

TEST (LimiterHosted, StateRestoresTheSameParametersAndOutput)
{
    corvane::testing::expectStateRoundTrip (loadFresh, loadChanged, sampleRate, blockSize);
}

TEST (LimiterHosted, DamagedOrForeignStateLeavesTheParametersAlone)
{
    corvane::testing::expectDamagedStatesRefused (loadFresh, loadChanged, "drive", 20.0f, sampleRate,
                                                  blockSize);
}

TEST (LimiterHosted, ProcessingAllocatesNothingInAnyModeAndStaysFinite)
{
    auto limiter = loadLimiter (sampleRate, blockSize);
    ASSERT_NE (limiter, nullptr);
    const std::vector<HostedSettings> phases {
        {},
        changedSettings(),
        { { "delta", 1.0f } },
        { { "bypass", 1.0f }, { "delta", 0.0f } },
        { { "bypass", 0.0f }, { "truePeak", 0.0f }, { "outputTrim", 6.0f } },
    };
    corvane::testing::expectPhasesAllocateNothing (
        *limiter, blockSize, phases, 4,
        [] (juce::AudioPluginInstance& instance, const juce::String& id, float value) {
            apply (instance, { { id, value } });
        });
    corvane::testing::expectFiniteForAnyBlock (*limiter, sampleRate, true);
}

TEST (LimiterHosted, TheFaceOpensAtItsSizeAndClosesAgain)
{
    auto limiter = loadLimiter (sampleRate, blockSize);
    ASSERT_NE (limiter, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (limiter->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
    }
}
} // namespace
} // namespace corvane::limiter::testing
