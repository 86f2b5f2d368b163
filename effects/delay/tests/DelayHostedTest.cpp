#include "testing/HostedChecks.h"
#include "testing/HostedStates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace corvane::delay
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
using corvane::testing::HostedSettings;

/** One parameter of Corvane Delay as its users know it. */
struct ParameterSpec
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue, interval, skew;
    const char* label;
    juce::StringArray choices; ///< a choice's texts; {"Off", "On"} for a switch

    bool isFloat() const { return choices.isEmpty() && interval != 1.0f; }
    juce::NormalisableRange<float> range() const
    {
        if (!choices.isEmpty())
            return { 0.0f, (float) choices.size() - 1.0f, 1.0f };
        return { minimum, maximum, interval, skew };
    }
};

const std::vector<ParameterSpec>& parameterSpecs()
{
    const juce::StringArray onOff { "Off", "On" };
    static const std::vector<ParameterSpec> specs {
        { "time", "Time", 1, 8000, 375, 0.001f, 0.4f, "ms", {} },
        { "feedback", "Feedback", 0, 95, 35, 0.001f, 1, "%", {} },
        { "mix", "Mix", 0, 100, 30, 0.001f, 1, "%", {} },
        { "lowCut", "Feedback low cut", 0, 2000, 20, 0.001f, 0.4f, "Hz", {} },
        { "highCut", "Feedback high cut", 20, 20000, 12000, 0.001f, 0.4f, "Hz", {} },
        { "offset", "Stereo offset", -100, 100, 0, 0.001f, 1, "ms", {} },
        { "modDepth", "Modulation depth", 0, 20, 0, 0.001f, 1, "ms", {} },
        { "modRate", "Modulation rate", 0.05f, 10, 0.4f, 0.001f, 0.5f, "Hz", {} },
        { "shift", "Repeat pitch", -12, 12, 0, 0.001f, 1, "st", {} },
        { "tap1", "Tap 1 position", 0.001f, 1, 0.25f, 0, 1, "cycle", {} },
        { "tap2", "Tap 2 position", 0.001f, 1, 0.5f, 0, 1, "cycle", {} },
        { "tap3", "Tap 3 position", 0.001f, 1, 0.75f, 0, 1, "cycle", {} },
        { "tap4", "Tap 4 position", 0.001f, 1, 1, 0, 1, "cycle", {} },
        { "tapCount", "Tap count", 1, 4, 4, 1, 1, "", {} },
        { "pattern", "Tap pattern", 0, 1, 0, 1, 1, "", onOff },
        { "tempo", "Tempo", 30, 300, 120, 0.001f, 1, "BPM", {} },
        { "sync", "Tempo sync", 0, 1, 0, 1, 1, "", onOff },
        { "pingPong", "Ping-pong", 0, 1, 0, 1, 1, "", onOff },
        { "hostTempo", "Use host tempo", 0, 1, 1, 1, 1, "", onOff },
        { "midiTap", "MIDI tap (C4 / 60)", 0, 1, 0, 1, 1, "", onOff },
        { "division", "Division", 0, 5, 3, 1, 1, "", { "1/32", "1/16", "1/8", "1/4", "1/2", "1/1" } },
        { "feel", "Feel", 0, 2, 0, 1, 1, "", { "Straight", "Dotted", "Triplet" } },
        { "masterGain", "Master gain", -24, 24, 0, 0.01f, 1, "dB", {} },
        { "outputGain", "Output gain", -24, 24, 0, 0.01f, 1, "dB", {} },
        { "width", "Width", 0, 200, 120, 0.001f, 1, "%", {} },
        { "damping", "Damping", 0, 100, 0, 0.001f, 1, "%", {} },
        { "modWidth", "Modulation width", 0, 200, 100, 0.001f, 1, "%", {} },
        { "modAmount", "Modulation amount", 0, 100, 42, 0.001f, 1, "%", {} },
        { "duckThreshold", "Duck threshold", -60, 0, -24, 0.001f, 1, "dB", {} },
        { "duckAmount", "Duck amount", 0, 100, 70, 0.001f, 1, "%", {} },
        { "duckRelease", "Duck release", 5, 1000, 250, 0.001f, 0.5f, "ms", {} },
        { "tone", "Tone", -12, 12, -6.2f, 0.001f, 1, "dB", {} },
        { "drive", "Drive", 0, 100, 32, 0.001f, 1, "%", {} },
        { "age", "Age", 0, 100, 48, 0.001f, 1, "%", {} },
        { "flutter", "Flutter", 0, 100, 18, 0.001f, 1, "%", {} },
        { "feedbackOn", "Feedback module", 0, 1, 1, 1, 1, "", onOff },
        { "filterOn", "Filter module", 0, 1, 1, 1, 1, "", onOff },
        { "modOn", "Modulation module", 0, 1, 1, 1, 1, "", onOff },
        { "widthOn", "Width module", 0, 1, 0, 1, 1, "", onOff },
        { "duckOn", "Ducking module", 0, 1, 0, 1, 1, "", onOff },
        { "satOn", "Saturation module", 0, 1, 0, 1, 1, "", onOff },
        { "character", "Character", 0, 2, 0, 1, 1, "", { "Tape", "Tube", "Digital" } },
        { "outputMode", "Output mode", 0, 2, 0, 1, 1, "", { "Normal", "Wet only", "Mono" } },
        { "modShape", "Modulation shape", 0, 3, 0, 1, 1, "", { "Sine", "Triangle", "Square", "Random" } },
        { "modTarget", "Modulation target", 0, 2, 0, 1, 1, "", { "Delay Time", "Filter", "Level" } },
    };
    return specs;
}

