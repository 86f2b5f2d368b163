#include "testing/HostedChecks.h"
#include "testing/HostedStates.h"

#include <gtest/gtest.h>

namespace corvane::imager
{
namespace
{
using corvane::testing::HostedSettings;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** One parameter of Corvane Imager as its users know it. */
struct ParameterSpec
{
    juce::String id, name;
    float minimum, maximum, defaultValue, skew;
    juce::String label;
    juce::StringArray choices; ///< a choice's texts; {"Off", "On"} for a switch

    juce::NormalisableRange<float> range() const
    {
        if (choices.isEmpty())
            return { minimum, maximum, 0.001f, skew };
        return { 0.0f, (float) choices.size() - 1.0f, 1.0f };
    }
};

const std::vector<ParameterSpec>& parameterSpecs()
{
    static const std::vector<ParameterSpec> specs = []
    {
        const juce::StringArray onOff { "Off", "On" };
        const juce::StringArray bands { "Low", "Low-Mid", "High-Mid", "High" };
        std::vector<ParameterSpec> list {
            { "mode", "Mode", 0, 3, 0, 1, "", { "Multi-Band", "Tilt", "Mid / Side", "Pan Law" } }
        };
        for (int b = 0; b < 4; ++b)
            list.push_back (
                { "width" + juce::String (b + 1), bands[b] + " width", -200, 200, 100, 1, "%", {} });
        for (const char* stem : { "solo", "link" })
            for (int b = 0; b < 4; ++b)
                list.push_back (
                    { stem + juce::String (b + 1), bands[b] + " " + stem, 0, 1, 0, 1, "", onOff });
        list.push_back ({ "xover1", "Low crossover", 40, 400, 120, 0.5f, "Hz", {} });
        list.push_back ({ "xover2", "Mid crossover", 300, 4000, 1200, 0.5f, "Hz", {} });
        list.push_back ({ "xover3", "High crossover", 2000, 16000, 8000, 0.5f, "Hz", {} });
        list.push_back ({ "output", "Output", -24, 12, 0, 1, "dB", {} });
        list.push_back ({ "monoCheck", "Mono check", 0, 1, 0, 1, "", onOff });
        list.push_back ({ "scope", "Scope view", 0, 2, 0, 1, "", { "Lissajous", "Polar", "L / R" } });
        list.push_back ({ "bypass", "Bypass", 0, 1, 0, 1, "", onOff });
        return list;
    }();
    return specs;
}

std::unique_ptr<juce::AudioPluginInstance> loadImager()
{
    return corvane::testing::loadBundle (CORVANE_VST3_BUNDLE, sampleRate, blockSize);
}

void setPlain (juce::AudioPluginInstance& instance, const juce::String& id, float value)
{
    corvane::testing::setPlain (instance, id, corvane::testing::specWithId (parameterSpecs(), id).range(),
                                value);
}

void apply (juce::AudioPluginInstance& instance, const HostedSettings& settings)
{
    for (const auto& [id, value] : settings)
        setPlain (instance, id, value);
}

const HostedSettings& changedSettings()
{
    static const HostedSettings settings { { "mode", 3.0f },    { "width1", 20.0f },   { "width3", 170.0f },
                                           { "solo2", 0.0f },   { "xover1", 200.0f },  { "xover3", 5000.0f },
                                           { "output", -4.5f }, { "monoCheck", 0.0f }, { "scope", 1.0f },
                                           { "link2", 1.0f } };
    return settings;
}

std::unique_ptr<juce::AudioPluginInstance> loadChangedImager()
{
    auto imager = loadImager();
    if (imager != nullptr)
        apply (*imager, changedSettings());
    return imager;
}

TEST (ImagerHosted, ParametersAsTheHostSeesThem)
{
    auto imager = loadImager();
    ASSERT_NE (imager, nullptr);
    EXPECT_EQ (imager->getName(), "Corvane Imager");
    EXPECT_FALSE (imager->acceptsMidi());
    EXPECT_TRUE (imager->hasEditor());
    EXPECT_EQ (imager->getLatencySamples(), 0);
    ASSERT_EQ (parameterSpecs().size(), 20u);
    EXPECT_EQ (imager->getParameters().size(), 20);
    int previousIndex = -1;
    for (const auto& spec : parameterSpecs())
    {
        SCOPED_TRACE (spec.id);
        auto* parameter =
            corvane::testing::expectListedParameter (*imager, spec.id, spec.name, spec.label, previousIndex);
        ASSERT_NE (parameter, nullptr);
        const auto range = spec.range();
        EXPECT_NEAR (parameter->getDefaultValue(), range.convertTo0to1 (spec.defaultValue), 1e-6);
        if (!spec.choices.isEmpty())
        {
            EXPECT_EQ (parameter->getNumSteps(), spec.choices.size());
            for (int i = 0; i < spec.choices.size(); ++i)
                EXPECT_EQ (parameter->getText (range.convertTo0to1 ((float) i), 32), spec.choices[i]);
            continue;
        }
        for (const float normalised : { 0.0f, 0.5f, 1.0f })
            EXPECT_NEAR (parameter->getText (normalised, 32).getFloatValue(),
                         range.snapToLegalValue (range.convertFrom0to1 (normalised)), 0.0006f)
                << "at " << normalised;
    }
    EXPECT_EQ (imager->getBypassParameter(), corvane::testing::findParameter (*imager, "bypass"));
}

TEST (ImagerHosted, EveryTextTheHostShowsReadsBack)
{
    auto imager = loadImager();
    ASSERT_NE (imager, nullptr);
    for (const auto& spec : parameterSpecs())
    {
        auto* parameter = corvane::testing::findParameter (*imager, spec.id);
        for (float normalised : { 0.0f, 0.013f, 0.37f, 0.5f, 0.61f, 0.999f, 1.0f })
        {
            const auto text = parameter->getText (normalised, 64);
            EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 64), text)
                << spec.id << " at " << normalised;
        }
    }
}

