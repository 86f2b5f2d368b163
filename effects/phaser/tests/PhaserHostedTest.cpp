/*
 * Loads the built VST3 bundle as a host would and checks it from outside, using only string
 * parameter ids and rendered audio. One lazily built product description holds the expected
 * parameters, test values and editor size. It feeds the shared hosted suite, and its load,
 * setPlain and apply calls also serve the phaser's own tests below. Those cover the parameter
 * range and tail, the accepted channel layouts and tempo sync. The audio tests set parameters
 * first, then release and prepare the instance, and only then render in place.
 */
#include "effects/phaser/editor/PhaserEditor.h"
#include "effects/phaser/tests/PhaserSweep.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::phaser
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** A host's transport at a tempo. */
struct TestPlayHead : juce::AudioPlayHead
{
    double bpm = 90.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        return info;
    }
};

const HostedProduct& phaserProduct()
{
    // Built on the first call and kept for the whole run, so it does not depend on the order in
    // which globals are initialised, and callers may hold the returned reference.
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        const auto number = [] (juce::String id, juce::String name, float minimum, float maximum,
                                float defaultValue, juce::String label)
        { return P::number (id, name, minimum, maximum, 0.001f, defaultValue, label); };
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Phaser";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        p.parameters = {
            number ("rate", "Rate", 0.02f, 10.0f, 0.35f, "Hz"),
            number ("depth", "Depth", 0.0f, 100.0f, 75.0f, "%"),
            number ("feedback", "Feedback", -95.0f, 95.0f, 45.0f, "%"),
            number ("centre", "Center", 80.0f, 6000.0f, 1200.0f, "Hz"),
            number ("spread", "Spread", 0.0f, 100.0f, 60.0f, "%"),
            number ("mix", "Mix", 0.0f, 100.0f, 50.0f, "%"),
            number ("output", "Output", -18.0f, 6.0f, 0.0f, "dB"),
            number ("tempo", "Tempo fallback", 30.0f, 300.0f, 120.0f, "BPM"),
            P::choice ("stages", "Stages", { "4", "6", "8", "12" }, 2),
            P::choice ("mode", "Mode", { "Classic", "Modern", "Bi-Phase", "Wide" }, 0),
            P::choice ("shape", "LFO shape", { "Sine", "Triangle", "Square", "Random" }, 0),
            P::choice ("division", "Cycle division", { "1/8", "1/4", "1/2", "1/1", "2/1" }, 1),
            P::onOff ("sync", "Sync", false),
            P::onOff ("bypass", "Bypass", false),
        };
        // Each value here differs from its parameter's default above, for example rate 1.7 against
        // 0.35 and stages index 3 against 2. Choices are given by index, so division 3 is "1/1".
        // The switches sync and bypass are not in the list.
        p.changed = {
            { "rate", 1.7f },    { "depth", 90.0f }, { "feedback", -40.0f }, { "centre", 2200.0f },
            { "spread", 85.0f }, { "mix", 70.0f },   { "output", -3.0f },    { "tempo", 97.0f },
            { "stages", 3.0f },  { "mode", 3.0f },   { "shape", 1.0f },      { "division", 3.0f },
        };
        p.donor = { { "depth", 40.0f }, { "stages", 0.0f } };
        p.foreignId = "depth";
        p.foreignValue = 12.0f;
        p.phases = {
            {},
            { { "stages", 3.0f }, { "mode", 2.0f }, { "shape", 3.0f } },
            { { "sync", 1.0f }, { "mode", 3.0f }, { "division", 0.0f } },
            { { "output", 6.0f }, { "mode", 1.0f } },
        };
        // A host tempo for sync to follow.
        p.attachHost = [] (juce::AudioPluginInstance& instance)
        {
            // The instance keeps only the raw pointer, so the play head has to outlive this call;
            // being static, it lasts until the program ends.
            static TestPlayHead head;
            instance.setPlayHead (&head);
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Phaser, HostedProductTest, ::testing::Values (phaserProduct()));

std::unique_ptr<juce::AudioPluginInstance> loadPhaser (HostedLayout layout = {})
{
    return phaserProduct().load (layout);
}

