#include "testing/AllocationCounter.h"
#include "testing/HostedChecks.h"
#include "testing/HostedPlugin.h"
#include "testing/HostedStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace corvane::tape::testing
{
namespace
{
using corvane::testing::CountingScope;
using corvane::testing::HostedLayout;
using Values = std::map<juce::String, float>;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** One parameter of Corvane Tape as its users know it; choices for a choice, "Off"/"On" for the switch. */
struct ParameterSpec
{
    const char* id;
    const char* name;
    float minimum, maximum, interval, defaultValue;
    const char* label;
    juce::StringArray choices;

    juce::NormalisableRange<float> range() const { return { minimum, maximum, interval }; }
};

const std::vector<ParameterSpec>& parameterSpecs()
{
    const auto choice = [] (const char* id, const char* name, juce::StringArray choices, int defaultIndex)
    {
        return ParameterSpec { id, name,   0.0f, (float) (choices.size() - 1), 1.0f, (float) defaultIndex,
                               "", choices };
    };
    static const std::vector<ParameterSpec> specs {
        { "drive", "Drive", 0.0f, 1.0f, 0.001f, 0.2f, "", {} },
        { "wow", "Wow", 0.0f, 1.0f, 0.001f, 0.2f, "", {} },
        { "flutter", "Flutter", 0.0f, 1.0f, 0.001f, 0.15f, "", {} },
        { "bump", "Head bump", 0.0f, 1.0f, 0.001f, 0.3f, "", {} },
        { "mix", "Mix", 0.0f, 100.0f, 0.001f, 100.0f, "%", {} },
        { "output", "Output", -18.0f, 6.0f, 0.001f, 0.0f, "dB", {} },
        { "inputGain", "Input drive", -24.0f, 24.0f, 0.25f, 0.0f, "dB", {} },
        choice ("inputCharacter", "Input character", { "Clean", "Hot" }, 0),
        choice ("autoGain", "Auto Gain", { "Off", "On" }, 0),
        choice ("tapeType", "Tape type", { "Studio A (456)", "Studio B (250)", "Vintage (R-2)", "Cassette" },
                0),
        choice ("saturationMode", "Saturation character", { "Soft", "Medium", "Hard" }, 0),
        choice ("bumpHz", "Head bump frequency", { "40 Hz", "60 Hz", "80 Hz", "100 Hz", "150 Hz" }, 2),
        { "bias", "Bias", -1.0f, 1.0f, 0.0078125f, 0.0f, "", {} },
        choice ("biasMode", "Bias mode", { "Under", "Normal", "Over" }, 1),
        { "noise", "Noise level", -90.0f, -30.0f, 0.25f, -60.0f, "dB", {} },
        choice ("noiseType", "Noise type", { "Off", "Tape", "Hiss" }, 0),
        { "quality", "Tape quality", 0.0f, 1.0f, 0.0078125f, 0.5f, "", {} },
        choice ("oversampling", "Oversampling", { "1x", "2x", "4x", "8x" }, 2),
    };
    return specs;
}

const ParameterSpec& specFor (const juce::String& id)
{
    return corvane::testing::specWithId (parameterSpecs(), id);
}

std::unique_ptr<juce::AudioPluginInstance> loadTape (double rate = sampleRate, int size = blockSize,
                                                     HostedLayout layout = HostedLayout::stereo())
{
    return corvane::testing::loadBundle (CORVANE_TAPE_BUNDLE, rate, size, layout);
}

void setPlain (juce::AudioPluginInstance& instance, const Values& values)
{
    for (const auto& [id, value] : values)
        corvane::testing::setPlain (instance, id, specFor (id).range(), value);
}

/** Every stage at rest: the output is the input, a latency late. */
const Values& neutral()
{
    static const Values values { { "drive", 0.0f }, { "bump", 0.0f }, { "quality", 0.0f } };
    return values;
}

using corvane::testing::noise;
using corvane::testing::Stereo;

void render (juce::AudioProcessor& processor, Stereo& signal, int size = blockSize)
{
    corvane::testing::render (processor, signal, size);
}

/** The left output of an impulse sent at `at`. */
std::vector<float> impulseResponse (juce::AudioPluginInstance& instance, int at)
{
    Stereo signal { std::vector<float> (4096), std::vector<float> (4096) };
    signal.left[(size_t) at] = signal.right[(size_t) at] = 1.0f;
    render (instance, signal);
    return signal.left;
}

/** Where the largest sample of an impulse comes out, less where it went in. */
int impulseDelay (juce::AudioPluginInstance& instance)
{
    constexpr int at = 100;
    const auto response = impulseResponse (instance, at);
    return (int) (std::max_element (response.begin(), response.end(),
                                    [] (float a, float b) { return std::abs (a) < std::abs (b); }) -
                  response.begin()) -
           at;
}

TEST (TapeHosted, ParametersAsTheHostSeesThem)
{
    auto tape = loadTape();
    ASSERT_NE (tape, nullptr);
    EXPECT_EQ (tape->getName(), "Corvane Tape");
    EXPECT_FALSE (tape->hasEditor());
    EXPECT_FALSE (tape->acceptsMidi());
    EXPECT_TRUE (tape->getPluginDescription().category.contains ("Fx"));

    int previousIndex = -1;
    for (const auto& spec : parameterSpecs())
    {
        SCOPED_TRACE (spec.id);
        auto* parameter = corvane::testing::findParameter (*tape, spec.id);
        ASSERT_NE (parameter, nullptr);
        EXPECT_GT (parameter->getParameterIndex(), previousIndex); // host order is layout order
        previousIndex = parameter->getParameterIndex();
        EXPECT_EQ (parameter->getName (100), spec.name);
        EXPECT_EQ (parameter->getLabel(), spec.label);
        const auto range = spec.range();
        EXPECT_NEAR (parameter->getDefaultValue(), range.convertTo0to1 (spec.defaultValue), 1e-6);
        EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1e-6);

        if (!spec.choices.isEmpty())
        {
            EXPECT_EQ (parameter->getNumSteps(), spec.choices.size());
            for (int i = 0; i < spec.choices.size(); ++i)
            {
                const float normalised = range.convertTo0to1 ((float) i);
                EXPECT_EQ (parameter->getText (normalised, 32), spec.choices[i]);
                EXPECT_NEAR (parameter->getValueForText (spec.choices[i]), normalised, 1e-6)
                    << spec.choices[i];
            }
            continue;
        }
        // The ends, the middle and an odd point show the range and its step; each text types back.
        for (float normalised : { 0.0f, 0.5f, 1.0f, 0.3137f })
        {
            const float expected = range.snapToLegalValue (range.convertFrom0to1 (normalised));
            const auto text = parameter->getText (normalised, 32);
            EXPECT_NEAR (text.getFloatValue(), expected, spec.interval / 2) << "at " << normalised;
            EXPECT_NEAR (range.convertFrom0to1 (parameter->getValueForText (text)), expected,
                         spec.interval / 2)
                << text;
        }
    }
}

/** Lets every glide of the settings come to rest. */
void settle (juce::AudioPluginInstance& instance)
{
    Stereo quiet { std::vector<float> (48000), std::vector<float> (48000) };
    render (instance, quiet);
}

/** The latency the host has been told, once the product's report reached the message thread. */
int reportedLatency (juce::AudioPluginInstance& instance, int expected)
{
    corvane::testing::pumpMessagesUntil ([&] { return instance.getLatencySamples() == expected; });
    return instance.getLatencySamples();
}

TEST (TapeHosted, LatencyIsTheDelayAnImpulseTakesProcessedOrBypassed)
{
    for (const auto& [rate, latency] : { std::pair { 48000.0, 608 }, std::pair { 44100.0, 561 } })
    {
        SCOPED_TRACE (rate);
        auto tape = loadTape (rate);
        ASSERT_NE (tape, nullptr);
        setPlain (*tape, neutral());
        settle (*tape);
        EXPECT_EQ (reportedLatency (*tape, latency), latency);
        EXPECT_EQ (impulseDelay (*tape), latency);

        auto* bypass = tape->getBypassParameter();
        ASSERT_NE (bypass, nullptr); // the host's own: the product has none
        setPlain (*tape, { { "drive", 1.0f }, { "bump", 1.0f }, { "quality", 1.0f } });
        bypass->setValueNotifyingHost (1.0f);
        auto bypassed = impulseResponse (*tape, 100);
        EXPECT_EQ (bypassed[(size_t) (100 + latency)], 1.0f); // the dry impulse alone, in time
        bypassed[(size_t) (100 + latency)] = 0.0f;
        EXPECT_EQ (std::count (bypassed.begin(), bypassed.end(), 0.0f), (long) bypassed.size());
        EXPECT_EQ (reportedLatency (*tape, latency), latency);
        bypass->setValueNotifyingHost (0.0f);
        setPlain (*tape, neutral());
        settle (*tape);
        EXPECT_EQ (impulseDelay (*tape), latency);
        EXPECT_EQ (reportedLatency (*tape, latency), latency);
    }
}

/** Settings away from every default, so that a state that resets anything shows. */
const Values& changedSettings()
{
    static const Values settings { { "drive", 0.63f },         { "wow", 0.4f },
                                   { "flutter", 0.7f },        { "bump", 0.8f },
                                   { "mix", 72.5f },           { "output", -3.0f },
                                   { "inputGain", 4.5f },      { "inputCharacter", 1.0f },
                                   { "autoGain", 1.0f },       { "tapeType", 2.0f },
                                   { "saturationMode", 2.0f }, { "bumpHz", 3.0f },
                                   { "bias", 0.25f },          { "biasMode", 2.0f },
                                   { "noise", -45.0f },        { "noiseType", 1.0f },
                                   { "quality", 0.875f },      { "oversampling", 0.0f } };
    return settings;
}

std::unique_ptr<juce::AudioPluginInstance> loadChangedTape()
{
    auto tape = loadTape();
    if (tape != nullptr)
    {
        setPlain (*tape, changedSettings());
        auto warmUp = noise (blockSize, 1);
        render (*tape, warmUp); // the plug-in takes the values in with a block
    }
    return tape;
}

TEST (TapeHosted, RestoredStateGivesIdenticalOutput)
{
    corvane::testing::expectStateRoundTrip ([] { return loadTape(); }, loadChangedTape, sampleRate,
                                            blockSize);
}

TEST (TapeHosted, DamagedOrForeignStateLeavesTheParametersAlone)
{
    const auto donor = []
    {
        auto instance = loadTape();
        if (instance != nullptr)
            setPlain (*instance, { { "drive", 0.9f } });
        return instance;
    };
    corvane::testing::expectDamagedStatesRefused (donor, loadChangedTape, "drive", 0.05f, sampleRate,
                                                  blockSize);
}

TEST (TapeHosted, MonoAndStereoAreAcceptedAndOtherLayoutsRefused)
{
    corvane::testing::expectMonoAndStereoOnly (
        CORVANE_TAPE_BUNDLE, sampleRate, blockSize,
        [] (juce::AudioPluginInstance& instance)
        {
            setPlain (instance, neutral());
            settle (instance);
        },
        [] (const std::vector<std::vector<float>>& signal)
        {
            for (auto& channel : signal)
                EXPECT_FLOAT_EQ (channel[50 + 608], 0.5f);
        });
}

TEST (TapeHosted, AnyBlockSizeRateAndParameterMovesGiveFiniteOutput)
{
    for (const double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        auto tape = loadTape (rate, 256);
        ASSERT_NE (tape, nullptr);
        corvane::testing::expectFiniteForAnyBlock (*tape, rate, false);
        const int latency = (int) std::lrint (0.012 * rate) + 32;
        EXPECT_EQ (reportedLatency (*tape, latency), latency);
    }
}

TEST (TapeHosted, ProcessingAllocatesNothing)
{
    auto tape = loadTape();
    ASSERT_NE (tape, nullptr);
    const std::vector<Values> phases {
        {},
        changedSettings(),
        { { "oversampling", 3.0f }, { "noiseType", 2.0f }, { "tapeType", 3.0f } },
        { { "mix", 0.0f }, { "autoGain", 0.0f }, { "bumpHz", 0.0f } },
    };
    auto* bypass = tape->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    juce::AudioBuffer<float> buffer (2, blockSize);
    auto processBlocks = [&] (int count)
    { corvane::testing::processFilledBlocks (*tape, buffer, count, 0.25f); };
    processBlocks (2); // the host's first blocks may set up its own buffers

    for (const auto& phase : phases)
        for (const float bypassed : { 0.0f, 1.0f })
        {
            setPlain (*tape, phase);
            bypass->setValueNotifyingHost (bypassed);
            CountingScope scope;
            processBlocks (4);
            EXPECT_EQ (scope.counts().allocations, 0);
        }
}
} // namespace
} // namespace corvane::tape::testing