const ParameterSpec& specFor (const juce::String& id)
{
    return corvane::testing::specWithId (parameterSpecs(), id);
}

std::unique_ptr<juce::AudioPluginInstance> loadDelay (corvane::testing::HostedLayout layout = {})
{
    return corvane::testing::loadBundle (CORVANE_VST3_BUNDLE, sampleRate, blockSize, layout);
}

void setPlain (juce::AudioPluginInstance& instance, const juce::String& id, float value)
{
    corvane::testing::setPlain (instance, id, specFor (id).range(), value);
}

void apply (juce::AudioPluginInstance& instance, const HostedSettings& settings)
{
    for (const auto& [id, value] : settings)
        setPlain (instance, id, value);
}

float plainValue (juce::AudioPluginInstance& instance, const char* id)
{
    return specFor (id).range().convertFrom0to1 (corvane::testing::findParameter (instance, id)->getValue());
}

/** The play head of a host that plays at a fixed tempo. */
struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (true);
        info.setTimeInSamples (0);
        return info;
    }
    double bpm = 90.0;
};

TEST (DelayHosted, ParametersAsTheHostSeesThem)
{
    auto delay = loadDelay();
    ASSERT_NE (delay, nullptr);
    EXPECT_EQ (delay->getName(), "Corvane Delay");
    EXPECT_EQ (delay->getPluginDescription().category, "Fx");
    EXPECT_TRUE (delay->acceptsMidi());
    EXPECT_EQ (delay->getLatencySamples(), 0);
    EXPECT_NEAR (delay->getTailLengthSeconds(), 2200.0, 1e-6);

    int previousIndex = -1;
    for (const auto& spec : parameterSpecs())
    {
        SCOPED_TRACE (spec.id);
        auto* parameter =
            corvane::testing::expectListedParameter (*delay, spec.id, spec.name, spec.label, previousIndex);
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
        if (!spec.isFloat())
        {
            // The tap count is a whole number, not a choice.
            for (int count = 1; count <= 4; ++count)
                EXPECT_EQ (parameter->getText (range.convertTo0to1 ((float) count), 32),
                           juce::String (count));
            EXPECT_EQ (parameter->getText (0.4f, 32), "2");
            continue;
        }
        // The ends and the middle of the travel show the range and its skew; every text reads back.
        for (const float normalised : { 0.0f, 0.25f, 0.5f, 1.0f })
        {
            const float expected = range.snapToLegalValue (range.convertFrom0to1 (normalised));
            const auto text = parameter->getText (normalised, 32);
            const float tolerance = juce::jmax (0.006f, std::abs (expected) * 1e-5f);
            EXPECT_NEAR (text.getFloatValue(), expected, tolerance) << "at " << normalised;
            EXPECT_NEAR (range.convertFrom0to1 (parameter->getValueForText (text)), expected, tolerance)
                << text;
        }
    }
    // The product's 45 and the bypass the VST3 wrapper adds for a product without one; MIDI brings
    // notes only, no controller parameters.
    EXPECT_EQ (parameterSpecs().size(), 45u);
    EXPECT_EQ (delay->getParameters().size(), 46);
    EXPECT_EQ (corvane::testing::findParameter (*delay, "bypass"), nullptr);
}

