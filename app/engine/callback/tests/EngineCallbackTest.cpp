/*
 * Drives the audio callback one block at a time and checks what it leaves behind: the output
 * samples, the playhead, the loop wrap count, the trace of the last block and the captured MIDI.
 * The usual path is to start the device, accept that start, publish a snapshot, set the playhead
 * and the playing flag, then run blocks. A start that is not accepted gives silence and a still
 * playhead, so the acceptance has to come before the first block that matters. The allocation
 * tests skip the device's own block driver and call the callback with their own buffers, and two
 * tests call the block helpers with no engine at all.
 */
#include "app/engine/callback/BlockOperations.h"
#include "app/engine/callback/tests/EngineRig.h"
#include "app/engine/recording/TakeSidecars.h"
#include "app/engine/recording/tests/TakeTestSupport.h"
#include "app/engine/render/tests/RenderTestSupport.h"
#include "testing/AllocationCounter.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace mirelo
{
using testing::EngineRig;

// Starting bumps nothing the owner has agreed to yet: accept() copies startGeneration into
// acceptedGeneration, and the same 256-sample block moves the playhead only after that copy.
TEST (EngineCallback, AfterARestartTheBlockIsSilentAndThePlayheadStillUntilAccepted)
{
    EngineRig rig;
    rig.engine->startAudio();
    rig.engine->playing = true;
    rig.device()->output.applyGain (0.0f);
    // The 0.7 sits in an otherwise zeroed buffer and must be gone after the block, so the silence
    // check cannot pass merely because the buffer was zero to begin with.
    rig.device()->output.setSample (0, 3, 0.7f);
    rig.block (256);
    EXPECT_EQ (rig.device()->output.getMagnitude (0, 256), 0.0f);
    EXPECT_EQ (rig.engine->playheadSample.load(), 0);

    rig.accept();
    rig.block (256);
    EXPECT_EQ (rig.engine->playheadSample.load(), 256);
}

// The reported size stays 0 in deviceBlockSize while the renderer is prepared for 512. The
// renderer's size is checked on its own because the playhead moves even for a block too long to
// render.
TEST (EngineCallback, ADeviceBlockSizeOfZeroPreparesFor512)
{
    EngineRig rig;
    corvane::platform::VirtualDeviceDescription out;
    out.name = "Out A";
    out.bufferSizes = { 0 };
    out.defaultBufferSize = 0;
    rig.type->setOutput (out);
    rig.startAccepted();
    EXPECT_EQ (rig.engine->deviceBlockSize, 0);
    EXPECT_EQ (rig.engine->renderer.getBlockSize(), 512);
    rig.engine->playing = true;
    rig.block (512);
    EXPECT_EQ (rig.engine->playheadSample.load(), 512);
}

// NaN and infinity are refused with an error, while a finite level above 1 is accepted and
// limited. The file holds 0.5, so a level of 1.5 clamped to 1 gives a peak of 0.5, where an
// unclamped one would give 0.75. The preview sounds although the transport is not playing.
TEST (EngineCallback, PreviewRefusesAnInvalidLevelAndClampsALoudOne)
{
    EngineRig rig;
    rig.startAccepted();
    const auto wav = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("half.wav");
    {
        // The inner scope destroys the writer before the preview opens the file. The WAV writer
        // completes its header on destruction, and it owns the stream it was given.
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (wav), 48000.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> half (1, 4800);
        juce::FloatVectorOperations::fill (half.getWritePointer (0), 0.5f, 4800);
        writer->writeFromAudioSampleBuffer (half, 0, 4800);
    }
    juce::String error;
    EXPECT_FALSE (rig.engine->previewSample (wav, std::numeric_limits<float>::quiet_NaN(), error));
    EXPECT_EQ (error, "The preview level is invalid.");
    EXPECT_FALSE (rig.engine->previewSample (wav, std::numeric_limits<float>::infinity(), error));

    ASSERT_TRUE (rig.engine->previewSample (wav, 1.5f, error)) << error;
    rig.block (256);
    EXPECT_NEAR (rig.engine->masterPeak.load(), 0.5f, 1.0e-3f);
    // Channel 1 is read although the file is mono, so this also shows that a mono preview reaches
    // the right output. The tolerance leaves room for 16-bit rounding.
    EXPECT_NEAR (rig.device()->output.getSample (1, 100), 0.5f, 1.0e-3f);

    rig.engine->stopPreview();
    rig.block (256);
    EXPECT_EQ (rig.engine->masterPeak.load(), 0.0f);
}

// A block that reaches the loop end is cut there and continues from the loop start. From 1050, 50
// samples lead to 1100 and the other 50 run from 1000 to 1050: two segments, one wrap. From 1000
// the block ends exactly on 1100, so there is one segment, yet the wrap is counted and the
// playhead is back at 1000. From 1200 the end is already behind, so playback runs on to 1300.
TEST (EngineCallback, LoopEndsSplitBlocksIntoSegmentsAndCountWraps)
{
    struct Case
    {
        const char* label;
        std::int64_t start;
        int segments;
        std::int64_t wraps;
        std::int64_t playheadAfter;
        // True only when the wrap falls on the block boundary. The note reset then has no segment
        // left in this block and is carried by the first segment of the next one.
        bool nextResets;
    };
    // Loop [1000, 1100), blocks of 100.
    const Case cases[] = {
        { "across the loop end", 1050, 2, 1, 1050, false },
        { "ending on the loop end", 1000, 1, 1, 1000, true },
        { "beyond the loop end plays on", 1200, 1, 0, 1300, false },
    };
    for (const auto& c : cases)
    {
        // A new engine for each case, because loopWrapCount adds up over the life of an engine.
        EngineRig rig;
        rig.startAccepted();
        rig.publish (1000, 1100, true);
        rig.engine->playheadSample = c.start;
        rig.engine->playing = true;
        rig.block (100);
        // This is a reference to the engine's trace, so its values have to be checked before the
        // next block replaces them.
        const auto& trace = rig.engine->lastBlock;
        EXPECT_EQ (trace.segments, c.segments) << c.label;
        EXPECT_EQ (rig.engine->loopWrapCount.load(), c.wraps) << c.label;
        EXPECT_EQ (rig.engine->playheadSample.load(), c.playheadAfter) << c.label;
        if (c.segments == 2)
        {
            EXPECT_EQ (trace.first[0].start, 1050) << c.label;
            EXPECT_EQ (trace.first[0].length, 50) << c.label;
            EXPECT_EQ (trace.first[1].start, 1000) << c.label;
            EXPECT_EQ (trace.first[1].offset, 50) << c.label;
            EXPECT_TRUE (trace.first[1].resetNotes) << c.label;
        }
        rig.block (100);
        EXPECT_EQ (rig.engine->lastBlock.first[0].resetNotes, c.nextResets) << c.label;
    }
}

// The callback recognises a seek by a playhead that is not where the last block ended. The second
// block starts at 256 as expected and resets nothing; the third finds 48000 instead of 512 and
// resets the notes. With no output latency the audible position equals the playhead, 48000 + 256.
TEST (EngineCallback, ASeekByTheOwnerIsADiscontinuityAndMovesTheAnchor)
{
    EngineRig rig;
    rig.startAccepted();
    rig.publish (0, 0, false);
    rig.engine->playing = true;
    rig.block (256);
    rig.block (256);
    EXPECT_FALSE (rig.engine->lastBlock.first[0].resetNotes);

    rig.engine->playheadSample = 48000;
    rig.block (256);
    EXPECT_TRUE (rig.engine->lastBlock.first[0].resetNotes);
    EXPECT_EQ (rig.engine->lastBlock.first[0].start, 48000);
    EXPECT_EQ (rig.engine->playheadSample.load(), 48256);
    EXPECT_EQ (rig.engine->audiblePosition.load(), 48256);
}

// The end of a block must not overwrite a playhead the owner stored while it was rendering. The
// first block starts at 0 and would leave 256, but 77777 has to survive it. The next block then
// treats that position as a discontinuity and advances from it normally.
TEST (EngineCallback, ASeekDuringABlockWinsOverTheBlocksAdvance)
{
    EngineRig rig;
    rig.startAccepted();
    testing::ProjectBuilder builder;
    builder.strip ("mix-track-a", "track", "mix-master");
    builder.channel ("ch-a", "mix-track-a");
    testing::RenderFactory factory;
    bool seeked = false;
    auto& playhead = rig.engine->playheadSample;
    factory.instruments["ch-a"] = std::make_shared<testing::SignalInstrument> (
        [&] (juce::int64)
        {
            // The owner moves the playhead while the block renders.
            if (!std::exchange (seeked, true))
                playhead = 77777;
            return 0.25f;
        });
    auto snapshot = testing::buildSnapshot (builder.project, factory);
    ASSERT_TRUE (snapshot->error.isEmpty()) << snapshot->error;
    rig.engine->publisher.publish (snapshot);
    rig.engine->playing = true;
    rig.block (256);
    EXPECT_TRUE (seeked);
    EXPECT_EQ (rig.engine->playheadSample.load(), 77777);
    // Shows that the block really rendered the instrument, so the seek was not simply kept by a
    // block that did nothing.
    EXPECT_GT (rig.engine->masterPeak.load(), 0.0f);

    rig.block (256);
    EXPECT_EQ (rig.engine->lastBlock.first[0].start, 77777);
    EXPECT_TRUE (rig.engine->lastBlock.first[0].resetNotes);
    EXPECT_EQ (rig.engine->playheadSample.load(), 77777 + 256);
}

// The renderer is prepared for the announced size and cannot take 1024 samples, so the block is
// silenced as a whole. The transport still counts all 1024, which keeps it in step with the
// device. The 1.0 planted in the buffer must be overwritten.
TEST (EngineCallback, ABlockLongerThanAnnouncedIsSilentButMovesThePlayhead)
{
    EngineRig rig;
    rig.startAccepted();
    rig.engine->playing = true;
    rig.device()->output.setSample (0, 0, 1.0f);
    rig.block (1024); // the device announced 256
    EXPECT_EQ (rig.device()->output.getMagnitude (0, 1024), 0.0f);
    EXPECT_EQ (rig.engine->playheadSample.load(), 1024);
}

// Four messages go in and three come out, since the controller message is not captured. A note-on
// with velocity 0 is stored as a note-off, and All Notes Off sets allOff with note and velocity at
// 0. Each event is stamped with a transport position inside the block, here from 5000 up to but
// not including 5256.
TEST (EngineCallback, LiveNotesWhileRecordingReachTheRingAtTheirTransportSample)
{
    EngineRig rig;
    rig.startAccepted();
    rig.engine->playheadSample = 5000;
    rig.engine->playing = true;
    rig.engine->setAudioRecordingActive (true);
    // The cast selects JUCE's overload with raw velocities from 0 to 127; the float overload
    // expects 0 to 1.
    rig.engine->midiInput.addMessage (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100));
    rig.engine->midiInput.addMessage (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 0));
    rig.engine->midiInput.addMessage (juce::MidiMessage::allNotesOff (5));
    rig.engine->midiInput.addMessage (juce::MidiMessage::controllerEvent (1, 7, 100));
    rig.block (256);

    struct Expected
    {
        std::int32_t note, velocity, channel;
        bool noteOn, allOff;
    };
    const Expected expected[] = { { 64, 100, 3, true, false },
                                  { 64, 0, 3, false, false },
                                  { 0, 0, 5, false, true } };
    ASSERT_EQ (rig.engine->recordedMidiFifo.getNumReady(), 3);
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    // The ring of a new engine starts at index 0, so the three events are contiguous and the
    // second region can be ignored.
    rig.engine->recordedMidiFifo.prepareToRead (3, start1, size1, start2, size2);
    for (int i = 0; i < 3; ++i)
    {
        const auto& event = rig.engine->recordedMidi[(size_t) (start1 + i)];
        EXPECT_EQ (event.note, expected[i].note) << i;
        EXPECT_EQ (event.velocity, expected[i].velocity) << i;
        EXPECT_EQ (event.channel, expected[i].channel) << i;
        EXPECT_EQ (event.noteOn, expected[i].noteOn) << i;
        EXPECT_EQ (event.allOff, expected[i].allOff) << i;
        EXPECT_GE (event.sample, 5000) << i;
        EXPECT_LT (event.sample, 5256) << i;
    }
}

