/*
 * Describes the bus compressor as data for a shared suite of host tests, then adds two tests of
 * its own on the loaded plug-in. busProduct() holds the expected parameters, ranges and latency
 * together with the values the suite is to use, and the suite is instantiated with that one
 * description. The two extra tests load an instance from the same description and check the bypass
 * delay and the editor's opening size.
 */
#include "effects/dynamics/bus/editor/BusEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

namespace corvane::bus
{
namespace
{
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;

const HostedProduct& busProduct()
{
    // Built once, on the first call, so the suite and both tests below share one description.
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Bus";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        p.latencySamples = 32;
        auto glue = P::number ("glue", "Glue", 0.0f, 1.0f, 0.001f, 0.5f, "%");
        glue.showsNumber = false; // shown in hundredths
        p.parameters = {
            P::number ("threshold", "Threshold", -36.0f, 0.0f, 0.001f, -12.0f, "dBFS"),
            P::number ("ratio", "Ratio", 1.5f, 4.0f, 0.001f, 2.0f, ":1"),
            glue,
            P::number ("output", "Output", -18.0f, 18.0f, 0.001f, 0.0f, "dB"),
            P::choice ("style", "Style", { "Clean", "Warm", "Punch" }, 1),
            P::onOff ("bypass", "Bypass", false),
        };
        p.changed = { { "threshold", -30.0f },
                      { "ratio", 4.0f },
                      { "glue", 0.9f },
                      { "output", 5.0f },
                      { "style", 2.0f } };
        p.donor = { { "ratio", 3.0f }, { "style", 0.0f } };
        p.foreignId = "threshold";
        p.foreignValue = -21.0f;
        p.phases = {
            {},
            { { "threshold", -36.0f }, { "ratio", 4.0f }, { "style", 0.0f } },
            { { "style", 2.0f }, { "glue", 0.0f }, { "output", 18.0f } },
            { { "bypass", 1.0f } },
            { { "bypass", 0.0f }, { "style", 1.0f }, { "output", -18.0f } },
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Bus, HostedProductTest, ::testing::Values (busProduct()));

TEST (BusHosted, TheBypassParameterDelaysTheAudioByItsLatency)
{
    const auto& p = busProduct();
    auto instance = p.load();
    ASSERT_NE (instance, nullptr);
    // A threshold of -36 and an output of -9 would change the level audibly, so the exact
    // comparison below fails if either still acts in bypass.
    p.apply (*instance, { { "threshold", -36.0f }, { "output", -9.0f }, { "bypass", 1.0f } });
    juce::AudioBuffer<float> buffer (2, p.blockSize);
    juce::Random random (11);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < p.blockSize; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    const auto dry = buffer;
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    // Frames 0 to 31 are the silence that fills the delay, and frame 32 must equal dry frame 0 bit
    // for bit.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < p.blockSize; ++i)
            ASSERT_EQ (buffer.getSample (c, i), i < 32 ? 0.0f : dry.getSample (c, i - 32)) << c << " " << i;
}
TEST (BusHosted, TheFaceOpensAtItsSizeAndClosesAgain)
{
    auto instance = busProduct().load();
    ASSERT_NE (instance, nullptr);
    // The editor is destroyed at the end of each pass, so the second pass has to build a new one
    // on the same instance.
    for (int i = 0; i < 2; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
    }
}
} // namespace
} // namespace corvane::bus