/** Released and prepared again, as a host does: the engine starts on the settings, without a glide. */
void prepareAfresh (juce::AudioPluginInstance& delay)
{
    delay.releaseResources();
    delay.prepareToPlay (sampleRate, blockSize);
}

/** The left impulse response, wet only, of a fresh instance with these settings. */
std::vector<float> echoesOf (const HostedSettings& settings, juce::AudioPlayHead* head, int length)
{
    auto delay = loadDelay();
    if (delay == nullptr)
        return {};
    delay->setPlayHead (head);
    apply (*delay, settings);
    apply (*delay, { { "outputMode", 1.0f }, { "feedbackOn", 0.0f }, { "modOn", 0.0f } });
    prepareAfresh (*delay);
    corvane::testing::Stereo signal { std::vector<float> ((size_t) length),
                                      std::vector<float> ((size_t) length) };
    signal.left[0] = signal.right[0] = 1.0f;
    corvane::testing::render (*delay, signal, blockSize);
    delay->setPlayHead (nullptr);
    return signal.left;
}

int loudestSample (const std::vector<float>& samples)
{
    int loudest = 0;
    for (int i = 1; i < (int) samples.size(); ++i)
        if (std::abs (samples[(size_t) i]) > std::abs (samples[(size_t) loudest]))
            loudest = i;
    return loudest;
}

TEST (DelayHosted, TheEchoFollowsTheHostsTempoWhenAskedTo)
{
    TestPlayHead head;
    const HostedSettings synced { { "sync", 1.0f }, { "tempo", 150.0f } }; // a quarter note
    EXPECT_EQ (loudestSample (echoesOf (synced, &head, 40000)), 32000) << "90 BPM from the host";
    EXPECT_EQ (loudestSample (echoesOf (synced, nullptr, 40000)), 19200) << "no position: the parameter";
    auto own = synced;
    own["hostTempo"] = 0.0f;
    EXPECT_EQ (loudestSample (echoesOf (own, &head, 40000)), 19200) << "the host's tempo switched off";
    EXPECT_EQ (loudestSample (echoesOf ({ { "time", 250.0f } }, &head, 40000)), 12000) << "not synced";
}

TEST (DelayHosted, MidiTapsSetTheTempoParameter)
{
    auto delay = loadDelay();
    ASSERT_NE (delay, nullptr);
    apply (*delay, { { "midiTap", 1.0f }, { "hostTempo", 0.0f }, { "tempo", 100.0f } });
    juce::AudioBuffer<float> buffer (2, blockSize);
    const int tapEvery = 24000; // 0.5 s: 120 BPM
    for (int start = 0; start < 3 * tapEvery; start += blockSize)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        const int offset = (tapEvery - start % tapEvery) % tapEvery;
        if (offset < blockSize)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), offset);
        delay->processBlock (buffer, midi);
    }
    EXPECT_TRUE (corvane::testing::pumpMessagesUntil (
        [&] { return std::abs (plainValue (*delay, "tempo") - 120.0f) < 0.01f; }));
}

TEST (DelayHosted, MonoAndStereoProcessAndOtherLayoutsAreRefused)
{
    for (const auto& layout :
         { corvane::testing::HostedLayout::mono(), corvane::testing::HostedLayout::stereo() })
    {
        auto delay = loadDelay (layout);
        ASSERT_NE (delay, nullptr) << layout.channels;
        EXPECT_EQ (delay->getMainBusNumInputChannels(), layout.channels);
        apply (*delay, { { "time", 10.0f }, { "mix", 100.0f }, { "feedbackOn", 0.0f } });
        prepareAfresh (*delay);
        std::vector<std::vector<float>> signal ((size_t) layout.channels, std::vector<float> (4 * blockSize));
        std::vector<float*> pointers;
        for (auto& channel : signal)
        {
            channel[0] = 1.0f;
            pointers.push_back (channel.data());
        }
        corvane::testing::render (*delay, pointers.data(), layout.channels, 4 * blockSize, blockSize);
        for (const auto& channel : signal)
            EXPECT_EQ (loudestSample (channel), 480) << layout.channels;
    }
    for (const auto& layout :
         { corvane::testing::HostedLayout::withSidechain (2), corvane::testing::HostedLayout { 3, false } })
    {
        juce::String error;
        EXPECT_EQ (
            corvane::testing::tryLoadBundle (CORVANE_VST3_BUNDLE, sampleRate, blockSize, layout, error),
            nullptr)
            << layout.channels << (layout.sidechain ? " with sidechain" : "");
    }
}

