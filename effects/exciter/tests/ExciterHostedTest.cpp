#include "testing/HostedChecks.h"
#include "testing/HostedStates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::exciter
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedSettings;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int latency = 32;

/** One parameter of Corvane Exciter as its users know it. */
struct ParameterSpec
{
    juce::String id, name;
    float minimum, maximum, defaultValue, step;
    juce::String label;
    juce::StringArray choices; ///< a choice's texts; {"Off", "On"} for a switch
    float middle = 0.0f;       ///< the value at mid travel, for a float

    juce::NormalisableRange<float> range() const
    {
        if (!choices.isEmpty())
            return { 0.0f, (float) choices.size() - 1.0f, 1.0f };
        juce::NormalisableRange<float> r { minimum, maximum, step };
        r.setSkewForCentre (middle);
        return r;
    }
};

const std::vector<ParameterSpec>& parameterSpecs()
{
    static const juce::StringArray onOff { "Off", "On" };
    static const std::vector<ParameterSpec> specs {
        { "mode", "Mode", 0, 4, 0, 1, "", { "Harmonic", "Tape", "Tube", "Transients", "Air" } },
        { "target", "Target", 0, 5, 2, 1, "", { "Full Mix", "Drums", "Vocals", "Guitar", "Keys", "Custom" } },
        { "character", "Character", 0, 3, 0, 1, "", { "Clean", "Warm", "Bright", "Smooth" } },
        { "bodyHz", "Body Frequency", 40, 1000, 120, 1, "Hz", {}, 200.0f },
        { "airHz", "Air Frequency", 1000, 16000, 8000, 1, "Hz", {}, 4000.0f },
        { "low", "Low Emphasis", 0, 100, 20, 0.1f, "%", {}, 50.0f },
        { "high", "High Emphasis", 0, 100, 65, 0.1f, "%", {}, 50.0f },
        { "excitement", "Excitement", 0, 100, 48, 0.1f, "%", {}, 50.0f },
        { "harmonics", "Harmonics", 0, 100, 62, 0.1f, "%", {}, 50.0f },
        { "mix", "Mix", 0, 100, 100, 0.1f, "%", {}, 50.0f },
        { "autoGain", "Auto Gain", 0, 1, 1, 1, "", onOff },
        { "bypass", "Bypass", 0, 1, 0, 1, "", onOff },
    };
    return specs;
}

std::unique_ptr<juce::AudioPluginInstance> loadExciter (HostedLayout layout = {})
{
    return corvane::testing::loadBundle (CORVANE_VST3_BUNDLE, sampleRate, blockSize, layout);
}

void setPlain (juce::AudioPluginInstance& instance, const juce::String& id, float value)
{
    corvane::testing::setPlain (instance, id, corvane::testing::specWithId (parameterSpecs(), id).range(),
                                value);
}

const HostedSettings changedSettings { { "mode", 2.0f },     { "target", 1.0f },   { "character", 1.0f },
                                       { "bodyHz", 300.0f }, { "airHz", 5000.0f }, { "low", 70.0f },
                                       { "mix", 80.0f },     { "autoGain", 0.0f } };

std::unique_ptr<juce::AudioPluginInstance> loadChangedExciter()
{
    auto exciter = loadExciter();
    if (exciter != nullptr)
        for (const auto& [id, value] : changedSettings)
            setPlain (*exciter, id, value);
    return exciter;
}

