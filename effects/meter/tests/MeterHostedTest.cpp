/*
 * Loads the built VST3 bundle as a host would and checks it from outside. One description of the
 * product, with its parameters, defaults and values to try, drives the shared suite for hosted
 * products and also loads the instances for the tests below it. Those cover what is particular to
 * this plug-in: audio that comes back bit for bit in each state, an editor that opens while audio
 * runs, and the bus layouts it takes or refuses.
 */
#include "effects/meter/editor/MeterEditor.h"
#include "testing/AudioThreadChecks.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

namespace corvane::meter
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;

// Built on first use inside the function, because the suite below asks for it while static objects
// are still being initialised, when a global in another place might not exist yet.
const HostedProduct& meterProduct()
{
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Meter";
        p.editorSize = { Editor::designWidth, Editor::designHeight };
        p.bypassId = {}; // "bypass" pauses the analysis; the host's bypass is the wrapper's
        p.passesAudioUnchanged = true;
        p.passesNonFiniteInput = true;
        // The last argument is the default: an index into the list for a choice, so "scale" starts
        // at "90 dB", and a plain on or off for a switch. Order, names and texts are part of what
        // the suite is told to expect.
        p.parameters = {
            P::choice ("source", "Source", { "Input", "Left", "Right" }, 0),
            P::choice ("scale", "Scale", { "120 dB", "90 dB", "60 dB" }, 1),
            P::choice ("ballistics", "Ballistics", { "Fast", "Standard", "Slow" }, 1),
            P::onOff ("bypass", "Pause analysis", false),
            P::choice ("averaging", "Spectrum averaging", { "Off", "Fast", "Medium", "Slow" }, 2),
            P::choice ("view", "Spectrum view", { "Filled", "Line" }, 0),
            P::choice ("target", "Loudness target",
                       { "-9 LUFS", "-14 LUFS", "-16 LUFS", "-18 LUFS", "-23 LUFS", "-24 LUFS" }, 1),
            P::onOff ("relative", "Loudness relative to target", false),
            P::choice ("historyLength", "History length", { "12 s", "30 s", "1 min", "2 min" }, 0),
            P::onOff ("showMomentary", "Show momentary trace", true),
            P::onOff ("showTarget", "Show target line", true),
        };
        // Each value differs from its default above, so a parameter that was not carried over
        // cannot pass by accident. "bypass" is left out.
        p.changed = { { "source", 1.0f },    { "scale", 2.0f },         { "ballistics", 0.0f },
                      { "averaging", 3.0f }, { "view", 1.0f },          { "target", 4.0f },
                      { "relative", 1.0f },  { "historyLength", 2.0f }, { "showMomentary", 0.0f },
                      { "showTarget", 0.0f } };
        // Both values differ from the defaults and from those in `changed`, so the three states
        // can be told apart.
        p.donor = { { "target", 5.0f }, { "scale", 0.0f } };
        p.foreignId = "target";
        p.foreignValue = 3.0f;
        // The settings move between phases: the analysis is paused in the third, then resumed in
        // the fourth together with a change of source.
        p.phases = {
            {},
            { { "source", 2.0f }, { "ballistics", 2.0f }, { "historyLength", 3.0f } },
            { { "bypass", 1.0f } },
            { { "bypass", 0.0f }, { "source", 1.0f } },
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Meter, HostedProductTest, ::testing::Values (meterProduct()));

/** Renders noise through the hosted Meter, set up by `setUp` before each block, and expects every
    sample back exactly as it went in. */
void expectUntouched (juce::AudioPluginInstance& meter, int channels, int blockSize,
                      const std::function<void (int block)>& setUp)
{
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 12; ++block)
    {
        // Runs before the block is processed, so a setting made for block 4 is already sent when
        // block 4 is rendered.
        setUp (block);
        // A new seed for each block, so audio left over from the block before would not match.
        const auto input = corvane::testing::noise (blockSize, 20 + block);
        buffer.copyFrom (0, 0, input.left.data(), blockSize);
        if (channels > 1)
            buffer.copyFrom (1, 0, input.right.data(), blockSize);
        meter.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
        {
            // Exact comparison, since a gain of one or a dither would already be a change. A
            // failed ASSERT leaves this helper at once, not the calling test.
            ASSERT_EQ (buffer.getSample (0, i), input.left[(std::size_t) i]) << block << " at " << i;
            if (channels > 1)
            {
                ASSERT_EQ (buffer.getSample (1, i), input.right[(std::size_t) i]) << block << " at " << i;
            }
        }
    }
}

