/*
 * Tests the built VST3 bundle as a host loads it, rather than the classes linked in directly.
 * filterProduct() describes what the plug-in should look like from outside, and the shared
 * HostedProductTest suite runs on that description. The tests written out here use the same
 * description to load fresh instances and add what is particular to the filter: its editor size,
 * cutoff scale, bypass fade and channel layouts.
 */
#include "effects/filter/editor/FilterEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::filter
{
namespace
{
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;

// The description is built on the first call and then shared, so it is ready whether the suite's
// registration or a test asks first.
const HostedProduct& filterProduct()
{
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Filter";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        // The ids, names, ranges, defaults and order of choices must agree with the plug-in's own
        // parameters. Depth and Mix are in percent here, where FilterSettings holds them from 0 to
        // 1. The last argument of a choice is the index of its default, so Slope starts at 24
        // dB/oct.
        p.parameters = {
            P::number ("cutoff", "Cutoff", 20.0f, 20000.0f, 0.0f, 2400.0f, "Hz",
                       P::skewForCentre (20.0f, 20000.0f, 1000.0f)),
            P::number ("resonance", "Resonance", 0.5f, 4.0f, 0.0f, 0.7f, "Q"),
            P::number ("depth", "Depth", 0.0f, 100.0f, 0.01f, 0.0f),
            P::number ("mix", "Mix", 0.0f, 100.0f, 0.01f, 100.0f),
            P::choice ("type", "Type", { "Low Pass", "High Pass", "Band Pass", "Notch", "Peak", "All Pass" },
                       0),
            P::choice ("slope", "Slope", { "12 dB/oct", "24 dB/oct" }, 1),
            P::choice ("modulation", "Modulation", { "Off", "LFO", "Env", "Follow" }, 0),
            P::choice ("division", "Rate", { "1/16", "1/8", "1/4", "1/2", "1 bar" }, 2),
            P::onOff ("bypass", "Bypass", false),
            P::onOff ("modEnabled", "Modulation enabled", true),
            P::choice ("routing", "Routing", { "Main", "Parallel" }, 0),
        };
        // Every value here differs from its default above, so a setting that was lost or reset can
        // be told from one that was kept.
        p.changed = {
            { "cutoff", 700.0f },   { "resonance", 2.5f }, { "depth", 40.0f },
            { "mix", 70.0f },       { "type", 4.0f },      { "slope", 0.0f },
            { "modulation", 1.0f }, { "division", 1.0f },  { "routing", 1.0f },
        };
        p.donor = { { "resonance", 3.0f }, { "type", 2.0f } };
        p.foreignId = "resonance";
        p.foreignValue = 1.5f;
        // Taken with the default of Off, the sets cover all four modulation modes. The bypass is
        // turned on in one and off again in the next, so later settings are not hidden behind it.
        p.phases = {
            {},
            { { "modulation", 1.0f }, { "depth", 100.0f }, { "type", 3.0f } },
            { { "modulation", 2.0f }, { "slope", 0.0f }, { "routing", 1.0f } },
            { { "modulation", 3.0f }, { "modEnabled", 0.0f }, { "cutoff", 20000.0f } },
            { { "bypass", 1.0f } },
            { { "bypass", 0.0f }, { "type", 5.0f }, { "resonance", 4.0f } },
        };
        p.attachHost = corvane::testing::playingAt (100.0);
        return p;
    }();
    return product;
}

// The leading colons are needed: inside corvane, testing alone means corvane::testing and not
// GoogleTest's namespace.
INSTANTIATE_TEST_SUITE_P (Filter, HostedProductTest, ::testing::Values (filterProduct()));

TEST (FilterHosted, TheFaceOpensAtItsSizeAndClosesAgain)
{
    auto filter = filterProduct().load();
    ASSERT_NE (filter, nullptr);
    // The editor is destroyed at the end of each pass. The second pass therefore has to build a
    // new one, as JUCE hands back the existing editor while one is still open.
    for (int i = 0; i < 2; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (filter->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
    }
}

TEST (FilterHosted, TheMiddleOfTheCutoffsTravelIsOneKilohertz)
{
    auto filter = filterProduct().load();
    ASSERT_NE (filter, nullptr);
    // getFloatValue() reads only the number at the front, so the text has to be in hertz: "1.00
    // kHz" would be read as 1.
    EXPECT_NEAR (corvane::testing::findParameter (*filter, "cutoff")->getText (0.5f, 32).getFloatValue(),
                 1000.0f, 0.5f);
}

TEST (FilterHosted, TheHostsBypassFadesToTheDryInput)
{
    auto filter = filterProduct().load();
    ASSERT_NE (filter, nullptr);
    // 3 kHz is almost four octaves above this cutoff, so the filtered and the dry signal differ by
    // nearly the whole 0.5 of the sine.
    filterProduct().setPlain (*filter, "cutoff", 200.0f);
    auto* bypass = filter->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    const int length = 9600;
    std::vector<float> left ((size_t) length), right ((size_t) length);
    for (int i = 0; i < length; ++i)
        left[(size_t) i] = right[(size_t) i] =
            0.5f * (float) std::sin (2.0 * 3.14159265358979 * 3000.0 * i / 48000.0);
    const auto dry = left;
    float* channels[] = { left.data(), right.data() };
    // The first half of the buffer is rendered without bypass, and only its last 800 samples are
    // measured, after the start has died away.
    corvane::testing::render (*filter, channels, 2, 4800, 480);
    double filtered = 0.0;
    for (int i = 4000; i < 4800; ++i)
        filtered = std::max (filtered, (double) std::abs (left[(size_t) i]));
    EXPECT_LT (filtered, 0.05); // the low pass holds 3 kHz back

    bypass->setValueNotifyingHost (1.0f);
    // Going on in the same arrays keeps the sine unbroken across the change and lets one index
    // serve both left and dry.
    float* later[] = { left.data() + 4800, right.data() + 4800 };
    corvane::testing::render (*filter, later, 2, 4800, 480);
    // A span of 48 samples is 1 ms, three whole periods of 3 kHz, so the largest difference does
    // not depend on the phase.
    const auto residual = [&] (int from)
    {
        double largest = 0.0;
        for (int i = from; i < from + 48; ++i)
            largest = std::max (largest, (double) std::abs (left[(size_t) i] - dry[(size_t) i]));
        return largest;
    };
    // A fade, not a switch: most of the filtered part is still there 1 ms in; 50 ms in under 1 %
    // of it is left, and then the input passes.
    EXPECT_GT (residual (4800), 0.3);
    // 1 % of the sine's 0.5 is 0.005. The next check starts 90 ms after the change.
    EXPECT_LT (residual (4800 + 2400), 0.005);
    EXPECT_LT (residual (9600 - 480), 1e-4);
}
TEST (FilterHosted, MonoAndStereoAreTakenAndFiltered)
{
    // The empty setup function leaves the parameters at their defaults, which is what makes the
    // filter under test a low pass.
    corvane::testing::expectMonoAndStereoOnly (
        CORVANE_VST3_BUNDLE, 48000.0, 512, [] (juce::AudioPluginInstance&) {},
        [] (const std::vector<std::vector<float>>& channels)
        {
            // The 24 dB/oct low pass spreads the impulse: it no longer stands alone at sample 50.
            for (const auto& channel : channels)
            {
                EXPECT_LT (channel[50], 0.45f);
                EXPECT_GT (std::abs (channel[52]), 1e-3f);
            }
        });
}
} // namespace
} // namespace corvane::filter
