/*
 * Runs the built VST3 bundle the way a host does, through its parameters, layouts, editor and
 * transport. The product description lists what the bundle should expose and feeds the shared
 * hosted suite; the tests after it cover what is particular to the tremolo. They load an instance,
 * set parameters in plain units such as percent and decibels, and render blocks of 512 samples at
 * 48 kHz. Where a result must hold from the first sample, the instance is released and prepared
 * again after the parameters are set.
 */
#include "effects/tremolo/editor/TremoloEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace corvane::tremolo
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;
using corvane::testing::HostedSettings;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** A host's transport as a test sets it. */
struct TestPlayHead : juce::AudioPlayHead
{
    // Empty means a host that is playing and has a tempo but reports no position.
    std::optional<double> ppq;
    bool playing = true;

    // The position stands still until a test changes ppq, so each block rendered in between sees
    // the same beat. The tempo is always 120 BPM, two beats a second.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (120.0);
        if (ppq)
            info.setPpqPosition (*ppq);
        return info;
    }
};

const HostedProduct& tremoloProduct()
{
    // Built on the first call and shared afterwards, so it is ready whenever the suite is
    // instantiated during start-up, whatever the order of static initialisation.
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        // The range has a step of 0.001, and a skew of 1 keeps it linear. Ranges are in the units
        // the user sees, so full depth is 100 here where the engine's settings use 1.
        const auto number = [] (juce::String id, juce::String name, float minimum, float maximum,
                                float defaultValue, juce::String label, float skew = 1.0f)
        { return P::number (id, name, minimum, maximum, 0.001f, defaultValue, label, skew); };
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Tremolo";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        p.parameters = {
            number ("rate", "Rate", 0.05f, 30.0f, 4.0f, "Hz", 0.4f),
            number ("depth", "Depth", 0.0f, 100.0f, 0.0f, "%"),
            number ("smooth", "Smooth", 0.0f, 100.0f, 10.0f, "%"),
            number ("phase", "Phase", 0.0f, 360.0f, 0.0f, "deg"),
            number ("width", "Stereo width", 0.0f, 100.0f, 100.0f, "%"),
            number ("bias", "Bias", -100.0f, 100.0f, 0.0f, "%"),
            number ("mix", "Mix", 0.0f, 100.0f, 100.0f, "%"),
            number ("output", "Level", -18.0f, 6.0f, 0.0f, "dB"),
            number ("swing", "Swing", 0.0f, 100.0f, 0.0f, "%"),
            number ("tempo", "Tempo fallback", 30.0f, 300.0f, 120.0f, "BPM"),
            P::choice ("shape", "LFO shape", { "Sine", "Triangle", "Square", "Saw", "Random" }, 0),
            P::choice ("division", "Step division", { "1/16", "1/8", "1/4", "1/2", "1/1" }, 1),
            P::choice ("mode", "Mode", { "Mono", "Stereo", "Ping Pong" }, 1),
            P::choice ("view", "View", { "Wave", "Pattern", "Stereo" }, 1),
            P::choice ("pattern", "Pattern", { "1", "2", "3" }, 0),
            P::onOff ("sync", "Sync", false),
            P::onOff ("run", "Play", true),
            P::onOff ("bypass", "Bypass", false),
        };
        // Adds 48 step parameters to the 18 above, 66 in total. The step number is padded to two
        // digits, giving ids from p1s01 to p3s16, and the default of 0.5 is unity gain.
        for (int pattern = 1; pattern <= 3; ++pattern)
            for (int step = 1; step <= 16; ++step)
                p.parameters.push_back (
                    number ("p" + juce::String (pattern) + "s" + juce::String (step).paddedLeft ('0', 2),
                            "Pattern " + juce::String (pattern) + " step " + juce::String (step), 0.0f, 1.0f,
                            0.5f, {}));
        // Each value differs from its default above, so none can be mistaken for an untouched
        // parameter. Choices are given by index: shape 4 is Random and pattern 1 is the second
        // pattern.
        p.changed = {
            { "rate", 6.5f },   { "depth", 80.0f }, { "smooth", 25.0f }, { "phase", 45.0f },
            { "width", 60.0f }, { "bias", -30.0f }, { "mix", 85.0f },    { "output", -3.0f },
            { "swing", 40.0f }, { "tempo", 97.0f }, { "shape", 4.0f },   { "division", 3.0f },
            { "mode", 2.0f },   { "view", 2.0f },   { "pattern", 1.0f }, { "p2s03", 0.9f },
            { "p2s04", 0.1f },  { "p1s01", 0.2f },  { "p3s16", 0.7f },
        };
        p.donor = { { "depth", 40.0f }, { "p2s05", 0.0f } };
        p.foreignId = "depth";
        p.foreignValue = 12.0f;
        p.phases = {
            {},
            { { "depth", 100.0f }, { "bias", 50.0f }, { "shape", 4.0f }, { "swing", 100.0f } },
            { { "sync", 1.0f }, { "mode", 2.0f }, { "pattern", 2.0f }, { "p3s02", 1.0f } },
            { { "run", 0.0f } },
            { { "run", 1.0f }, { "output", 6.0f }, { "mode", 0.0f } },
        };
        // A transport a little into the bar, so sync has a beat to follow.
        p.attachHost = [] (juce::AudioPluginInstance& instance)
        {
            // The instance keeps only a pointer to the play head, so the head is static in order
            // to outlive any instance it is attached to. Beat 1.25 at the default division of half
            // a beat is 2.5 cycles, the middle of the third step.
            static TestPlayHead head;
            head.ppq = 1.25;
            instance.setPlayHead (&head);
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Tremolo, HostedProductTest, ::testing::Values (tremoloProduct()));

