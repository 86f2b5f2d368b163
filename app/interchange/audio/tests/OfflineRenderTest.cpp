/*
 * Renders generated songs through renderOffline into a sink in memory and compares the frames with
 * values worked out from the signal. SignalSong supplies a snapshot whose output is a known
 * function of the timeline position, so length, offset and gaps can be checked by arithmetic. The
 * tests cover where the tail ends, ranges and latency, input that is refused before a frame is
 * written, and renders stopped partway. Each case builds its own song, so a changed snapshot does
 * not reach the next case.
 */
#include "app/interchange/audio/OfflineRender.h"
#include "app/interchange/audio/tests/ExportTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
using namespace testing;

// At 120 BPM ten seconds are 20 beats, and 20 beats of 960 ticks make 19200. The same ten seconds
// at 48 kHz are the 480000 samples of songEnd, so the two constants must change together.
constexpr juce::int64 tenSecondsTicks = 19200;
constexpr juce::int64 songEnd = 480000;

// The tail cap is the longest time rendered past the end of the song, 30 s unless a test asks for
// less.
OfflineRenderSettings exportSettings (double tailCap = 30.0)
{
    OfflineRenderSettings settings;
    settings.tailCapSeconds = tailCap;
    return settings;
}

// Holds 0.5 up to the song's end, then falls by a factor of e every 2400 samples, which is 50 ms
// at 48 kHz. The fall starts from 0.5, so there is no jump at the end.
float decayingTail (juce::int64 t)
{
    return t < songEnd ? 0.5f : 0.5f * (float) std::exp (-(double) (t - songEnd) / 2400.0);
}

TEST (OfflineRender, SongLengthFollowsTheTailUntilSilenceOrTheCap)
{
    struct Case
    {
        const char* name;
        std::function<float (juce::int64)> signal;
        juce::int64 frames;
        bool capReached;
    };
    // The frame where the decay stays below -90 dBFS, then 24000 silent frames.
    const auto firstSilent = songEnd + (juce::int64) std::ceil (2400.0 * std::log (0.5 / 3.1622776e-5));
    // The dry song is silent from its end, so it gets just the half second of silence: 504000
    // frames. The endless one never falls silent and stops at 480000 + 1440000 = 1920000 frames,
    // which still counts as a success but sets capReached.
    const Case cases[] = {
        { "dry song", [] (juce::int64 t) { return t < songEnd ? 0.5f : 0.0f; }, songEnd + 24000, false },
        { "decaying tail", decayingTail, firstSilent + 24000, false },
        { "endless tail", [] (juce::int64) { return 0.5f; }, songEnd + 30 * 48000, true },
    };
    for (const auto& c : cases)
    {
        SignalSong song (c.signal, tenSecondsTicks);
        ASSERT_EQ (song.snapshot->songEndSample, songEnd);
        MemorySink sink;
        std::vector<double> progress;
        auto settings = exportSettings();
        // Keeps each reported value so that the order can be checked afterwards. The values may
        // not step back, and the last must be 1.0 even when silence ends the render long before
        // the cap.
        settings.progress = [&progress] (double value) { progress.push_back (value); };
        const auto result = renderOffline (*song.snapshot, sink, settings);

        EXPECT_TRUE (result.ok) << c.name << result.message;
        // One frame of slack covers rounding where the decay crosses the threshold in single
        // precision.
        EXPECT_NEAR ((double) result.framesWritten, (double) c.frames, 1.0) << c.name;
        EXPECT_EQ ((juce::int64) sink.left.size(), result.framesWritten) << c.name;
        // The closing silence is counted as part of the tail, so a dry song still reports 24000
        // tail frames.
        EXPECT_EQ (result.tailFrames, result.framesWritten - songEnd) << c.name;
        EXPECT_EQ (result.tailCapReached, c.capReached) << c.name;
        EXPECT_FLOAT_EQ (result.peak, 0.5f) << c.name;
        EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end())) << c.name;
        EXPECT_EQ (progress.back(), 1.0) << c.name;
    }
}

TEST (OfflineRender, RangeWritesExactlyItsFramesAndLatencyIsRemoved)
{
    struct Case
    {
        const char* name;
        SampleRange range;
        int latency;
        juce::int64 firstTimelineSample;
        juce::int64 frames;
    };
    // Bars 5 to 9 of 4/4 at 120 BPM: 8 s to 16 s.
    const Case cases[] = {
        { "bars 5 to 9", { 384000, 768000, true }, 0, 384000, 384000 },
        { "bars 5 to 9 through a latent insert", { 384000, 768000, true }, 256, 384000, 384000 },
        { "whole song through a latent insert", {}, 256, 0, -1 },
    };
    for (const auto& c : cases)
    {
        // The signal encodes the timeline position, so output that is late by the insert's latency
        // would differ from the expected values.
        SignalSong song (positionSignal, 2 * tenSecondsTicks, c.latency);
        ASSERT_EQ (song.snapshot->outputLatency, c.latency) << c.name;
        MemorySink sink;
        auto settings = exportSettings (1.0);
        settings.range = c.range;
        const auto result = renderOffline (*song.snapshot, sink, settings);
        ASSERT_TRUE (result.ok) << c.name << result.message;
        if (c.frames >= 0)
        {
            EXPECT_EQ (result.framesWritten, c.frames) << c.name;
            EXPECT_EQ (result.tailFrames, 0) << c.name;
        }
        // The file starts at its first timeline sample and runs on without a gap up to the song's end.
        const auto songFrames =
            std::min<juce::int64> ((juce::int64) sink.left.size(), 2 * songEnd - c.firstTimelineSample);
        // 997 is prime, so the checked frames fall at changing offsets within the render blocks,
        // and a fault at a block edge is not passed over by a matching step.
        for (juce::int64 i = 0; i < songFrames; i += 997)
            ASSERT_FLOAT_EQ (sink.left[(size_t) i], positionSignal (c.firstTimelineSample + i))
                << c.name << " at " << i;
        // The steps of 997 do not land on the last frame, so it is checked separately.
        EXPECT_FLOAT_EQ (sink.left[(size_t) songFrames - 1],
                         positionSignal (c.firstTimelineSample + songFrames - 1))
            << c.name;
    }
}

