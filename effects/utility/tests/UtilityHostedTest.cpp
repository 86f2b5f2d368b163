/*
 * Loads the built plug-in bundle as a host does and checks it from outside. One description of the
 * product feeds the shared suite, and the tests after it add what is particular here: latency,
 * refused layouts, the editor and the bypass. Tests that render set their parameters first, then
 * release and prepare again, so the sound starts from those values.
 */
#include "effects/utility/editor/UtilityEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::utility
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;

// Built on the first call and kept, so the suite and the single tests work from the same
// description.
const HostedProduct& utilityProduct()
{
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Utility";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        // The order counts, since the delay is reached below as parameters[3]. Choices are
        // numbered from 0 in the order of their texts, so listen 5 in a phase means "Side" and
        // inputRoute 3 means "Mono".
        p.parameters = {
            P::number ("gain", "Gain", -100.0f, 24.0f, 0.01f, 0.0f, "dB", 3.0f),
            P::onOff ("invertL", "Invert L", false),
            P::onOff ("invertR", "Invert R", false),
            P::number ("delay", "Delay", 0.0f, 1000.0f, 1.0f, 0.0f, "smp"),
            P::number ("width", "Width", 0.0f, 2.0f, 0.001f, 1.0f),
            P::number ("monoBelow", "Mono Below", 0.0f, 500.0f, 1.0f, 0.0f, "Hz", 0.5f),
            P::number ("pan", "Pan", -1.0f, 1.0f, 0.001f, 0.0f),
            P::choice ("panLaw", "Pan Law", { "0 dB", "-3 dB", "-4.5 dB", "-6 dB" }, 0),
            P::choice ("listen", "Listen", { "Stereo", "Mono", "Left", "Right", "Mid", "Side", "Swap" }, 0),
            P::choice ("inputRoute", "Input Routing", { "L / R", "L / L", "R / R", "Mono", "R / L" }, 0),
            P::choice ("dcFilter", "DC Filter", { "Off", "High Pass" }, 0),
            P::onOff ("softClip", "Soft Clip", false),
            P::onOff ("limiter", "Limiter", false),
            P::number ("limThreshold", "Limiter Threshold", -24.0f, 0.0f, 0.25f, -1.0f, "dB"),
            P::number ("limCeiling", "Limiter Ceiling", -12.0f, 0.0f, 0.1f, -0.1f, "dB"),
            P::number ("limRelease", "Limiter Release", 10.0f, 1000.0f, 1.0f, 100.0f, "ms", 0.4f),
            P::onOff ("autoGain", "Auto Gain", false),
            P::number ("outputTrim", "Output Trim", -24.0f, 24.0f, 0.25f, 0.0f, "dB"),
            P::onOff ("bypassFx", "Bypass FX Chain", false),
            P::onOff ("bypass", "Bypass", false),
        };
        // An integer's middle of the travel lies between two counts, which the framework rounds its
        // own way; its texts are still checked to read back exactly.
        p.parameters[3].showsNumber = false;
        // Each value differs from its parameter's default, so a parameter that was set can be told
        // from one left alone.
        p.changed = {
            { "gain", -4.0f },   { "invertR", 1.0f },       { "width", 1.5f },    { "monoBelow", 150.0f },
            { "pan", 0.3f },     { "panLaw", 2.0f },        { "dcFilter", 1.0f }, { "softClip", 1.0f },
            { "limiter", 1.0f }, { "limThreshold", -9.0f }, { "autoGain", 1.0f }, { "outputTrim", -2.0f },
        };
        // Both values differ from those in `changed`, -3 against -4 and 0.5 against 1.5, so the
        // two states cannot be mistaken for each other.
        p.donor = { { "gain", -3.0f }, { "width", 0.5f } };
        p.foreignId = "gain";
        p.foreignValue = -12.0f;
        // The last phase sets the bypass back to 0 itself, so it does not depend on whether values
        // carry over from the phase before.
        p.phases = {
            {},
            { { "dcFilter", 1.0f }, { "softClip", 1.0f }, { "limiter", 1.0f }, { "autoGain", 1.0f } },
            { { "monoBelow", 300.0f }, { "listen", 5.0f }, { "inputRoute", 3.0f }, { "delay", 500.0f } },
            { { "bypass", 1.0f } },
            { { "bypass", 0.0f }, { "bypassFx", 1.0f }, { "gain", 12.0f } },
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Utility, HostedProductTest, ::testing::Values (utilityProduct()));

TEST (UtilityHosted, TheDelayIsTheReportedLatencyOnMonoAndStereoAndOtherLayoutsAreRefused)
{
    for (const auto& layout : { HostedLayout::mono(), HostedLayout::stereo() })
    {
        auto utility = utilityProduct().load (layout);
        ASSERT_NE (utility, nullptr) << layout.channels;
        utilityProduct().setPlain (*utility, "delay", 250.0f);
        utility->releaseResources();
        utility->prepareToPlay (48000.0, 512);
        // The new latency may arrive through the message queue, so the test pumps messages until
        // it reads 250.
        EXPECT_TRUE (
            corvane::testing::pumpMessagesUntil ([&] { return utility->getLatencySamples() == 250; }));
        std::vector<std::vector<float>> signal ((size_t) layout.channels, std::vector<float> (1024, 0.0f));
        // The pointers are taken once all channels exist; the outer vector does not grow after
        // that, so they stay valid.
        std::vector<float*> pointers;
        for (auto& channel : signal)
        {
            channel[100] = 1.0f;
            pointers.push_back (channel.data());
        }
        corvane::testing::render (*utility, pointers.data(), layout.channels, 1024, 512);
        for (const auto& channel : signal)
        {
            // The impulse put in at 100 must come out at 100 + 250 = 350 and leave nothing at its
            // old place.
            EXPECT_NEAR (channel[350], 1.0f, 1e-6f) << layout.channels;
            EXPECT_NEAR (channel[100], 0.0f, 1e-6f) << layout.channels;
        }
    }
    // A stereo layout with a sidechain and one with three channels must both fail to load, which
    // shows as a null instance.
    for (const auto& layout : { HostedLayout::withSidechain (2), HostedLayout { 3, false } })
    {
        juce::String error;
        EXPECT_EQ (corvane::testing::tryLoadBundle (CORVANE_VST3_BUNDLE, 48000.0, 512, layout, error),
                   nullptr)
            << layout.channels;
    }
}

TEST (UtilityHosted, TheFaceOpensAtItsSizeAndClosesAgain)
{
    auto utility = utilityProduct().load();
    ASSERT_NE (utility, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        // The editor is destroyed at the end of each pass. It has to be, because
        // createEditorIfNeeded hands back an editor that is still open and would not build a new
        // one.
        std::unique_ptr<juce::AudioProcessorEditor> editor (utility->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // The size is written out and not taken from the editor's constants, so a change to those
        // shows up here.
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
    }
}

TEST (UtilityHosted, TheHostsBypassIsTheProductsOwnAndKeepsTheDelay)
{
    auto utility = utilityProduct().load();
    ASSERT_NE (utility, nullptr);
    auto* bypass = utility->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // Compares the pointers: the host must be given the product's own parameter and not a second
    // one with the same meaning.
    EXPECT_EQ (bypass, corvane::testing::findParameter (*utility, "bypass"));
    utilityProduct().setPlain (*utility, "delay", 64.0f);
    // The lowest gain silences the processed path, so whatever is heard below can only be the dry
    // signal.
    utilityProduct().setPlain (*utility, "gain", -100.0f);
    utilityProduct().setPlain (*utility, "bypass", 1.0f);
    utility->releaseResources();
    utility->prepareToPlay (48000.0, 512);
    std::vector<float> left (1024, 0.0f), right (1024, 0.0f);
    left[200] = right[200] = 1.0f;
    float* pointers[] = { left.data(), right.data() };
    corvane::testing::render (*utility, pointers, 2, 1024, 512);
    // Bypassed from the prepare on: the silenced chain is not heard, the dry impulse is, in time.
    EXPECT_NEAR (left[264], 1.0f, 1e-6f);
    // The dry path keeps the delay of 64, so the impulse moves from 200 to 264. An undelayed one
    // at 200 would break the latency the host was told.
    EXPECT_NEAR (right[264], 1.0f, 1e-6f);
    EXPECT_NEAR (left[200], 0.0f, 1e-6f);
}
} // namespace
} // namespace corvane::utility
