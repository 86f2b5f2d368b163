// What every audio-thread class of the instrument must survive: input that is not finite, rates from
// 22.05 to 192 kHz, a second prepare, blocks of 0, 1, odd and longer than prepared, and a block
// before any prepare.

#include "instruments/qkeys/audio/Arpeggiator.h"
#include "instruments/qkeys/audio/EffectRack.h"
#include "instruments/qkeys/audio/LayerTone.h"
#include "instruments/qkeys/audio/PerformanceStage.h"
#include "instruments/qkeys/audio/tests/StereoSignals.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>

namespace corvane::qkeys
{
namespace
{
using namespace signals;

bool allFinite (const Stereo& s)
{
    // Looks at the whole buffer, including samples behind the processed block when that block was
    // shorter.
    for (size_t i = 0; i < s.size(); ++i)
        if (!std::isfinite (s.left[i]) || !std::isfinite (s.right[i]))
            return false;
    return true;
}

void everythingOn (LayerTone& tone)
{
    tone.setParameters (0.9, 1.0, 1.0, 1.0, 1.0);
    tone.noteStarted();
}

void everythingOn (PerformanceStage& stage)
{
    // A width away from 1 and three amounts above 0 keep the stage from resting; otherwise process
    // would return at once and the tests would exercise nothing.
    stage.setParameters (1.8, 0.9, 1.0, 1.0);
}

void everythingOn (EffectRack& rack)
{
    EffectRack::Settings all;
    all.spaceOn = all.delayOn = all.motionOn = all.compOn = true;
    // Space, delay and motion need a mix above 0 besides their switch, or they leave the rack
    // idle.
    all.spaceMix = all.delayMix = all.motionMix = all.compAmount = 0.8;
    all.delayFeedback = 0.9;
    all.bloom = 1.0;
    rack.setParameters (all);
}

template <typename Stage>
struct AudioRobustnessTest : ::testing::Test
{
    static std::unique_ptr<Stage> make() { return std::make_unique<Stage>(); }
};

using Stages = ::testing::Types<LayerTone, PerformanceStage, EffectRack>;
TYPED_TEST_SUITE (AudioRobustnessTest, Stages);

TYPED_TEST (AudioRobustnessTest, InputThatIsNotFiniteLeavesNoTrace)
{
    // A sample that is not finite counts as silence: everything after it is as if it had been 0.
    const auto render = [] (Stereo s)
    {
        // A new stage for each render, so the two compared outputs start from the same state.
        auto stage = TestFixture::make();
        stage->prepare (rate, 512);
        runBlocks (*stage, s, 512, [&] { everythingOn (*stage); });
        return s;
    };
    const auto input = noise (0.5, 512 * 8);
    // Both copies change at the same three places in the third block. The five blocks after it
    // give a bad value time to show up if it got into a filter or delay state.
    auto damaged = input, silenced = input;
    for (const auto& [channel, at] :
         { std::pair { 0, 512 * 2 + 7 }, { 1, 512 * 2 + 100 }, { 0, 512 * 2 + 300 } })
        (channel == 0 ? silenced.left : silenced.right)[(size_t) at] = 0.0f;
    damaged.left[512 * 2 + 7] = std::numeric_limits<float>::quiet_NaN();
    damaged.right[512 * 2 + 100] = std::numeric_limits<float>::infinity();
    damaged.left[512 * 2 + 300] = -std::numeric_limits<float>::infinity();

    const auto out = render (damaged);
    EXPECT_TRUE (allFinite (out));
    // Exact equality is possible because both renders do the same arithmetic once the bad samples
    // count as 0.
    EXPECT_EQ (largestDifference (out, render (silenced)), 0.0);
}

TYPED_TEST (AudioRobustnessTest, AnyRateAndAnyBlockSizeGiveFiniteOutput)
{
    // One stage serves all rates, so each prepare has to cope with the state left by the rate
    // before.
    auto stage = TestFixture::make();
    for (const double sampleRate : { 22050.0, 44100.0, 96000.0, 192000.0, 48000.0 })
    {
        stage->prepare (sampleRate, 512); // prepared again, at another rate each time
        for (const int blockSize : { 0, 1, 511, 8192 })
        {
            // Made anew for each size, and long enough for the largest block, which is 16 times
            // the prepared length.
            auto s = noise (0.8, 8192 + 7);
            everythingOn (*stage);
            stage->process (s.left.data(), s.right.data(), blockSize);
            EXPECT_TRUE (allFinite (s)) << sampleRate << " " << blockSize;
        }
    }
}

TYPED_TEST (AudioRobustnessTest, ABlockBeforePrepareDoesNotCrash)
{
    // PerformanceStage prepares itself in its constructor, for 48 kHz and blocks of 512; here no
    // test code calls prepare on any of the stages.
    auto stage = TestFixture::make();
    auto s = noise (0.5, 512);
    everythingOn (*stage);
    stage->process (s.left.data(), s.right.data(), 512);
    EXPECT_TRUE (allFinite (s));
}

TEST (ArpeggiatorRobustnessTest, EventsStayInsideEveryStretch)
{
    Arpeggiator arp;
    for (int step = 0; step < 16; ++step)
        arp.setStep (0, step, 127);
    Arpeggiator::Settings settings;
    settings.on = true;
    settings.stepsPerBeat = 8;
    settings.tempoBpm = 240.0;
    // 240 BPM with 8 steps per beat is 32 steps a second, or 1500 samples each at 48 kHz. The gate
    // ends a note after 75 of them, so the block of 8192 holds several starts and ends.
    settings.gate = 0.05;
    Arpeggiator::HostPosition host;
    Arpeggiator::Event events[Arpeggiator::maxEvents];
    arp.hold (60, 100);
    arp.hold (67, 100);

    for (const double sampleRate : { 22050.0, 192000.0, 0.0, 48000.0 })
    {
        arp.prepare (sampleRate);
        arp.hold (60, 100);
        for (const int count : { 0, 1, 7, 511, 8192 })
        {
            const auto n = arp.process (count, settings, host, events, Arpeggiator::maxEvents);
            // Stops the test before the loop could read beyond the array.
            ASSERT_LE (n, Arpeggiator::maxEvents);
            for (int i = 0; i < n; ++i)
            {
                EXPECT_GE (events[i].offset, 0) << sampleRate << " " << count;
                // For an empty block the limit is 1, so an event at offset 0 is still accepted
                // there.
                EXPECT_LT (events[i].offset, std::max (1, count)) << sampleRate << " " << count;
                if (i > 0)
                {
                    EXPECT_GE (events[i].offset, events[i - 1].offset);
                }
            }
        }
    }
}
} // namespace
} // namespace corvane::qkeys