std::unique_ptr<juce::AudioPluginInstance> loadTremolo (HostedLayout layout = {})
{
    return corvane::testing::loadBundle (CORVANE_VST3_BUNDLE, sampleRate, blockSize, layout);
}

void setPlain (juce::AudioPluginInstance& instance, const juce::String& id, float value)
{
    tremoloProduct().setPlain (instance, id, value);
}

void apply (juce::AudioPluginInstance& instance, const HostedSettings& settings)
{
    tremoloProduct().apply (instance, settings);
}

/** A steady 1 on both channels through the instance; the output. */
std::vector<std::vector<float>> steady (juce::AudioPluginInstance& instance, int length)
{
    // Rendered in place, block by block, so the returned samples are the gain and level
    // themselves. A length of several blocks carries the instance's state from one to the next.
    std::vector<std::vector<float>> signal (2, std::vector<float> ((size_t) length, 1.0f));
    float* channels[] = { signal[0].data(), signal[1].data() };
    corvane::testing::render (instance, channels, 2, length, blockSize);
    return signal;
}

TEST (TremoloHosted, TheFaceOpensAtItsSizeAndClosesAgain)
{
    auto tremolo = loadTremolo();
    ASSERT_NE (tremolo, nullptr);
    ASSERT_TRUE (tremolo->hasEditor());
    // Opening repeatedly shows that closing leaves nothing behind. The editor is destroyed at the
    // end of each pass, which it must be, because createEditorIfNeeded hands back an editor that
    // is still open instead of making a new one.
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (tremolo->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // Written as numbers and not as the Editor constants, so a change to those constants fails
        // here until it is made in both places.
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 632);
    }
}

TEST (TremoloHosted, TheRateSkewPutsTheDefaultBelowTheMiddleOfTheKnob)
{
    auto tremolo = loadTremolo();
    ASSERT_NE (tremolo, nullptr);
    // With a skew of 0.4 the middle of the knob is 0.05 + 29.95 x 0.5^(1/0.4) = 5.344 Hz. The
    // default of 4 Hz therefore sits at about 0.44 of the travel.
    EXPECT_NEAR (corvane::testing::findParameter (*tremolo, "rate")->getText (0.5f, 32).getFloatValue(),
                 5.344f, 0.001f);
}

