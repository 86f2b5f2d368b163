/*
 * Loads the stereo shaper from its built plug-in bundle, as a host would, and checks it against
 * one description of the product. That description is built once and used twice: a shared
 * parameterised suite runs on it, and the tests below load their own instances through it. They
 * add what is particular to the shaper: the editor's size and painting while audio runs, the
 * reading of typed text, the channel layouts with the levels they put out, and the exact
 * pass-through of the host's bypass.
 */
#include "effects/stereo-shaper/editor/ShaperEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::shaper
{
namespace
{
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

const HostedProduct& shaperProduct()
{
    // Built on the first call and then kept, so the shared suite and the tests below read the same
    // description.
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Stereo Shaper";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        p.parameters = {
            P::number ("width", "Width", 0.0f, 200.0f, 0.1f, 120.0f, "%"),
            P::choice ("mode", "Mode", { "Stereo", "Mid-Side", "Sides Only" }, 0),
            P::number ("balance", "Balance", -24.0f, 24.0f, 0.1f, 0.0f, "dB"),
            P::number ("focus", "Low-end crossover", 20.0f, 500.0f, 1.0f, 120.0f, "Hz", 0.35f),
            P::onOff ("lowEnd", "Low End", false),
            P::number ("output", "Output", -24.0f, 12.0f, 0.1f, 0.0f, "dB"),
            P::onOff ("active", "Output active", true),
            P::onOff ("monoCheck", "Mono Check", false),
            P::onOff ("stereoise", "Stereoise", false),
        };
        p.bypassId = {}; // the host's bypass; "active" is an ordinary parameter
        // Each value differs from the default given above, such as width 170 against 120, so a
        // value that fails to arrive shows up.
        p.changed = { { "width", 170.0f }, { "mode", 1.0f },    { "balance", -3.5f }, { "focus", 240.0f },
                      { "lowEnd", 1.0f },  { "output", -2.5f }, { "stereoise", 1.0f } };
        // Both values differ from the defaults and from changed: width 60 against 120 and 170,
        // mode 2 against 0 and 1.
        p.donor = { { "width", 60.0f }, { "mode", 2.0f } };
        p.foreignId = "balance";
        p.foreignValue = 6.0f;
        // Width 200, focus 500 and balance 24 are the upper ends of their ranges. The last set
        // names active and stereoise again to undo what earlier sets switched.
        p.phases = {
            {},
            { { "width", 200.0f }, { "lowEnd", 1.0f }, { "focus", 500.0f } },
            { { "stereoise", 1.0f }, { "monoCheck", 1.0f } },
            { { "active", 0.0f } },
            { { "active", 1.0f }, { "mode", 2.0f }, { "balance", 24.0f }, { "stereoise", 0.0f } },
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (StereoShaper, HostedProductTest, ::testing::Values (shaperProduct()));

TEST (StereoShaperHosted, TheFaceOpensAtItsSizeWhileAudioRuns)
{
    auto shaper = shaperProduct().load();
    ASSERT_NE (shaper, nullptr);
    auto signal = corvane::testing::noise (4 * blockSize, 2);
    for (int i = 0; i < 3; ++i)
    {
        // The pointer deletes the editor at the end of a pass. createEditorIfNeeded returns an
        // editor that is still open, so without the deletion the later passes would not open a new
        // one.
        std::unique_ptr<juce::AudioProcessorEditor> editor (shaper->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // The size is written out rather than taken from the Editor constants, so a change to
        // those constants fails here.
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
        corvane::testing::render (*shaper, signal, blockSize);
        // The image starts fully transparent, so an alpha of 255 at the probed pixel has to come
        // from the editor's painting.
        juce::Image image (juce::Image::ARGB, 1050, 700, true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
        EXPECT_EQ (image.getPixelAt (8, 400).getAlpha(), 255);
    }
}

TEST (StereoShaperHosted, TypedTextIsReadAsItsLeadingNumber)
{
    auto shaper = shaperProduct().load();
    ASSERT_NE (shaper, nullptr);
    auto* width = corvane::testing::findParameter (*shaper, "width");
    auto* focus = corvane::testing::findParameter (*shaper, "focus");
    EXPECT_EQ (width->getText (width->getDefaultValue(), 32), "120.0 %");
    EXPECT_EQ (focus->getText (focus->getDefaultValue(), 32), "120 Hz");
    // The text goes to a normalised value and back. Words after the number, leading spaces and a
    // unit without a space in front must not disturb it.
    EXPECT_EQ (width->getText (width->getValueForText ("87.5 % wide"), 32), "87.5 %");
    EXPECT_EQ (focus->getText (focus->getValueForText ("  333Hz"), 32), "333 Hz");
}

/** Each accepted layout, (input, output) channel counts. */
struct LayoutCase
{
    int inputs, outputs;
    bool accepted;
};

TEST (StereoShaperHosted, MonoAndStereoLayoutsProcessAndStereoToMonoIsRefused)
{
    const LayoutCase cases[] = { { 1, 1, true }, { 1, 2, true }, { 2, 2, true }, { 2, 1, false } };
    // Any count other than 1 becomes stereo, which is enough for a table of ones and twos.
    const auto set = [] (int channels)
    { return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.inputs) + " to " + juce::String (c.outputs));
        auto shaper = shaperProduct().load();
        ASSERT_NE (shaper, nullptr);
        // The layout changes between releaseResources and prepareToPlay, so preparation sees the
        // layout that will run.
        shaper->releaseResources();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set (c.inputs));
        layout.outputBuses.add (set (c.outputs));
        ASSERT_EQ (shaper->setBusesLayout (layout), c.accepted);
        if (!c.accepted)
            continue;
        // Width 0 in "Stereo": a one-sided input comes out as the mono of both sides.
        shaperProduct().setPlain (*shaper, "width", 0.0f);
        shaper->prepareToPlay (sampleRate, blockSize);
        // Rendering is in place, so the buffer needs the larger of the two counts: 1 to 2 takes a
        // second channel, silent at first, for the output.
        const int channels = std::max (c.inputs, c.outputs);
        std::vector<std::vector<float>> signal ((size_t) channels, std::vector<float> (blockSize, 0.0f));
        std::fill (signal[0].begin(), signal[0].end(), 0.5f);
        std::vector<float*> pointers;
        for (auto& channel : signal)
            pointers.push_back (channel.data());
        corvane::testing::render (*shaper, pointers.data(), channels, blockSize, blockSize);
        // Mono input feeds both sides, so it passes whole; stereo input with a silent right halves.
        const float expected = c.inputs == 1 ? 0.5f : 0.25f;
        for (int ch = 0; ch < c.outputs; ++ch)
            EXPECT_NEAR (signal[(size_t) ch].back(), expected, 1e-6f) << ch;
    }
}

TEST (StereoShaperHosted, TheHostBypassPassesTheInput)
{
    auto shaper = shaperProduct().loadChanged();
    ASSERT_NE (shaper, nullptr);
    auto* bypass = shaper->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);
    auto passed = corvane::testing::noise (4 * blockSize, 5);
    // Copied before rendering, which overwrites passed. The comparison is exact, with no
    // tolerance.
    const auto input = passed;
    corvane::testing::render (*shaper, passed, blockSize);
    EXPECT_EQ (passed.left, input.left);
    EXPECT_EQ (passed.right, input.right);
}
} // namespace
} // namespace corvane::shaper
