/*
 * Tests the built delay plug-in from the outside, loading its VST3 bundle as a host would and
 * reaching it through JUCE. delayProduct describes the parameters and test values for the shared
 * HostedProductTest suite, and apply and plainValue use the same description. The tests further
 * down cover tail length, host tempo, MIDI taps and channel layouts. Echo tests set parameters,
 * prepare afresh, render an impulse in blocks and then look for the loudest sample.
 */
#include "effects/delay/editor/DelayEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace corvane::delay
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;
using corvane::testing::HostedSettings;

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
    // Differs from the tempo parameter's default of 120 and from the 150 set in the tempo test, so
    // the place of an echo tells which tempo was used.
    double bpm = 90.0;
};

// Built once, on the first call, and then shared. The reference stays valid until the program
// ends, and the order in which test files are initialised does not matter.
const HostedProduct& delayProduct()
{
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Delay";
        p.acceptsMidi = true;
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        p.bypassId = {};
        // Ranges and defaults are written out here, not read from the plug-in, so a parameter
        // changed there has to be changed here as well. Values are plain: percent where the engine
        // takes fractions, and for choices an index from 0, so the division default of 3 means
        // 1/4.
        p.parameters = {
            P::number ("time", "Time", 1, 8000, 0.001f, 375, "ms", 0.4f),
            P::number ("feedback", "Feedback", 0, 95, 0.001f, 35, "%"),
            P::number ("mix", "Mix", 0, 100, 0.001f, 30, "%"),
            P::number ("lowCut", "Feedback low cut", 0, 2000, 0.001f, 20, "Hz", 0.4f),
            P::number ("highCut", "Feedback high cut", 20, 20000, 0.001f, 12000, "Hz", 0.4f),
            P::number ("offset", "Stereo offset", -100, 100, 0.001f, 0, "ms"),
            P::number ("modDepth", "Modulation depth", 0, 20, 0.001f, 0, "ms"),
            P::number ("modRate", "Modulation rate", 0.05f, 10, 0.001f, 0.4f, "Hz", 0.5f),
            P::number ("shift", "Repeat pitch", -12, 12, 0.001f, 0, "st"),
            P::number ("tap1", "Tap 1 position", 0.001f, 1, 0, 0.25f, "cycle"),
            P::number ("tap2", "Tap 2 position", 0.001f, 1, 0, 0.5f, "cycle"),
            P::number ("tap3", "Tap 3 position", 0.001f, 1, 0, 0.75f, "cycle"),
            P::number ("tap4", "Tap 4 position", 0.001f, 1, 0, 1, "cycle"),
            P::number ("tapCount", "Tap count", 1, 4, 1, 4, ""),
            P::onOff ("pattern", "Tap pattern", false),
            P::number ("tempo", "Tempo", 30, 300, 0.001f, 120, "BPM"),
            P::onOff ("sync", "Tempo sync", false),
            P::onOff ("pingPong", "Ping-pong", false),
            P::onOff ("hostTempo", "Use host tempo", true),
            P::onOff ("midiTap", "MIDI tap (C4 / 60)", false),
            P::choice ("division", "Division", { "1/32", "1/16", "1/8", "1/4", "1/2", "1/1" }, 3),
            P::choice ("feel", "Feel", { "Straight", "Dotted", "Triplet" }, 0),
            P::number ("masterGain", "Master gain", -24, 24, 0.01f, 0, "dB"),
            P::number ("outputGain", "Output gain", -24, 24, 0.01f, 0, "dB"),
            P::number ("width", "Width", 0, 200, 0.001f, 120, "%"),
            P::number ("damping", "Damping", 0, 100, 0.001f, 0, "%"),
            P::number ("modWidth", "Modulation width", 0, 200, 0.001f, 100, "%"),
            P::number ("modAmount", "Modulation amount", 0, 100, 0.001f, 42, "%"),
            P::number ("duckThreshold", "Duck threshold", -60, 0, 0.001f, -24, "dB"),
            P::number ("duckAmount", "Duck amount", 0, 100, 0.001f, 70, "%"),
            P::number ("duckRelease", "Duck release", 5, 1000, 0.001f, 250, "ms", 0.5f),
            P::number ("tone", "Tone", -12, 12, 0.001f, -6.2f, "dB"),
            P::number ("drive", "Drive", 0, 100, 0.001f, 32, "%"),
            P::number ("age", "Age", 0, 100, 0.001f, 48, "%"),
            P::number ("flutter", "Flutter", 0, 100, 0.001f, 18, "%"),
            P::onOff ("feedbackOn", "Feedback module", true),
            P::onOff ("filterOn", "Filter module", true),
            P::onOff ("modOn", "Modulation module", true),
            P::onOff ("widthOn", "Width module", false),
            P::onOff ("duckOn", "Ducking module", false),
            P::onOff ("satOn", "Saturation module", false),
            P::choice ("character", "Character", { "Tape", "Tube", "Digital" }, 0),
            P::choice ("outputMode", "Output mode", { "Normal", "Wet only", "Mono" }, 0),
            P::choice ("modShape", "Modulation shape", { "Sine", "Triangle", "Square", "Random" }, 0),
            P::choice ("modTarget", "Modulation target", { "Delay Time", "Filter", "Level" }, 0),
        };
        // Away from every default, so a state that resets anything shows.
        for (auto& parameter : p.parameters)
            if (parameter.id == "tapCount")
                parameter.showsNumber = false; // a whole number that rounds its own way: tested below
        p.changed = {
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
        p.donor = { { "time", 1234.0f }, { "pattern", 1.0f } };
        p.foreignId = "time";
        // time is 375 by default, 333 in changed, 1234 in donor and 4321 here, so a value read
        // back shows which of them it came from.
        p.foreignValue = 4321.0f;
        // The first phase is empty and asks for no change. Choices are given by index: division 1
        // with feel 2 is a 1/16 triplet, modShape 3 is Random, outputMode 2 is Mono.
        p.phases = {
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
        // setPlayHead stores the bare pointer, so the head is static in order to outlive the
        // instances it is attached to.
        p.attachHost = [] (juce::AudioPluginInstance& instance)
        {
            static TestPlayHead head;
            instance.setPlayHead (&head);
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Delay, HostedProductTest, ::testing::Values (delayProduct()));

std::unique_ptr<juce::AudioPluginInstance> loadDelay (corvane::testing::HostedLayout layout = {})
{
    return corvane::testing::loadBundle (CORVANE_VST3_BUNDLE, sampleRate, blockSize, layout);
}

// Takes plain values by id, such as 250 for 250 ms, not the 0 to 1 range in which a host sees
// parameters.
void apply (juce::AudioPluginInstance& instance, const HostedSettings& settings)
{
    delayProduct().apply (instance, settings);
}

// The reverse of apply: tempo comes back in BPM, not as a place between 30 and 300.
float plainValue (juce::AudioPluginInstance& instance, const char* id)
{
    return delayProduct().plainValue (instance, id);
}

// The tail is read from a fresh instance, whose delay is just 375 ms, so the 2200 s has to allow
// for settings that may come later.
TEST (DelayHosted, TheTailHoldsTheLongestEchoAndTheTapCountIsAWholeNumber)
{
    auto delay = loadDelay();
    ASSERT_NE (delay, nullptr);
    EXPECT_NEAR (delay->getTailLengthSeconds(), 2200.0, 1e-6);
    auto* tapCount = corvane::testing::findParameter (*delay, "tapCount");
    ASSERT_NE (tapCount, nullptr);
    const auto range = delayProduct().parameter ("tapCount").range();
    for (int count = 1; count <= 4; ++count)
        EXPECT_EQ (tapCount->getText (range.convertTo0to1 ((float) count), 32), juce::String (count));
    // A value between two steps: 0.4 of the way from 1 to 4 is 2.2, which must show as 2.
    EXPECT_EQ (tapCount->getText (0.4f, 32), "2");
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
    // A new instance for each call, so no echo or setting is left over from an earlier one. If
    // loading fails, the empty result makes loudestSample return 0, and the caller's comparison
    // fails without a crash.
    auto delay = loadDelay();
    if (delay == nullptr)
        return {};
    delay->setPlayHead (head);
    apply (*delay, settings);
    // Applied second, so these win over the caller's settings. outputMode 1 is Wet only, which
    // removes the dry impulse; without feedback there is one echo, and without modulation it stays
    // in place.
    apply (*delay, { { "outputMode", 1.0f }, { "feedbackOn", 0.0f }, { "modOn", 0.0f } });
    prepareAfresh (*delay);
    corvane::testing::Stereo signal { std::vector<float> ((size_t) length),
                                      std::vector<float> ((size_t) length) };
    signal.left[0] = signal.right[0] = 1.0f;
    corvane::testing::render (*delay, signal, blockSize);
    // The head belongs to the caller, so the instance lets go of it before it is destroyed.
    delay->setPlayHead (nullptr);
    return signal.left;
}

int loudestSample (const std::vector<float>& samples)
{
    int loudest = 0;
    // Strictly greater, so the earliest of equal peaks wins. Silence and an empty vector both give
    // 0.
    for (int i = 1; i < (int) samples.size(); ++i)
        if (std::abs (samples[(size_t) i]) > std::abs (samples[(size_t) loudest]))
            loudest = i;
    return loudest;
}

// A quarter note at the host's 90 BPM lasts 60 / 90 s, or 32000 samples; at the parameter's 150
// BPM it lasts 0.4 s, or 19200. The 40000 samples rendered hold either.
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
    // The tempo starts at 100, away from the 120 that the taps spell out, so the final check
    // cannot pass unless the taps changed it.
    apply (*delay, { { "midiTap", 1.0f }, { "hostTempo", 0.0f }, { "tempo", 100.0f } });
    juce::AudioBuffer<float> buffer (2, blockSize);
    const int tapEvery = 24000; // 0.5 s: 120 BPM
    for (int start = 0; start < 3 * tapEvery; start += blockSize)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        // Distance from the block's start to the next tap, or 0 when the tap falls on the start.
        // From 23552 it is 448, inside the block, so the note goes in there. Four taps result, at
        // 0, 24000, 48000 and 72000, the last in the block that starts at 71680.
        const int offset = (tapEvery - start % tapEvery) % tapEvery;
        if (offset < blockSize)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), offset);
        delay->processBlock (buffer, midi);
    }
    // The parameter is polled while messages are handled, since a change made during processing
    // may reach the host's side later.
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
        // 10 ms is 480 samples. At the default mix the dry impulse, 0.7 against 0.3, would be
        // louder than the echo, and the loudest sample would be 0.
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
    // A stereo layout with a sidechain and a three-channel one without must both fail to load. The
    // test asks for a null instance and leaves the error text unchecked.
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

} // namespace
} // namespace corvane::delay