// The position in beats is kept, not the one in samples. At 48000 samples a second, 48000 samples
// at 120 bpm are two beats; at 60 bpm two beats take two seconds, so the next block starts at
// 96000. Although the sample position jumps, this is not a seek and held notes are not reset.
TEST (EngineCallback, ANewTempoMapWhilePlayingKeepsTheMusicalPosition)
{
    EngineRig rig;
    rig.startAccepted();
    rig.publish (0, 0, false, 0, TempoMap (960, { { 0, 120.0 } }));
    rig.engine->playing = true;
    for (int i = 0; i < 200; ++i)
        rig.block (240); // one second: two beats at 120 bpm
    ASSERT_EQ (rig.engine->playheadSample.load(), 48000);

    rig.publish (0, 0, false, 0, TempoMap (960, { { 0, 60.0 } }));
    rig.block (240);
    EXPECT_EQ (rig.engine->lastBlock.first[0].start, 96000);
    EXPECT_FALSE (rig.engine->lastBlock.first[0].resetNotes);
    EXPECT_EQ (rig.engine->playheadSample.load(), 96240);
}

// The audible position is the anchor plus the samples played, less the output latency, and stops
// at 0. After one block 300 + 256 - 1000 is negative, so it reads 0; after four blocks 300 + 1024
// - 1000 gives 324.
TEST (EngineCallback, AudiblePositionStaysBehindTheAnchorAndNeverBelowZero)
{
    EngineRig rig;
    rig.startAccepted();
    rig.publish (0, 0, false, 1000);
    rig.engine->playheadSample = 300;
    rig.engine->playing = true;
    rig.block (256);
    EXPECT_EQ (rig.engine->audiblePosition.load(), 0);
    rig.block (256);
    rig.block (256);
    rig.block (256); // 1024 played since the anchor at 300
    EXPECT_EQ (rig.engine->audiblePosition.load(), 324);

    rig.engine->playing = false;
    rig.block (256);
    // One more block with the transport stopped leaves the position at 324, as the playhead stays
    // at 1324.
    EXPECT_EQ (rig.engine->audiblePosition.load(), 1324 - 1000);
}