TEST (ExciterHosted, ParametersAsTheHostSeesThem)
{
    auto exciter = loadExciter();
    ASSERT_NE (exciter, nullptr);
    EXPECT_EQ (exciter->getName(), "Corvane Exciter");
    EXPECT_EQ (exciter->getPluginDescription().category, "Fx");
    EXPECT_TRUE (exciter->hasEditor());
    EXPECT_EQ (exciter->getLatencySamples(), latency);
    EXPECT_DOUBLE_EQ (exciter->getTailLengthSeconds(), 0.5);
    EXPECT_EQ (exciter->getParameters().size(), (int) parameterSpecs().size());

    int previousIndex = -1;
    for (const auto& spec : parameterSpecs())
    {
        SCOPED_TRACE (spec.id);
        auto* parameter =
            corvane::testing::expectListedParameter (*exciter, spec.id, spec.name, spec.label, previousIndex);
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
        // The ends and the middle of the travel, the geometric mean where skewed.
        for (const auto& [normalised, plain] :
             { std::pair { 0.0f, spec.minimum }, std::pair { 0.5f, spec.middle },
               std::pair { 1.0f, spec.maximum } })
            EXPECT_NEAR (
                range.convertFrom0to1 (parameter->getValueForText (parameter->getText (normalised, 32))),
                plain, spec.step * 0.5f)
                << normalised;
    }
    EXPECT_EQ (exciter->getBypassParameter(), corvane::testing::findParameter (*exciter, "bypass"));
}

TEST (ExciterHosted, TheFaceOpensAtItsSizeAndClosesAgain)
{
    auto exciter = loadExciter();
    ASSERT_NE (exciter, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (exciter->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
    }
}

TEST (ExciterHosted, TextsBothWays)
{
    auto exciter = loadExciter();
    ASSERT_NE (exciter, nullptr);
    const struct
    {
        const char* id;
        float value;
        const char* text;
    } shown[] = { { "bodyHz", 120.0f, "120 Hz" },
                  { "airHz", 8000.0f, "8.0 kHz" },
                  { "harmonics", 62.0f, "62.0 %" } };
    for (const auto& row : shown)
    {
        auto* parameter = corvane::testing::findParameter (*exciter, row.id);
        const auto range = corvane::testing::specWithId (parameterSpecs(), row.id).range();
        EXPECT_EQ (parameter->getText (range.convertTo0to1 (row.value), 32), row.text);
    }
    auto* air = corvane::testing::findParameter (*exciter, "airHz");
    const auto airRange = corvane::testing::specWithId (parameterSpecs(), "airHz").range();
    for (const char* text : { "8k", "8K", "8 kHz", "8000" })
        EXPECT_NEAR (airRange.convertFrom0to1 (air->getValueForText (text)), 8000.0f, 0.5f) << text;

    for (const auto& spec : parameterSpecs())
    {
        auto* parameter = corvane::testing::findParameter (*exciter, spec.id);
        for (float normalised : { 0.0f, 0.013f, 0.37f, 0.5f, 0.61f, 0.999f, 1.0f })
        {
            const auto text = parameter->getText (normalised, 64);
            EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 64), text)
                << spec.id << " at " << normalised;
        }
    }
}

/** An impulse at sample 100 through the instance in stereo; the channels. */
std::vector<std::vector<float>> impulse (juce::AudioPluginInstance& exciter, int length = 2048)
{
    std::vector<std::vector<float>> signal (2, std::vector<float> ((size_t) length, 0.0f));
    signal[0][100] = 0.5f;
    signal[1][100] = 0.5f;
    float* channels[] = { signal[0].data(), signal[1].data() };
    corvane::testing::render (exciter, channels, 2, length, blockSize);
    return signal;
}

TEST (ExciterHosted, EveryWayOfPassingGivesTheInputLateByTheLatency)
{
    const std::vector<std::pair<const char*, HostedSettings>> passes {
        { "mix 0", { { "mix", 0.0f } } },
        { "excitement 0", { { "excitement", 0.0f } } },
        { "harmonics 0", { { "harmonics", 0.0f } } },
        { "bypass parameter", { { "bypass", 1.0f } } },
    };
    for (const auto& [name, settings] : passes)
    {
        SCOPED_TRACE (name);
        auto exciter = loadExciter();
        ASSERT_NE (exciter, nullptr);
        for (const auto& [id, value] : settings)
            setPlain (*exciter, id, value);
        exciter->releaseResources();
        exciter->prepareToPlay (sampleRate, blockSize);
        const auto out = impulse (*exciter);
        EXPECT_EQ (exciter->getLatencySamples(), latency);
        for (const auto& channel : out)
            for (size_t i = 0; i < channel.size(); ++i)
                ASSERT_EQ (channel[i], i == 100 + latency ? 0.5f : 0.0f) << i;
    }
}

