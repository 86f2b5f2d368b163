#include "effects/phaser/tests/PhaserSweep.h"
#include "testing/HostedChecks.h"
#include "testing/HostedStates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace corvane::phaser
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedSettings;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** One parameter of Corvane Phaser as its users know it. */
struct ParameterSpec
{
    juce::String id, name;
    float minimum, maximum, defaultValue;
    juce::String label;
    juce::StringArray choices; ///< a choice's texts; {"Off", "On"} for a switch

    juce::NormalisableRange<float> range() const
    {
        if (choices.isEmpty())
            return { minimum, maximum, 0.001f };
        return { 0.0f, (float) choices.size() - 1.0f, 1.0f };
    }
};

const std::vector<ParameterSpec>& parameterSpecs()
{
    static const juce::StringArray onOff { "Off", "On" };
    static const std::vector<ParameterSpec> specs {
        { "rate", "Rate", 0.02f, 10.0f, 0.35f, "Hz", {} },
        { "depth", "Depth", 0.0f, 100.0f, 75.0f, "%", {} },
        { "feedback", "Feedback", -95.0f, 95.0f, 45.0f, "%", {} },
        { "centre", "Center", 80.0f, 6000.0f, 1200.0f, "Hz", {} },
        { "spread", "Spread", 0.0f, 100.0f, 60.0f, "%", {} },
        { "mix", "Mix", 0.0f, 100.0f, 50.0f, "%", {} },
        { "output", "Output", -18.0f, 6.0f, 0.0f, "dB", {} },
        { "tempo", "Tempo fallback", 30.0f, 300.0f, 120.0f, "BPM", {} },
        { "stages", "Stages", 0, 3, 2, "", { "4", "6", "8", "12" } },
        { "mode", "Mode", 0, 3, 0, "", { "Classic", "Modern", "Bi-Phase", "Wide" } },
        { "shape", "LFO shape", 0, 3, 0, "", { "Sine", "Triangle", "Square", "Random" } },
        { "division", "Cycle division", 0, 4, 1, "", { "1/8", "1/4", "1/2", "1/1", "2/1" } },
        { "sync", "Sync", 0, 1, 0, "", onOff },
        { "bypass", "Bypass", 0, 1, 0, "", onOff },
    };
    return specs;
}

std::unique_ptr<juce::AudioPluginInstance> loadPhaser (HostedLayout layout = {})
{
    return corvane::testing::loadBundle (CORVANE_VST3_BUNDLE, sampleRate, blockSize, layout);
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

TEST (PhaserHosted, ParametersAsTheHostSeesThem)
{
    auto phaser = loadPhaser();
    ASSERT_NE (phaser, nullptr);
    EXPECT_EQ (phaser->getName(), "Corvane Phaser");
    EXPECT_EQ (phaser->getPluginDescription().category, "Fx");
    EXPECT_FALSE (phaser->acceptsMidi());
    EXPECT_TRUE (phaser->hasEditor());
    EXPECT_EQ (phaser->getLatencySamples(), 0);
    EXPECT_EQ (phaser->getTailLengthSeconds(), 60.0);
    EXPECT_EQ (phaser->getParameters().size(), 14);

    int previousIndex = -1;
    for (const auto& spec : parameterSpecs())
    {
        SCOPED_TRACE (spec.id);
        auto* parameter =
            corvane::testing::expectListedParameter (*phaser, spec.id, spec.name, spec.label, previousIndex);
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
    // Linear: the middle of the rate knob is 5.01 Hz, far above the default.
    EXPECT_EQ (corvane::testing::findParameter (*phaser, "rate")->getText (0.5f, 32).getFloatValue(), 5.01f);
    EXPECT_EQ (phaser->getBypassParameter(), corvane::testing::findParameter (*phaser, "bypass"));
}

TEST (PhaserHosted, EveryTextTheHostShowsReadsBack)
{
    auto phaser = loadPhaser();
    ASSERT_NE (phaser, nullptr);
    for (const auto& spec : parameterSpecs())
    {
        auto* parameter = corvane::testing::findParameter (*phaser, spec.id);
        for (float normalised : { 0.0f, 0.013f, 0.37f, 0.5f, 0.61f, 0.999f, 1.0f })
        {
            const auto text = parameter->getText (normalised, 64);
            EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 64), text)
                << spec.id << " at " << normalised;
        }
    }
}

