/*
 * Tests the built plug-in as a host sees it, loaded from its bundle and driven through its
 * parameters, audio blocks, latency report and editor. `tapeProduct()` describes what the plug-in
 * should expose; the shared hosted suite is run on that description, and the helpers here load
 * instances and set parameters through it. The tests below add what is special to this product:
 * its latency, its layouts and its editor. They usually put the stages at rest, let the glides
 * settle, and then measure with an impulse.
 */
#include "effects/tape/editor/TapeEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace corvane::tape::testing
{
namespace
{
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;
using Values = std::map<juce::String, float>;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

const HostedProduct& tapeProduct()
{
    // A function-local static is built on first use and then shared, so it is ready even when the
    // suite is instantiated during start-up.
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        HostedProduct p;
        p.bundle = CORVANE_TAPE_BUNDLE;
        p.name = "Corvane Tape";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        p.hasEditor = true;
        p.latencySamples = 608;
        p.bypassId = {};
        // Numbers are given as lowest, highest, step and default; choices end with the index of
        // their default. Units are those of the host: mix runs to 100 percent here but to 1 in the
        // engine, and `bumpHz` is an index, where 2 means 80 Hz.
        p.parameters = {
            P::number ("drive", "Drive", 0.0f, 1.0f, 0.001f, 0.2f),
            P::number ("wow", "Wow", 0.0f, 1.0f, 0.001f, 0.2f),
            P::number ("flutter", "Flutter", 0.0f, 1.0f, 0.001f, 0.15f),
            P::number ("bump", "Head bump", 0.0f, 1.0f, 0.001f, 0.3f),
            P::number ("mix", "Mix", 0.0f, 100.0f, 0.001f, 100.0f, "%"),
            P::number ("output", "Output", -18.0f, 6.0f, 0.001f, 0.0f, "dB"),
            P::number ("inputGain", "Input drive", -24.0f, 24.0f, 0.25f, 0.0f, "dB"),
            P::choice ("inputCharacter", "Input character", { "Clean", "Hot" }, 0),
            P::choice ("autoGain", "Auto Gain", { "Off", "On" }, 0),
            P::choice ("tapeType", "Tape type",
                       { "Studio A (456)", "Studio B (250)", "Vintage (R-2)", "Cassette" }, 0),
            P::choice ("saturationMode", "Saturation character", { "Soft", "Medium", "Hard" }, 0),
            P::choice ("bumpHz", "Head bump frequency", { "40 Hz", "60 Hz", "80 Hz", "100 Hz", "150 Hz" }, 2),
            P::number ("bias", "Bias", -1.0f, 1.0f, 0.0078125f, 0.0f),
            P::choice ("biasMode", "Bias mode", { "Under", "Normal", "Over" }, 1),
            P::number ("noise", "Noise level", -90.0f, -30.0f, 0.25f, -60.0f, "dB"),
            P::choice ("noiseType", "Noise type", { "Off", "Tape", "Hiss" }, 0),
            P::number ("quality", "Tape quality", 0.0f, 1.0f, 0.0078125f, 0.5f),
            P::choice ("oversampling", "Oversampling", { "1x", "2x", "4x", "8x" }, 2),
        };
        // Away from every default, so that a state that resets anything shows.
        p.changed = { { "drive", 0.63f },         { "wow", 0.4f },
                      { "flutter", 0.7f },        { "bump", 0.8f },
                      { "mix", 72.5f },           { "output", -3.0f },
                      { "inputGain", 4.5f },      { "inputCharacter", 1.0f },
                      { "autoGain", 1.0f },       { "tapeType", 2.0f },
                      { "saturationMode", 2.0f }, { "bumpHz", 3.0f },
                      { "bias", 0.25f },          { "biasMode", 2.0f },
                      { "noise", -45.0f },        { "noiseType", 1.0f },
                      { "quality", 0.875f },      { "oversampling", 0.0f } };
        // 0.9 here and 0.05 below differ from each other, from the default of 0.2 and from the
        // 0.63 in `changed`, so the value found shows which source it came from.
        p.donor = { { "drive", 0.9f } };
        p.foreignId = "drive";
        p.foreignValue = 0.05f;
        p.finiteRates = { 22050.0, 44100.0, 96000.0, 192000.0 };
        // Choices are set by index: oversampling 3 is 8x, noise type 2 is Hiss, tape type 3 is
        // Cassette and `bumpHz` 0 is 40 Hz.
        p.phases = {
            {},
            p.changed,
            { { "oversampling", 3.0f }, { "noiseType", 2.0f }, { "tapeType", 3.0f } },
            { { "mix", 0.0f }, { "autoGain", 0.0f }, { "bumpHz", 0.0f } },
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Tape, HostedProductTest, ::testing::Values (tapeProduct()));

std::unique_ptr<juce::AudioPluginInstance> loadTape (double rate = sampleRate, int size = blockSize)
{
    return tapeProduct().load (rate, size);
}

// Takes values in the units of the parameter table, such as 72.5 for mix, unlike
// `setValueNotifyingHost`, which expects 0 to 1.
void setPlain (juce::AudioPluginInstance& instance, const Values& values)
{
    tapeProduct().apply (instance, values);
}

/** Every stage at rest: the output is the input, a latency late. */
const Values& neutral()
{
    // Three values are enough on a new instance, because the other stages rest at their defaults:
    // no input gain or bias, noise and auto gain off, mix at 100. Quality 0 also stops wow and
    // flutter.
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
    // Long enough for the delayed impulse and its tail: sent at 100, it comes out at 708 when the
    // latency is 608.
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
    // Compares magnitudes, so a peak that came out inverted would be found too. A peak at 708
    // gives 708 - 100 = 608.
    return (int) (std::max_element (response.begin(), response.end(),
                                    [] (float a, float b) { return std::abs (a) < std::abs (b); }) -
                  response.begin()) -
           at;
}

/** Lets every glide of the settings come to rest. */
void settle (juce::AudioPluginInstance& instance)
{
    // A second of silence at 48 kHz, about fifty time constants of a 20 ms glide. It also flushes
    // earlier audio out of the delay lines.
    Stereo quiet { std::vector<float> (48000), std::vector<float> (48000) };
    render (instance, quiet);
}

/** The latency the host has been told, once the product's report reached the message thread. */
int reportedLatency (juce::AudioPluginInstance& instance, int expected)
{
    corvane::testing::pumpMessagesUntil ([&] { return instance.getLatencySamples() == expected; });
    // Returns the figure actually reported and not `expected`, so a failing test shows the wrong
    // value.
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
        // All three stages at full, so any wet signal leaking through the bypass would alter the
        // impulse or add samples around it.
        setPlain (*tape, { { "drive", 1.0f }, { "bump", 1.0f }, { "quality", 1.0f } });
        bypass->setValueNotifyingHost (1.0f);
        auto bypassed = impulseResponse (*tape, 100);
        EXPECT_EQ (bypassed[(size_t) (100 + latency)], 1.0f); // the dry impulse alone, in time
        // With the impulse itself cleared, the count must find zeros throughout, so a single stray
        // sample fails the test.
        bypassed[(size_t) (100 + latency)] = 0.0f;
        EXPECT_EQ (std::count (bypassed.begin(), bypassed.end(), 0.0f), (long) bypassed.size());
        EXPECT_EQ (reportedLatency (*tape, latency), latency);
        bypass->setValueNotifyingHost (0.0f);
        // After leaving bypass the same delay must be measured again, and the reported latency
        // must not have moved.
        setPlain (*tape, neutral());
        settle (*tape);
        EXPECT_EQ (impulseDelay (*tape), latency);
        EXPECT_EQ (reportedLatency (*tape, latency), latency);
    }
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
            // Looks for the 0.5 at sample 658, which is position 50 plus the latency of 608.
            for (auto& channel : signal)
                EXPECT_FLOAT_EQ (channel[50 + 608], 0.5f);
        });
}

TEST (TapeHosted, TheLatencyFollowsTheSampleRate)
{
    for (const double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        auto tape = loadTape (rate, 256);
        ASSERT_NE (tape, nullptr);
        // 12 ms rounded to the nearest sample plus a fixed 32: 22050 Hz gives 264.6, so 265 + 32 =
        // 297, and 192000 Hz gives 2304 + 32 = 2336.
        const int latency = (int) std::lrint (0.012 * rate) + 32;
        EXPECT_EQ (reportedLatency (*tape, latency), latency);
    }
}
TEST (TapeHosted, TheFaceOpensAtItsSizeAndClosesAgain)
{
    auto tape = tapeProduct().load();
    ASSERT_NE (tape, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        // The test owns the editor, which is destroyed at the end of the pass. Otherwise the next
        // call would hand back the open one instead of building a new one. The instance is
        // declared outside the loop and outlives it.
        std::unique_ptr<juce::AudioProcessorEditor> editor (tape->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // Written as plain numbers and not taken from the editor's constants, so a changed default
        // size is noticed here.
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
    }
}
} // namespace
} // namespace corvane::tape::testing
