// Corvane DeEsser as a host sees it: the built bundle through JUCE's VST3 hosting.
#include "effects/dynamics/deesser/editor/DeEsserEditor.h"
#include "testing/HostedProductSuite.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace corvane::deesser
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;
constexpr int blockSize = 512;

// The description is built on the first call and kept in a function-local static, so the shared
// suite and the tests below all read one object by reference. Values in it are in plain units such
// as Hz and dB, and a choice is given by its index.
const HostedProduct& deesserProduct()
{
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        // Passes the same 0.01 for every numeric parameter, and a skew of 1 unless a row gives its
        // own, so a row below holds just what differs. The label comes third here but after the
        // default in P::number.
        const auto number = [] (juce::String id, juce::String name, juce::String label, float minimum,
                                float maximum, float defaultValue, float skew = 1.0f)
        { return P::number (id, name, minimum, maximum, 0.01f, defaultValue, label, skew); };
        // Shown in kHz and as a cut: the texts are not the plain number.
        const auto shownOtherwise = [] (HostedParameter p)
        {
            // The parameter was taken by value, so the flag is set on a copy that is handed back.
            // That lets the helper wrap a number (...) call inside the list.
            p.showsNumber = false;
            return p;
        };
        HostedProduct p;
        p.bundle = CORVANE_DEESSER_BUNDLE;
        p.name = "Corvane DeEsser";
        p.editorSize = { defaultEditorWidth, defaultEditorHeight };
        // Without a layout extender the base's key source comes before the product's own list.
        p.parameters = {
            P::choice ("sidechainSource", "Sidechain source", { "Internal", "External" }, 0),
            shownOtherwise (number ("frequency", "Frequency", "Hz", 1000, 16000, 6200, 0.4f)),
            number ("q", "Q", {}, 0.5f, 10, 3),
            number ("attack", "Attack", "ms", 0, 100, 1, 0.3f),
            number ("release", "Release", "ms", 0, 1000, 80, 0.3f),
            number ("threshold", "Threshold", "dB", -80, 0, -24),
            shownOtherwise (number ("range", "Range", "dB", 0, 24, 6)),
            number ("intensity", "Intensity", "%", 0, 100, 100),
            number ("mix", "Mix", "%", 0, 100, 100),
            number ("trim", "Output Trim", "dB", -24, 24, 0),
            P::choice ("mode", "Detection mode", { "Split Band", "Wide Band" }, 0),
            P::choice ("detector", "Detector Type", { "Sibilant", "Level" }, 0),
            P::choice ("filter", "Filter Type", { "Bell", "High Pass" }, 0),
            P::onOff ("bypass", "Bypass", false),
        };
        // Each value differs from its default above, for example a threshold of -50 against -24,
        // so a setting that was not applied can be told from one that was. The same set serves as
        // the second phase and in the last test of this file.
        p.changed = {
            { "frequency", 4000.0f }, { "q", 1.0f },      { "attack", 0.5f }, { "release", 40.0f },
            { "threshold", -50.0f },  { "range", 12.0f }, { "mix", 80.0f },   { "trim", -3.0f },
        };
        // The threshold of -40 matches neither the default of -24 nor the changed -50, so the
        // three states stay distinguishable.
        p.donor = { { "threshold", -40.0f }, { "mode", 1.0f } };
        p.foreignId = "threshold";
        // Lies inside the -80 to 0 range, so it is a legal value, and differs from the default,
        // changed and donor thresholds.
        p.foreignValue = -70.0f;
        // Half of 22050 Hz is 11025 Hz, which is below the 16000 Hz top of the frequency
        // parameter; the other rate lies far above 48 kHz.
        p.finiteRates = { 22050.0, 192000.0 };
        // The empty first phase sets nothing. The third picks index 1 for all three choices,
        // giving Wide Band, Level and High Pass, and the fourth asks for the external key with the
        // frequency near its top.
        p.phases = {
            {},
            p.changed,
            { { "mode", 1.0f }, { "detector", 1.0f }, { "filter", 1.0f } },
            { { "sidechainSource", 1.0f }, { "frequency", 15000.0f } },
            { { "bypass", 1.0f } },
        };
        return p;
    }();
    return product;
}

