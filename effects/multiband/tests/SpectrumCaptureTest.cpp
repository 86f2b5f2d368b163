/*
 * Checks how SpectrumCapture turns the frames of a CaptureRing into spectra. Frames are written
 * and published on one side, update() is called on the other, and the outcome is read back from
 * generation(), the state flags and the levels. A capture has to exist before the frames it is
 * meant to read, so the tests build it first and write afterwards. One test fills the ring through
 * Processor, and the last writes from a second thread while update() runs.
 */
#include "effects/multiband/editor/SpectrumCapture.h"
#include "effects/multiband/MultibandProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace corvane::multiband
{
namespace
{
void writeFrames (CaptureRing& ring, int count, float level = 0.0f)
{
    for (int i = 0; i < count; ++i)
        ring.write (level, level, level, level);
    ring.publish();
}

TEST (SpectrumCapture, OnlyOneReaderHoldsTheRingUntilItGoes)
{
    CaptureRing ring;
    auto first = std::make_unique<SpectrumCapture> (ring);
    SpectrumCapture second (ring);
    EXPECT_TRUE (first->enabled());
    EXPECT_FALSE (second.enabled());

    // A whole block is there to take, so second's generation of 0 comes from not holding the ring,
    // not from a lack of frames.
    writeFrames (ring, SpectrumCapture::blockFrames);
    second.update (true);
    EXPECT_EQ (second.generation(), 0);
    EXPECT_FALSE (second.hasSpectrum());

    first.reset();
    SpectrumCapture third (ring);
    EXPECT_TRUE (third.enabled());
}

TEST (SpectrumCapture, ReadingStartsAtThePresentNotAtOldFrames)
{
    CaptureRing ring;
    // More than a block, so a reader that began at the oldest frame would complete one at its
    // first update.
    writeFrames (ring, 3000);
    SpectrumCapture capture (ring);
    capture.update (true);
    EXPECT_EQ (capture.generation(), 0);
}

TEST (SpectrumCapture, ABlockCompletesAtItsLastFrameAndOddTicksDropItOnceASpectrumExists)
{
    CaptureRing ring;
    SpectrumCapture capture (ring);
    writeFrames (ring, SpectrumCapture::blockFrames - 1);
    capture.update (false);
    EXPECT_EQ (capture.generation(), 0);
    EXPECT_FALSE (capture.hasSpectrum());

    writeFrames (ring, 1);
    capture.update (false); // odd, but nothing exists yet
    EXPECT_EQ (capture.generation(), 1);
    EXPECT_TRUE (capture.hasSpectrum());

    writeFrames (ring, SpectrumCapture::blockFrames);
    capture.update (false);
    EXPECT_EQ (capture.generation(), 1);
    // The generation reaches 2, not 3: the block dropped on the odd tick is not made up later.
    writeFrames (ring, SpectrumCapture::blockFrames);
    capture.update (true);
    EXPECT_EQ (capture.generation(), 2);
}

TEST (SpectrumCapture, SilenceReadsTheFloorInEveryBinAndASineItsBin)
{
    CaptureRing ring;
    SpectrumCapture capture (ring);
    writeFrames (ring, SpectrumCapture::blockFrames);
    capture.update (true);
    for (int s = 0; s < 2; ++s)
        for (float level : capture.spectrum (s))
            ASSERT_EQ (level, SpectrumCapture::floorDb);

    // A full-scale sine on bin 64 of the input, silence out: the scaling reads it at 0 dB.
    for (int j = 0; j < SpectrumCapture::blockFrames; ++j)
    {
        const auto v = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 64.0 * j / 2048.0);
        ring.write (v, v, 0.0f, 0.0f);
    }
    ring.publish();
    // The silent block already left a spectrum, so an update (false) here would drop the sine's
    // block.
    capture.update (true);
    EXPECT_NEAR (capture.spectrum (0)[64], 0.0f, 0.1f);
    EXPECT_LT (capture.spectrum (0)[200], -60.0f);
    EXPECT_EQ (capture.spectrum (1)[64], SpectrumCapture::floorDb);
}

TEST (SpectrumCapture, APrepareRestartsCollectionAtItsRate)
{
    Processor processor;
    SpectrumCapture capture (processor.capture);
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), 1000);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    // Now 2 * 1000 = 2000 frames are in; the 48 processed below make 2048 and complete the block.
    processor.processBlock (buffer, midi);
    capture.update (true);
    EXPECT_EQ (capture.sampleRate(), 44100.0);
    EXPECT_EQ (capture.epochSeen(), processor.capture.captureEpoch.load());
    EXPECT_FALSE (capture.valid());

    buffer.setSize (buffer.getNumChannels(), 48, false, true, true);
    processor.processBlock (buffer, midi);
    capture.update (true);
    EXPECT_TRUE (capture.valid());
}

// A reader behind the writer by more than the ring copies frames the writer is replacing while it
// copies; a block mixing two moments would break the ramp.
TEST (SpectrumCapture, AWriterRacingTheReaderNeverYieldsABlockOfTwoMoments)
{
    CaptureRing ring;
    SpectrumCapture capture (ring);
    constexpr int wrap = 1 << 23; // floats hold every integer below this exactly
    int blocks = 0, broken = 0;
    capture.blockObserver =
        [&] (const std::array<std::array<float, 2 * SpectrumCapture::blockFrames>, 4>& block)
    {
        ++blocks;
        // The remainder lets the ramp's own wrap from 8388607 to 0 pass; other jumps count as a
        // break. Returning at the first one makes broken a count of blocks, not of jumps.
        for (int j = 1; j < SpectrumCapture::blockFrames; ++j)
            if ((int) block[0][(size_t) j] != ((int) block[0][(size_t) j - 1] + 1) % wrap)
            {
                ++broken;
                return;
            }
    };

    // Free-running, so it laps the reader during copies; a fixed amount, so the reader's passes end.
    std::atomic<bool> done { false };
    std::thread writer (
        [&]
        {
            // 2^25 frames in batches of 256 are 131072 publishes, and the ramp runs through its
            // 2^23 values four times.
            for (std::int64_t n = 0; n < (std::int64_t) 1 << 25;)
            {
                for (int i = 0; i < 256; ++i, ++n)
                {
                    const auto v = (float) (n % wrap);
                    ring.write (v, v, v, v);
                }
                ring.publish();
            }
            done = true;
        });
    while (!done.load())
        capture.update (true);
    writer.join();
    // With the writer joined, this last pass reads a ring that no longer changes.
    capture.update (true);

    // Without at least one observed block, a broken count of 0 would prove nothing.
    EXPECT_GT (blocks, 0);
    EXPECT_EQ (broken, 0) << "of " << blocks << " blocks";
}
} // namespace
} // namespace corvane::multiband
