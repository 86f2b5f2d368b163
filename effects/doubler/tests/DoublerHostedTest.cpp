#include "testing/AllocationCounter.h"
#include "testing/HostedChecks.h"
#include "testing/HostedPlugin.h"
#include "testing/HostedStates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace corvane::doubler::testing
{
namespace
{
using corvane::testing::CountingScope;
using corvane::testing::HostedLayout;
using Values = std::map<juce::String, float>;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** One parameter of Corvane Doubler as its users know it; a switch has maximum 1 and step 1 and no
    label, the voice count its choices. */
struct ParameterSpec
{
    juce::String id, name;
    float minimum, maximum, interval, defaultValue, skew;
    juce::String label;
    juce::StringArray choices;
    bool isSwitch = false;

    juce::NormalisableRange<float> range() const { return { minimum, maximum, interval, skew }; }
};

/** The skew that puts the range's geometric mean at mid travel (about 0.332 and 0.486 for the cuts). */
float geometricMidSkew (double minimum, double maximum)
{
    return (float) (std::log (0.5) /
                    std::log ((std::sqrt (minimum * maximum) - minimum) / (maximum - minimum)));
}

const std::vector<ParameterSpec>& parameterSpecs()
{
    static const std::vector<ParameterSpec> specs = []
    {
        const auto onOff = [] (juce::String id, juce::String name, bool on)
        { return ParameterSpec { id, name, 0, 1, 1, on ? 1.0f : 0.0f, 1, "", {}, true }; };
        const auto number = [] (juce::String id, juce::String name, float minimum, float maximum, float step,
                                float defaultValue, juce::String unit, float skew = 1.0f)
        { return ParameterSpec { id, name, minimum, maximum, step, defaultValue, skew, unit, {}, false }; };
        std::vector<ParameterSpec> list {
            { "voices", "Voices", 0, 3, 1, 2, 1, "", { "1", "2", "4", "8" }, false },
            number ("width", "Width", 0, 200, 0.1f, 135, "%"),
            number ("mix", "Mix", 0, 100, 0.1f, 75, "%"),
            number ("detune", "Detune", 0, 25, 0.1f, 12, "cents"),
            onOff ("tone", "Tone", true),
            number ("lowCut", "Low Cut", 20, 1000, 1, 80, "Hz", geometricMidSkew (20, 1000)),
            number ("highCut", "High Cut", 2000, 20000, 1, 12000, "Hz", geometricMidSkew (2000, 20000)),
            number ("output", "Output", -18, 6, 0.1f, 0, "dB"),
            onOff ("autoGain", "Auto Gain", true),
            onOff ("monoCheck", "Mono Check", false),
            onOff ("bypass", "Bypass", false),
        };
        const float delays[] = { 8, 12, 18, 26, 32, 37, 43, 49 };
        const float pans[] = { -80, 80, -40, 40, -100, 100, -60, 60 };
        const float levels[] = { -3, -3, -4, -4, -6, -6, -7, -7 };
        for (int k = 0; k < 8; ++k)
        {
            const auto id = "voice" + juce::String (k + 1), name = "Voice " + juce::String (k + 1) + " ";
            list.push_back (onOff (id + "Enabled", name + "enabled", true));
            list.push_back (number (id + "Delay", name + "delay", 1, 50, 0.1f, delays[k], "ms"));
            list.push_back (number (id + "Pan", name + "pan", -100, 100, 0.1f, pans[k], "%"));
            list.push_back (number (id + "Level", name + "level", -24, 0, 0.1f, levels[k], "dB"));
        }
        return list;
    }();
    return specs;
}

const ParameterSpec& specFor (const juce::String& id)
{
    return corvane::testing::specWithId (parameterSpecs(), id);
}

std::unique_ptr<juce::AudioPluginInstance> loadDoubler (double rate = sampleRate, int size = blockSize,
                                                        HostedLayout layout = HostedLayout::stereo())
{
    return corvane::testing::loadBundle (CORVANE_DOUBLER_BUNDLE, rate, size, layout);
}

void setPlain (juce::AudioPluginInstance& instance, const Values& values)
{
    for (const auto& [id, value] : values)
        corvane::testing::setPlain (instance, id, specFor (id).range(), value);
}

using corvane::testing::noise;
using corvane::testing::Stereo;

void render (juce::AudioProcessor& processor, Stereo& signal, int size = blockSize)
{
    corvane::testing::render (processor, signal, size);
}

TEST (DoublerHosted, ParametersAsTheHostSeesThem)
{
    auto doubler = loadDoubler();
    ASSERT_NE (doubler, nullptr);
    EXPECT_EQ (doubler->getName(), "Corvane Doubler");
    EXPECT_FALSE (doubler->acceptsMidi());
    EXPECT_TRUE (doubler->hasEditor());
    EXPECT_TRUE (doubler->getPluginDescription().category.contains ("Fx"));
    EXPECT_EQ (doubler->getLatencySamples(), 0);
    EXPECT_DOUBLE_EQ (doubler->getTailLengthSeconds(), 0.2);
    ASSERT_EQ (parameterSpecs().size(), 43u);

    int previousIndex = -1;
    for (const auto& spec : parameterSpecs())
    {
        SCOPED_TRACE (spec.id);
        auto* parameter = corvane::testing::findParameter (*doubler, spec.id);
        ASSERT_NE (parameter, nullptr);
        EXPECT_GT (parameter->getParameterIndex(), previousIndex); // host order is layout order
        previousIndex = parameter->getParameterIndex();
        EXPECT_EQ (parameter->getName (100), spec.name);
        EXPECT_EQ (parameter->getLabel(), spec.label);
        const auto range = spec.range();
        EXPECT_NEAR (parameter->getDefaultValue(), range.convertTo0to1 (spec.defaultValue), 1e-5);
        EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1e-6);
        if (spec.isSwitch)
        {
            EXPECT_EQ (parameter->getText (0.0f, 16), "Off");
            EXPECT_EQ (parameter->getText (1.0f, 16), "On");
            continue;
        }
        if (spec.skew != 1.0f)
        {
            EXPECT_NEAR (range.convertFrom0to1 (0.5f), std::sqrt (spec.minimum * spec.maximum), 0.01);
        }
        if (!spec.choices.isEmpty())
        {
            for (int i = 0; i < spec.choices.size(); ++i)
                EXPECT_EQ (parameter->getText (range.convertTo0to1 ((float) i), 16), spec.choices[i]);
            continue;
        }
        // The ends, the middle (the skew) and an odd point; each text types back.
        for (float normalised : { 0.0f, 0.5f, 1.0f, 0.3137f })
        {
            const float expected = range.snapToLegalValue (range.convertFrom0to1 (normalised));
            const auto text = parameter->getText (normalised, 32);
            const float shown = text.getFloatValue() * (text.contains ("kHz") ? 1000.0f : 1.0f);
            const float shownStep = text.contains ("kHz") ? 50.0f : spec.interval / 2;
            EXPECT_NEAR (shown, expected, shownStep) << "at " << normalised;
            EXPECT_NEAR (range.convertFrom0to1 (parameter->getValueForText (text)), expected, shownStep)
                << text;
        }
    }
}

TEST (DoublerHosted, ValueTextsAndTypedValues)
{
    auto doubler = loadDoubler();
    ASSERT_NE (doubler, nullptr);
    struct Shown
    {
        const char* id;
        float value;
        const char* text;
    };
    for (const auto& c : { Shown { "width", 135, "135.0 %" }, Shown { "voice1Delay", 8, "8.0 ms" },
                           Shown { "lowCut", 80, "80 Hz" }, Shown { "lowCut", 999, "999 Hz" },
                           Shown { "lowCut", 1000, "1.0 kHz" }, Shown { "highCut", 12000, "12.0 kHz" },
                           Shown { "output", -4.5f, "-4.5 dB" }, Shown { "detune", 6, "6.0 cents" } })
    {
        auto* parameter = corvane::testing::findParameter (*doubler, c.id);
        EXPECT_EQ (parameter->getText (specFor (c.id).range().convertTo0to1 (c.value), 32), c.text) << c.id;
    }
    struct Typed
    {
        const char* id;
        const char* text;
        float value;
    };
    for (const auto& c :
         { Typed { "highCut", "2.5k", 2500 }, Typed { "highCut", "2.5K", 2500 },
           Typed { "highCut", "2.5 kHz", 2500 }, Typed { "lowCut", "150", 150 },
           Typed { "lowCut", "2.5k", 1000 }, Typed { "width", "80 %", 80 }, Typed { "mix", "3k", 3 } })
    {
        auto* parameter = corvane::testing::findParameter (*doubler, c.id);
        EXPECT_NEAR (specFor (c.id).range().convertFrom0to1 (parameter->getValueForText (c.text)), c.value,
                     0.5f)
            << c.id << " " << c.text;
    }
}

TEST (DoublerHosted, ABlockIsDoubledAndBypassPassesItThrough)
{
    auto doubler = loadDoubler();
    ASSERT_NE (doubler, nullptr);
    const auto input = noise (4 * blockSize, 1);
    auto doubled = input;
    render (*doubler, doubled);
    EXPECT_NE (doubled.left, input.left);
    for (const auto* bypass :
         { doubler->getBypassParameter(), corvane::testing::findParameter (*doubler, "bypass") })
    {
        ASSERT_NE (bypass, nullptr);
        const_cast<juce::AudioProcessorParameter*> (bypass)->setValueNotifyingHost (1.0f);
        auto passed = input;
        render (*doubler, passed);
        EXPECT_EQ (passed.left, input.left);
        EXPECT_EQ (passed.right, input.right);
        const_cast<juce::AudioProcessorParameter*> (bypass)->setValueNotifyingHost (0.0f);
    }
}

const Values& changedSettings()
{
    static const Values settings { { "voices", 3 },          { "width", 170 },     { "mix", 62.5f },
                                   { "detune", 19 },         { "tone", 0 },        { "lowCut", 140 },
                                   { "highCut", 7000 },      { "output", -2.5f },  { "autoGain", 0 },
                                   { "voice2Delay", 14.5f }, { "voice5Pan", -30 }, { "voice7Enabled", 0 },
                                   { "voice8Level", -11 } };
    return settings;
}

std::unique_ptr<juce::AudioPluginInstance> loadChangedDoubler()
{
    auto doubler = loadDoubler();
    if (doubler != nullptr)
    {
        setPlain (*doubler, changedSettings());
        auto warmUp = noise (blockSize, 1);
        render (*doubler, warmUp);
    }
    return doubler;
}

TEST (DoublerHosted, RestoredStateGivesIdenticalOutput)
{
    corvane::testing::expectStateRoundTrip ([] { return loadDoubler(); }, loadChangedDoubler, sampleRate,
                                            blockSize);
}

TEST (DoublerHosted, DamagedOrForeignStateLeavesTheParametersAlone)
{
    const auto donor = []
    {
        auto instance = loadDoubler();
        if (instance != nullptr)
            setPlain (*instance, { { "width", 20 } });
        return instance;
    };
    corvane::testing::expectDamagedStatesRefused (donor, loadChangedDoubler, "width", 5, sampleRate,
                                                  blockSize);
}

TEST (DoublerHosted, MonoAndStereoAreAcceptedAndOtherLayoutsRefused)
{
    corvane::testing::expectMonoAndStereoOnly (
        CORVANE_DOUBLER_BUNDLE, sampleRate, blockSize,
        [] (juce::AudioPluginInstance& instance)
        {
            setPlain (instance, { { "mix", 0 } }); // the dry input, at once
        },
        [] (const std::vector<std::vector<float>>& signal)
        {
            for (auto& channel : signal)
                EXPECT_FLOAT_EQ (channel[50], 0.5f);
        });
}

TEST (DoublerHosted, AnyBlockSizeRateAndParameterMovesGiveFiniteOutput)
{
    for (const double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        auto doubler = loadDoubler (rate, 256);
        ASSERT_NE (doubler, nullptr);
        corvane::testing::expectFiniteForAnyBlock (*doubler, rate, true);
        EXPECT_EQ (doubler->getLatencySamples(), 0);
    }
}

TEST (DoublerHosted, ProcessingAllocatesNothing)
{
    auto doubler = loadDoubler();
    ASSERT_NE (doubler, nullptr);
    const std::vector<Values> phases {
        {},
        changedSettings(),
        { { "voices", 0 }, { "mix", 0 }, { "monoCheck", 1 } },
        { { "voices", 3 }, { "detune", 25 }, { "tone", 1 }, { "autoGain", 1 } },
    };
    auto* bypass = doubler->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    juce::AudioBuffer<float> buffer (2, blockSize);
    auto processBlocks = [&] (int count)
    { corvane::testing::processFilledBlocks (*doubler, buffer, count, 0.25f); };
    processBlocks (2); // the host's first blocks may set up its own buffers
    const auto state = corvane::testing::saveState (*doubler);

    for (const auto& phase : phases)
        for (const float bypassed : { 0.0f, 1.0f })
        {
            setPlain (*doubler, phase);
            bypass->setValueNotifyingHost (bypassed);
            CountingScope scope;
            processBlocks (4);
            EXPECT_EQ (scope.counts().allocations, 0);
        }
    corvane::testing::restoreState (*doubler, state); // the next block resets the engine
    CountingScope scope;
    processBlocks (2);
    EXPECT_EQ (scope.counts().allocations, 0);
}
} // namespace
} // namespace corvane::doubler::testing
