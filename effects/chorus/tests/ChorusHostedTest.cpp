#include "testing/HostedChecks.h"
#include "testing/HostedStates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::chorus
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedSettings;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** One parameter of Corvane Chorus as its users know it. */
struct ParameterSpec
{
    juce::String id, name;
    float minimum, maximum, defaultValue, step;
    juce::String label;
    juce::StringArray choices; ///< a choice's texts; {"Off", "On"} for a switch
    float skew = 1.0f;

    juce::NormalisableRange<float> range() const
    {
        if (choices.isEmpty())
            return { minimum, maximum, step, skew };
        return { 0.0f, (float) choices.size() - 1.0f, 1.0f };
    }
};

const std::vector<ParameterSpec>& parameterSpecs()
{
    static const std::vector<ParameterSpec> specs = []
    {
        const juce::StringArray onOff { "Off", "On" };
        return std::vector<ParameterSpec> {
            { "rate", "Rate", 0.05f, 8.0f, 0.6f, 0.001f, "Hz", {} },
            { "depth", "Depth", 0.0f, 10.0f, 3.0f, 0.001f, "ms", {} },
            { "delay", "Delay", 1.0f, 30.0f, 12.0f, 0.001f, "ms", {} },
            { "spread", "Spread", 0.0f, 100.0f, 75.0f, 0.001f, "%", {} },
            { "mix", "Mix", 0.0f, 100.0f, 50.0f, 0.001f, "%", {} },
            { "voices", "Voices", 1.0f, 8.0f, 3.0f, 1.0f, "", {} },
            { "feedback", "Feedback", -95.0f, 95.0f, 0.0f, 0.5f, "%", {} },
            { "stereoWidth", "Stereo Width", 0.0f, 200.0f, 100.0f, 0.5f, "%", {} },
            { "tone",
              "Tone",
              500.0f,
              20000.0f,
              20000.0f,
              1.0f,
              "Hz",
              {},
              (float) (std::log (0.5) / std::log ((3000.0 - 500.0) / (20000.0 - 500.0))) },
            { "input", "Input", -24.0f, 24.0f, 0.0f, 0.25f, "dB", {} },
            { "output", "Output", -24.0f, 24.0f, 0.0f, 0.25f, "dB", {} },
            { "phase", "Phase", 0.0f, 360.0f, 90.0f, 1.0f, "deg", {} },
            { "eqLow", "Output EQ Low", -12.0f, 12.0f, 0.0f, 0.25f, "dB", {} },
            { "eqMid", "Output EQ Mid", -12.0f, 12.0f, 0.0f, 0.25f, "dB", {} },
            { "eqHigh", "Output EQ High", -12.0f, 12.0f, 0.0f, 0.25f, "dB", {} },
            { "colour", "Character colour", 0.0f, 100.0f, 0.0f, 1.0f, "%", {} },
            { "shape", "LFO Shape", 0, 3, 0, 1, "", { "Sine", "Triangle", "Square", "Random" } },
            { "character", "Character", 0, 3, 0, 1, "", { "Clean", "Warm", "Vintage", "Shimmer" } },
            { "sync", "Tempo sync", 0, 1, 0, 1, "", onOff },
            { "division", "Tempo", 0, 4, 1, 1, "", { "1/8", "1/4", "1/2", "1/1", "2/1" } },
            { "bypass", "Bypass", 0, 1, 0, 1, "", onOff },
        };
    }();
    return specs;
}

std::unique_ptr<juce::AudioPluginInstance> loadChorus (HostedLayout layout = {})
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

TEST (ChorusHosted, ParametersAsTheHostSeesThem)
{
    auto chorus = loadChorus();
    ASSERT_NE (chorus, nullptr);
    EXPECT_EQ (chorus->getName(), "Corvane Chorus");
    EXPECT_EQ (chorus->getPluginDescription().category, "Fx");
    EXPECT_FALSE (chorus->acceptsMidi());
    EXPECT_TRUE (chorus->hasEditor());
    EXPECT_EQ (chorus->getLatencySamples(), 0);
    ASSERT_EQ (chorus->getParameters().size(), 21);

    int previousIndex = -1;
    for (const auto& spec : parameterSpecs())
    {
        SCOPED_TRACE (spec.id);
        auto* parameter =
            corvane::testing::expectListedParameter (*chorus, spec.id, spec.name, spec.label, previousIndex);
        ASSERT_NE (parameter, nullptr);
        const auto range = spec.range();
        EXPECT_NEAR (parameter->getDefaultValue(), range.convertTo0to1 (spec.defaultValue), 1e-5);
        if (!spec.choices.isEmpty())
        {
            EXPECT_EQ (parameter->getNumSteps(), spec.choices.size());
            for (int i = 0; i < spec.choices.size(); ++i)
                EXPECT_EQ (parameter->getText (range.convertTo0to1 ((float) i), 32), spec.choices[i]);
            continue;
        }
        // A value between two steps snaps to one: the step shows through the host.
        const float between = spec.minimum + spec.step * 1.4f;
        EXPECT_NEAR (parameter->getText (range.convertTo0to1 (between), 32).getFloatValue(),
                     spec.minimum + spec.step, spec.step * 0.01f);
    }
    // The tone's skew puts 3 kHz at the middle of the travel.
    EXPECT_NEAR (corvane::testing::findParameter (*chorus, "tone")->getText (0.5f, 32).getFloatValue(),
                 3000.0f, 1.0f);
    EXPECT_EQ (chorus->getBypassParameter(), corvane::testing::findParameter (*chorus, "bypass"));
}

