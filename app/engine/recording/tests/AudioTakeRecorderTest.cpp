/*
 * Drives the recorder through whole takes and checks the reported take, the WAV and the sidecar.
 * The test thread plays the audio thread by calling write directly, so block sizes, positions and
 * latencies are exact. Results arrive from the finishing thread through a TakeCatcher, which the
 * tests wait for before they look at the sidecar. Each take gets a fresh folder, because start
 * refuses a file that already exists.
 */
#include "app/engine/recording/AudioTakeRecorder.h"
#include "app/engine/recording/TakeSidecars.h"
#include "app/engine/recording/tests/TakeTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirelo
{
namespace
{
// The random name keeps files from earlier runs out of the way.
juce::File freshFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("takes-" +
                                     juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    return folder;
}

/** Input channels holding a ramp, so written samples are not silence. */
struct Inputs
{
    explicit Inputs (int count, int samples)
        : buffer (count, samples)
    {
        // Sample 50 is 0.05 in the first channel and 0.1 in the second, so the channels differ.
        // With three channels the peak is 0.297, well below full scale.
        for (int c = 0; c < count; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, 0.001f * (float) (i % 100) * (float) (c + 1));
        // These point into this object's own buffer, so they are valid only while it lives.
        for (int c = 0; c < count; ++c)
            pointers.push_back (buffer.getReadPointer (c));
    }

    juce::AudioBuffer<float> buffer;
    std::vector<const float*> pointers;
};

/** Stops the take and waits for the finishing thread to report it. */
AudioTake stopAndWait (AudioTakeRecorder& recorder)
{
    testing::TakeCatcher catcher;
    recorder.stop (catcher.callback());
    EXPECT_TRUE (catcher.arrived());
    return catcher.future.get();
}
} // namespace

// Three inputs are cut to two channels, and two blocks of 256 give 512 frames. The second block
// carries other latencies, 44, 55 and 66, to show that only the first block's values are kept.
TEST (AudioTakeRecorder, ThreeInputsRecordTwoChannels24BitWithTheFirstBlocksPositionAndLatencies)
{
    const auto wav = freshFolder().getChildFile ("take.wav");
    AudioTakeRecorder recorder;
    recorder.prepare (256);
    juce::String error;
    ASSERT_TRUE (recorder.start (wav, 48000.0, 3, error)) << error;

    const Inputs inputs (3, 256);
    recorder.write (inputs.pointers.data(), 3, 256, 1000, 11, 22, 33);
    recorder.write (inputs.pointers.data(), 3, 256, 1256, 44, 55, 66);

    const auto take = stopAndWait (recorder);

    EXPECT_TRUE (take.isCompleteAndValid());
    EXPECT_EQ (take.channels, 2);
    EXPECT_EQ (take.frames, 512);
    EXPECT_EQ (take.transportStartSample, 1000);
    EXPECT_EQ (take.inputLatencySamples, 11);
    EXPECT_EQ (take.outputLatencySamples, 22);
    EXPECT_EQ (take.hardwareOutputLatencySamples, 33);

    // soxi reads the header of the finished file, so the format is checked without the code that
    // wrote it.
    EXPECT_EQ (testing::soxi ("-c", wav), "2");
    EXPECT_EQ (testing::soxi ("-b", wav), "24");
    EXPECT_EQ (testing::soxi ("-r", wav), "48000");
    EXPECT_EQ (testing::soxi ("-s", wav), "512");

    // No further wait is needed, as the finishing thread writes the sidecar before it runs the
    // callback.
    const auto reread = readTakeSidecar (takeSidecarPath (wav), error);
    ASSERT_TRUE (reread.has_value()) << error;
    EXPECT_EQ (reread->frames, 512);
    EXPECT_EQ (reread->hardwareOutputLatencySamples, 33);
}

// No block is written: the channel count is fixed in start, so an empty take shows it already.
TEST (AudioTakeRecorder, ChannelCountOfZeroOrLessRecordsOneChannel)
{
    for (const int count : { 0, -3 })
    {
        const auto wav = freshFolder().getChildFile ("mono.wav");
        AudioTakeRecorder recorder;
        recorder.prepare (64);
        juce::String error;
        ASSERT_TRUE (recorder.start (wav, 44100.0, count, error)) << error;
        EXPECT_EQ (stopAndWait (recorder).channels, 1) << count;
    }
}

// The limit is 128. The first block fits and is kept, the second is one sample too long, and the
// third would fit but comes after the overflow, so 129 + 64 = 193 frames are dropped.
TEST (AudioTakeRecorder, AnOversizedBlockDropsEveryLaterBlockAndWritesNoSidecar)
{
    const auto wav = freshFolder().getChildFile ("overflow.wav");
    AudioTakeRecorder recorder;
    recorder.prepare (128);
    juce::String error;
    ASSERT_TRUE (recorder.start (wav, 48000.0, 2, error)) << error;

    const Inputs inputs (2, 512);
    recorder.write (inputs.pointers.data(), 2, 128, 0, 0, 0, 0);
    recorder.write (inputs.pointers.data(), 2, 129, 128, 0, 0, 0);
    recorder.write (inputs.pointers.data(), 2, 64, 257, 0, 0, 0);

    const auto take = stopAndWait (recorder);
    EXPECT_EQ (take.frames, 128);
    EXPECT_EQ (take.droppedFrames, 129 + 64);
    EXPECT_FALSE (take.isCompleteAndValid());
    EXPECT_FALSE (takeSidecarPath (wav).exists());
}

// The first stop has neither a writer nor a callback, so nothing is queued. The second has a
// callback and gets a default take, whose start position is -1.
TEST (AudioTakeRecorder, StoppingWhileIdleReportsAnEmptyTakeOnlyToACallback)
{
    AudioTakeRecorder recorder;
    recorder.prepare (64);
    recorder.stop ({});

    const auto take = stopAndWait (recorder);
    EXPECT_EQ (take.file, juce::File());
    EXPECT_EQ (take.transportStartSample, -1);
}

TEST (AudioTakeRecorder, StartRefusesWithASentenceAndStaysIdle)
{
    // Each row breaks one condition and keeps the others valid, so the expected sentence can come
    // from one check only.
    struct Case
    {
        const char* label;
        double rate;
        bool prepared;
        bool emptyFile;
        bool existingWav;
        bool existingSidecar;
        const char* error;
    };
    const Case cases[] = {
        { "no rate", 0.0, true, false, false, false, "The audio device has no valid sample rate." },
        { "not prepared", 48000.0, false, false, false, false, "The audio recorder has not been prepared." },
        { "no file", 48000.0, true, true, false, false, "No recording file was selected." },
        // An unimported take must survive a new recording of the same name.
        { "existing WAV", 48000.0, true, false, true, false, "The recording file already exists." },
        { "existing sidecar", 48000.0, true, false, false, true,
          "The recording file already has a take recovery sidecar." },
    };
    for (const auto& c : cases)
    {
        const auto wav = c.emptyFile ? juce::File() : freshFolder().getChildFile ("existing.wav");
        if (c.existingWav)
            wav.replaceWithText ("an earlier take");
        // The WAV itself is missing in this row: a sidecar alone is enough for start to refuse.
        if (c.existingSidecar)
            takeSidecarPath (wav).replaceWithText ("{}");

        AudioTakeRecorder recorder;
        if (c.prepared)
            recorder.prepare (64);
        // Old text that start must replace, not keep or extend.
        juce::String error = "stale";
        EXPECT_FALSE (recorder.start (wav, c.rate, 2, error)) << c.label;
        EXPECT_EQ (error, c.error) << c.label;
        // Null shows that the refused start published no writer, so write would ignore any block.
        EXPECT_EQ (recorder.activeWriter.load(), nullptr) << c.label;
        if (c.existingWav)
        {
            EXPECT_EQ (wav.loadFileAsString(), "an earlier take") << c.label;
        }
        if (c.existingSidecar)
        {
            EXPECT_EQ (takeSidecarPath (wav).loadFileAsString(), "{}") << c.label;
        }
    }
}

// Covers both ways to abort a take. Neither passes a callback, so the take has to arrive through
// onAbortedTake.
TEST (AudioTakeRecorder, AnAbortedTakeReachesTheOwnerWithAnAbortedSidecar)
{
    for (const bool byPrepare : { false, true })
    {
        const auto wav = freshFolder().getChildFile ("aborted.wav");
        AudioTakeRecorder recorder;
        testing::TakeCatcher catcher;
        recorder.onAbortedTake = catcher.callback();
        recorder.prepare (128);
        juce::String error;
        ASSERT_TRUE (recorder.start (wav, 48000.0, 1, error)) << error;
        const Inputs inputs (1, 128);
        // One accepted block is what makes the aborted take recoverable; with no frames there
        // would be no sidecar.
        recorder.write (inputs.pointers.data(), 1, 128, 500, 1, 2, 3);

        if (byPrepare)
            recorder.prepare (256);
        else
            recorder.abort ({});
        ASSERT_TRUE (catcher.arrived()) << byPrepare;
        const auto take = catcher.future.get();
        EXPECT_TRUE (take.aborted);
        EXPECT_EQ (take.frames, 128);
        EXPECT_FALSE (take.isCompleteAndValid());

        // The reader accepts an aborted take and keeps the mark, so a recovered one cannot pass
        // for a complete take.
        const auto reread = readTakeSidecar (takeSidecarPath (wav), error);
        ASSERT_TRUE (reread.has_value()) << error;
        EXPECT_TRUE (reread->aborted);
        EXPECT_EQ (reread->frames, 128);
        EXPECT_FALSE (reread->isCompleteAndValid());
    }
}

// With 0 frames there is nothing to recover, so the sidecar is skipped, yet the owner still hears
// of the abort.
TEST (AudioTakeRecorder, AnAbortWithoutFramesLeavesNoSidecar)
{
    const auto wav = freshFolder().getChildFile ("empty.wav");
    AudioTakeRecorder recorder;
    testing::TakeCatcher catcher;
    recorder.onAbortedTake = catcher.callback();
    recorder.prepare (64);
    juce::String error;
    ASSERT_TRUE (recorder.start (wav, 48000.0, 2, error)) << error;
    recorder.abort ({});
    ASSERT_TRUE (catcher.arrived());
    EXPECT_TRUE (catcher.future.get().aborted);
    EXPECT_FALSE (takeSidecarPath (wav).exists());
}
} // namespace mirelo
