/*
 * Loads the Limiter as a hosted plugin and checks what a host sees of it: category, tail,
 * parameter texts, bus layouts, latency and editor. The suite shared by hosted products runs
 * first, fed with limiterProduct(), and the same product description supplies the parameter ids
 * for the text check. Tests that need an instance load their own, so no parameter change carries
 * over.
 */
#include "effects/dynamics/limiter/tests/HostedLimiter.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::limiter::testing
{
namespace
{
using corvane::testing::HostedProductTest;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

INSTANTIATE_TEST_SUITE_P (Limiter, HostedProductTest, ::testing::Values (limiterProduct()));

TEST (LimiterHosted, ItsCategoryIsFxAndItsTailTheLookaheadAndAMillisecond)
{
    auto limiter = loadLimiter (sampleRate, blockSize);
    ASSERT_NE (limiter, nullptr);
    EXPECT_EQ (limiter->getPluginDescription().category, "Fx");
    EXPECT_NEAR (limiter->getTailLengthSeconds(), 0.006, 1e-9);
}

TEST (LimiterHosted, EveryTextTheHostShowsReadsBack)
{
    auto limiter = loadLimiter (sampleRate, blockSize);
    ASSERT_NE (limiter, nullptr);
    for (const auto& spec : limiterProduct().parameters)
    {
        SCOPED_TRACE (spec.id);
        auto* parameter = corvane::testing::findParameter (*limiter, spec.id);
        ASSERT_NE (parameter, nullptr);
        for (float normalised : { 0.0f, 0.013f, 0.37f, 0.5f, 0.999f, 1.0f })
        {
            const auto text = parameter->getText (normalised, 64);
            // Compares text with text because display rounding can lose digits: the value read
            // back may differ from the one shown, but must print the same.
            EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 64), text) << normalised;
        }
    }
    EXPECT_EQ (corvane::testing::findParameter (*limiter, "ceiling")->getText (0.5f, 32), "-12.00");
}

TEST (LimiterHosted, MonoAndStereoOnlyWithTheLookaheadAsLatency)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        corvane::testing::expectMonoAndStereoOnly (
            CORVANE_VST3_BUNDLE, rate, 300, [] (juce::AudioPluginInstance&) {},
            [rate] (const std::vector<std::vector<float>>& channels)
            {
                // Rounds to whole samples: 44100 * 0.005 = 220.5 gives 221, so there sample 270
                // must still be zero and sample 271 must carry the full 0.5.
                const int latency = (int) std::lround (rate * 0.005);
                for (const auto& channel : channels)
                {
                    EXPECT_FLOAT_EQ (channel[(size_t) (50 + latency)], 0.5f) << rate;
                    EXPECT_EQ (channel[(size_t) (49 + latency)], 0.0f) << rate;
                }
            });
}

TEST (LimiterHosted, TheFaceOpensAtItsSizeAndClosesAgain)
{
    auto limiter = loadLimiter (sampleRate, blockSize);
    ASSERT_NE (limiter, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        // The editor is destroyed at the end of each pass, before the next is requested and while
        // its processor still lives.
        std::unique_ptr<juce::AudioProcessorEditor> editor (limiter->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
    }
}
} // namespace
} // namespace corvane::limiter::testing
