/*
 * Loads the built VST3 bundle as a host would and checks it from outside. One description of the
 * product, built once, feeds both the parameterised hosted suite and the separate tests, which
 * take their block size and their way of loading and setting parameters from it. The separate
 * tests cover channel layouts, bypass, and the editor opening and closing while audio runs.
 */
#include "effects/width/editor/WidthEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::width
{
namespace
{
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;

const HostedProduct& widthProduct()
{
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Width";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        // Choices take an index as their default, so lowEnd 2 is Keep and mode 0 is Stereo.
        p.parameters = {
            P::number ("width", "Width", 0.0f, 200.0f, 0.001f, 100.0f, "%"),
            P::choice ("mode", "Mode", { "Stereo", "Mid-Side", "Natural" }, 0),
            P::number ("balance", "Balance", -100.0f, 100.0f, 0.001f, 0.0f, "%"),
            P::number ("bassFocus", "Bass focus", 20.0f, 500.0f, 0.001f, 120.0f, "Hz", 0.4f),
            P::choice ("lowEnd", "Low end", { "Mono", "Reduce", "Keep" }, 2),
            P::number ("output", "Output", -24.0f, 12.0f, 0.001f, 0.0f, "dB"),
            P::onOff ("monoCheck", "Mono check", false),
            P::onOff ("bypass", "Bypass", false),
        };
        // Each value differs from its parameter's default, so a value that fell back to the
        // default can be told apart. Choices are given by index: mode 2 is Natural, lowEnd 1 is
        // Reduce.
        p.changed = { { "width", 165.0f },     { "mode", 2.0f },   { "balance", -20.0f },
                      { "bassFocus", 230.0f }, { "lowEnd", 1.0f }, { "output", -4.5f } };
        // These differ both from the defaults and from the changed values above: width is 40 here,
        // against 100 and 165.
        p.donor = { { "width", 40.0f }, { "lowEnd", 0.0f } };
        p.foreignId = "width";
        p.foreignValue = 12.0f;
        p.phases = {
            {},
            { { "width", 0.0f }, { "mode", 1.0f }, { "balance", 60.0f } },
            { { "width", 190.0f }, { "mode", 2.0f }, { "lowEnd", 0.0f }, { "bassFocus", 400.0f } },
            { { "bypass", 1.0f } },
            { { "bypass", 0.0f }, { "monoCheck", 1.0f }, { "output", 6.0f } },
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Width, HostedProductTest, ::testing::Values (widthProduct()));

TEST (WidthHosted, MonoAndStereoProcessAndOtherLayoutsAreRefused)
{
    // Narrowed to the mid, a stereo impulse equal on both sides is unchanged; mono is never processed.
    corvane::testing::expectMonoAndStereoOnly (
        CORVANE_VST3_BUNDLE, widthProduct().sampleRate, widthProduct().blockSize,
        [] (juce::AudioPluginInstance& instance)
        {
            // The value is set before the instance is prepared again, so preparation already sees
            // width 0.
            widthProduct().apply (instance, { { "width", 0.0f } });
            instance.releaseResources();
            instance.prepareToPlay (widthProduct().sampleRate, widthProduct().blockSize);
        },
        [] (const std::vector<std::vector<float>>& channels)
        {
            // Equality is exact at every index, so delay fails too: one sample late would put 0.5
            // at 51 and 0 at 50.
            for (const auto& channel : channels)
                for (size_t i = 0; i < channel.size(); ++i)
                    ASSERT_EQ (channel[i], i == 50 ? 0.5f : 0.0f) << channels.size() << " at " << i;
        });
}

TEST (WidthHosted, HostBypassAndTheBypassParameterPassTheAudio)
{
    const auto& p = widthProduct();
    auto instance = p.load();
    ASSERT_NE (instance, nullptr);
    // Both values move the sound away from the input, so the later equality can only come from
    // bypass.
    p.apply (*instance, { { "width", 0.0f }, { "output", -6.0f } });
    const auto input = corvane::testing::noise (4 * p.blockSize, 3);
    auto changed = input;
    corvane::testing::render (*instance, changed, p.blockSize);
    EXPECT_NE (changed.left, input.left);
    // Bypass goes on without preparing again. The comparison starts at sample 0 of the next
    // render, so a fade still running there would fail it.
    p.setPlain (*instance, "bypass", 1.0f);
    auto passed = input;
    corvane::testing::render (*instance, passed, p.blockSize);
    EXPECT_EQ (passed.left, input.left);
    EXPECT_EQ (passed.right, input.right);
    // Setting the parameter by its id must show in the one the host is given as its bypass.
    EXPECT_EQ (instance->getBypassParameter()->getValue(), 1.0f);
}
TEST (WidthHosted, TheFaceOpensAtItsSizeWhileTheHostPlaysAndClosesAgain)
{
    const auto& p = widthProduct();
    auto instance = p.load();
    ASSERT_NE (instance, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        // The caller owns the editor. It is destroyed at the end of each round, before the
        // instance, so the next round creates a new one.
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // The size is written out here, while the description reads the editor's constants, so a
        // new default size must be changed here as well.
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
        // The host's audio keeps arriving while the face is open.
        auto signal = corvane::testing::noise (8 * p.blockSize, 5 + i);
        corvane::testing::render (*instance, signal, p.blockSize);
        EXPECT_TRUE (std::isfinite (signal.left.back()));
    }
}
} // namespace
} // namespace corvane::width