// The suite's tests run once, with this single description as their parameter; the tests below add
// what is particular to this product.
INSTANTIATE_TEST_SUITE_P (DeEsser, HostedProductTest, ::testing::Values (deesserProduct()));

TEST (DeEsserHosted, TextsShowKiloHertzAndTheCutAndReadEitherForm)
{
    auto deesser = deesserProduct().load();
    ASSERT_NE (deesser, nullptr);
    const auto* frequency = corvane::testing::findParameter (*deesser, "frequency");
    const auto* range = corvane::testing::findParameter (*deesser, "range");
    const auto* q = corvane::testing::findParameter (*deesser, "q");
    ASSERT_TRUE (frequency != nullptr && range != nullptr && q != nullptr);
    const auto& spec = deesserProduct();
    // getText takes a normalised value, so the plain 6200 Hz first goes through the range, skew
    // included. The 32 is the longest text allowed.
    EXPECT_EQ (frequency->getText (spec.parameter ("frequency").range().convertTo0to1 (6200.0f), 32),
               "6.20 kHz");
    EXPECT_EQ (range->getText (spec.parameter ("range").range().convertTo0to1 (6.0f), 32), "-6.0 dB");
    // Normalised 0 is the bottom of the range, a cut of 0 dB. Merely negating the value for
    // display could give "-0.0 dB" here.
    EXPECT_EQ (range->getText (0.0f, 32), "0.0 dB") << "no cut shows without a sign";
    EXPECT_EQ (q->getText (spec.parameter ("q").range().convertTo0to1 (3.0f), 32), "3.0");

    // Each row is a text as a user may type it and the plain value it has to mean. A unit of kHz
    // in either case multiplies by 1000, a bare 7500 is already Hz, and a cut reads as 8 with or
    // without its minus sign.
    struct Typed
    {
        const juce::AudioProcessorParameter* parameter;
        const char* id;
        const char* text;
        float plain;
    } typed[] = { { frequency, "frequency", "7.5 kHz", 7500.0f },
                  { frequency, "frequency", "7500", 7500.0f },
                  { frequency, "frequency", "7.5KHZ", 7500.0f },
                  { range, "range", "-8", 8.0f },
                  { range, "range", "8", 8.0f },
                  { range, "range", "-8.0 dB", 8.0f } };
    for (const auto& t : typed)
    {
        SCOPED_TRACE (t.text);
        const auto plainRange = spec.parameter (t.id).range();
        // getValueForText returns a normalised value, so it is converted back before comparing.
        // The tolerance absorbs rounding on the way through the skewed range, yet still tells 8
        // from -8 and 7500 from 7.5.
        EXPECT_NEAR (plainRange.convertFrom0to1 (t.parameter->getValueForText (t.text)), t.plain, 0.5f);
    }
}

TEST (DeEsserHosted, BypassPassesTheInputSampleForSampleWithASilentMonitor)
{
    auto deesser = deesserProduct().load (HostedLayout::withSidechain (2));
    ASSERT_NE (deesser, nullptr);
    EXPECT_EQ (deesser->getLatencySamples(), 0);
    // The low threshold and the -12 dB trim would both change the noise if any processing got
    // through, so the exact comparison below cannot pass by luck.
    deesserProduct().apply (*deesser, { { "bypass", 1.0f }, { "threshold", -60.0f }, { "trim", -12.0f } });
    auto signal = corvane::testing::noiseBuffer (2, blockSize * 4, 5);
    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        // Channels 2 and 3 receive the same noise as 0 and 1, since c % 2 maps 2 to 0 and 3 to 1.
        // They carry the sidechain in and the monitor out, so the silence checked afterwards has
        // to be written by the processor.
        for (int c = 0; c < 4; ++c)
            buffer.copyFrom (c, 0, signal, c % 2, block * blockSize, blockSize);
        deesser->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (buffer.getSample (c, i), signal.getSample (c, block * blockSize + i))
                    << c << " " << i;
        EXPECT_EQ (buffer.getMagnitude (2, 0, blockSize), 0.0f);
        EXPECT_EQ (buffer.getMagnitude (3, 0, blockSize), 0.0f);
    }
}