TEST (TremoloHosted, MonoAndStereoProcessAndOtherLayoutsAreRefused)
{
    for (const auto& layout : { HostedLayout::mono(), HostedLayout::stereo() })
    {
        auto tremolo = loadTremolo (layout);
        ASSERT_NE (tremolo, nullptr) << layout.channels;
        apply (*tremolo, { { "depth", 100.0f }, { "phase", 180.0f }, { "smooth", 0.0f } });
        // Preparing again puts the oscillator back to its start and the gain at unity, with depth
        // and phase already at their new values. Without it the first block could still be moving
        // away from the defaults.
        tremolo->releaseResources();
        tremolo->prepareToPlay (sampleRate, blockSize);
        std::vector<std::vector<float>> signal ((size_t) layout.channels,
                                                std::vector<float> (blockSize, 1.0f));
        // The pointers are used for both renders, so the channel vectors may be refilled but not
        // resized.
        std::vector<float*> pointers;
        for (auto& channel : signal)
            pointers.push_back (channel.data());
        corvane::testing::render (*tremolo, pointers.data(), layout.channels, blockSize, blockSize);
        // The first block is already modulated: half a cycle in, the sine silences the left channel.
        EXPECT_GT (signal[0].front(), 0.9f) << layout.channels;
        EXPECT_LT (signal[0].back(), 0.05f) << layout.channels;

        // Without depth an impulse comes out where it went in: the reported latency of 0 is the real one.
        setPlain (*tremolo, "depth", 0.0f);
        // The first render left the gain near silence. Preparing again returns it to unity, so the
        // impulse isn't scaled by a glide back up.
        tremolo->releaseResources();
        tremolo->prepareToPlay (sampleRate, blockSize);
        for (auto& channel : signal)
        {
            std::fill (channel.begin(), channel.end(), 0.0f);
            // Well inside the block, with the samples on both sides checked, so a shift or smear
            // of even one sample in either direction shows.
            channel[300] = 1.0f;
        }
        corvane::testing::render (*tremolo, pointers.data(), layout.channels, blockSize, blockSize);
        EXPECT_EQ (tremolo->getLatencySamples(), 0);
        for (const auto& channel : signal)
        {
            EXPECT_FLOAT_EQ (channel[300], 1.0f) << layout.channels;
            EXPECT_EQ (channel[299], 0.0f) << layout.channels;
            EXPECT_EQ (channel[301], 0.0f) << layout.channels;
        }
    }
    // A sidechain input and a three-channel layout must fail to load at all, so the expected
    // result is a null instance and not one that falls back to stereo.
    for (const auto& layout : { HostedLayout::withSidechain (2), HostedLayout { 3, false } })
    {
        juce::String error;
        EXPECT_EQ (
            corvane::testing::tryLoadBundle (CORVANE_VST3_BUNDLE, sampleRate, blockSize, layout, error),
            nullptr)
            << layout.channels;
    }
}

TEST (TremoloHosted, BypassPassesTheAudio)
{
    auto tremolo = loadTremolo();
    ASSERT_NE (tremolo, nullptr);
    apply (*tremolo, { { "depth", 100.0f }, { "output", -6.0f } });
    // The level alone brings 1 down to about 0.5, so staying below 0.9 shows that processing is on
    // before bypass is tried.
    EXPECT_LT (steady (*tremolo, 4 * blockSize)[0].back(), 0.9f);
    setPlain (*tremolo, "bypass", 1.0f);
    const auto passed = steady (*tremolo, 4 * blockSize);
    // Compared exactly and from the first sample, so bypass must take hold at once, with no fade
    // from the processed signal and no level applied.
    EXPECT_EQ (passed[0], std::vector<float> (4 * blockSize, 1.0f));
    EXPECT_EQ (passed[1], std::vector<float> (4 * blockSize, 1.0f));
}

TEST (TremoloHosted, SyncFollowsTheHostsBeatThroughTheBundle)
{
    // Step 2 silent on a square held high: heard only when the host's beat puts the pattern there.
    auto tremolo = loadTremolo();
    ASSERT_NE (tremolo, nullptr);
    apply (*tremolo, { { "sync", 1.0f },
                       { "division", 1.0f },
                       { "depth", 100.0f },
                       { "shape", 2.0f },
                       { "smooth", 0.0f },
                       { "p1s02", 0.0f } });
    tremolo->releaseResources();
    tremolo->prepareToPlay (sampleRate, blockSize); // at full depth from the start, without a glide
    TestPlayHead head;
    tremolo->setPlayHead (&head);
    struct Case
    {
        const char* what;
        std::optional<double> ppq;
        // The output expected at the end of the block. A negative value means the level isn't
        // checked, only that the samples are finite.
        float last;
    };
    // Half a beat per step puts beat 0.5 on the second step. Beat 8.5 is step position 17, which
    // is 1 after a pass of 16, so the second step again. These beats fall at the start of a cycle,
    // and a block covers only 0.043 of it at 4 Hz, so the square stays high.
    const Case cases[] = {
        { "beat 0.5 is step 2", 0.5, 0.0f },
        { "not a number is no position", std::numeric_limits<double>::quiet_NaN(), -1.0f },
        { "beat 0 is step 1", 0.0, 1.0f },
        { "beat 8.5 is step 2 of the next pass", 8.5, 0.0f },
    };
    for (const auto& c : cases)
    {
        head.ppq = c.ppq;
        // Exactly one block, because the head doesn't move and a second block would be sent back
        // to the same beat. Its 512 samples are about 10.7 time constants of the 1 ms glide,
        // leaving an error near 2e-5, within the tolerance of 1e-4.
        const auto output = steady (*tremolo, blockSize);
        for (const float x : output[0])
            ASSERT_TRUE (std::isfinite (x)) << c.what;
        if (c.last >= 0.0f)
        {
            EXPECT_NEAR (output[0].back(), c.last, 1e-4f) << c.what;
        }
    }
    // The head was declared after the instance and is destroyed before it, so the pointer is
    // cleared first.
    tremolo->setPlayHead (nullptr);
}

} // namespace
} // namespace corvane::tremolo