TEST (MeterHosted, TheAudioComesOutAsItWentInWhateverTheMeterDoes)
{
    const auto& p = meterProduct();
    {
        SCOPED_TRACE ("running, paused and host-bypassed");
        auto meter = p.load();
        ASSERT_NE (meter, nullptr);
        // This is the bypass the VST3 wrapper offers to hosts, separate from the plug-in's own
        // "bypass" parameter, which pauses the analysis.
        auto* hostBypass = meter->getBypassParameter();
        ASSERT_NE (hostBypass, nullptr);
        expectUntouched (*meter, 2, 512,
                         [&] (int block)
                         {
                             // Twelve blocks in three stretches: 0 to 3 run, 4 to 7 are paused,
                             // and 8 to 11 are bypassed by the host with the pause lifted.
                             p.setPlain (*meter, "bypass", block >= 4 && block < 8 ? 1.0f : 0.0f);
                             hostBypass->setValueNotifyingHost (block >= 8 ? 1.0f : 0.0f);
                         });
    }
    {
        SCOPED_TRACE ("Right on a mono bus");
        auto meter = p.load (HostedLayout::mono());
        ASSERT_NE (meter, nullptr);
        // The source asks for a right channel that a mono bus does not have. The analysis gets
        // nothing, but the audio still has to come through; 333 frames is a size that divides no
        // 100 ms block.
        expectUntouched (*meter, 1, 333, [&] (int) { p.setPlain (*meter, "source", 2.0f); });
    }
    {
        SCOPED_TRACE ("at 4000 Hz, a rate it does not analyse");
        auto meter = p.load (4000.0, 256);
        ASSERT_NE (meter, nullptr);
        expectUntouched (*meter, 2, 256, [] (int) {});
    }
}

TEST (MeterHosted, TheEditorOpensAtItsSizeAndClosesAgain)
{
    auto meter = meterProduct().load();
    ASSERT_NE (meter, nullptr);
    // While another thread processes, as a host's audio would.
    const corvane::testing::BackgroundAudio audio (*meter);
    // Each pass closes the editor when `editor` goes out of scope. Were it still open,
    // createEditorIfNeeded() would return the same one and nothing would be opened anew.
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (meter->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // Written as numbers, so a change of the design size has to be made here as well.
        EXPECT_EQ (editor->getWidth(), 933);
        EXPECT_EQ (editor->getHeight(), 700);
        juce::Image image (juce::Image::ARGB, 933, 700, true);
        juce::Graphics g (image);
        // Paints the editor with all its children into an image, which exercises the drawing code
        // without a window on screen.
        editor->paintEntireComponent (g, true);
    }
}

TEST (MeterHosted, MonoAndStereoAreTakenAndOtherLayoutsRefused)
{
    for (const auto& layout : { HostedLayout::mono(), HostedLayout::stereo() })
        EXPECT_NE (meterProduct().load (layout), nullptr) << layout.channels;
    // A stereo bus with a sidechain and a three-channel bus both have to fail to load, rather than
    // load with some other layout.
    for (const auto& layout : { HostedLayout::withSidechain (2), HostedLayout { 3, false } })
    {
        juce::String error;
        EXPECT_EQ (corvane::testing::tryLoadBundle (CORVANE_VST3_BUNDLE, 48000.0, 512, layout, error),
                   nullptr)
            << layout.channels;
    }
}
} // namespace
} // namespace corvane::meter
