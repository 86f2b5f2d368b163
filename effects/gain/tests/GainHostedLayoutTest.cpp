/*
 * Loads the built plug-in bundle as a host would and checks which bus layouts it takes, that its
 * gain works in them, and that a state moves between layouts. Output is judged only after a steady
 * signal has run long enough to settle.
 */
#include "effects/gain/tests/HostedGain.h"
#include "testing/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::gain::testing
{
namespace
{
using corvane::testing::HostedLayout;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** The last output sample of each channel after a steady input of 0.5 over enough blocks to settle. */
std::vector<float> settledOutput (juce::AudioPluginInstance& instance, int channels)
{
    // Eight blocks of 256 are 2048 samples, about 43 ms at this rate, which gives smoothed
    // parameters time to arrive.
    constexpr int length = 8 * blockSize;
    std::vector<std::vector<float>> signal ((size_t) channels, std::vector<float> ((size_t) length, 0.5f));
    std::vector<float*> pointers;
    // The pointers are taken once the vectors have their final size, since growing one would move
    // its samples. The render writes its output over the input.
    for (auto& channel : signal)
        pointers.push_back (channel.data());
    corvane::testing::render (instance, pointers.data(), channels, length, blockSize);
    std::vector<float> last;
    for (auto& channel : signal)
        last.push_back (channel.back());
    return last;
}

// A refused layout must give both a null instance and an error that names the cause, so a bundle
// that fails to load for another reason does not pass as a refusal.
TEST (GainHostedLayouts, MonoAndStereoProcessAndSidechainLayoutsAreRefused)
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
        { "mono with sidechain", HostedLayout::withSidechain (1), "\"Sidechain\"" },
        { "stereo with sidechain", HostedLayout::withSidechain (2), "\"Sidechain\"" },
        { "three channels", { 3, false }, "not 3" },
    };
    for (const auto& c : cases)
    {
        juce::String error;
        auto gain =
            corvane::testing::tryLoadBundle (CORVANE_GAIN_BUNDLE, sampleRate, blockSize, c.layout, error);
        if (c.refusal != nullptr)
        {
            EXPECT_EQ (gain, nullptr) << c.what;
            EXPECT_TRUE (error.contains (c.refusal)) << c.what << ": " << error;
            // There is no instance to go on with after a refusal.
            continue;
        }
        ASSERT_NE (gain, nullptr) << c.what << ": " << error;
        EXPECT_EQ (gain->getMainBusNumInputChannels(), c.layout.channels) << c.what;
        EXPECT_EQ (gain->getMainBusNumOutputChannels(), c.layout.channels) << c.what;

        // Measured at the default gain and used as the reference, so the check does not depend on
        // the plug-in's absolute output level.
        const auto unity = settledOutput (*gain, c.layout.channels);
        setPlain (*gain, "gain", -20.0f);
        const auto quieter = settledOutput (*gain, c.layout.channels);
        for (size_t channel = 0; channel < unity.size(); ++channel)
        {
            // Keeps the division below away from zero. A silent channel stops the test here
            // instead of giving a meaningless ratio.
            ASSERT_GT (std::abs (unity[channel]), 0.1f) << c.what << ", channel " << channel;
            // -20 dB is a factor of 10^(-20 / 20) = 0.1, whatever the layout.
            EXPECT_NEAR (quieter[channel] / unity[channel], 0.1f, 1e-3f) << c.what << ", channel " << channel;
        }
    }
}

TEST (GainHostedLayouts, StateSavedInStereoRestoresInMono)
{
    auto stereo =
        corvane::testing::loadBundle (CORVANE_GAIN_BUNDLE, sampleRate, blockSize, HostedLayout::stereo());
    auto mono =
        corvane::testing::loadBundle (CORVANE_GAIN_BUNDLE, sampleRate, blockSize, HostedLayout::mono());
    ASSERT_NE (stereo, nullptr);
    ASSERT_NE (mono, nullptr);
    // Both values differ from what the mono instance starts with, so a restore that did nothing
    // would show.
    setPlain (*stereo, "gain", -9.0f);
    setPlain (*stereo, "width", 40.0f);
    settledOutput (*stereo, 2); // the plug-in takes the values in with a block

    corvane::testing::restoreState (*mono, corvane::testing::saveState (*stereo));
    // The values compared are normalised to 0 to 1, so the tolerance of 1e-6 is a fraction of each
    // parameter's whole range, not decibels or per cent.
    for (const char* id : { "gain", "width" })
        EXPECT_NEAR (findParameter (*mono, id)->getValue(), findParameter (*stereo, id)->getValue(), 1e-6)
            << id;
}
} // namespace
} // namespace corvane::gain::testing
