/*
 * Describes the Transient plug-in as data and hands it to the shared hosted-product suite, then
 * adds two checks of its own on a loaded instance. The description holds the expected parameters
 * with their ranges and defaults, plus sets of values for the suite to use. The two tests take the
 * same description to load the product, so a parameter change has to be made in one table only.
 * Each of them asserts that loading succeeded before it touches the instance.
 */
#include "effects/dynamics/transient/editor/TransientEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

namespace corvane::transient
{
namespace
{
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;

const HostedProduct& transientProduct()
{
    // Built on the first call and shared from then on, by the suite and by both tests.
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        // Fixes the step at 0.01 for every number and keeps the scale linear unless a skew is
        // given, as the two times do.
        const auto number = [] (juce::String id, juce::String name, float minimum, float maximum,
                                float defaultValue, juce::String label, float skew = 1.0f)
        { return P::number (id, name, minimum, maximum, 0.01f, defaultValue, label, skew); };
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Transient";
        p.editorSize = { defaultEditorWidth, defaultEditorHeight };
        // The numeric limits are those the engine clamps to, except that the mix runs from 0 to
        // 100 here and from 0 to 1 in TransientSettings. Choices are addressed by index, so mode 2
        // is Punch.
        p.parameters = {
            number ("attack", "Attack", -24.0f, 24.0f, 0.0f, "dB"),
            number ("sustain", "Sustain", -24.0f, 24.0f, 0.0f, "dB"),
            number ("output", "Output", -24.0f, 24.0f, 0.0f, "dB"),
            P::onOff ("bypass", "Bypass", false),
            number ("sensitivity", "Sensitivity", -18.0f, 12.0f, 0.0f, "dB"),
            number ("mix", "Mix", 0.0f, 100.0f, 100.0f, "%"),
            number ("attackTime", "Attack time", 1.0f, 50.0f, 10.0f, "ms", 0.5f),
            number ("sustainTime", "Sustain time", 20.0f, 500.0f, 120.0f, "ms", 0.5f),
            P::choice ("mode", "Mode", { "Precise", "Smooth", "Punch" }, 0),
            P::choice ("listen", "Listen", { "Off", "Attack", "Sustain" }, 0),
            P::onOff ("link", "Link", false),
        };
        // Each value differs from its default, so a value that was lost cannot pass for one that
        // was kept.
        p.changed = {
            { "attack", 9.0f },        { "sustain", -7.5f }, { "output", -2.0f },
            { "sensitivity", 4.0f },   { "mix", 70.0f },     { "attackTime", 22.0f },
            { "sustainTime", 300.0f }, { "mode", 2.0f },     { "link", 1.0f },
        };
        p.donor = { { "sustain", 11.0f }, { "link", 1.0f } };
        p.foreignId = "attack";
        p.foreignValue = -13.0f;
        // The first phase changes nothing. The last one switches bypass and listen off explicitly,
        // since earlier phases turned them on.
        p.phases = {
            {},
            { { "attack", 24.0f }, { "sustain", -24.0f }, { "mode", 1.0f }, { "sensitivity", 12.0f } },
            { { "listen", 1.0f }, { "mix", 30.0f } },
            { { "listen", 2.0f }, { "attackTime", 1.0f }, { "sustainTime", 500.0f } },
            { { "bypass", 1.0f } },
            { { "bypass", 0.0f }, { "listen", 0.0f }, { "output", 24.0f } },
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Transient, HostedProductTest, ::testing::Values (transientProduct()));

TEST (TransientHosted, TheBypassParameterPassesTheAudioUnchanged)
{
    const auto& p = transientProduct();
    auto instance = p.load();
    ASSERT_NE (instance, nullptr);
    // Strong gains sit behind the bypass, so audio that still went through the shaping could not
    // match the input exactly.
    p.apply (*instance, { { "attack", 18.0f }, { "output", -9.0f }, { "bypass", 1.0f } });
    juce::AudioBuffer<float> buffer (2, p.blockSize);
    juce::Random random (11);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < p.blockSize; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    // processBlock overwrites the buffer, so the input is copied first, both for the comparison
    // and for the second run.
    const auto dry = buffer;
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < p.blockSize; ++i)
            ASSERT_EQ (buffer.getSample (c, i), dry.getSample (c, i)) << c << " " << i;

    p.apply (*instance, { { "bypass", 0.0f } });
    buffer = dry;
    instance->processBlock (buffer, midi);
    float largestChange = 0.0f;
    for (int i = 0; i < p.blockSize; ++i)
        largestChange = juce::jmax (largestChange, std::abs (buffer.getSample (0, i) - dry.getSample (0, i)));
    EXPECT_GT (largestChange, 0.05f) << "shaping again once the bypass is off";
}

TEST (TransientHosted, TheFaceOpensAtItsSizeAndClosesAgain)
{
    auto instance = transientProduct().load();
    ASSERT_NE (instance, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        // The pointer dies at the end of each round, before the instance does. The second round
        // therefore gets a new editor and shows that closing the first left the processor able to
        // open another.
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // The size is written as numbers, not as defaultEditorWidth and defaultEditorHeight, so a
        // new face size has to be confirmed here too.
        EXPECT_EQ (editor->getWidth(), 933);
        EXPECT_EQ (editor->getHeight(), 700);
    }
}
} // namespace
} // namespace corvane::transient
