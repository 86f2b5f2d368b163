/*
 * Loads the built VST3 bundle as a host would and checks it against one description of the
 * expected product. chorusProduct() builds that description once; the shared HostedProductTest
 * suite takes it as its parameter, and the tests here load their own instances through it. Ids,
 * ranges, steps and defaults are written out as literals rather than read from the plug-in, so a
 * change to a parameter there has to be matched by hand in this table.
 */
#include "effects/chorus/editor/ChorusEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::chorus
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;

/** A host's transport with a tempo, for the synced phases. */
struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        // With the default division of 1/4 this tempo makes a synced LFO run at 90 / 60 = 1.5 Hz.
        // Position fields that are not set here stay empty, so a reader has to cope without them.
        info.setBpm (90.0);
        info.setIsPlaying (true);
        return info;
    }
};

const HostedProduct& chorusProduct()
{
    // Built on the first call, whether that comes from the suite's instantiation or from a test,
    // and kept until the program ends, so the returned reference stays valid.
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        // JUCE maps a travel p to minimum + (maximum - minimum) * p^(1 / skew). Solving that for
        // 3000 Hz at p = 0.5 gives log (0.5) / log (2500 / 19500), about 0.337.
        const auto toneSkew = (float) (std::log (0.5) / std::log ((3000.0 - 500.0) / (20000.0 - 500.0)));
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Chorus";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        // The order matters for one entry: voices is reached below as parameters[5]. Inserting
        // another parameter ahead of it would switch off the number check for the wrong one.
        p.parameters = {
            P::number ("rate", "Rate", 0.05f, 8.0f, 0.001f, 0.6f, "Hz"),
            P::number ("depth", "Depth", 0.0f, 10.0f, 0.001f, 3.0f, "ms"),
            P::number ("delay", "Delay", 1.0f, 30.0f, 0.001f, 12.0f, "ms"),
            P::number ("spread", "Spread", 0.0f, 100.0f, 0.001f, 75.0f, "%"),
            P::number ("mix", "Mix", 0.0f, 100.0f, 0.001f, 50.0f, "%"),
            P::number ("voices", "Voices", 1.0f, 8.0f, 1.0f, 3.0f),
            P::number ("feedback", "Feedback", -95.0f, 95.0f, 0.5f, 0.0f, "%"),
            P::number ("stereoWidth", "Stereo Width", 0.0f, 200.0f, 0.5f, 100.0f, "%"),
            P::number ("tone", "Tone", 500.0f, 20000.0f, 1.0f, 20000.0f, "Hz", toneSkew),
            P::number ("input", "Input", -24.0f, 24.0f, 0.25f, 0.0f, "dB"),
            P::number ("output", "Output", -24.0f, 24.0f, 0.25f, 0.0f, "dB"),
            P::number ("phase", "Phase", 0.0f, 360.0f, 1.0f, 90.0f, "deg"),
            P::number ("eqLow", "Output EQ Low", -12.0f, 12.0f, 0.25f, 0.0f, "dB"),
            P::number ("eqMid", "Output EQ Mid", -12.0f, 12.0f, 0.25f, 0.0f, "dB"),
            P::number ("eqHigh", "Output EQ High", -12.0f, 12.0f, 0.25f, 0.0f, "dB"),
            P::number ("colour", "Character colour", 0.0f, 100.0f, 1.0f, 0.0f, "%"),
            P::choice ("shape", "LFO Shape", { "Sine", "Triangle", "Square", "Random" }, 0),
            P::choice ("character", "Character", { "Clean", "Warm", "Vintage", "Shimmer" }, 0),
            P::onOff ("sync", "Tempo sync", false),
            P::choice ("division", "Tempo", { "1/8", "1/4", "1/2", "1/1", "2/1" }, 1),
            P::onOff ("bypass", "Bypass", false),
        };
        // An integer's middle of the travel lies between two counts, which the framework rounds its
        // own way; its texts are still checked to read back exactly.
        p.parameters[5].showsNumber = false;
        // Values are in plain units, and choices are given by index, so character 2 is Vintage and
        // division 3 is 1/1. Each one differs from its default above; a value equal to the default
        // could not show whether it had been kept or lost.
        p.changed = {
            { "rate", 2.5f },      { "depth", 6.0f },    { "delay", 20.0f },    { "spread", 40.0f },
            { "mix", 70.0f },      { "voices", 6.0f },   { "feedback", 35.0f }, { "stereoWidth", 150.0f },
            { "tone", 7000.0f },   { "input", -3.0f },   { "output", 2.0f },    { "phase", 180.0f },
            { "eqLow", 3.0f },     { "eqHigh", -2.0f },  { "colour", 50.0f },   { "shape", 1.0f },
            { "character", 2.0f }, { "division", 3.0f },
        };
        // Depth has a different value in each role: 3 by default, 6 when changed, 4 from the donor
        // and 7 as the foreign value. Whichever one turns up tells where it came from, so keep
        // them distinct.
        p.donor = { { "depth", 4.0f }, { "voices", 2.0f } };
        p.foreignId = "depth";
        p.foreignValue = 7.0f;
        // The second phase puts heavy load on the delay lines with the full 8 voices and 90 %
        // feedback, and the third is the one that needs the play head's tempo. The last two switch
        // bypass on and then off again.
        p.phases = {
            {},
            { { "voices", 8.0f }, { "feedback", 90.0f }, { "shape", 3.0f }, { "character", 3.0f } },
            { { "sync", 1.0f }, { "eqMid", 6.0f }, { "tone", 900.0f }, { "stereoWidth", 0.0f } },
            { { "bypass", 1.0f } },
            { { "bypass", 0.0f }, { "output", 6.0f }, { "shape", 2.0f } },
        };
        p.attachHost = [] (juce::AudioPluginInstance& instance)
        {
            // The instance keeps a bare pointer to the play head, so the object has to outlive
            // this call. It holds no state, which lets several instances share it.
            static TestPlayHead head;
            instance.setPlayHead (&head);
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Chorus, HostedProductTest, ::testing::Values (chorusProduct()));

TEST (ChorusHosted, TheToneSkewPutsThreeKilohertzAtTheMiddleOfTheTravel)
{
    auto chorus = chorusProduct().load();
    ASSERT_NE (chorus, nullptr);
    // Half the travel is 500 + 19500 * 0.5^(1 / 0.337), about 3000 Hz, with one 1 Hz step of
    // tolerance. The text comes from the loaded plug-in, so this tests its own skew and not the
    // one computed in the table.
    EXPECT_NEAR (corvane::testing::findParameter (*chorus, "tone")->getText (0.5f, 32).getFloatValue(),
                 3000.0f, 1.0f);
}

TEST (ChorusHosted, EveryNumberMovesInItsOwnSteps)
{
    auto chorus = chorusProduct().load();
    ASSERT_NE (chorus, nullptr);
    for (const auto& spec : chorusProduct().parameters)
    {
        if (spec.isChoice())
            continue;
        // A value between two steps shows as one of them.
        auto* parameter = corvane::testing::findParameter (*chorus, spec.id);
        // 1.4 steps above the minimum has to snap down to 1 step, counted from the minimum. For
        // feedback that is -95 + 0.7 = -94.3, which must read -94.5; for voices 2.4 must read 2.
        const auto between = spec.range().convertTo0to1 (spec.minimum + spec.interval * 1.4f);
        EXPECT_NEAR (parameter->getText (between, 32).getFloatValue(), spec.minimum + spec.interval,
                     spec.interval * 0.01f)
            << spec.id;
    }
}

TEST (ChorusHosted, MonoAndStereoPassDryAudioInPlaceAndOtherLayoutsAreRefused)
{
    for (const auto& layout : { HostedLayout::mono(), HostedLayout::stereo() })
    {
        auto chorus = chorusProduct().load (layout);
        ASSERT_NE (chorus, nullptr) << layout.channels;
        chorusProduct().setPlain (*chorus, "mix", 0.0f);
        // Preparing again after mix is set lets the render start with the dry setting already
        // requested, not with a change arriving in the middle of it.
        chorus->releaseResources();
        chorus->prepareToPlay (48000.0, 512);
        std::vector<std::vector<float>> signal ((size_t) layout.channels, std::vector<float> (512, 0.0f));
        std::vector<float*> pointers;
        for (auto& channel : signal)
        {
            channel[300] = 1.0f;
            // These pointers serve as input and output at once. They stay valid because no channel
            // vector is resized after this.
            pointers.push_back (channel.data());
        }
        corvane::testing::render (*chorus, pointers.data(), layout.channels, 512, 512);
        // Dry, an impulse comes out where it went in: the reported latency of 0 is the real one.
        for (const auto& channel : signal)
        {
            EXPECT_NEAR (channel[300], 1.0f, 1e-6f) << layout.channels;
            EXPECT_NEAR (channel[299], 0.0f, 1e-6f) << layout.channels;
        }
    }
    // Refusal is judged by the null instance alone; the text left in error is not compared.
    for (const auto& layout : { HostedLayout::withSidechain (2), HostedLayout { 3, false } })
    {
        juce::String error;
        EXPECT_EQ (corvane::testing::tryLoadBundle (CORVANE_VST3_BUNDLE, 48000.0, 512, layout, error),
                   nullptr)
            << layout.channels;
    }
}

TEST (ChorusHosted, TheFaceOpensAtItsSizeAndClosesAgain)
{
    auto chorus = chorusProduct().load();
    ASSERT_NE (chorus, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        // The editor is destroyed at the end of each pass, ahead of the next call, because
        // createEditorIfNeeded hands back an editor that is still open instead of making a new
        // one. Repeating the cycle brings out anything that closing leaves behind.
        std::unique_ptr<juce::AudioProcessorEditor> editor (chorus->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // The size is a literal here, while the product description takes it from the Editor
        // constants, so a change to those constants is noticed.
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
    }
}
} // namespace
} // namespace corvane::chorus