void setPlain (juce::AudioPluginInstance& instance, const juce::String& id, float value)
{
    phaserProduct().setPlain (instance, id, value);
}

TEST (PhaserHosted, LinearRangesAndTheTail)
{
    auto phaser = loadPhaser();
    ASSERT_NE (phaser, nullptr);
    EXPECT_EQ (phaser->getTailLengthSeconds(), 60.0);
    // Linear: the middle of the rate knob is 5.01 Hz, far above the default.
    EXPECT_EQ (corvane::testing::findParameter (*phaser, "rate")->getText (0.5f, 32).getFloatValue(), 5.01f);
}

// The exact comparison with 1.0 relies on the output default of 0 dB, which is a gain of 1, as
// well as on the mix being 0.
TEST (PhaserHosted, MonoAndStereoProcessAndOtherLayoutsAreRefused)
{
    for (const auto& layout : { HostedLayout::mono(), HostedLayout::stereo() })
    {
        auto phaser = loadPhaser (layout);
        ASSERT_NE (phaser, nullptr) << layout.channels;
        // Without the wet share an impulse comes out where it went in: the latency of 0 is real.
        setPlain (*phaser, "mix", 0.0f);
        // Preparing again after the change matters: the mix would otherwise still be gliding down
        // from its default of 50 % when the impulse arrives at sample 300, and a wet share would
        // leak into the result.
        phaser->releaseResources();
        phaser->prepareToPlay (sampleRate, blockSize);
        std::vector<std::vector<float>> signal ((size_t) layout.channels,
                                                std::vector<float> (blockSize, 0.0f));
        std::vector<float*> pointers;
        for (auto& channel : signal)
        {
            // The impulse sits inside the block with room on both sides, so the checks at 299 and
            // 301 reveal a shift by one sample in either direction.
            channel[300] = 1.0f;
            pointers.push_back (channel.data());
        }
        corvane::testing::render (*phaser, pointers.data(), layout.channels, blockSize, blockSize);
        EXPECT_EQ (phaser->getLatencySamples(), 0);
        for (const auto& channel : signal)
        {
            EXPECT_EQ (channel[300], 1.0f) << layout.channels;
            EXPECT_EQ (channel[299], 0.0f) << layout.channels;
            EXPECT_EQ (channel[301], 0.0f) << layout.channels;
        }
    }
    // A stereo layout with a sidechain and a plain three-channel layout must both fail to load,
    // which shows as a null instance.
    for (const auto& layout : { HostedLayout::withSidechain (2), HostedLayout { 3, false } })
    {
        juce::String error;
        EXPECT_EQ (
            corvane::testing::tryLoadBundle (CORVANE_VST3_BUNDLE, sampleRate, blockSize, layout, error),
            nullptr)
            << layout.channels;
    }
}

TEST (PhaserHosted, SyncFollowsTheHostsTempoThroughTheBundle)
{
    auto phaser = loadPhaser();
    ASSERT_NE (phaser, nullptr);
    // Division 1 is a quarter note, so the host's 90 BPM gives 90 / 60 = 1.5 Hz. The fallback of
    // 250 BPM would give about 4.17 Hz, far outside the tolerance, so the two tempo sources cannot
    // be confused.
    phaserProduct().apply (*phaser, { { "sync", 1.0f }, { "division", 1.0f }, { "tempo", 250.0f } });
    TestPlayHead head;
    phaser->setPlayHead (&head);
    phaser->releaseResources();
    phaser->prepareToPlay (sampleRate, blockSize);
    // 2.2 seconds hold a little over three cycles at 1.5 Hz, which gives the rate measurement
    // several periods to work on.
    auto left = sweep::tone (sampleRate, (int) (2.2 * sampleRate));
    auto right = left;
    float* channels[] = { left.data(), right.data() };
    corvane::testing::render (*phaser, channels, 2, (int) left.size(), blockSize);
    EXPECT_NEAR (sweep::rateOf (left, sampleRate), 1.5, 0.045);
    // The local play head is destroyed before the instance, because it was declared later, so the
    // pointer is cleared first.
    phaser->setPlayHead (nullptr);
}

} // namespace
} // namespace corvane::phaser
