/*
 * Tests the effect chain of a voice directly, without a processor around it. prepared() makes a
 * chain with given settings, runSilence() lets it settle, and responseDb() turns filter
 * coefficients into a gain that can be compared in dB. Several tests feed a constant 1.2, which a
 * running chain soft-clips and an idle one returns bit for bit, so exact equality shows whether a
 * stage is on. Audio is processed in place, which is why buffers are refilled between calls.
 */
#include "instruments/qbass/VoiceChain.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace corvane::qbass
{
namespace
{
// Shared by prepared() and responseDb(), since coefficients read at another rate would give the
// wrong frequencies.
constexpr double rate = 48000.0;

/** The filter's gain in dB at a frequency. */
double responseDb (const dsp::BiquadCoefficients& c, double hz)
{
    // z is a delay of one sample at this frequency. The coefficients are three for the numerator,
    // then two for the denominator, whose leading 1 is left out of the array.
    const auto z = std::polar (1.0, -2.0 * 3.141592653589793 * hz / rate);
    const auto h = (c[0] + c[1] * z + c[2] * z * z) / (1.0 + c[3] * z + c[4] * z * z);
    return 20.0 * std::log10 (std::abs (h));
}

VoiceChain prepared (const VoiceChain::Settings& settings)
{
    // The chain is given its rate first and its settings second, the order the tests below keep
    // too.
    VoiceChain chain;
    chain.prepare (rate);
    chain.setParameters (settings);
    return chain;
}

/** Runs silence through the chain in chunks, as many samples as given. */
void runSilence (VoiceChain& chain, int samples, int chunk = 256)
{
    std::vector<float> left ((std::size_t) chunk), right ((std::size_t) chunk);
    // Runs whole chunks, so the length is rounded up: 24000 samples in chunks of 256 become 94
    // chunks, or 24064.
    for (int done = 0; done < samples; done += chunk)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        chain.process (left.data(), right.data(), chunk, 0);
    }
}

TEST (QBassVoiceChain, AtTheDefaultsAChunkComesBackUntouched)
{
    auto chain = prepared ({});
    // Above full scale on purpose: a lower level might pass a running soft clipper with too little
    // change to notice.
    std::vector<float> left (256, 1.2f), right (256, -1.2f);
    chain.process (left.data(), right.data(), 256, 0);
    EXPECT_EQ (left, std::vector<float> (256, 1.2f));
    EXPECT_EQ (right, std::vector<float> (256, -1.2f));
}

TEST (QBassVoiceChain, CharacterLiftsDrivePunchAndThePresence)
{
    VoiceChain::Settings settings;
    settings.character = 100.0;
    auto chain = prepared (settings);
    EXPECT_DOUBLE_EQ (chain.driveAmount(), 0.4);
    EXPECT_DOUBLE_EQ (chain.punchAmount(), 0.3);
    // Half a second for the filter to reach its target before its coefficients are read.
    runSilence (chain, 24000);
    EXPECT_NEAR (responseDb (chain.characterCoefficients(), 2000.0), 3.0, 0.01);
    EXPECT_NEAR (responseDb (chain.characterCoefficients(), 200.0), 0.0, 0.1);

    // Drive and punch at 90 leave 0.1 of room. If half the character adds half as much, the sums
    // are 0.9 + 0.2 and 0.9 + 0.15, both past the limit of 1.
    settings.character = 50.0;
    settings.drive = 90.0;
    settings.punch = 90.0;
    chain.setParameters (settings);
    EXPECT_DOUBLE_EQ (chain.driveAmount(), 1.0) << "capped";
    EXPECT_DOUBLE_EQ (chain.punchAmount(), 1.0);
}

TEST (QBassVoiceChain, BodyShapesTheLowShelfAndTinyMovesCountAsNone)
{
    // Body is neutral at 50 and moves the shelf by 8 dB over 50 units, or 0.16 dB a unit. So 50.1
    // gives 0.016 dB and still runs, while 50.01 would give 0.0016 dB and counts as no move.
    const struct
    {
        double body;
        bool runs;
        double gainDb;
    } cases[] = { { 0.0, true, -8.0 }, { 100.0, true, 8.0 }, { 50.01, false, 0.0 }, { 50.1, true, 0.016 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.body);
        VoiceChain::Settings settings;
        settings.body = c.body;
        auto chain = prepared (settings);
        EXPECT_EQ (chain.bodyRunning(), c.runs);
        runSilence (chain, 48000);
        // A shelf that is not running has no response worth measuring.
        if (!c.runs)
            continue;
        // The cookbook shelf at 110 Hz: its whole gain far below, half of it at the corner.
        EXPECT_NEAR (responseDb (chain.bodyCoefficients(), 5.0), c.gainDb,
                     0.003 + std::abs (c.gainDb) * 0.01);
        EXPECT_NEAR (responseDb (chain.bodyCoefficients(), 110.0), c.gainDb / 2.0,
                     0.002 + std::abs (c.gainDb) * 0.01);
        EXPECT_NEAR (responseDb (chain.bodyCoefficients(), 5000.0), 0.0, 0.05);
    }
}

TEST (QBassVoiceChain, NoiseTakesSixteenTriggersAndSoundsSixBursts)
{
    VoiceChain::Settings settings;
    settings.noise = 100.0;
    auto chain = prepared (settings);
    // One trigger more than the queue holds, at offsets 0 to 16. The seventeenth is dropped, and
    // all the queued ones fall inside the block of 512 below.
    for (int i = 0; i < 17; ++i)
        chain.triggerNoise (127, i);
    EXPECT_EQ (chain.pendingTriggers(), 16);
    std::vector<float> left (512), right (512);
    chain.process (left.data(), right.data(), 512, 0);
    EXPECT_EQ (chain.pendingTriggers(), 0);
    // Sixteen triggers were taken from the queue, yet no more than six bursts sound at once.
    EXPECT_EQ (chain.soundingBursts(), 6);

    // Without noise a trigger is used up and starts nothing.
    chain.reset();
    settings.noise = 0.0;
    chain.setParameters (settings);
    chain.triggerNoise (127, 0);
    std::fill (left.begin(), left.end(), 0.0f);
    chain.process (left.data(), right.data(), 512, 0);
    EXPECT_EQ (chain.soundingBursts(), 0);
    EXPECT_EQ (chain.pendingTriggers(), 0);
}

TEST (QBassVoiceChain, ATriggerStartsItsBurstInTheChunkThatReachesIt)
{
    VoiceChain::Settings settings;
    settings.noise = 100.0;
    auto chain = prepared (settings);
    // Trigger offsets count from the start of the block, and the last argument of process() says
    // where in that block the chunk begins.
    chain.triggerNoise (100, 300);
    std::vector<float> first (256, 0.0f), second (256, 0.0f);
    chain.process (first.data(), nullptr, 256, 0);
    EXPECT_EQ (chain.pendingTriggers(), 1) << "still ahead";
    EXPECT_EQ (first, std::vector<float> (256, 0.0f));
    chain.process (second.data(), nullptr, 256, 256);
    const auto onset = std::find_if (second.begin(), second.end(), [] (float s) { return s != 0.0f; });
    // 300 - 256 = 44. The burst has to be audible from its very first sample for this to hold.
    EXPECT_EQ (onset - second.begin(), 44);
}

TEST (QBassVoiceChain, MonoPunchesOnTheLeftAndSkipsTheWidth)
{
    std::vector<float> signal (4800);
    // The level jumps from 0.01 to 0.3 after sample 1000, which gives the punch a transient to act
    // on.
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = (i > 1000 ? 0.3f : 0.01f) * (float) std::sin (0.05 * (double) i);
    VoiceChain::Settings wide;
    wide.punch = 100.0;
    wide.width = 100.0;
    auto narrow = wide;
    narrow.width = 0.0;

    auto monoChain = prepared (wide);
    auto mono = signal;
    monoChain.process (mono.data(), nullptr, (int) mono.size(), 0);

    auto stereoChain = prepared (narrow);
    auto left = signal, right = signal;
    stereoChain.process (left.data(), right.data(), (int) left.size(), 0);
    // The mono chain has full width and the stereo one none, so they agree only if the width is
    // skipped without a right channel. Both stereo channels carry the same signal, so the punch
    // has the same input in either chain.
    EXPECT_EQ (mono, left);
    EXPECT_NE (mono, signal) << "the punch acted";

    auto wideChain = prepared (wide);
    auto wideLeft = signal, wideRight = signal;
    wideChain.process (wideLeft.data(), wideRight.data(), (int) wideLeft.size(), 0);
    EXPECT_NE (wideLeft, left) << "two channels are widened";
}

TEST (QBassVoiceChain, AStageStops400msAfterItsAmountReturnsToZero)
{
    VoiceChain::Settings settings;
    settings.drive = 50.0;
    auto chain = prepared (settings);
    runSilence (chain, 2560);
    settings.drive = 0.0;
    chain.setParameters (settings);
    const auto chunkOf = [&]()
    {
        // Looks at the last sample of a chunk, where a stage that is still running shows as
        // anything but 1.2.
        std::vector<float> left (256, 1.2f);
        chain.process (left.data(), nullptr, 256, 0);
        return left[255];
    };
    int processed = 0;
    // Covers only the chunks that end within the tail: 400 ms at 48 kHz are 19200 samples, or 75
    // chunks of 256.
    for (; processed + 256 <= chain.tailLength(); processed += 256)
        EXPECT_NE (chunkOf(), 1.2f) << processed;
    // This chunk may still hold the end of the tail, so its result is not checked. The one after
    // it must be untouched.
    chunkOf();
    EXPECT_EQ (chunkOf(), 1.2f);
}

TEST (QBassVoiceChain, SettingsRepeatedEveryBlockKeepAStageOnAndAChangeStillLands)
{
    // As the processor hands them over: the same settings block after block, far past a tail.
    VoiceChain::Settings drive, punch, body, character, width;
    drive.drive = 50.0;
    punch.punch = 50.0;
    body.body = 80.0;
    character.character = 50.0;
    width.width = 50.0;
    // One setting per pass, with a fresh chain each time, so no stage can be kept running by
    // another.
    for (const auto& [name, on] :
         { std::pair { "drive", drive }, std::pair { "punch", punch }, std::pair { "body", body },
           std::pair { "character", character }, std::pair { "width", width } })
    {
        SCOPED_TRACE (name);
        VoiceChain chain;
        chain.prepare (rate);
        // A running chain soft-clips 1.2; an idle one hands it back as it came.
        const auto blockUntouched = [&] (const VoiceChain::Settings& settings)
        {
            chain.setParameters (settings);
            std::vector<float> left (512, 1.2f), right (512, 1.2f);
            chain.process (left.data(), right.data(), 512, 0);
            return left[511] == 1.2f && right[511] == 1.2f;
        };
        // Three tails long, so a countdown that only a changed setting renewed would run out here
        // and fail the test.
        for (int done = 0; done < 3 * chain.tailLength(); done += 512)
            ASSERT_FALSE (blockUntouched (on)) << done;
        // A reset or a new prepare stops every stage; the next block's repeat starts it again.
        chain.reset();
        EXPECT_FALSE (blockUntouched (on)) << "after a reset";
        chain.prepare (44100.0);
        EXPECT_FALSE (blockUntouched (on)) << "after a prepare";
        // Reads the tail length again, as the chain now has another rate, and feeds defaults for
        // longer than that.
        for (int done = 0; done <= chain.tailLength(); done += 512)
            blockUntouched ({});
        EXPECT_TRUE (blockUntouched ({})) << "the defaults, repeated, let the stage stop";
        EXPECT_FALSE (blockUntouched (on)) << "and a change after the repeats starts it again";
    }
}

TEST (QBassVoiceChain, FullPunchLiftsATransientTo2_6)
{
    VoiceChain::Settings settings;
    settings.punch = 100.0;
    auto chain = prepared (settings);
    // Starts from settled silence, so even a level of 0.01 is a sharp onset.
    runSilence (chain, 4800);
    double highest = 0.0;
    std::vector<float> left (32, 0.01f);
    // The gain is read once per chunk, so chunks of 32 samples keep a short peak from passing
    // between two readings.
    for (int chunk = 0; chunk < 40; ++chunk)
    {
        std::fill (left.begin(), left.end(), 0.01f);
        chain.process (left.data(), nullptr, 32, 0);
        highest = std::max (highest, chain.punchGain());
    }
    EXPECT_NEAR (highest, 2.6, 0.02);
}

TEST (QBassVoiceChain, ProcessingAllocatesNothing)
{
    // The values are matched to the members by position, so a change in the order of Settings
    // changes what is tested here.
    VoiceChain::Settings settings { 60, 20, 70, 80, 50, 60, 70 };
    auto chain = prepared (settings);
    std::vector<float> left (512, 0.3f), right (512, -0.2f);
    // Counting begins after the chain and the buffers exist, so their own allocations stay out of
    // it.
    const testing::CountingScope counting;
    for (int i = 0; i < 50; ++i)
    {
        chain.clearTriggers();
        chain.setParameters (settings);
        // Taken as (10 * i) % 400, so the offsets run from 0 to 390, start over at i = 40 and stay
        // within the block.
        chain.triggerNoise (100, 10 * i % 400);
        chain.process (left.data(), right.data(), 512, 0);
    }
    EXPECT_EQ (counting.counts().allocations, 0);
}
} // namespace
} // namespace corvane::qbass
