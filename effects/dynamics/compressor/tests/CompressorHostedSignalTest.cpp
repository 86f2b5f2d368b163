#include "effects/dynamics/compressor/tests/HostedCompressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace corvane::compressor::testing
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

/** A signal whose every sample tells where it came from, so a delay reads off exactly. */
float sampleAt (long long index)
{
    return index < 0 ? 0.0f : (float) ((index % 1000) - 500) / 1000.0f;
}

/** Feeds the running signal through, block by block, remembering what went in. */
struct Feed
{
    juce::AudioPluginInstance& instance;
    long long position = 0;

    juce::AudioBuffer<float> block()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, sampleAt (position + i));
        juce::MidiBuffer midi;
        instance.processBlock (buffer, midi);
        position += blockSize;
        return buffer;
    }
};

TEST (CompressorHostedLatency, TheHostHearsOfANewLookaheadBeforeTheDelayMoves)
{
    auto compressor = loadCompressor (sampleRate, blockSize);
    ASSERT_NE (compressor, nullptr);
    // Bypassed, the output is the input delayed by the running lookahead alone.
    apply (*compressor, { { "bypass", 1.0f } });
    Feed feed { *compressor };
    auto first = feed.block();
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (first.getSample (0, i), sampleAt (i)) << i;

    apply (*compressor, { { "lookahead", 20.0f } });
    const auto published = feed.block(); // publishes the wanted 960; the delay stays at 0
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (published.getSample (1, i), sampleAt (blockSize + i)) << i;
    ASSERT_TRUE (
        corvane::testing::pumpMessagesUntil ([&] { return compressor->getLatencySamples() == 960; }));

    // The block after the report blends from the old delay to the new one over 240 samples.
    const long long start = feed.position;
    const auto blended = feed.block();
    for (int i = 0; i < blockSize; ++i)
    {
        const double fromOld = i < 240 ? (240.0 - i) / 240.0 : 0.0;
        const double expected = fromOld * sampleAt (start + i) + (1.0 - fromOld) * sampleAt (start + i - 960);
        ASSERT_NEAR (blended.getSample (0, i), expected, 1e-6) << i;
    }

    // Every later block hands the same lookahead again, which starts nothing: a plain 960-sample
    // delay.
    for (int round = 0; round < 3; ++round)
    {
        const auto from = feed.position;
        const auto block = feed.block();
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (block.getSample (0, i), sampleAt (from + i - 960)) << round << " " << i;
    }
    EXPECT_EQ (compressor->getLatencySamples(), 960);
}

TEST (CompressorHostedLatency, AnImpulseArrivesAfterTheReportedLatency)
{
    for (const float lookaheadMs : { 0.0f, 5.0f, 12.5f, 20.0f })
    {
        SCOPED_TRACE (lookaheadMs);
        auto compressor = loadCompressor (sampleRate, blockSize);
        ASSERT_NE (compressor, nullptr);
        // Far above the impulse, so nothing but the delay acts on it.
        apply (*compressor, { { "lookahead", lookaheadMs }, { "threshold", 0.0f }, { "ratio", 1.0f } });
        compressor->releaseResources();
        compressor->prepareToPlay (sampleRate, blockSize);
        // The host hears of the latency prepareToPlay reports from the message thread.
        const int latency = (int) std::lround (lookaheadMs * 48.0);
        EXPECT_TRUE (
            corvane::testing::pumpMessagesUntil ([&] { return compressor->getLatencySamples() == latency; }));
        corvane::testing::Stereo signal { std::vector<float> (4 * blockSize),
                                          std::vector<float> (4 * blockSize) };
        signal.left[0] = signal.right[0] = 0.5f;
        corvane::testing::render (*compressor, signal, blockSize);
        int loudest = 0;
        for (int i = 1; i < (int) signal.left.size(); ++i)
            if (std::abs (signal.left[(size_t) i]) > std::abs (signal.left[(size_t) loudest]))
                loudest = i;
        EXPECT_EQ (loudest, latency);
        EXPECT_NEAR (signal.left[(size_t) loudest], 0.5f, 1e-4f);
    }
}
TEST (CompressorHostedKey, TheSidechainKeysTheMainBusOnlyWhenExternal)
{
    // A quiet tone on the main bus, far below the threshold, and a loud one on the key bus.
    for (const bool external : { false, true })
    {
        SCOPED_TRACE (external);
        auto compressor =
            loadCompressor (sampleRate, blockSize, corvane::testing::HostedLayout::withSidechain (2));
        ASSERT_NE (compressor, nullptr);
        apply (*compressor, { { "external", external ? 1.0f : 0.0f },
                              { "threshold", -30.0f },
                              { "ratio", 20.0f },
                              { "knee", 0.0f } });
        constexpr int length = 40 * blockSize;
        std::vector<std::vector<float>> channels (4, std::vector<float> (length));
        for (int i = 0; i < length; ++i)
        {
            const float tone = (float) std::sin (0.07 * i);
            channels[0][(size_t) i] = channels[1][(size_t) i] = 0.01f * tone;
            channels[2][(size_t) i] = channels[3][(size_t) i] = 0.7f * tone;
        }
        float* pointers[] = { channels[0].data(), channels[1].data(), channels[2].data(),
                              channels[3].data() };
        corvane::testing::render (*compressor, pointers, 4, length, blockSize);
        float peak = 0.0f;
        for (int i = length - blockSize; i < length; ++i)
            peak = std::max (peak, std::abs (channels[0][(size_t) i]));
        const float changeDb = 20.0f * std::log10 (peak / 0.01f);
        if (external)
            EXPECT_LT (changeDb, -20.0f);
        else
            EXPECT_NEAR (changeDb, 0.0f, 0.05f);
    }
}
} // namespace
} // namespace corvane::compressor::testing