// No callback runs without a device, so a caller waiting for the acknowledgement would wait
// forever if beginMidiFlush did not give it itself. Releasing the current generation returns 0;
// releasing an older one returns the current generation.
TEST (EngineCallback, AFlushWithoutADeviceIsAcknowledgedAtOnce)
{
    EngineRig rig;
    const auto generation = rig.engine->beginMidiFlush();
    EXPECT_EQ (rig.engine->flushAcknowledged.load(), generation);
    EXPECT_EQ (rig.engine->releaseMidiFlush (generation), 0u);
    EXPECT_EQ (rig.engine->releaseMidiFlush (generation - 1), generation);
}

// With a device open, only a processed block acknowledges the flush. That block sends the 32 panic
// messages once, and the next one sends none although the flush is still held.
TEST (EngineCallback, AFlushSendsOnePanicAndDropsLiveInputUntilReleased)
{
    EngineRig rig;
    rig.startAccepted();
    const auto generation = rig.engine->beginMidiFlush();
    EXPECT_LT (rig.engine->flushAcknowledged.load(), generation);
    rig.engine->midiInput.addMessage (juce::MidiMessage::noteOn (1, 60, 0.8f));
    rig.block (256);
    EXPECT_EQ (rig.engine->flushAcknowledged.load(), generation);
    EXPECT_EQ (rig.engine->flushMidi.getNumEvents(), 32);
    rig.block (256);
    EXPECT_EQ (rig.engine->flushMidi.getNumEvents(), 0);
    rig.engine->releaseMidiFlush (generation);
    rig.engine->midiInput.addMessage (juce::MidiMessage::noteOn (1, 60, 0.8f));
    rig.block (256);
    // Exactly one event: the note added during the flush was discarded, not kept back until the
    // release.
    EXPECT_EQ (rig.engine->liveMidi.getNumEvents(), 1);
    EXPECT_GT (rig.engine->masterPeak.load(), 0.0f); // the built-in synth plays it
}