TEST (ExciterHosted, MonoAndStereoProcessAndOtherLayoutsAreRefused)
{
    corvane::testing::expectMonoAndStereoOnly (
        CORVANE_VST3_BUNDLE, sampleRate, blockSize,
        [] (juce::AudioPluginInstance& exciter)
        {
            setPlain (exciter, "mix", 0.0f);
            exciter.releaseResources(); // so the mix starts at 0 rather than gliding there
            exciter.prepareToPlay (sampleRate, blockSize);
        },
        [] (const std::vector<std::vector<float>>& channels)
        {
            // Whatever the layout, each channel is the impulse delayed by the latency.
            for (const auto& channel : channels)
                for (size_t i = 0; i < channel.size(); ++i)
                    ASSERT_EQ (channel[i], i == 50 + latency ? 0.5f : 0.0f) << i;
        });
}

TEST (ExciterHosted, AMonoBusFeedsBothInputsWithItsOneChannel)
{
    // Mono through the bus and the same signal on both stereo channels give the same samples.
    auto mono = loadExciter (HostedLayout::mono());
    auto stereo = loadExciter();
    ASSERT_NE (mono, nullptr);
    ASSERT_NE (stereo, nullptr);
    const auto input = corvane::testing::noise (4 * blockSize, 3);
    auto monoSignal = input.left;
    auto left = input.left, right = input.left;
    float* monoChannels[] = { monoSignal.data() };
    float* stereoChannels[] = { left.data(), right.data() };
    corvane::testing::render (*mono, monoChannels, 1, (int) monoSignal.size(), blockSize);
    corvane::testing::render (*stereo, stereoChannels, 2, (int) left.size(), blockSize);
    EXPECT_EQ (monoSignal, left);
    EXPECT_EQ (left, right);
    EXPECT_NE (monoSignal, input.left);
}

TEST (ExciterHosted, AnyBlockSizeAndNaNGiveFiniteOutput)
{
    for (const double rate : { 22050.0, 96000.0 })
    {
        auto exciter = loadExciter();
        ASSERT_NE (exciter, nullptr);
        corvane::testing::expectFiniteForAnyBlock (*exciter, rate, true);
    }
}

TEST (ExciterHosted, RestoredStateGivesIdenticalOutput)
{
    corvane::testing::expectStateRoundTrip ([] { return loadExciter(); }, loadChangedExciter, sampleRate,
                                            blockSize);
}

TEST (ExciterHosted, DamagedOrForeignStateLeavesTheParametersAlone)
{
    corvane::testing::expectDamagedStatesRefused ([] { return loadExciter(); }, loadChangedExciter, "low",
                                                  5.0f, sampleRate, blockSize);
}

TEST (ExciterHosted, ProcessingAllocatesNothing)
{
    auto exciter = loadExciter();
    ASSERT_NE (exciter, nullptr);
    std::vector<HostedSettings> phases { {} };
    for (float mode = 0.0f; mode <= 4.0f; mode += 1.0f)
        phases.push_back ({ { "mode", mode }, { "character", std::fmod (mode, 4.0f) }, { "target", mode } });
    phases.push_back ({ { "bypass", 1.0f }, { "autoGain", 0.0f } });
    phases.push_back ({ { "bypass", 0.0f }, { "airHz", 16000.0f }, { "bodyHz", 40.0f } });
    corvane::testing::expectPhasesAllocateNothing (*exciter, blockSize, phases, 3, &setPlain);

    // A restore between blocks asks for a reset, carried out on the audio thread.
    const auto state = corvane::testing::saveState (*exciter);
    corvane::testing::restoreState (*exciter, state);
    juce::AudioBuffer<float> buffer (2, blockSize);
    EXPECT_EQ (corvane::testing::allocationsOverBlocks (*exciter, buffer, 2), 0);
}
} // namespace
} // namespace corvane::exciter