TEST (PhaserHosted, MonoAndStereoProcessAndOtherLayoutsAreRefused)
{
    for (const auto& layout : { HostedLayout::mono(), HostedLayout::stereo() })
    {
        auto phaser = loadPhaser (layout);
        ASSERT_NE (phaser, nullptr) << layout.channels;
        // Without the wet share an impulse comes out where it went in: the latency of 0 is real.
        setPlain (*phaser, "mix", 0.0f);
        phaser->releaseResources();
        phaser->prepareToPlay (sampleRate, blockSize);
        std::vector<std::vector<float>> signal ((size_t) layout.channels,
                                                std::vector<float> (blockSize, 0.0f));
        std::vector<float*> pointers;
        for (auto& channel : signal)
        {
            channel[300] = 1.0f;
            pointers.push_back (channel.data());
        }
        corvane::testing::render (*phaser, pointers.data(), layout.channels, blockSize, blockSize);
        EXPECT_EQ (phaser->getLatencySamples(), 0);
        for (const auto& channel : signal)
        {
            EXPECT_EQ (channel[300], 1.0f) << layout.channels;
            EXPECT_EQ (channel[299], 0.0f) << layout.channels;
            EXPECT_EQ (channel[301], 0.0f) << layout.channels;
        }
    }
    for (const auto& layout : { HostedLayout::withSidechain (2), HostedLayout { 3, false } })
    {
        juce::String error;
        EXPECT_EQ (
            corvane::testing::tryLoadBundle (CORVANE_VST3_BUNDLE, sampleRate, blockSize, layout, error),
            nullptr)
            << layout.channels;
    }
}

/** A host's transport at a tempo. */
struct TestPlayHead : juce::AudioPlayHead
{
    double bpm = 90.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        return info;
    }
};

TEST (PhaserHosted, SyncFollowsTheHostsTempoThroughTheBundle)
{
    auto phaser = loadPhaser();
    ASSERT_NE (phaser, nullptr);
    apply (*phaser, { { "sync", 1.0f }, { "division", 1.0f }, { "tempo", 250.0f } });
    TestPlayHead head;
    phaser->setPlayHead (&head);
    phaser->releaseResources();
    phaser->prepareToPlay (sampleRate, blockSize);
    auto left = sweep::tone (sampleRate, (int) (2.2 * sampleRate));
    auto right = left;
    float* channels[] = { left.data(), right.data() };
    corvane::testing::render (*phaser, channels, 2, (int) left.size(), blockSize);
    EXPECT_NEAR (sweep::rateOf (left, sampleRate), 1.5, 0.045);
    phaser->setPlayHead (nullptr);
}

const HostedSettings& changedSettings()
{
    static const HostedSettings settings {
        { "rate", 1.7f },    { "depth", 90.0f }, { "feedback", -40.0f }, { "centre", 2200.0f },
        { "spread", 85.0f }, { "mix", 70.0f },   { "output", -3.0f },    { "tempo", 97.0f },
        { "stages", 3.0f },  { "mode", 3.0f },   { "shape", 1.0f },      { "division", 3.0f },
    };
    return settings;
}

std::unique_ptr<juce::AudioPluginInstance> loadChangedPhaser()
{
    auto phaser = loadPhaser();
    if (phaser != nullptr)
        apply (*phaser, changedSettings());
    return phaser;
}

void expectIdenticalOutput (juce::AudioPluginInstance& first, juce::AudioPluginInstance& second)
{
    corvane::testing::expectIdenticalOutput (first, second, sampleRate, blockSize, 20 * blockSize);
}

TEST (PhaserHosted, RestoredStateGivesIdenticalOutput)
{
    auto original = loadChangedPhaser();
    ASSERT_NE (original, nullptr);
    auto restored = loadPhaser();
    ASSERT_NE (restored, nullptr);
    corvane::testing::restoreState (*restored, corvane::testing::saveState (*original));
    corvane::testing::expectSameParameters (*restored, *original);
    expectIdenticalOutput (*original, *restored);
}

TEST (PhaserHosted, DamagedOrForeignStateLeavesTheParametersAlone)
{
    auto donor = loadPhaser();
    ASSERT_NE (donor, nullptr);
    apply (*donor, { { "depth", 40.0f }, { "stages", 0.0f } });
    corvane::testing::expectRefusedStatesChangeNothing (*donor, "depth", 12.0f, loadChangedPhaser,
                                                        expectIdenticalOutput);
}

TEST (PhaserHosted, ProcessingAllocatesNothing)
{
    auto phaser = loadPhaser();
    ASSERT_NE (phaser, nullptr);
    TestPlayHead head;
    phaser->setPlayHead (&head);
    const std::vector<HostedSettings> phases {
        {},
        { { "stages", 3.0f }, { "mode", 2.0f }, { "shape", 3.0f } },
        { { "sync", 1.0f }, { "mode", 3.0f }, { "division", 0.0f } },
        { { "bypass", 1.0f } },
        { { "bypass", 0.0f }, { "output", 6.0f }, { "mode", 1.0f } },
    };
    corvane::testing::expectPhasesAllocateNothing (*phaser, blockSize, phases, 8,
                                                   [] (auto& instance, const juce::String& id, float value)
                                                   { setPlain (instance, id, value); });
    phaser->setPlayHead (nullptr);
}

TEST (PhaserHosted, AnyBlockGivesFiniteOutput)
{
    auto phaser = loadChangedPhaser();
    ASSERT_NE (phaser, nullptr);
    corvane::testing::expectFiniteForAnyBlock (*phaser, sampleRate, true);
}
} // namespace
} // namespace corvane::phaser