TEST (OfflineRender, RefusesWhatCannotBeRendered)
{
    struct Case
    {
        const char* name;
        std::function<void (PlaybackSnapshot&, OfflineRenderSettings&)> change;
        const char* message;
    };
    // Each row changes one thing in a song that would otherwise render. A mixer error is passed on
    // word for word, and the missing-clip message follows the count in its grammar. The cap of
    // 1e300 seconds is finite but overflows a 64-bit frame count, so testing for infinity alone
    // would not catch it. The latency of 96001 is one sample over 2 s at 48 kHz.
    const Case cases[] = {
        { "empty timeline", [] (PlaybackSnapshot& s, OfflineRenderSettings&) { s.songEndSample = 0; },
          "There is no timeline audio to export." },
        { "no Master strip", [] (PlaybackSnapshot& s, OfflineRenderSettings&) { s.masterIndex = 7; },
          "The export snapshot has no Master strip." },
        { "mixer error", [] (PlaybackSnapshot& s, OfflineRenderSettings&) { s.error = "Routing loop."; },
          "Routing loop." },
        { "one missing clip", [] (PlaybackSnapshot& s, OfflineRenderSettings&) { s.omittedAudioClips = 1; },
          "1 audio clip is missing or undecodable." },
        { "two missing clips", [] (PlaybackSnapshot& s, OfflineRenderSettings&) { s.omittedAudioClips = 2; },
          "2 audio clips are missing or undecodable." },
        { "block too large", [] (PlaybackSnapshot&, OfflineRenderSettings& r) { r.blockSize = 65537; },
          "The offline render settings are invalid." },
        { "threshold above 1",
          [] (PlaybackSnapshot&, OfflineRenderSettings& r) { r.silenceThreshold = 1.5f; },
          "The offline render settings are invalid." },
        { "range backwards",
          [] (PlaybackSnapshot&, OfflineRenderSettings& r) {
              // Start and end are equal, so this covers a range without frames: the end has to lie
              // after the start.
              r.range = { 10, 10, true };
          },
          "The offline render range is invalid." },
        { "endless tail cap",
          [] (PlaybackSnapshot&, OfflineRenderSettings& r)
          { r.tailCapSeconds = std::numeric_limits<double>::infinity(); },
          "The offline render duration is invalid." },
        { "tail cap beyond 64 bits",
          [] (PlaybackSnapshot&, OfflineRenderSettings& r) { r.tailCapSeconds = 1e300; },
          "The offline render duration is invalid." },
        { "latency beyond 2 s", [] (PlaybackSnapshot& s, OfflineRenderSettings&) { s.outputLatency = 96001; },
          "The export snapshot has invalid latency compensation." },
    };
    for (const auto& c : cases)
    {
        SignalSong song (positionSignal, tenSecondsTicks);
        auto settings = exportSettings();
        c.change (*song.snapshot, settings);
        MemorySink sink;
        const auto result = renderOffline (*song.snapshot, sink, settings);
        EXPECT_FALSE (result.ok) << c.name;
        EXPECT_EQ (result.message, c.message) << c.name;
        // The refusal must come before the first write, so that a caller does not end up with a
        // partial file.
        EXPECT_TRUE (sink.left.empty()) << c.name;
    }
}

TEST (OfflineRender, StopsAtCancelOrARefusedBlock)
{
    SignalSong song (positionSignal, tenSecondsTicks);

    std::atomic<bool> cancel { false };
    MemorySink cancelled;
    auto settings = exportSettings();
    settings.cancel = &cancel;
    // Raises the flag from inside the render once progress passes a tenth, so the stop happens at
    // a repeatable point without a second thread.
    settings.progress = [&cancel] (double value) { cancel = value > 0.1; };
    const auto stopped = renderOffline (*song.snapshot, cancelled, settings);
    EXPECT_FALSE (stopped.ok);
    EXPECT_TRUE (stopped.cancelled);
    EXPECT_TRUE (stopped.message.isEmpty());
    // Frames written before the cancel are still counted, but the render must not have reached the
    // song's end.
    EXPECT_LT (stopped.framesWritten, songEnd);

    MemorySink refusing;
    // The sink starts to refuse blocks partway through the song. Unlike a cancel, this gives an
    // error message and leaves the cancelled flag false.
    refusing.failAfter = 10000;
    const auto refused = renderOffline (*song.snapshot, refusing, exportSettings());
    EXPECT_FALSE (refused.ok);
    EXPECT_FALSE (refused.cancelled);
    EXPECT_EQ (refused.message, "The export destination could not be written.");
    // A refused block is not added to the count, so the result matches what the sink holds.
    EXPECT_EQ (refused.framesWritten, (juce::int64) refusing.left.size());
}
} // namespace
} // namespace mirelo
