/*
 * Loads the built VST3 bundle as a host would and checks it from outside. harmonyProduct describes
 * the plug-in once, with its parameters, defaults, latency and sample settings; the shared
 * HostedProductTest suite runs on that description, and the tests here use it to load instances
 * and set plain values. They add what is particular to this effect: fixed latency, both ways of
 * bypassing, the channel layouts and the pitch of a voice.
 */
#include "effects/harmony/editor/HarmonyEditor.h"
#include "effects/harmony/tests/HarmonyTestSignals.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::harmony
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;

// The engine's own test expects the same 1714 samples. A change of the engine's delay has to be
// carried over here, since the tests below also use this number to line input up with output.
constexpr int latency = 1714;

const HostedProduct& harmonyProduct()
{
    // Built on the first call and shared from then on, so it does not depend on the order in which
    // static objects are initialised.
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Harmony";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        p.latencySamples = latency;
        // Choices give their default as an index into the list, so voices at 2 means three voices
        // and space at 1 means Wide. Numbers give minimum, maximum, step and default in plain
        // units. A parameter added to the plug-in has to be added here too.
        p.parameters = {
            P::choice ("key", "Key", { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }, 0),
            P::choice (
                "scale", "Scale",
                { "Major", "Natural Minor", "Harmonic Minor", "Dorian", "Mixolydian", "Lydian", "Phrygian" },
                0),
            P::choice ("mode", "Harmony mode", { "Chord", "Interval", "Scale", "Fixed" }, 0),
            P::choice ("voices", "Voices", { "1", "2", "3" }, 2),
            P::choice ("style", "Style", { "Natural", "Modern", "Choir", "Formant" }, 0),
            P::number ("humanize", "Humanize", 0.0f, 100.0f, 0.001f, 0.0f, "%"),
            P::number ("timing", "Timing", 0.0f, 50.0f, 0.001f, 12.0f, "ms"),
            P::number ("drift", "Pitch drift", 0.0f, 50.0f, 0.001f, 8.0f, "cents"),
            P::number ("interval1", "Voice 1 interval", -12.0f, 12.0f, 1.0f, 7.0f, "st"),
            P::number ("level1", "Voice 1 level", -24.0f, 6.0f, 0.1f, -3.2f, "dB"),
            P::number ("pan1", "Voice 1 pan", -100.0f, 100.0f, 1.0f, 0.0f, "%"),
            P::number ("interval2", "Voice 2 interval", -12.0f, 12.0f, 1.0f, -3.0f, "st"),
            P::number ("level2", "Voice 2 level", -24.0f, 6.0f, 0.1f, -4.1f, "dB"),
            P::number ("pan2", "Voice 2 pan", -100.0f, 100.0f, 1.0f, 0.0f, "%"),
            P::number ("interval3", "Voice 3 interval", -12.0f, 12.0f, 1.0f, -7.0f, "st"),
            P::number ("level3", "Voice 3 level", -24.0f, 6.0f, 0.1f, -6.0f, "dB"),
            P::number ("pan3", "Voice 3 pan", -100.0f, 100.0f, 1.0f, 0.0f, "%"),
            P::choice ("chord", "Chord", { "I", "ii", "iii", "IV", "V", "vi", "vii" }, 0),
            P::onOff ("enabled", "Output", false),
            P::number ("width", "Width", 0.0f, 200.0f, 1.0f, 100.0f, "%"),
            P::number ("output", "Level", -18.0f, 6.0f, 0.001f, 0.0f, "dB"),
            P::choice ("space", "Space", { "Subtle", "Wide", "Big", "Ambient" }, 1),
            P::onOff ("bypass", "Bypass", false),
        };
        // Plain values, each different from its default, so that a value which was never applied
        // can be told from one that was. Choices are indices again: key 2 is D and scale 3 is
        // Dorian.
        p.changed = {
            { "enabled", 1.0f }, { "key", 2.0f },       { "scale", 3.0f },     { "mode", 1.0f },
            { "style", 3.0f },   { "humanize", 40.0f }, { "timing", 20.0f },   { "drift", 15.0f },
            { "pan1", 50.0f },   { "level2", -8.0f },   { "interval3", 5.0f }, { "width", 150.0f },
            { "output", -2.0f }, { "space", 2.0f },     { "chord", 3.0f },
        };
        p.donor = { { "enabled", 1.0f }, { "interval1", 4.0f }, { "voices", 1.0f } };
        p.foreignId = "timing";
        p.foreignValue = 33.0f;
        // Order matters: bypass is set in the fourth phase and cleared in the fifth. Between them
        // the phases visit Fixed, Scale and Chord mode, and go from one voice, index 0, back to
        // three, index 2.
        p.phases = {
            { { "enabled", 1.0f } },
            { { "mode", 3.0f }, { "style", 2.0f }, { "space", 3.0f }, { "humanize", 100.0f } },
            { { "mode", 2.0f }, { "voices", 0.0f }, { "space", 0.0f }, { "style", 1.0f } },
            { { "bypass", 1.0f } },
            { { "bypass", 0.0f }, { "mode", 0.0f }, { "space", 2.0f }, { "voices", 2.0f } },
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Harmony, HostedProductTest, ::testing::Values (harmonyProduct()));

TEST (HarmonyHosted, LatencyStaysWhateverTheParametersAndTheTailIsHalfASecond)
{
    auto harmony = harmonyProduct().load();
    ASSERT_NE (harmony, nullptr);
    EXPECT_DOUBLE_EQ (harmony->getTailLengthSeconds(), 0.5);
    for (const auto& [id, value] : harmonyProduct().changed)
        harmonyProduct().setPlain (*harmony, id, value);
    harmony->releaseResources();
    // Prepares again with an odd block size after the parameters have changed, because a latency
    // that depended on either would show only then.
    harmony->prepareToPlay (48000.0, 333);
    // Waits by running the message loop, as the host side may take up a latency report only when
    // messages are handled.
    EXPECT_TRUE (
        corvane::testing::pumpMessagesUntil ([&] { return harmony->getLatencySamples() == latency; }));
}

TEST (HarmonyHosted, HostBypassAndTheBypassParameterGiveTheDelayedInputAtUnity)
{
    const auto input = dsp::pitch_test::sawtooth (48000.0 / 220.0, 24000);
    auto renderBypassed = [&] (bool byHost)
    {
        auto harmony = harmonyProduct().load();
        // The voices are on and the output is at -6 dB, so a bypass that left either in place
        // would miss unity gain.
        harmonyProduct().apply (*harmony, { { "enabled", 1.0f }, { "output", -6.0f } });
        if (!byHost)
            harmonyProduct().setPlain (*harmony, "bypass", 1.0f);
        juce::AudioBuffer<float> buffer (2, (int) input.size());
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input.data(), (int) input.size());
        juce::MidiBuffer midi;
        for (int at = 0; at < buffer.getNumSamples(); at += 500)
        {
            // This buffer refers to the big buffer's channels from sample at onwards and copies
            // nothing, so each block is processed in place.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, at,
                                            juce::jmin (500, buffer.getNumSamples() - at));
            if (byHost)
                harmony->processBlockBypassed (block, midi);
            else
                harmony->processBlock (block, midi);
        }
        return buffer;
    };
    const auto host = renderBypassed (true);
    const auto parameter = renderBypassed (false);
    for (int i = 0; i < host.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
        {
            // The two ways must agree on every sample, the glide into bypass included, so this
            // comparison is exact and has no starting point.
            ASSERT_EQ (host.getSample (c, i), parameter.getSample (c, i)) << i;
            // After the glide the gain is unity again.
            if (i >= 9600)
            {
                // Sample 9600 is 0.2 s at 48 kHz. It also lies beyond the latency, which keeps the
                // index i - latency from going negative.
                ASSERT_NEAR (host.getSample (c, i), input[(size_t) (i - latency)], 1e-5) << i;
            }
        }
}