TEST (DeEsserHosted, AMonoBusIsDeEssedAsBothChannelsOfOne)
{
    auto mono = deesserProduct().load (HostedLayout::mono());
    auto stereo = deesserProduct().load();
    ASSERT_TRUE (mono != nullptr && stereo != nullptr);
    // At -60 dB the noise is well over the threshold, so both instances are reducing when they are
    // compared.
    for (auto* instance : { mono.get(), stereo.get() })
        deesserProduct().apply (*instance, { { "threshold", -60.0f } });
    auto signal = corvane::testing::noiseBuffer (1, blockSize, 9);
    juce::AudioBuffer<float> one (1, blockSize), both (2, blockSize);
    one.copyFrom (0, 0, signal, 0, 0, blockSize);
    both.copyFrom (0, 0, signal, 0, 0, blockSize);
    both.copyFrom (1, 0, signal, 0, 0, blockSize);
    juce::MidiBuffer midi;
    mono->processBlock (one, midi);
    stereo->processBlock (both, midi);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (one.getSample (0, i), both.getSample (0, i)) << i;
    // Two instances that passed the signal through untouched would also agree, so the last sample
    // must have moved away from the input.
    EXPECT_GT (std::abs (both.getSample (0, blockSize - 1) - signal.getSample (0, blockSize - 1)), 0.0f);
}

TEST (DeEsserHosted, ExternalWithoutTheSidechainKeysFromTheMainInput)
{
    auto external = deesserProduct().load(), internal = deesserProduct().load();
    ASSERT_TRUE (external != nullptr && internal != nullptr);
    // Just this instance asks for the external key, and its layout has no sidechain bus.
    // Everything else matches the internal one, so identical output means the key fell back to the
    // main input.
    deesserProduct().apply (*external, { { "sidechainSource", 1.0f }, { "threshold", -60.0f } });
    deesserProduct().apply (*internal, { { "threshold", -60.0f } });
    corvane::testing::expectIdenticalOutput (*external, *internal, 48000.0, blockSize, blockSize * 4);
}

TEST (DeEsserHosted, TheFaceOpensAtItsSizeAndClosesAgainWhileAudioRuns)
{
    auto deesser = deesserProduct().load();
    ASSERT_NE (deesser, nullptr);
    // The second pass opens an editor on the same instance after the first one has been destroyed.
    for (int i = 0; i < 2; ++i)
    {
        // The caller owns the returned editor. Holding it inside the loop body destroys it at the
        // end of each pass, and so before the plug-in instance it belongs to.
        std::unique_ptr<juce::AudioProcessorEditor> editor (deesser->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // The size is written out here rather than taken from the editor's constants, so changing
        // those constants makes this check fail.
        EXPECT_EQ (editor->getWidth(), 933);
        EXPECT_EQ (editor->getHeight(), 700);
        auto signal = corvane::testing::noise (4096, 5);
        corvane::testing::render (*deesser, signal, 512);
        EXPECT_TRUE (
            std::all_of (signal.left.begin(), signal.left.end(), [] (float x) { return std::isfinite (x); }));
        // Silence is finite too, so a sample late in the render must also be non-zero.
        EXPECT_NE (signal.left[4000], 0.0f);
    }
}
// Whatever a host does with the side buses, the main output is the processed main signal and the
// monitor carries nothing but what is listened to.
TEST (DeEsserHosted, TheMainOutputStaysWhateverTheHostDoesWithTheSideBuses)
{
    // The reference is to the static description, so the lambda below can capture it by reference
    // and stay valid however long it is kept.
    const auto& p = deesserProduct();
    corvane::testing::expectMainOutputWhateverTheSideBuses (p.bundle, p.sampleRate, p.blockSize,
                                                            [&p] (juce::AudioPluginInstance& instance)
                                                            { p.apply (instance, p.changed); });
}
} // namespace
} // namespace corvane::deesser