TEST (ImagerHosted, MonoAndStereoProcessAndOtherLayoutsAreRefused)
{
    // Mono runs as two equal channels: with every band at 0 % nothing is lost, only all-passed.
    corvane::testing::expectMonoAndStereoOnly (
        CORVANE_VST3_BUNDLE, sampleRate, blockSize,
        [] (juce::AudioPluginInstance& imager)
        {
            apply (imager,
                   { { "width1", 0.0f }, { "width2", 0.0f }, { "width3", 0.0f }, { "width4", 0.0f } });
            imager.releaseResources();
            imager.prepareToPlay (sampleRate, blockSize); // at these widths from the first sample
        },
        [] (const std::vector<std::vector<float>>& channels)
        {
            for (const auto& channel : channels)
            {
                double energy = 0.0;
                for (const float x : channel)
                {
                    ASSERT_TRUE (std::isfinite (x));
                    energy += (double) x * x;
                }
                EXPECT_NEAR (energy, 0.25, 0.005) << channels.size(); // an all-passed half-scale impulse
            }
        });
}

TEST (ImagerHosted, AnyBlockSizeRateAndNaNInputGiveFiniteOutput)
{
    for (const double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        auto imager = loadImager();
        ASSERT_NE (imager, nullptr);
        corvane::testing::expectFiniteForAnyBlock (*imager, rate, rate == 44100.0);
    }
}

TEST (ImagerHosted, BypassPassesTheAudio)
{
    auto imager = loadImager();
    ASSERT_NE (imager, nullptr);
    apply (*imager, { { "width1", 0.0f }, { "width4", 200.0f }, { "output", -6.0f } });
    auto changed = corvane::testing::noise (4 * blockSize, 3), input = changed;
    corvane::testing::render (*imager, changed, blockSize);
    EXPECT_NE (changed.left, input.left);
    setPlain (*imager, "bypass", 1.0f);
    auto passed = input;
    corvane::testing::render (*imager, passed, blockSize);
    EXPECT_EQ (passed.left, input.left);
    EXPECT_EQ (passed.right, input.right);
}

TEST (ImagerHosted, StateRoundTripsAndDamagedStatesAreRefused)
{
    corvane::testing::expectStateRoundTrip (loadImager, loadChangedImager, sampleRate, blockSize);
    corvane::testing::expectDamagedStatesRefused (loadImager, loadChangedImager, "width2", 150.0f, sampleRate,
                                                  blockSize);
}

TEST (ImagerHosted, ProcessingAllocatesNothing)
{
    auto imager = loadImager();
    ASSERT_NE (imager, nullptr);
    const std::vector<HostedSettings> phases {
        {},
        { { "width1", 0.0f }, { "width3", 180.0f }, { "mode", 2.0f } },
        { { "solo2", 1.0f }, { "monoCheck", 1.0f }, { "xover2", 3000.0f } },
        { { "bypass", 1.0f } },
        { { "bypass", 0.0f }, { "output", 6.0f }, { "mode", 1.0f } },
    };
    corvane::testing::expectPhasesAllocateNothing (*imager, blockSize, phases, 8,
                                                   [] (auto& instance, const juce::String& id, float value)
                                                   { setPlain (instance, id, value); });
}
} // namespace
} // namespace corvane::imager
