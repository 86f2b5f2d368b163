/*
 * Loads the built VST3 bundle the way a host would and checks it against one description of the
 * product. driveProduct() holds that description, which feeds both the shared HostedProductTest
 * suite and the drive's own tests. Those tests call load() for an instance, set plain values by
 * parameter id, render blocks in place and compare samples. The sample positions they expect rest
 * on a latency of 32, so a new latency has to be changed in the literals here as well as in
 * p.latencySamples.
 */
#include "effects/drive/editor/DriveEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::drive
{
namespace
{
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;

// The static is built by the lambda on the first call and returned by reference afterwards, so the
// callers here read one constant object regardless of which of them runs first.
const HostedProduct& driveProduct()
{
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        // Shared by the pre and post filter, so an index means the same type in both: the pre
        // filter defaults to 0, High Pass, and the post filter to 1, Low Pass.
        const juce::StringArray filterTypes { "High Pass", "Low Pass", "Band Pass" };
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Drive";
        // Follows the editor's own constants, while the last test here spells out 1050 by 700, so
        // resizing the editor means updating that test too.
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        p.latencySamples = 32;
        p.bypassId = {}; // the host's bypass
        // Values are plain rather than normalised, and a choice is an index into its list:
        // Character's default of 1 is "Warm" and Oversampling's default of 1 is "4x".
        p.parameters = {
            P::number ("drive", "Drive", 0.0f, 1.0f, 0.001f, 0.25f),
            P::number ("mix", "Mix", 0.0f, 100.0f, 0.001f, 100.0f, "%"),
            P::number ("output", "Output", -18.0f, 6.0f, 0.001f, 0.0f, "dB"),
            P::number ("input", "Input", -24.0f, 24.0f, 0.25f, 0.0f, "dB"),
            P::choice ("driveType", "Drive Type", { "Tube", "Tape", "Transistor", "Diode", "Fuzz" }, 0),
            P::choice ("character", "Character", { "Clean Boost", "Warm", "Aggressive" }, 1),
            P::choice ("outputPosition", "Output Position", { "Pre", "Post" }, 1),
            P::number ("low", "Tone Low", -12.0f, 12.0f, 0.25f, 0.0f, "dB"),
            P::number ("mid", "Tone Mid", -12.0f, 12.0f, 0.25f, 0.0f, "dB"),
            P::number ("high", "Tone High", -12.0f, 12.0f, 0.25f, 0.0f, "dB"),
            P::number ("mixDynamics", "Mix Dynamics", 0.0f, 100.0f, 1.0f, 0.0f, "%"),
            P::onOff ("softClip", "Soft Clip", false),
            P::onOff ("preFilterOn", "Pre Filter", false),
            P::choice ("preFilterType", "Pre Filter Type", filterTypes, 0),
            P::number ("preFilterFrequency", "Pre Filter Frequency", 20.0f, 20000.0f, 1.0f, 80.0f, "Hz",
                       0.3f),
            P::onOff ("postFilterOn", "Post Filter", false),
            P::choice ("postFilterType", "Post Filter Type", filterTypes, 1),
            P::number ("postFilterFrequency", "Post Filter Frequency", 20.0f, 20000.0f, 1.0f, 12000.0f, "Hz",
                       0.3f),
            P::choice ("oversampling", "Oversampling", { "1x", "4x" }, 1),
            P::onOff ("stereoLink", "Stereo Link", true),
        };
        // Names all 20 parameters and gives each a value other than its default, for example
        // oversampling 0 against 1. A value equal to the default could not show that it had been
        // applied, so a new parameter needs an entry here that differs too.
        p.changed = { { "drive", 0.6f },
                      { "mix", 80.0f },
                      { "output", -4.0f },
                      { "input", 3.0f },
                      { "driveType", 3.0f },
                      { "character", 2.0f },
                      { "outputPosition", 0.0f },
                      { "low", 3.0f },
                      { "mid", -2.0f },
                      { "high", 4.0f },
                      { "mixDynamics", 40.0f },
                      { "softClip", 1.0f },
                      { "preFilterOn", 1.0f },
                      { "preFilterType", 2.0f },
                      { "preFilterFrequency", 900.0f },
                      { "postFilterOn", 1.0f },
                      { "postFilterType", 0.0f },
                      { "postFilterFrequency", 300.0f },
                      { "oversampling", 0.0f },
                      { "stereoLink", 0.0f } };
        // Both values also differ from those in p.changed (0.9 against 0.6, and Fuzz, 4, against
        // Diode, 3), so the two sets can be told apart.
        p.donor = { { "drive", 0.9f }, { "driveType", 4.0f } };
        p.foreignId = "drive";
        p.foreignValue = 0.05f;
        // The first phase names nothing and the second moves every parameter. The last two name
        // only a few: one picks 4x, Fuzz and no soft clip, the other sets Mix Dynamics and the
        // three tone bands to 0.
        p.phases = {
            {},
            p.changed,
            { { "oversampling", 1.0f }, { "driveType", 4.0f }, { "softClip", 0.0f } },
            { { "mixDynamics", 0.0f }, { "low", 0.0f }, { "mid", 0.0f }, { "high", 0.0f } },
        };
        return p;
    }();
    return product;
}

// Values() receives a single product, so each case of the shared suite runs once for the drive.
INSTANTIATE_TEST_SUITE_P (Drive, HostedProductTest, ::testing::Values (driveProduct()));

/** A stereo impulse or sine, rendered in blocks of 512 through a freshly prepared instance. */
std::vector<float> renderLeft (juce::AudioPluginInstance& drive, std::vector<float> signal)
{
    // Callers set their parameters before calling, so the instance is prepared again with those
    // settings already in place.
    drive.releaseResources();
    drive.prepareToPlay (48000.0, 512);
    // Both channels carry the same signal and only the left is returned. The signal parameter is
    // itself a copy, so the caller's input survives the in-place render and can be compared with
    // the result.
    auto right = signal;
    float* channels[] = { signal.data(), right.data() };
    corvane::testing::render (drive, channels, 2, (int) signal.size(), 512);
    return signal;
}

// With drive at 0 and the other controls at their defaults, an impulse must come out whole and
// only delayed. Silent neighbours on both sides show a delay of exactly 32 samples, with nothing
// smeared by the oversampling filters.
TEST (DriveHosted, TheDryImpulseLandsOnSample32InBothOversamplingModes)
{
    for (const float mode : { 0.0f, 1.0f })
    {
        // A new instance for each mode keeps audio and settings of the 1x pass out of the 4x pass.
        auto drive = driveProduct().load();
        ASSERT_NE (drive, nullptr);
        driveProduct().setPlain (*drive, "drive", 0.0f);
        driveProduct().setPlain (*drive, "oversampling", mode);
        std::vector<float> impulse (1024, 0.0f);
        impulse[200] = 1.0f;
        const auto out = renderLeft (*drive, impulse);
        EXPECT_EQ (drive->getLatencySamples(), 32) << mode;
        // The impulse went in at 200, and 200 + 32 = 232.
        EXPECT_NEAR (out[232], 1.0f, 1e-6f) << mode;
        EXPECT_NEAR (out[231], 0.0f, 1e-6f) << mode;
        EXPECT_NEAR (out[233], 0.0f, 1e-6f) << mode;
    }
}

TEST (DriveHosted, MonoAndStereoAreTheOnlyLayouts)
{
    using corvane::testing::HostedLayout;
    auto mono = driveProduct().load (HostedLayout::mono());
    ASSERT_NE (mono, nullptr);
    driveProduct().setPlain (*mono, "drive", 0.0f);
    // Prepared and rendered by hand because renderLeft() always passes two channels.
    mono->releaseResources();
    mono->prepareToPlay (48000.0, 512);
    std::vector<float> signal (512, 0.0f);
    signal[100] = 1.0f;
    float* channels[] = { signal.data() };
    corvane::testing::render (*mono, channels, 1, 512, 512);
    // The mono path has the same latency as stereo: 100 + 32 = 132.
    EXPECT_NEAR (signal[132], 1.0f, 1e-6f);
    // Stereo with a sidechain and three plain channels must both be refused, which shows as a null
    // instance.
    for (const auto& layout : { HostedLayout::withSidechain (2), HostedLayout { 3, false } })
    {
        juce::String error;
        EXPECT_EQ (corvane::testing::tryLoadBundle (CORVANE_VST3_BUNDLE, 48000.0, 512, layout, error),
                   nullptr)
            << layout.channels;
    }
}

TEST (DriveHosted, TheHostBypassPassesTheUntouchedInputLate)
{
    auto drive = driveProduct().load();
    ASSERT_NE (drive, nullptr);
    // A gain of 24 dB is a factor of about 15.8, so if the input stage still acted during bypass
    // the comparison below would fail clearly.
    driveProduct().setPlain (*drive, "input", 24.0f);
    // The bypass is not among p.parameters, so it is reached through JUCE's own accessor and set
    // with a normalised value, where 1 means bypassed.
    auto* bypass = drive->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);
    std::vector<float> input (2048);
    for (size_t n = 0; n < input.size(); ++n)
        input[n] = (float) (0.5 * std::sin (2.0 * M_PI * 440.0 * (double) n / 48000.0));
    const auto out = renderLeft (*drive, input);
    // The first 32 outputs precede the delayed input, so comparison starts with out[32] against
    // input[0]. Equality is exact because bypass may delay the samples but not alter them. ASSERT
    // stops at the first mismatch instead of reporting up to 2016 of them.
    for (size_t n = 32; n < input.size(); ++n)
        ASSERT_EQ (out[n], input[n - 32]) << n;
}
TEST (DriveHosted, TheFaceOpensAtItsSizeAndClosesAgain)
{
    auto drive = driveProduct().load();
    ASSERT_NE (drive, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        // The caller owns the editor, and the unique_ptr deletes it at the end of each pass. That
        // has to happen before the next call, since createEditorIfNeeded() returns the existing
        // editor while one is still open.
        std::unique_ptr<juce::AudioProcessorEditor> editor (drive->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
    }
}
} // namespace
} // namespace corvane::drive