// The budget is in bytes. JUCE's MidiBuffer stores a three-byte message in 9 bytes, with its
// position and size, so 90 bytes hold 10 of the 32 messages and 8 bytes hold none. The return
// value counts those left out.
TEST (EngineCallback, PanicMessagesStayWithinTheirBudget)
{
    struct Case
    {
        int budget;
        int added;
        int refused;
    };
    for (const auto& c : { Case { 16384, 32, 0 }, Case { 90, 10, 22 }, Case { 8, 0, 32 } })
    {
        juce::MidiBuffer buffer;
        EXPECT_EQ (addPanicMessages (buffer, c.budget), c.refused) << c.budget;
        EXPECT_EQ (buffer.getNumEvents(), c.added) << c.budget;
    }
}

// Blocks of 5 are delayed by 3 through a ring of 8, so the write index goes 0, 5, 2, 7 and wraps
// in the middle of the second block. The first three samples heard are the zeros the ring was
// cleared to, hence the clear() before use.
TEST (EngineCallback, TheDelayLineDelaysByTheLatencyAcrossBlocks)
{
    juce::AudioBuffer<float> line;
    line.setSize (2, 8);
    line.clear();
    std::int32_t write = 0;
    juce::AudioBuffer<float> block;
    block.setSize (2, 5);
    std::vector<float> heard;
    for (int b = 0; b < 3; ++b)
    {
        for (int i = 0; i < 5; ++i)
            block.setSample (0, i, (float) (b * 5 + i + 1));
        applyDelayLine (block, 5, 3, line, write);
        for (int i = 0; i < 5; ++i)
            heard.push_back (block.getSample (0, i));
    }
    const std::vector<float> expected { 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    EXPECT_EQ (heard, expected);
    EXPECT_EQ (write, 15 % 8);
}

// A take stores two channels even when three inputs are active. Its start is the playhead of the
// first recorded block, and the three latencies come from different places: 7 and 9 from the
// virtual devices, 5 from the published snapshot. Four blocks of 256 make the 1024 frames in the
// file.
TEST (EngineCallback, ThreeInputsRecordATwoChannelTakeWithTheFirstBlocksPosition)
{
    EngineRig rig;
    rig.startAccepted();
    rig.engine->rememberedInputName = "In A";
    rig.engine->rememberedInputChannels.setRange (0, 3, true);
    juce::String error;
    ASSERT_TRUE (rig.engine->enableAudioInput (true, error)) << error;
    // Enabling the input reopens the device, which is a new start and has to be accepted again
    // before blocks render or record.
    rig.accept();
    rig.publish (0, 0, false, 5);

    const auto wav =
        corvane::platform::userDataFolder().getChildFile ("recorded-takes").getChildFile ("three.wav");
    ASSERT_TRUE (rig.engine->startAudioRecording (wav, error)) << error;
    rig.engine->setAudioRecordingActive (true);
    rig.engine->playheadSample = 4800;
    rig.engine->playing = true;
    for (int i = 0; i < 4; ++i)
        rig.block (256);

    AudioTake take;
    bool finished = false;
    // The finished take arrives through the message loop, so the test has to pump it before
    // reading the result.
    rig.engine->stopAudioRecording (
        [&] (const AudioTake& t)
        {
            take = t;
            finished = true;
        });
    ASSERT_TRUE (testing::pumpUntil ([&] { return finished; }));
    EXPECT_TRUE (take.isCompleteAndValid());
    EXPECT_EQ (take.transportStartSample, 4800);
    EXPECT_EQ (take.inputLatencySamples, 7);
    EXPECT_EQ (take.outputLatencySamples, 5);
    EXPECT_EQ (take.hardwareOutputLatencySamples, 9);
    EXPECT_EQ (testing::soxi ("-c", wav), "2");
    EXPECT_EQ (testing::soxi ("-b", wav), "24");
    EXPECT_EQ (testing::soxi ("-s", wav), "1024");
}

// Closing the device in the middle of a take ends it without a stop request. The owner still
// receives it, marked as aborted and with the 256 frames already recorded, and the sidecar on disk
// carries the same mark.
TEST (EngineCallback, ADeviceStopDeliversTheRunningTakeAsAborted)
{
    EngineRig rig;
    rig.startAccepted();
    juce::String error;
    ASSERT_TRUE (rig.engine->enableAudioInput (true, error)) << error;
    rig.accept();
    std::optional<AudioTake> aborted;
    rig.engine->onAbortedTake = [&] (const AudioTake& take) { aborted = take; };

    const auto wav =
        corvane::platform::userDataFolder().getChildFile ("recorded-takes").getChildFile ("cut.wav");
    ASSERT_TRUE (rig.engine->startAudioRecording (wav, error)) << error;
    rig.engine->setAudioRecordingActive (true);
    rig.engine->playing = true;
    rig.block (256);
    rig.engine->deviceManager.closeAudioDevice();

    ASSERT_TRUE (testing::pumpUntil ([&] { return aborted.has_value(); }));
    EXPECT_TRUE (aborted->aborted);
    EXPECT_EQ (aborted->frames, 256);
    const auto reread = readTakeSidecar (takeSidecarPath (wav), error);
    ASSERT_TRUE (reread.has_value()) << error;
    EXPECT_TRUE (reread->aborted);
    EXPECT_FALSE (reread->isCompleteAndValid());
}

namespace
{
/** Publishes one strip playing a constant level into the master, looping [loopStart, loopEnd). */
bool publishLoopingLevel (Engine& engine, float level, std::int64_t loopStart, std::int64_t loopEnd,
                          int latency)
{
    testing::ProjectBuilder builder;
    builder.strip ("mix-track-a", "track", "mix-master");
    builder.channel ("ch-a", "mix-track-a");
    testing::RenderFactory factory;
    factory.instruments["ch-a"] =
        std::make_shared<testing::SignalInstrument> ([level] (juce::int64) { return level; });
    // A build error is returned as false because gtest's ASSERT macros only work in functions
    // returning void. The loop and latency are filled in before publishing, as the callback may
    // read the snapshot from then on.
    auto snapshot = testing::buildSnapshot (builder.project, factory);
    if (snapshot->error.isNotEmpty())
        return false;
    snapshot->loopStartSample = loopStart;
    snapshot->loopEndSample = loopEnd;
    snapshot->loopEnabled = true;
    snapshot->outputLatency = latency;
    engine.publisher.publish (snapshot);
    return true;
}
} // namespace

// Runs the costly paths inside one counted stretch: loop wraps, a seek, a flush with its release,
// recording, the metronome and a MIDI overflow. The loop is 300 samples long, so blocks of 256
// keep crossing its end until the seek at block 10 takes the playhead beyond it. The checks after
// the stretch confirm that wraps, drops and captured notes really occurred.
TEST (EngineCallback, TheCallbackAllocatesNothingAndLocksOnlyToTakeMidiAndWakeTheWriter)
{
    EngineRig rig;
    rig.startAccepted();
    juce::String error;
    ASSERT_TRUE (rig.engine->enableAudioInput (true, error)) << error;
    rig.accept();
    ASSERT_TRUE (publishLoopingLevel (*rig.engine, 0.1f, 1000, 1300, 64));
    rig.engine->metronomeEnabled = true;
    const auto wav =
        corvane::platform::userDataFolder().getChildFile ("recorded-takes").getChildFile ("rt.wav");
    ASSERT_TRUE (rig.engine->startAudioRecording (wav, error)) << error;
    rig.engine->setAudioRecordingActive (true);
    rig.engine->playheadSample = 900;
    rig.engine->playing = true;

    juce::AudioBuffer<float> in (2, 256), out (2, 256);
    in.clear();
    const auto block = [&]
    {
        // Calling the callback directly keeps the virtual device's own work out of the counts.
        rig.engine->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2,
                                                      out.getArrayOfWritePointers(), 2, 256, {});
    };
    block(); // the first block of a take touches the writer's thread once more than later ones

    for (int i = 0; i < 2000; ++i)
        rig.engine->midiInput.addMessage (juce::MidiMessage::noteOn (1 + i % 16, i % 128, 0.5f));
    // Read after all the messages are queued, so the increase checked later comes from blocks
    // dropping the surplus.
    const auto droppedBefore = rig.engine->midiInput.collector.droppedMessages.load();
    std::uint64_t generation = 0;

    int blocks = 0;
    corvane::testing::Counts counts;
    {
        const corvane::testing::CountingScope scope;
        for (; blocks < 40; ++blocks)
        {
            if (blocks == 10)
                rig.engine->playheadSample = 20000; // a seek
            if (blocks == 20)
                generation = rig.engine->beginMidiFlush();
            if (blocks == 30)
                rig.engine->releaseMidiFlush (generation);
            block();
        }
        // Taken while the scope is still open; the expectations follow outside it, where their own
        // allocations do not count.
        counts = scope.counts();
    }
    EXPECT_EQ (counts.allocations, 0);
    // Up to two locks a block, 80 for the 40 blocks: one to take the MIDI and one to wake the
    // writer.
    EXPECT_LE (counts.locks, 2 * blocks);
    EXPECT_GT (rig.engine->loopWrapCount.load(), 0);
    EXPECT_GT (rig.engine->midiInput.collector.droppedMessages.load(), droppedBefore);
    EXPECT_GT (rig.engine->recordedMidiFifo.getNumReady(), 0);
    EXPECT_GT (rig.engine->masterPeak.load(), 0.0f);
    rig.engine->stopAudioRecording ({});
}

TEST (EngineCallback, ADeviceWithManyOutputsAllocatesNothingAndCarriesTheRightSideOnEveryExtraOutput)
{
    EngineRig rig;
    rig.startAccepted();
    ASSERT_TRUE (publishLoopingLevel (*rig.engine, 0.25f, 100, 300, 0));
    rig.engine->playing = true;

    // A juce::AudioBuffer over external data holds its channel pointers inline below 32 channels
    // and allocates them from 32 up. Wrapping the outputs that way would therefore pass at 31 and
    // fail at the other counts.
    for (const int outputs : { 31, 32, 33, 64 })
    {
        juce::AudioBuffer<float> out (outputs, 256);
        out.clear();
        corvane::testing::Counts counts;
        {
            const corvane::testing::CountingScope scope;
            for (int i = 0; i < 4; ++i)
                rig.engine->audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(),
                                                              outputs, 256, {});
            counts = scope.counts();
        }
        EXPECT_EQ (counts.allocations, 0) << outputs << " outputs";
        for (int c = 0; c < outputs; ++c)
            EXPECT_FLOAT_EQ (out.getSample (c, 255), 0.25f) << outputs << " outputs, channel " << c;
    }
}
} // namespace mirelo
