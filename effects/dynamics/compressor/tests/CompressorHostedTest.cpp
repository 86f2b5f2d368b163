/*
 * Runs the shared suite for hosted products on the compressor and adds checks on its tail, value
 * texts, bus layouts and saved state. Every test loads its own plugin instance and stops if that
 * fails, so none depends on what another left behind. The state test goes furthest: it saves a
 * changed instance, restores the bytes into a fresh one, then compares parameters and finally
 * rendered samples.
 */
#include "effects/dynamics/compressor/tests/HostedCompressor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::compressor::testing
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedProductTest;
using corvane::testing::HostedSettings;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The suite's cases are parameterised, so they run for the compressor only because this line hands
// them its product description.
INSTANTIATE_TEST_SUITE_P (Compressor, HostedProductTest, ::testing::Values (compressorProduct()));

TEST (CompressorHosted, TheHostIsToldATailOfTwentyMilliseconds)
{
    auto compressor = loadCompressor (sampleRate, blockSize);
    ASSERT_NE (compressor, nullptr);
    EXPECT_DOUBLE_EQ (compressor->getTailLengthSeconds(), 0.02);
}

TEST (CompressorHosted, ValueTextsShowTheStep)
{
    auto compressor = loadCompressor (sampleRate, blockSize);
    ASSERT_NE (compressor, nullptr);
    // The skews put these plain values at mid-travel; "slope" shows whole steps of 6.
    const std::tuple<const char*, float, const char*> shown[] = {
        { "threshold", 0.0f, "-80.00" }, { "threshold", 1.0f, "0.00" }, { "slope", 0.0f, "6" },
        { "slope", 0.43f, "24" },        { "slope", 1.0f, "48" },       { "mix", 0.5f, "50.00" },
    };
    // getText formats the normalised value it is given, so no parameter moves. Taken linearly,
    // 0.43 of the way from 6 to 48 is 6 + 0.43 * 42 = 24.06, which whole steps of 6 turn into
    // "24".
    for (const auto& [id, normalised, text] : shown)
        EXPECT_EQ (corvane::testing::findParameter (*compressor, id)->getText (normalised, 32), text) << id;
}

TEST (CompressorHosted, MainBusesMatchAndTheSidechainIsOptional)
{
    for (const auto layout : { HostedLayout::mono(), HostedLayout::stereo(), HostedLayout::withSidechain (1),
                               HostedLayout::withSidechain (2) })
    {
        SCOPED_TRACE (juce::String (layout.channels) + (layout.sidechain ? " with sidechain" : ""));
        auto compressor = loadCompressor (sampleRate, blockSize, layout);
        ASSERT_NE (compressor, nullptr);
        EXPECT_EQ (compressor->getMainBusNumOutputChannels(), layout.channels);
        // Input bus 1 is the sidechain. It exists in every layout, and without a key it is merely
        // disabled.
        EXPECT_EQ (compressor->getBus (true, 1)->isEnabled(), layout.sidechain);
    }

    auto compressor = loadCompressor (sampleRate, blockSize);
    ASSERT_NE (compressor, nullptr);
    compressor->releaseResources(); // a host changes buses only on a released instance
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    const auto off = juce::AudioChannelSet::disabled();
    struct Case
    {
        const char* what;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    };
    // Inputs are listed first, then outputs. The two mismatched cases switch the key off so that
    // only the main buses can cause the refusal. A disabled key bus still has its place in the
    // list; leaving it out, as in the last case, is refused.
    const Case cases[] = {
        { "stereo with a mono key", { { stereo, mono }, { stereo } }, true },
        { "mono with a stereo key", { { mono, stereo }, { mono } }, true },
        { "mono in, stereo out", { { mono, off }, { stereo } }, false },
        { "stereo in, mono out", { { stereo, off }, { mono } }, false },
        { "a third input bus", { { stereo, stereo, stereo }, { stereo } }, false },
        { "no key bus", { { stereo }, { stereo } }, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (compressor->checkBusesLayoutSupported (c.layout), c.accepted) << c.what;
        // This one applies the layout as well as judging it, so an accepted case is the state the
        // next case starts from.
        EXPECT_EQ (compressor->setBusesLayout (c.layout), c.accepted) << c.what;
    }
}

std::unique_ptr<juce::AudioPluginInstance> loadChanged()
{
    return compressorProduct().loadChanged();
}

/** Both from a fresh preparation give the same samples, which are not the noise that went in. */
void expectIdenticalOutput (juce::AudioPluginInstance& first, juce::AudioPluginInstance& second)
{
    // Renders 10 * 512 = 5120 samples, a little over 0.1 seconds.
    corvane::testing::expectIdenticalOutput (first, second, sampleRate, blockSize, 10 * blockSize);
}

TEST (CompressorHosted, SavedStateIsTheTreeAloneAndRestoresIdenticalOutput)
{
    auto original = loadChanged();
    ASSERT_NE (original, nullptr);
    const auto state = corvane::testing::saveState (*original);
    const corvane::testing::ComponentState parts (corvane::testing::componentStateOf (state));
    // Gives null for bytes that are not JUCE's binary form of XML, so the check below also proves
    // the format of the chunk.
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary (parts.chunk.getData(), (int) parts.chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));
    EXPECT_EQ (xml->getChildByName ("playback"), nullptr);
    // An exact count, so a new parameter or an extra section in the state fails here until the
    // number is updated.
    EXPECT_EQ (xml->getNumChildElements(), 21);

    auto restored = loadCompressor (sampleRate, blockSize);
    ASSERT_NE (restored, nullptr);
    corvane::testing::restoreState (*restored, state);
    // Parameters are compared before sound, so a value that was not restored is reported by itself
    // and not just as differing samples.
    corvane::testing::expectSameParameters (*restored, *original);
    expectIdenticalOutput (*original, *restored);
}

} // namespace
} // namespace corvane::compressor::testing
