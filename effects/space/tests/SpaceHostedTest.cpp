// The checks every hosted plug-in gets (load, parameters, layouts, state, refused states,
// allocation), kept together so they can move onto a shared hosted suite.
#include "testing/HostedChecks.h"
#include "testing/HostedStates.h"

#include <gtest/gtest.h>

namespace corvane::space
{
namespace
{
using corvane::testing::HostedSettings;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct ParameterSpec
{
    juce::String id, name;
    float minimum, maximum, defaultValue, skew;
    juce::StringArray choices;

    juce::NormalisableRange<float> range() const
    {
        if (choices.isEmpty())
            return { minimum, maximum, 0.001f, skew };
        return { 0.0f, (float) choices.size() - 1.0f, 1.0f };
    }
};

const std::vector<ParameterSpec>& parameterSpecs()
{
    static const juce::StringArray onOff { "Off", "On" };
    static const std::vector<ParameterSpec> specs {
        { "size", "Size", 0, 100, 78, 1, {} },
        { "predelay", "Predelay", 0, 250, 32, 1, {} },
        { "width", "Width", 0, 200, 135, 1, {} },
        { "damping", "Damping", 1000, 20000, 4200, 0.407813f, {} },
        { "brightness", "Brightness", 0, 100, 28, 1, {} },
        { "diffusion", "Diffusion", 0, 100, 72, 1, {} },
        { "early", "Early", -60, 6, -6, 1, {} },
        { "late", "Late", -60, 6, 0, 1, {} },
        { "mix", "Mix", 0, 100, 28, 1, {} },
        { "output", "Output", -18, 6, 0, 1, {} },
        { "lowHz", "Low cut frequency", 20, 1000, 20, 0.331922f, {} },
        { "highHz", "High cut frequency", 1000, 20000, 20000, 0.407813f, {} },
        { "listenerX", "Listener X", 0, 100, 50, 1, {} },
        { "listenerY", "Listener Y", 0, 100, 50, 1, {} },
        { "algorithm", "Algorithm", 0, 4, 0, 1, { "Hall", "Room", "Plate", "Chamber", "Infinite" } },
        { "lowCut", "Low cut", 0, 1, 0, 1, onOff },
        { "highCut", "High cut", 0, 1, 0, 1, onOff },
        { "bypass", "Bypass", 0, 1, 0, 1, onOff },
    };
    return specs;
}

std::unique_ptr<juce::AudioPluginInstance> loadSpace()
{
    return corvane::testing::loadBundle (CORVANE_VST3_BUNDLE, sampleRate, blockSize);
}

void setPlain (juce::AudioPluginInstance& instance, const juce::String& id, float value)
{
    corvane::testing::setPlain (instance, id, corvane::testing::specWithId (parameterSpecs(), id).range(),
                                value);
}

std::unique_ptr<juce::AudioPluginInstance> loadChangedSpace()
{
    auto space = loadSpace();
    if (space != nullptr)
        for (const auto& [id, value] : HostedSettings { { "size", 40.0f },
                                                        { "predelay", 80.0f },
                                                        { "mix", 60.0f },
                                                        { "listenerX", 20.0f },
                                                        { "algorithm", 2.0f },
                                                        { "lowCut", 1.0f },
                                                        { "lowHz", 300.0f },
                                                        { "brightness", 70.0f } })
            setPlain (*space, id, value);
    return space;
}

TEST (SpaceHosted, ParametersAsTheHostSeesThem)
{
    auto space = loadSpace();
    ASSERT_NE (space, nullptr);
    EXPECT_EQ (space->getName(), "Corvane Space");
    EXPECT_EQ (space->getPluginDescription().category, "Fx");
    EXPECT_FALSE (space->acceptsMidi());
    EXPECT_TRUE (space->hasEditor());
    EXPECT_EQ (space->getLatencySamples(), 0);
    EXPECT_EQ (space->getParameters().size(), 18);
    int previousIndex = -1;
    for (const auto& spec : parameterSpecs())
    {
        SCOPED_TRACE (spec.id);
        auto* parameter =
            corvane::testing::expectListedParameter (*space, spec.id, spec.name, "", previousIndex);
        ASSERT_NE (parameter, nullptr);
        const auto range = spec.range();
        EXPECT_NEAR (parameter->getDefaultValue(), range.convertTo0to1 (spec.defaultValue), 1e-6);
        for (const float normalised : { 0.0f, 0.013f, 0.5f, 0.77f, 1.0f })
        {
            // Near 20 kHz a float's step is half the 0.001 interval, so a reread text may move by one step.
            const auto text = parameter->getText (normalised, 64);
            const auto reread = parameter->getText (parameter->getValueForText (text), 64);
            if (spec.choices.isEmpty())
            {
                EXPECT_NEAR (reread.getDoubleValue(), text.getDoubleValue(), 0.0011) << normalised;
            }
            else
            {
                EXPECT_EQ (reread, text) << normalised;
            }
        }
        if (spec.choices.isEmpty())
        {
            EXPECT_NEAR (parameter->getText (0.5f, 32).getFloatValue(), range.convertFrom0to1 (0.5f),
                         0.001f * spec.maximum);
        }
    }
    EXPECT_EQ (space->getBypassParameter(), corvane::testing::findParameter (*space, "bypass"));
}

TEST (SpaceHosted, MonoAndStereoProcessAndOtherLayoutsAreRefused)
{
    corvane::testing::expectMonoAndStereoOnly (
        CORVANE_VST3_BUNDLE, sampleRate, blockSize,
        [] (juce::AudioPluginInstance& instance) { setPlain (instance, "mix", 100.0f); },
        [] (const std::vector<std::vector<float>>& channels)
        {
            for (const auto& channel : channels)
            {
                double late = 0.0;
                for (size_t i = 2000; i < channel.size(); ++i)
                    late += (double) channel[i] * channel[i];
                EXPECT_GT (late, 1e-6); // the room answers the impulse long after it
            }
        });
}

TEST (SpaceHosted, AnyBlockGivesFiniteOutput)
{
    auto space = loadSpace();
    ASSERT_NE (space, nullptr);
    corvane::testing::expectFiniteForAnyBlock (*space, sampleRate, true);
}

TEST (SpaceHosted, RestoredStateGivesIdenticalOutput)
{
    corvane::testing::expectStateRoundTrip (loadSpace, loadChangedSpace, sampleRate, blockSize);
}

TEST (SpaceHosted, DamagedOrForeignStateLeavesTheParametersAlone)
{
    corvane::testing::expectDamagedStatesRefused (loadSpace, loadChangedSpace, "size", 12.0f, sampleRate,
                                                  blockSize);
}

TEST (SpaceHosted, ProcessingAllocatesNothing)
{
    auto space = loadSpace();
    ASSERT_NE (space, nullptr);
    const std::vector<HostedSettings> phases {
        {},
        { { "size", 100.0f }, { "predelay", 250.0f }, { "listenerX", 0.0f }, { "algorithm", 4.0f } },
        { { "lowCut", 1.0f }, { "highCut", 1.0f }, { "width", 0.0f } },
        { { "bypass", 1.0f } },
        { { "bypass", 0.0f }, { "algorithm", 1.0f }, { "mix", 100.0f } },
    };
    corvane::testing::expectPhasesAllocateNothing (*space, blockSize, phases, 6,
                                                   [] (auto& instance, const juce::String& id, float value)
                                                   { setPlain (instance, id, value); });
}
} // namespace
} // namespace corvane::space
