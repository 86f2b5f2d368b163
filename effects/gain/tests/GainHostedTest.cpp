/*
 * Drives the built gain plug-in through JUCE's hosting, so parameters, state and editor take the
 * route a host uses. The tests load an instance, set plain values by parameter id, render constant
 * signals or seeded noise in blocks and check the samples. Steady results are read once the ramps
 * have settled, while the ramp tests read the samples straight after a change. Other tests edit a
 * saved state before restoring it, count allocations and open the editor beside a running audio
 * thread.
 */
#include "effects/gain/tests/HostedGain.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <thread>

namespace corvane::gain::testing
{
namespace
{
using corvane::testing::ComponentState;
using corvane::testing::CountingScope;
using corvane::testing::expectSameParameters;
using corvane::testing::HostedProductTest;
using corvane::testing::hostStateAround;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// Longer than one block of 512: a ramp that starts with a block ends 448 samples into the next
// one.
constexpr int rampSamples = 960; // 20 ms at 48 kHz

// Turns decibels into an amplitude factor: -20 dB gives 0.1 and 6 dB about 1.995.
float decibels (float dB)
{
    return std::pow (10.0f, dB / 20.0f);
}

INSTANTIATE_TEST_SUITE_P (Gain, HostedProductTest, ::testing::Values (gainProduct()));

// One row: plain parameter values and the level each channel must settle at. A parameter that is
// not listed keeps its default, since each row loads its own instance.
struct SteadyCase
{
    const char* what;
    std::map<juce::String, float> settings;
    float left, right;
};

// The width rows follow from mid 0.125 and side 0.375: width 200 doubles the side, which gives
// 0.125 + 0.75 = 0.875 left and 0.125 - 0.75 = -0.625 right. Inversion comes before the swap, so
// an inverted left channel leaves on the right.
TEST (GainHosted, SteadyResults)
{
    // Constant power pan, scaled so that the centre is unity: the angle is (pan + 1) * pi / 4, and
    // the sides are sqrt(2) times its cosine and sine. Pan 0.5 gives 67.5 degrees, so about 0.541
    // left and 1.307 right.
    const float root2 = std::sqrt (2.0f);
    const float pan05Left = root2 * std::cos (1.5f * juce::MathConstants<float>::pi / 4.0f);
    const float pan05Right = root2 * std::sin (1.5f * juce::MathConstants<float>::pi / 4.0f);
    // Input: left 0.5, right -0.25.
    const std::vector<SteadyCase> cases {
        { "defaults", {}, 0.5f, -0.25f },
        { "gain -6 dB", { { "gain", -6.0f } }, 0.5f * decibels (-6.0f), -0.25f * decibels (-6.0f) },
        { "gain +12 dB", { { "gain", 12.0f } }, 0.5f * decibels (12.0f), -0.25f * decibels (12.0f) },
        { "gain -60 dB", { { "gain", -60.0f } }, 0.0005f, -0.00025f },
        { "pan hard left", { { "pan", -1.0f } }, 0.5f * root2, 0.0f },
        { "pan hard right", { { "pan", 1.0f } }, 0.0f, -0.25f * root2 },
        { "pan half right", { { "pan", 0.5f } }, 0.5f * pan05Left, -0.25f * pan05Right },
        { "input trim +6 dB", { { "inputTrim", 6.0f } }, 0.5f * decibels (6.0f), -0.25f * decibels (6.0f) },
        { "output trim -24 dB",
          { { "outputTrim", -24.0f } },
          0.5f * decibels (-24.0f),
          -0.25f * decibels (-24.0f) },
        { "balance left", { { "balance", -1.0f } }, 0.5f, 0.0f },
        { "balance right", { { "balance", 1.0f } }, 0.0f, -0.25f },
        { "balance half right", { { "balance", 0.5f } }, 0.25f, -0.25f },
        { "width 0 folds to mono", { { "width", 0.0f } }, 0.125f, 0.125f },
        { "width 200 doubles the side", { { "width", 200.0f } }, 0.875f, -0.625f },
        { "mono", { { "mono", 1.0f } }, 0.125f, 0.125f },
        { "invert left", { { "invertL", 1.0f } }, -0.5f, -0.25f },
        { "invert right", { { "invertR", 1.0f } }, 0.5f, 0.25f },
        { "swap", { { "swap", 1.0f } }, -0.25f, 0.5f },
        { "inverted left comes out right", { { "invertL", 1.0f }, { "swap", 1.0f } }, -0.25f, -0.5f },
        { "bypass ignores every setting",
          { { "bypass", 1.0f }, { "gain", -20.0f }, { "width", 0.0f }, { "pan", 1.0f } },
          0.5f,
          -0.25f },
        { "trim, width, balance, pan and gain together",
          { { "inputTrim", 6.0f },
            { "width", 0.0f },
            { "balance", 0.5f },
            { "pan", -1.0f },
            { "gain", -6.0f } },
          0.125f * decibels (6.0f) * 0.5f * root2 * decibels (-6.0f),
          0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto gain = loadGain (sampleRate, blockSize);
        ASSERT_NE (gain, nullptr);
        for (const auto& [id, value] : c.settings)
            setPlain (*gain, id, value);

        auto signal = constant (0.5f, -0.25f, 8 * blockSize); // ramps settle within two blocks
        render (*gain, signal, blockSize);
        // The relative part allows 0.2 percent, about 0.001 for an expected 0.5. The fixed part of
        // 2e-6 is all that remains where silence is expected.
        EXPECT_NEAR (signal.left.back(), c.left, 2e-6f + std::abs (c.left) * 2e-3f);
        EXPECT_NEAR (signal.right.back(), c.right, 2e-6f + std::abs (c.right) * 2e-3f);
    }
}

/** Expects samples[from, from + rampSamples) to move in equal steps from `before` to `after`. */
void expectLinearRamp (const std::vector<float>& samples, int from, float before, float after)
{
    // The first sample has already taken one step and the last one lands on the target. From 0.5
    // to 0.05 a step is -0.45 / 960, so sample 0 is about 0.49953 and sample 959 is 0.05.
    for (int k = 0; k < rampSamples; ++k)
    {
        const float expected = before + (after - before) * (float) (k + 1) / (float) rampSamples;
        // A failed assertion leaves only this helper, so one bad ramp reports one sample and the
        // calling test goes on.
        ASSERT_NEAR (samples[(size_t) (from + k)], expected, 1e-4f) << "sample " << k << " of the ramp";
    }
    // The level must also hold after the ramp. This reads index from + 970, so the caller has to
    // pass at least from + 971 samples.
    EXPECT_NEAR (samples[(size_t) (from + rampSamples + 10)], after, 1e-5f);
}

// A reopened song: the settings are in place before the prepare, so the first sample after it is
// already the settled one, the utility section's too.
TEST (GainHosted, APrepareStartsEverySettingWithoutARamp)
{
    auto gain = gainProduct().loadChanged();
    ASSERT_NE (gain, nullptr);
    // Audio runs first, so the second prepare meets an instance that has already played.
    auto played = constant (0.5f, -0.25f, 2 * blockSize);
    render (*gain, played, blockSize);
    corvane::testing::restoreState (*gain, corvane::testing::saveState (*gain));
    gain->releaseResources();
    gain->prepareToPlay (sampleRate, blockSize);
    auto signal = constant (0.5f, -0.25f, 4 * blockSize);
    render (*gain, signal, blockSize);
    // Guards against an empty pass: an instance that had lost its settings would be just as flat,
    // but at the input's 0.5.
    EXPECT_NE (signal.left.front(), 0.5f);
    for (size_t i = 0; i < signal.left.size(); ++i)
    {
        // Compared with the first sample rather than the one before, so a slow drift shows as well
        // as a jump.
        ASSERT_NEAR (signal.left[i], signal.left.front(), 1e-6f) << "sample " << i;
        ASSERT_NEAR (signal.right[i], signal.right.front(), 1e-6f) << "sample " << i;
    }
}

TEST (GainHosted, ChangesRampOver20Milliseconds)
{
    auto gain = loadGain (sampleRate, blockSize);
    ASSERT_NE (gain, nullptr);
    // Each call makes a new input, because render overwrites the signal. The levels live on in the
    // instance, so where one call ends the next one begins.
    auto run = [&] (int blocks)
    {
        auto signal = constant (0.5f, -0.25f, blocks * blockSize);
        render (*gain, signal, blockSize);
        return signal;
    };
    // Settles the instance at its defaults before the first measured change.
    run (2);

    setPlain (*gain, "gain", -20.0f);
    // The new value is picked up at the start of the next block, so the ramp begins at index 0.
    // Three blocks give 1536 samples, enough for the ramp and the check after it.
    auto signal = run (3);
    expectLinearRamp (signal.left, 0, 0.5f, 0.05f);
    expectLinearRamp (signal.right, 0, -0.25f, -0.025f);

    setPlain (*gain, "bypass", 1.0f); // fades to the untouched input
    expectLinearRamp (run (3).left, 0, 0.05f, 0.5f);
    setPlain (*gain, "bypass", 0.0f); // and back
    expectLinearRamp (run (3).left, 0, 0.5f, 0.05f);

    // Pan has no ramp: it takes effect at the start of the next block.
    setPlain (*gain, "pan", -1.0f);
    signal = run (1);
    EXPECT_NEAR (signal.left.front(), 0.05f * std::sqrt (2.0f), 1e-6f);
    EXPECT_NEAR (signal.right.front(), 0.0f, 1e-6f);
    setPlain (*gain, "pan", 0.0f);
    run (1);

    // A trim switched back to neutral ramps out over further blocks too, instead of jumping.
    setPlain (*gain, "inputTrim", 6.0f);
    // The trim moves in a straight line in amplitude, not in decibels: halfway from 0.05 to about
    // 0.0998 the level is about 0.0749.
    expectLinearRamp (run (3).left, 0, 0.05f, 0.05f * decibels (6.0f));
    setPlain (*gain, "inputTrim", 0.0f);
    expectLinearRamp (run (3).left, 0, 0.05f * decibels (6.0f), 0.05f);
}

/** Both from a fresh start, so the ramps from neutral run the same way, give the same samples. A
    host prepares only an instance that it has released. */
void expectIdenticalOutput (juce::AudioPluginInstance& first, juce::AudioPluginInstance& second)
{
    const auto input = noise (10 * blockSize, 7);
    const auto output = corvane::testing::expectSameOutputAfresh (first, second, sampleRate, blockSize,
                                                                  { input.left, input.right });
    // Two instances that both passed the input through would also match, so the output has to
    // differ from the input.
    EXPECT_NE (output[0], input.left);
}

TEST (GainHosted, StateSavedBeforeTheProductWasNamedRestores)
{
    auto original = gainProduct().loadChanged();
    ASSERT_NE (original, nullptr);
    juce::MemoryBlock hostState;
    // Three layers are unwrapped here: the host's XML holds the component state as base64 in
    // IComponent, and the chunk inside that state holds the processor's own XML.
    original->getStateInformation (hostState);
    const auto hostXml =
        juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    ASSERT_NE (hostXml, nullptr);
    juce::MemoryBlock component;
    ASSERT_TRUE (component.fromBase64Encoding (hostXml->getChildByName ("IComponent")->getAllSubText()));
    const ComponentState parts (component);

    const auto tree =
        juce::AudioProcessor::getXmlFromBinary (parts.chunk.getData(), (int) parts.chunk.getSize());
    ASSERT_NE (tree, nullptr);
    // Checked before the removal, since taking away an attribute that was never there would test
    // nothing.
    EXPECT_EQ (tree->getStringAttribute ("product"), "Corvane Gain");
    tree->removeAttribute ("product");
    juce::MemoryBlock olderChunk;
    juce::AudioProcessor::copyXmlToBinary (*tree, olderChunk);

    auto restored = loadGain (sampleRate, blockSize);
    ASSERT_NE (restored, nullptr);
    // The edited chunk goes back inside the same outer layers, so the restore takes the full host
    // route.
    const auto older = hostStateAround (parts.around (olderChunk));
    restored->setStateInformation (older.getData(), (int) older.getSize());
    expectSameParameters (*restored, *original);
    expectIdenticalOutput (*original, *restored);
}

TEST (GainHosted, TheAllocationCounterSeesWhatTheModuleAllocates)
{
    // Saving state builds XML inside the module: a counter blind to the module would pass anything.
    auto gain = loadGain (sampleRate, blockSize);
    ASSERT_NE (gain, nullptr);
    // Opened after the load, so that the load's own allocations cannot satisfy the check.
    CountingScope scope;
    juce::MemoryBlock state;
    gain->getStateInformation (state);
    EXPECT_GT (scope.counts().allocations, 0);
}
TEST (GainHosted, TheFaceOpensAtItsSizeAndClosesWhileAudioRuns)
{
    auto gain = loadGain (sampleRate, blockSize);
    ASSERT_NE (gain, nullptr);
    // These two atomics are how the threads talk: running tells the audio thread to stop, and
    // blocks tells this thread how far the audio has come.
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            auto signal = noise (blockSize, 3);
            while (running.load())
            {
                render (*gain, signal, blockSize);
                ++blocks;
            }
        });
    for (int i = 0; i < 3; ++i)
    {
        const int before = blocks.load();
        // The editor is destroyed at the end of each turn while the audio thread is still
        // rendering, so opening and closing both overlap with processing, three times over.
        std::unique_ptr<juce::AudioProcessorEditor> editor (gain->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 933);
        EXPECT_EQ (editor->getHeight(), 700);
        // Closed only once audio went through it while it was open.
        EXPECT_TRUE (corvane::testing::pumpMessagesUntil ([&] { return blocks.load() > before + 2; }));
    }
    // Has to come before the join: the audio loop ends only when it reads false here.
    running = false;
    audio.join();
}
} // namespace
} // namespace corvane::gain::testing
