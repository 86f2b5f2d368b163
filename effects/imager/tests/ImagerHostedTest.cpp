/*
 * Describes the built VST3 bundle as data and checks it through JUCE's hosting classes. One table
 * holds the parameters, a set of changed values, sample rates and phases, and the shared
 * HostedProductTest suite is instantiated with it. The tests that follow cover what the table does
 * not express: text that reads back, mono handling and bypass. They set values in plain units
 * through the same table, then examine the text or the samples that come back.
 */
#include "effects/imager/editor/ImagerEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::imager
{
namespace
{
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;
using corvane::testing::HostedSettings;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

const HostedProduct& imagerProduct()
{
    // Built on the first call and shared from then on, so the suite and the helpers below work
    // from one description.
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        // Gives the numeric parameters a common 0.001f after their range; skew stays 1 unless
        // passed, as the crossovers do with 0.5.
        const auto number = [] (juce::String id, juce::String name, float minimum, float maximum,
                                float defaultValue, juce::String label, float skew = 1.0f)
        { return P::number (id, name, minimum, maximum, 0.001f, defaultValue, label, skew); };
        const juce::StringArray bands { "Low", "Low-Mid", "High-Mid", "High" };
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Imager";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        p.parameters = { P::choice ("mode", "Mode", { "Multi-Band", "Tilt", "Mid / Side", "Pan Law" }, 0) };
        // Ids count from one while b counts from zero: b = 0 gives "width1" with the name "Low
        // width".
        for (int b = 0; b < 4; ++b)
            p.parameters.push_back (
                number ("width" + juce::String (b + 1), bands[b] + " width", -200, 200, 100, "%"));
        for (const char* stem : { "solo", "link" })
            for (int b = 0; b < 4; ++b)
                p.parameters.push_back (P::onOff (stem + juce::String (b + 1), bands[b] + " " + stem, false));
        // Neighbouring crossover ranges overlap, so a host can set them out of order: 400 Hz for
        // xover1 with 300 Hz for xover2 is within range.
        p.parameters.push_back (number ("xover1", "Low crossover", 40, 400, 120, "Hz", 0.5f));
        p.parameters.push_back (number ("xover2", "Mid crossover", 300, 4000, 1200, "Hz", 0.5f));
        p.parameters.push_back (number ("xover3", "High crossover", 2000, 16000, 8000, "Hz", 0.5f));
        p.parameters.push_back (number ("output", "Output", -24, 12, 0, "dB"));
        p.parameters.push_back (P::onOff ("monoCheck", "Mono check", false));
        p.parameters.push_back (P::choice ("scope", "Scope view", { "Lissajous", "Polar", "L / R" }, 0));
        p.parameters.push_back (P::onOff ("bypass", "Bypass", false));
        // Choices are given by zero-based index, so mode 3 is "Pan Law" and scope 1 is "Polar".
        p.changed = { { "mode", 3.0f },    { "width1", 20.0f },   { "width3", 170.0f },
                      { "solo2", 0.0f },   { "xover1", 200.0f },  { "xover3", 5000.0f },
                      { "output", -4.5f }, { "monoCheck", 0.0f }, { "scope", 1.0f },
                      { "link2", 1.0f } };
        p.foreignId = "width2";
        p.foreignValue = 150.0f;
        p.finiteRates = { 22050.0, 44100.0, 96000.0, 192000.0 };
        p.phases = {
            {},
            { { "width1", 0.0f }, { "width3", 180.0f }, { "mode", 2.0f } },
            { { "solo2", 1.0f }, { "monoCheck", 1.0f }, { "xover2", 3000.0f } },
            { { "output", 6.0f }, { "mode", 1.0f } },
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Imager, HostedProductTest, ::testing::Values (imagerProduct()));

std::unique_ptr<juce::AudioPluginInstance> loadImager()
{
    // The caller owns the instance; the tests assert that it isn't null before using it.
    return imagerProduct().load();
}

void setPlain (juce::AudioPluginInstance& instance, const juce::String& id, float value)
{
    imagerProduct().setPlain (instance, id, value);
}

void apply (juce::AudioPluginInstance& instance, const HostedSettings& settings)
{
    imagerProduct().apply (instance, settings);
}

TEST (ImagerHosted, EveryTextTheHostShowsReadsBack)
{
    auto imager = loadImager();
    ASSERT_NE (imager, nullptr);
    for (const auto& spec : imagerProduct().parameters)
    {
        auto* parameter = corvane::testing::findParameter (*imager, spec.id);
        // Compares text with text, not value with value, because the shown text may round: a
        // position such as 0.013 need not come back exactly, but its text must.
        for (float normalised : { 0.0f, 0.013f, 0.37f, 0.5f, 0.61f, 0.999f, 1.0f })
        {
            const auto text = parameter->getText (normalised, 64);
            EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 64), text)
                << spec.id << " at " << normalised;
        }
    }
}

TEST (ImagerHosted, MonoAndStereoProcessAndOtherLayoutsAreRefused)
{
    // Mono runs as two equal channels: with every band at 0 % nothing is lost, only all-passed.
    corvane::testing::expectMonoAndStereoOnly (
        CORVANE_VST3_BUNDLE, sampleRate, blockSize,
        [] (juce::AudioPluginInstance& imager)
        {
            apply (imager,
                   { { "width1", 0.0f }, { "width2", 0.0f }, { "width3", 0.0f }, { "width4", 0.0f } });
            imager.releaseResources();
            imager.prepareToPlay (sampleRate, blockSize); // at these widths from the first sample
        },
        [] (const std::vector<std::vector<float>>& channels)
        {
            for (const auto& channel : channels)
            {
                // An all-pass spreads an impulse over time but keeps its energy, so the sum is
                // checked instead of single samples: 0.5 * 0.5 = 0.25.
                double energy = 0.0;
                for (const float x : channel)
                {
                    ASSERT_TRUE (std::isfinite (x));
                    energy += (double) x * x;
                }
                EXPECT_NEAR (energy, 0.25, 0.005) << channels.size(); // an all-passed half-scale impulse
            }
        });
}

TEST (ImagerHosted, BypassPassesTheAudio)
{
    auto imager = loadImager();
    ASSERT_NE (imager, nullptr);
    apply (*imager, { { "width1", 0.0f }, { "width4", 200.0f }, { "output", -6.0f } });
    // The second declarator keeps an untouched copy of the noise to compare with and to render
    // again.
    auto changed = corvane::testing::noise (4 * blockSize, 3), input = changed;
    corvane::testing::render (*imager, changed, blockSize);
    // Shows that these settings do alter the audio; otherwise the equality after switching bypass
    // on would prove nothing.
    EXPECT_NE (changed.left, input.left);
    setPlain (*imager, "bypass", 1.0f);
    auto passed = input;
    corvane::testing::render (*imager, passed, blockSize);
    EXPECT_EQ (passed.left, input.left);
    EXPECT_EQ (passed.right, input.right);
}

} // namespace
} // namespace corvane::imager
