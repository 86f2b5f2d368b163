/*
 * Loads the built VST3 bundle and tests it from outside, through its parameters, layouts, audio
 * and editor. One static description holds the product's identity, parameter ranges and sets of
 * values; it feeds the shared parameterised suite, and the cases below load fresh instances from
 * it. A case that needs its settings in force from the first sample sets them, releases the
 * resources and prepares again, because a running plug-in glides to new values.
 */
#include "effects/face/FaceConstruction.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace corvane::shimmer
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

const HostedProduct& shimmerProduct()
{
    // Built once, on the first call, and then shared by reference. The suite and the single cases
    // thus work from the same description.
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        const auto number = [] (juce::String id, juce::String name, float minimum, float maximum,
                                float defaultValue, float skew = 1.0f)
        { return P::number (id, name, minimum, maximum, 0.001f, defaultValue, {}, skew); };
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Shimmer";
        p.editorSize = { drawing::FaceWindow::defaultWidth, drawing::FaceWindow::defaultHeight };
        // Plain values in the units a host sees, so feedback and mix are percentages. The skews of
        // the two cuts put the geometric mean at half travel: for the low cut 20 + 980 * 0.5^(1 /
        // 0.3319) = 141.4 Hz, the root of 20 * 1000. A change to either range needs a new skew.
        p.parameters = {
            number ("interval", "Pitch interval", -12.0f, 12.0f, 12.0f),
            number ("feedback", "Feedback", 0.0f, 85.0f, 45.0f),
            number ("mix", "Mix", 0.0f, 100.0f, 40.0f),
            number ("decay", "Decay", 0.1f, 8.0f, 4.0f),
            number ("lowCut", "Low cut", 20.0f, 1000.0f, 120.0f, 0.331921607f),
            number ("highCut", "High cut", 1000.0f, 20000.0f, 12000.0f, 0.407813042f),
            number ("damping", "Damping", 0.0f, 1.0f, 0.35f),
            number ("rate", "Rate", 0.02f, 5.0f, 0.25f),
            number ("depth", "Depth", 0.0f, 1.0f, 0.2f),
            number ("diffusion", "Diffusion", 0.0f, 1.0f, 0.65f),
            number ("output", "Level", -18.0f, 6.0f, 0.0f),
            P::choice ("algorithm", "Algorithm", { "Shimmer", "Octave", "Fifth", "Air", "Reverse" }, 0),
            P::onOff ("modulation", "Modulation", true),
            P::onOff ("bypass", "Bypass", false),
        };
        // Each value differs from the default above, so a parameter that fails to take its value
        // cannot go unnoticed by happening to match. Bypass is left out.
        p.changed = {
            { "interval", 7.0f },   { "feedback", 70.0f },  { "mix", 80.0f },    { "decay", 2.5f },
            { "lowCut", 300.0f },   { "highCut", 6000.0f }, { "damping", 0.6f }, { "rate", 1.5f },
            { "depth", 0.8f },      { "diffusion", 0.3f },  { "output", -4.0f }, { "algorithm", 2.0f },
            { "modulation", 0.0f },
        };
        p.donor = { { "mix", 70.0f }, { "algorithm", 4.0f } };
        p.foreignId = "mix";
        p.foreignValue = 12.0f;
        // Algorithms are given by their index in the choice list, from 0 for Shimmer to 4 for
        // Reverse. The sets start from no change at all and then go to the ends of ranges: most
        // feedback with longest decay, lowest interval, shortest decay and finally bypass.
        p.phases = {
            {},
            { { "algorithm", 1.0f }, { "feedback", 85.0f }, { "decay", 8.0f } },
            { { "algorithm", 3.0f }, { "modulation", 0.0f }, { "interval", -12.0f } },
            { { "algorithm", 4.0f }, { "decay", 0.1f } },
            { { "bypass", 1.0f }, { "algorithm", 0.0f } },
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Shimmer, HostedProductTest, ::testing::Values (shimmerProduct()));

TEST (ShimmerHosted, CutsReadTheirGeometricMeansAtMidTravelAndTheTailLastsAMinute)
{
    auto shimmer = shimmerProduct().load();
    ASSERT_NE (shimmer, nullptr);
    // The text is read back as a number, so this covers the skewed range and the display together.
    EXPECT_NEAR (corvane::testing::findParameter (*shimmer, "lowCut")->getText (0.5f, 32).getFloatValue(),
                 141.42f, 0.01f);
    EXPECT_NEAR (corvane::testing::findParameter (*shimmer, "highCut")->getText (0.5f, 32).getFloatValue(),
                 4472.1f, 0.1f);
    EXPECT_EQ (corvane::testing::findParameter (*shimmer, "feedback")->getText (1.0f, 32).getFloatValue(),
               85.0f);
    // The same minute after which the engine, given silence, has faded its tail out and sleeps.
    EXPECT_DOUBLE_EQ (shimmer->getTailLengthSeconds(), 60.0);
    EXPECT_EQ (shimmer->getBypassParameter(), corvane::testing::findParameter (*shimmer, "bypass"));
}

TEST (ShimmerHosted, MonoAndStereoProcessAndOtherLayoutsAreRefused)
{
    for (const auto& layout : { HostedLayout::mono(), HostedLayout::stereo() })
    {
        auto shimmer = shimmerProduct().load (layout);
        ASSERT_NE (shimmer, nullptr) << layout.channels;
        shimmerProduct().setPlain (*shimmer, "mix", 100.0f);
        shimmer->releaseResources();
        shimmer->prepareToPlay (sampleRate, blockSize); // all wet from the first sample, without a glide
        std::vector<std::vector<float>> signal ((size_t) layout.channels, std::vector<float> (4 * blockSize));
        std::vector<float*> pointers;
        for (auto& channel : signal)
        {
            // An impulse on the first sample of each channel, followed by silence up to the end of
            // the fourth block.
            channel[0] = 1.0f;
            pointers.push_back (channel.data());
        }
        corvane::testing::render (*shimmer, pointers.data(), layout.channels, 4 * blockSize, blockSize);
        // All wet: the impulse is gone from where it went in and comes back as a tail.
        double tail = 0.0;
        for (const auto& channel : signal)
            for (const float x : channel)
            {
                ASSERT_TRUE (std::isfinite (x));
                tail += x * x;
            }
        // A dry path would return the impulse here at full height, 1.0.
        EXPECT_LT (std::abs (signal[0][0]), 0.5f) << layout.channels;
        EXPECT_GT (tail, 1e-6) << layout.channels;
    }
    // A sidechain beside the stereo pair and a main bus of three channels must both be turned down
    // while loading, so no instance may come back.
    for (const auto& layout : { HostedLayout::withSidechain (2), HostedLayout { 3, false } })
    {
        juce::String error;
        EXPECT_EQ (
            corvane::testing::tryLoadBundle (CORVANE_VST3_BUNDLE, sampleRate, blockSize, layout, error),
            nullptr)
            << layout.channels;
    }
}

TEST (ShimmerHosted, BypassPassesTheInputSampleForSample)
{
    auto shimmer = shimmerProduct().load();
    ASSERT_NE (shimmer, nullptr);
    // The wet mix and the 6 dB cut would change the samples if bypass let either through.
    // Comparing whole vectors also catches a shift by even one sample.
    shimmerProduct().apply (*shimmer, { { "mix", 100.0f }, { "output", -6.0f }, { "bypass", 1.0f } });
    const auto input = corvane::testing::noise (4 * blockSize, 7);
    auto output = input;
    corvane::testing::render (*shimmer, output, blockSize);
    EXPECT_EQ (output.left, input.left);
    EXPECT_EQ (output.right, input.right);
}

TEST (ShimmerHosted, AnOctaveIntervalPutsASteadyToneAnOctaveUp)
{
    auto shimmer = shimmerProduct().load();
    ASSERT_NE (shimmer, nullptr);
    shimmerProduct().apply (*shimmer, { { "interval", 12.0f }, { "mix", 100.0f }, { "modulation", 0.0f } });
    shimmer->releaseResources();
    shimmer->prepareToPlay (sampleRate, blockSize); // the settings in force from the first sample
    // Two seconds to settle, then a window of 16384 samples with bins 2.93 Hz wide.
    constexpr int n = 16384, settle = 96000;
    constexpr double pi = 3.14159265358979323846;
    corvane::testing::Stereo signal { std::vector<float> (settle + n), std::vector<float> (settle + n) };
    for (int i = 0; i < settle + n; ++i)
        signal.left[(size_t) i] = signal.right[(size_t) i] =
            (float) (0.3 * std::sin (2.0 * pi * 220.0 * i / sampleRate));
    corvane::testing::render (*shimmer, signal, blockSize);

    // The Hann-windowed spectrum of the settled left channel at bin k, k * rate / n Hz.
    const auto level = [&] (int k)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double x = signal.left[(size_t) (settle + i)] * (0.5 - 0.5 * std::cos (2.0 * pi * i / n));
            re += x * std::cos (2.0 * pi * k * i / n);
            im -= x * std::sin (2.0 * pi * k * i / n);
        }
        return std::hypot (re, im);
    };
    const double binWidth = sampleRate / n;
    // The first pass, between the tone itself (reverberated unshifted) and its twelfth.
    int loudest = (int) (300.0 / binWidth);
    double loudestLevel = level (loudest);
    // Stopping short of 660 Hz keeps the twelfth out of the search, and starting near 300 Hz keeps
    // out the 220 Hz tone, which could otherwise win as the loudest line.
    for (int k = loudest + 1; k * binWidth < 660.0; ++k)
        if (const double l = level (k); l > loudestLevel)
        {
            loudest = k;
            loudestLevel = l;
        }
    EXPECT_NEAR (loudest * binWidth, 440.0, 4.4);
    // At -20 dB a stray has at most a tenth of the octave's amplitude. 420 and 470 Hz lie 7 and 10
    // bins from the octave's bin 150, beyond the two bins that a Hann line spreads to either side.
    for (const double hz : { 420.0, 470.0 }) // where blindly jumping heads put it
        EXPECT_LT (20.0 * std::log10 (level ((int) std::lround (hz / binWidth)) / loudestLevel), -20.0) << hz;
}

TEST (ShimmerHosted, TheFaceOpensAtItsSizeAndClosesAgain)
{
    auto shimmer = shimmerProduct().load();
    ASSERT_NE (shimmer, nullptr);
    // The second round shows that closing leaves the plug-in able to open again. The editor is
    // destroyed at the end of each round, as it must be before the next is created and before the
    // plug-in itself goes.
    for (int i = 0; i < 2; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (shimmer->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
    }
}
} // namespace
} // namespace corvane::shimmer