/** Settings away from every default, so a state that resets anything shows. */
const HostedSettings& changedSettings()
{
    static const HostedSettings settings {
        { "time", 333.0f },      { "feedback", 60.0f },     { "mix", 45.0f },
        { "lowCut", 90.0f },     { "highCut", 7000.0f },    { "offset", 9.0f },
        { "modDepth", 3.0f },    { "modRate", 1.3f },       { "shift", 5.0f },
        { "tap1", 0.2f },        { "tap2", 0.45f },         { "tap3", 0.7f },
        { "tap4", 0.9f },        { "tapCount", 3.0f },      { "pattern", 1.0f },
        { "tempo", 97.0f },      { "pingPong", 1.0f },      { "midiTap", 1.0f },
        { "division", 2.0f },    { "feel", 1.0f },          { "masterGain", -1.5f },
        { "outputGain", 2.0f },  { "width", 150.0f },       { "damping", 30.0f },
        { "modWidth", 80.0f },   { "modAmount", 60.0f },    { "duckThreshold", -30.0f },
        { "duckAmount", 50.0f }, { "duckRelease", 400.0f }, { "tone", 3.0f },
        { "drive", 55.0f },      { "age", 20.0f },          { "flutter", 40.0f },
        { "widthOn", 1.0f },     { "duckOn", 1.0f },        { "satOn", 1.0f },
        { "character", 1.0f },   { "modShape", 1.0f },      { "modTarget", 0.0f },
    };
    return settings;
}

std::unique_ptr<juce::AudioPluginInstance> loadChangedDelay()
{
    auto delay = loadDelay();
    if (delay != nullptr)
        apply (*delay, changedSettings());
    return delay;
}

void expectIdenticalOutput (juce::AudioPluginInstance& first, juce::AudioPluginInstance& second)
{
    corvane::testing::expectIdenticalOutput (first, second, sampleRate, blockSize, 40 * blockSize);
}

TEST (DelayHosted, RestoredStateGivesIdenticalOutput)
{
    auto original = loadChangedDelay();
    ASSERT_NE (original, nullptr);
    auto restored = loadDelay();
    ASSERT_NE (restored, nullptr);
    corvane::testing::restoreState (*restored, corvane::testing::saveState (*original));
    corvane::testing::expectSameParameters (*restored, *original);
    expectIdenticalOutput (*original, *restored);
}

TEST (DelayHosted, DamagedOrForeignStateLeavesTheParametersAlone)
{
    auto donor = loadDelay();
    ASSERT_NE (donor, nullptr);
    apply (*donor, { { "time", 1234.0f }, { "pattern", 1.0f } });
    corvane::testing::expectRefusedStatesChangeNothing (*donor, "time", 4321.0f, loadChangedDelay,
                                                        expectIdenticalOutput);
}

TEST (DelayHosted, ProcessingAllocatesNothing)
{
    auto delay = loadDelay();
    ASSERT_NE (delay, nullptr);
    TestPlayHead head;
    delay->setPlayHead (&head);
    const std::vector<HostedSettings> phases {
        {},
        { { "sync", 1.0f }, { "division", 1.0f }, { "feel", 2.0f } },
        { { "satOn", 1.0f },
          { "duckOn", 1.0f },
          { "widthOn", 1.0f },
          { "shift", 7.0f },
          { "modDepth", 4.0f } },
        { { "pattern", 1.0f }, { "pingPong", 1.0f }, { "modShape", 3.0f }, { "modTarget", 1.0f } },
        { { "hostTempo", 0.0f }, { "outputMode", 2.0f }, { "character", 2.0f }, { "damping", 70.0f } },
    };
    corvane::testing::expectPhasesAllocateNothing (*delay, blockSize, phases, 8,
                                                   [] (auto& instance, const juce::String& id, float value)
                                                   { setPlain (instance, id, value); });
    delay->setPlayHead (nullptr);
}
} // namespace
} // namespace corvane::delay
