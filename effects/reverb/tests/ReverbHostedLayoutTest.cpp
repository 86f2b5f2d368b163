/*
 * Loads the built VST3 bundle under four bus layouts and checks which ones come up. A refused
 * layout must give a null instance and an error that contains an expected phrase. An accepted one
 * is set fully dry, prepared again and fed an impulse on every channel, which must come back at
 * the same sample and height.
 */
#include "testing/HostedPlugin.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane::reverb
{
namespace
{
using corvane::testing::HostedLayout;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

TEST (ReverbHostedLayouts, MonoAndStereoProcessAndSidechainLayoutsAreRefused)
{
    struct Case
    {
        const char* what;
        HostedLayout layout;
        const char* refusal; // null: accepted
    };
    const Case cases[] = {
        { "mono", HostedLayout::mono(), nullptr },
        { "stereo", HostedLayout::stereo(), nullptr },
        { "stereo with sidechain", HostedLayout::withSidechain (2), "\"Sidechain\"" },
        { "three channels", { 3, false }, "not 3" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        auto reverb =
            corvane::testing::tryLoadBundle (CORVANE_VST3_BUNDLE, sampleRate, blockSize, c.layout, error);
        if (c.refusal != nullptr)
        {
            EXPECT_EQ (reverb, nullptr);
            EXPECT_TRUE (error.contains (c.refusal)) << error;
            continue;
        }
        ASSERT_NE (reverb, nullptr) << error;
        EXPECT_EQ (reverb->getMainBusNumOutputChannels(), c.layout.channels);

        // Fully dry, an impulse comes out where it went in: the reported latency of 0 is the real one.
        corvane::testing::setPlain (*reverb, "mix", { 0.0f, 1.0f, 0.001f }, 0.0f);
        // Preparing again makes the dry mix hold from the first sample; without it a smoothed mix
        // could still be moving when the impulse arrives.
        reverb->releaseResources();
        reverb->prepareToPlay (sampleRate, blockSize);
        EXPECT_EQ (reverb->getLatencySamples(), 0);
        constexpr int length = 4 * blockSize;
        std::vector<std::vector<float>> signal ((size_t) c.layout.channels,
                                                std::vector<float> (length, 0.0f));
        std::vector<float*> pointers;
        for (auto& channel : signal)
        {
            // Sample 300 lies in the second block, at offset 300 - 256 = 44, so the check does not
            // rest on the first block alone. Its neighbours, 299 and 301, must stay silent.
            channel[300] = 1.0f;
            pointers.push_back (channel.data());
        }
        corvane::testing::render (*reverb, pointers.data(), c.layout.channels, length, blockSize);
        for (auto& channel : signal)
        {
            EXPECT_EQ (channel[300], 1.0f);
            EXPECT_EQ (channel[299], 0.0f);
            EXPECT_EQ (channel[301], 0.0f);
        }
    }
}
} // namespace
} // namespace corvane::reverb