TEST (ChorusHosted, EveryTextTheHostShowsReadsBack)
{
    auto chorus = loadChorus();
    ASSERT_NE (chorus, nullptr);
    for (const auto& spec : parameterSpecs())
    {
        auto* parameter = corvane::testing::findParameter (*chorus, spec.id);
        for (float normalised : { 0.0f, 0.013f, 0.37f, 0.5f, 0.61f, 0.999f, 1.0f })
        {
            const auto text = parameter->getText (normalised, 64);
            EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 64), text)
                << spec.id << " at " << normalised;
        }
    }
}

TEST (ChorusHosted, MonoAndStereoProcessAndOtherLayoutsAreRefused)
{
    for (const auto& layout : { HostedLayout::mono(), HostedLayout::stereo() })
    {
        auto chorus = loadChorus (layout);
        ASSERT_NE (chorus, nullptr) << layout.channels;
        setPlain (*chorus, "mix", 0.0f);
        chorus->releaseResources();
        chorus->prepareToPlay (sampleRate, blockSize);
        std::vector<std::vector<float>> signal ((size_t) layout.channels,
                                                std::vector<float> (blockSize, 0.0f));
        std::vector<float*> pointers;
        for (auto& channel : signal)
        {
            channel[300] = 1.0f;
            pointers.push_back (channel.data());
        }
        corvane::testing::render (*chorus, pointers.data(), layout.channels, blockSize, blockSize);
        // Dry, an impulse comes out where it went in: the reported latency of 0 is the real one.
        for (const auto& channel : signal)
        {
            EXPECT_NEAR (channel[300], 1.0f, 1e-6f) << layout.channels;
            EXPECT_NEAR (channel[299], 0.0f, 1e-6f) << layout.channels;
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

TEST (ChorusHosted, TheFaceOpensAtItsSizeAndClosesAgain)
{
    auto chorus = loadChorus();
    ASSERT_NE (chorus, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (chorus->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
    }
}

const HostedSettings& changedSettings()
{
    static const HostedSettings settings {
        { "rate", 2.5f },      { "depth", 6.0f },    { "delay", 20.0f },    { "spread", 40.0f },
        { "mix", 70.0f },      { "voices", 6.0f },   { "feedback", 35.0f }, { "stereoWidth", 150.0f },
        { "tone", 7000.0f },   { "input", -3.0f },   { "output", 2.0f },    { "phase", 180.0f },
        { "eqLow", 3.0f },     { "eqHigh", -2.0f },  { "colour", 50.0f },   { "shape", 1.0f },
        { "character", 2.0f }, { "division", 3.0f },
    };
    return settings;
}

std::unique_ptr<juce::AudioPluginInstance> loadChangedChorus()
{
    auto chorus = loadChorus();
    if (chorus != nullptr)
        apply (*chorus, changedSettings());
    return chorus;
}

void expectIdenticalOutput (juce::AudioPluginInstance& first, juce::AudioPluginInstance& second)
{
    corvane::testing::expectIdenticalOutput (first, second, sampleRate, blockSize, 12 * blockSize);
}

TEST (ChorusHosted, RestoredStateGivesIdenticalOutput)
{
    auto original = loadChangedChorus();
    ASSERT_NE (original, nullptr);
    auto restored = loadChorus();
    ASSERT_NE (restored, nullptr);
    corvane::testing::restoreState (*restored, corvane::testing::saveState (*original));
    corvane::testing::expectSameParameters (*restored, *original);
    expectIdenticalOutput (*original, *restored);
}

TEST (ChorusHosted, DamagedOrForeignStateLeavesTheParametersAlone)
{
    auto donor = loadChorus();
    ASSERT_NE (donor, nullptr);
    apply (*donor, { { "depth", 4.0f }, { "voices", 2.0f } });
    corvane::testing::expectRefusedStatesChangeNothing (*donor, "depth", 7.0f, loadChangedChorus,
                                                        expectIdenticalOutput);
}

TEST (ChorusHosted, AnyBlockSizeAndNonFiniteInputGiveFiniteOutput)
{
    auto chorus = loadChangedChorus();
    ASSERT_NE (chorus, nullptr);
    corvane::testing::expectFiniteForAnyBlock (*chorus, sampleRate, true);
}

/** A host's transport with a tempo. */
struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (90.0);
        info.setIsPlaying (true);
        return info;
    }
};

TEST (ChorusHosted, ProcessingAllocatesNothing)
{
    auto chorus = loadChorus();
    ASSERT_NE (chorus, nullptr);
    TestPlayHead head;
    chorus->setPlayHead (&head);
    const std::vector<HostedSettings> phases {
        {},
        { { "voices", 8.0f }, { "feedback", 90.0f }, { "shape", 3.0f }, { "character", 3.0f } },
        { { "sync", 1.0f }, { "eqMid", 6.0f }, { "tone", 900.0f }, { "stereoWidth", 0.0f } },
        { { "bypass", 1.0f } },
        { { "bypass", 0.0f }, { "output", 6.0f }, { "shape", 2.0f } },
    };
    corvane::testing::expectPhasesAllocateNothing (*chorus, blockSize, phases, 8,
                                                   [] (auto& instance, const juce::String& id, float value)
                                                   { setPlain (instance, id, value); });
    chorus->setPlayHead (nullptr);
}
} // namespace
} // namespace corvane::chorus