TEST (HarmonyHosted, MonoAndStereoPassTheDelayedInputWhileSwitchedOff)
{
    corvane::testing::expectMonoAndStereoOnly (
        CORVANE_VST3_BUNDLE, 48000.0, 512,
        [] (juce::AudioPluginInstance& harmony) { harmonyProduct().setPlain (harmony, "width", 0.0f); },
        [] (const std::vector<std::vector<float>>& channels)
        {
            for (const auto& channel : channels)
            {
                // The impulse comes out exactly as late as the reported latency.
                EXPECT_NEAR (channel[50 + latency], 0.5f, 1e-6f);
                // The sample just before must still be silent, so a delay one sample too short is
                // caught as well.
                EXPECT_NEAR (channel[49 + latency], 0.0f, 1e-6f);
            }
        });
}

TEST (HarmonyHosted, AVoiceInScaleModeSingsTheScaleNote)
{
    auto harmony = harmonyProduct().load();
    ASSERT_NE (harmony, nullptr);
    // Mode 2 is Scale and voices 0 is a single voice. The output level stays at its default of 0
    // dB, so subtracting the delayed input below leaves just that voice.
    harmonyProduct().apply (
        *harmony, { { "enabled", 1.0f }, { "mode", 2.0f }, { "voices", 0.0f }, { "interval1", 4.0f } });
    const auto input = dsp::pitch_test::sawtooth (48000.0 / test::e4, 96000);
    corvane::testing::Stereo signal { input, input };
    corvane::testing::render (*harmony, signal, 512);
    std::vector<float> voice (input.size(), 0.0f);
    for (std::size_t i = latency; i < input.size(); ++i)
        voice[i] = signal.left[i] - input[i - latency];
    // G4, as the grains sound it: on whole-sample periods.
    const double g4 = 440.0 * std::pow (2.0, -2.0 / 12.0);
    // G4 is 392 Hz, a period of 122.45 samples. The grains sound it at 122, which is 393.4 Hz or
    // about 6 cents sharp; compared with the true note, the 5-cent limit would fail.
    EXPECT_NEAR (test::cents (test::peakNear (voice, g4), 48000.0 / std::round (48000.0 / g4)), 0.0, 5.0);
}
} // namespace
} // namespace corvane::harmony
