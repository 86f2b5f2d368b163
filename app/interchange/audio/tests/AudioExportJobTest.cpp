/*
 * Exercises audio export from a request through prepare and start to the finished file, with songs
 * built in memory and real files under the temp folder. prepare returns either null with a reason
 * or a job; the job then works off the calling thread while a test polls progress, cancels it or
 * runs the message loop, and the outcome arrives through a Delivery. External tools read the files
 * back, and failed or cancelled runs must leave an earlier export as it was. One test calls
 * exportSnapshot directly, without a job, and the last one looks at the thread pool alone.
 */
#include "app/interchange/audio/AudioExportJob.h"
#include "app/interchange/audio/ExportThreadPool.h"
#include "app/interchange/audio/tests/ExportTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace mirelo
{
namespace
{
using namespace testing;

/** A song of built-in synths playing a note on every beat for the given seconds. */
juce::ValueTree synthSong (int tracks, int seconds)
{
    // At 120 BPM and 960 ticks per beat, 1920 ticks last one second, so 20 seconds make 38400
    // ticks and 40 notes per channel.
    ProjectBuilder song;
    const juce::int64 length = seconds * 1920;
    auto pattern = song.pattern ("p1", length);
    for (int t = 0; t < tracks; ++t)
    {
        const auto strip = "s" + juce::String (t);
        const auto channel = "ch" + juce::String (t);
        song.strip (strip, "track", "mix-master");
        song.channel (channel, strip, "synth");
        // A note fills half its beat, so the last one ends 480 ticks, a quarter of a second,
        // before the clip does.
        for (juce::int64 tick = 0; tick < length; tick += 960)
            song.note (pattern, channel, tick, 480);
        song.item (song.track (strip), "pattern", "p1").setProperty ("length", length, nullptr);
    }
    return song.project;
}

// Builds a request that prepare accepts as it stands, so a test that changes one field knows what
// caused the outcome. Sample rate, mode and file format keep their defaults. The one-second tail
// cap bounds how far a synth release can lengthen the file, and the frame limits in the render
// test rely on it.
AudioExportRequest requestFor (juce::ValueTree document, const juce::File& destination)
{
    AudioExportRequest request;
    request.document = document;
    request.documentIdentity = 1;
    request.destination = destination;
    request.settings.tailCapSeconds = 1.0;
    return request;
}

/** Runs the message loop until the job's callback arrives or 60 s pass. */
struct Delivery
{
    // Must run on the message thread, because dispatching here is what lets the posted callback
    // arrive. It also returns when the time is up, so callers check calls before they read result.
    void wait()
    {
        for (int i = 0; i < 3000 && calls == 0; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    // The returned function keeps a pointer to this Delivery, which therefore has to stay in place
    // until the callback has run. The members need no lock as long as the callback arrives on the
    // thread that calls wait(), and onMessageThread records whether it did.
    AudioExportJob::Completion callback()
    {
        return [this] (AudioFileExportResult r)
        {
            ++calls;
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            result = std::move (r);
        };
    }
    int calls = 0;
    bool onMessageThread = false;
    AudioFileExportResult result;
};

TEST (AudioExportJob, PrepareRefusesExportsThatCannotRun)
{
    const auto destination = exportFolder().getChildFile ("refused.wav");
    ProjectBuilder silent;
    ProjectBuilder missingAudio;
    // Two clips share the one asset "gone", so the expected count of 2 shows that the message
    // counts clips and not assets.
    for (int i = 0; i < 2; ++i)
        missingAudio.item (missingAudio.track ("mix-master"), "audio", "gone", i * 1920)
            .setProperty ("clipLength", 48000, nullptr);
    missingAudio.asset ("gone");
    ProjectBuilder plugin;
    plugin.strip ("s1", "track", "mix-master");
    plugin.channel ("ch", "s1", "plugin")
        .getChildWithName ("INSTRUMENT")
        .setProperty ("uid", "vst3:abc", nullptr);

    // Each change spoils one aspect of a request that would otherwise be accepted, and the message
    // has to match in full.
    struct Case
    {
        const char* name;
        std::function<void (AudioExportRequest&)> change;
        juce::String message;
    };
    const Case cases[] = {
        { "no document", [] (AudioExportRequest& r) { r.document = {}; },
          "The export project or sample rate is invalid." },
        { "no sample rate", [] (AudioExportRequest& r) { r.sampleRate = 0.0; },
          "The export project or sample rate is invalid." },
        { "endless sample rate",
          [] (AudioExportRequest& r) { r.sampleRate = std::numeric_limits<double>::infinity(); },
          "The export project or sample rate is invalid." },
        { "loop range in PAT",
          [] (AudioExportRequest& r)
          {
              r.mode = PlaybackMode::PAT;
              r.patternId = "p1";
              r.loopRange = LoopRangeTicks { 0, 960 };
          },
          "Loop-range export is available only for the SONG arrangement." },
        { "MP3 without LAME",
          [] (AudioExportRequest& r)
          {
              r.settings.format = 3;
              r.lameExecutable = exportFolder().getChildFile ("no-lame");
          },
          "MP3 export requires LAME. Locate lame.exe in Settings > Export." },
        { "loop range backwards",
          [] (AudioExportRequest& r) {
              // Equal ends make an empty range, which is refused just like one that runs
              // backwards.
              r.loopRange = LoopRangeTicks { 960, 960 };
          },
          "The loop export range is invalid." },
        { "loop range before the start",
          [] (AudioExportRequest& r) {
              r.loopRange = LoopRangeTicks { -1, 960 };
          },
          "The loop export range is invalid." },
        { "loop range beyond 64 bits",
          [] (AudioExportRequest& r) {
              // At 48 kHz a tick is 25 samples, so the largest 64-bit tick count no longer fits
              // into 64 bits once it is converted to samples.
              r.loopRange = LoopRangeTicks { 0, std::numeric_limits<std::int64_t>::max() };
          },
          "The loop export range is too large." },
        { "loop range within one sample",
          [] (AudioExportRequest& r)
          {
              // At one sample per second a single tick is 1/1920 of a sample, so both ends of the
              // range fall on sample 0 and nothing is left to render.
              r.sampleRate = 1.0;
              r.loopRange = LoopRangeTicks { 0, 1 };
          },
          "The loop export range collapses at the current sample rate." },
        { "nothing to render", [&] (AudioExportRequest& r) { r.document = silent.project; },
          "There is no timeline audio to export." },
        { "missing audio", [&] (AudioExportRequest& r) { r.document = missingAudio.project; },
          "2 audio clips are missing or undecodable." },
        { "plug-in without a host", [&] (AudioExportRequest& r) { r.document = plugin.project; },
          "Export could not load every source or plugin:\nPlugin instrument: no plugin host is available for "
          "vst3:abc" },
    };
    const DevicePool live;
    for (const auto& c : cases)
    {
        // The request is built anew for each case because prepare takes it by move.
        auto request = requestFor (synthSong (1, 1), destination);
        c.change (request);
        // Starting from a non-empty text shows that prepare replaces the error instead of adding
        // to it or leaving it alone.
        juce::String error = "stale";
        EXPECT_EQ (AudioExportJob::prepare (std::move (request), nullptr, live, error), nullptr) << c.name;
        EXPECT_EQ (error, c.message) << c.name;
    }
    // All cases share this destination, so one check at the end shows that no refusal created the
    // file.
    EXPECT_FALSE (destination.exists());
}

TEST (AudioExportJob, RendersEachModeToItsLengthAndCallsBackOnceOnTheMessageThread)
{
    struct Case
    {
        const char* name;
        PlaybackMode mode;
        std::optional<LoopRangeTicks> loop;
        // Both limits are inclusive. The loop case has them equal: 4 * 3840 ticks at 1920 ticks
        // per second is 8 s, or 384000 frames, which leaves no room for a tail. The other two
        // allow a tail of 24000 to 48000 frames after the 20 seconds.
        juce::int64 minimumFrames;
        juce::int64 maximumFrames;
    };
    // Bars 5 to 9 of the 20-second song: exactly 8 s. The song and the pattern end in a synth
    // release, so their tails are somewhere between the silence run and the 1 s cap.
    const Case cases[] = {
        { "song", PlaybackMode::SONG, std::nullopt, 20 * 48000 + 24000, 21 * 48000 },
        { "pattern played once", PlaybackMode::PAT, std::nullopt, 20 * 48000 + 24000, 21 * 48000 },
        { "bars 5 to 9", PlaybackMode::SONG, LoopRangeTicks { 4 * 3840, 8 * 3840 }, 8 * 48000, 8 * 48000 },
    };
    const DevicePool live;
    for (const auto& c : cases)
    {
        const auto destination = exportFolder().getChildFile ("job.wav");
        auto request = requestFor (synthSong (2, 20), destination);
        request.mode = c.mode;
        request.patternId = "p1";
        request.loopRange = c.loop;
        juce::String error;
        auto job = AudioExportJob::prepare (std::move (request), nullptr, live, error);
        ASSERT_NE (job, nullptr) << c.name << error;

        Delivery first, second;
        job->start (first.callback());
        // A second start on the same job must neither render again nor replace the first callback.
        job->start (second.callback());
        first.wait();
        // wait() returns at the first callback, so the loop runs a little longer to let a wrong
        // second one show up in the counts.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        EXPECT_EQ (first.calls, 1) << c.name;
        EXPECT_EQ (second.calls, 0) << c.name;
        EXPECT_TRUE (first.onMessageThread) << c.name;
        ASSERT_TRUE (first.result.ok) << c.name << first.result.message;
        EXPECT_GE (first.result.framesWritten, c.minimumFrames) << c.name;
        EXPECT_LE (first.result.framesWritten, c.maximumFrames) << c.name;
        EXPECT_GT (first.result.peak, 0.01f) << c.name;
        EXPECT_EQ (first.result.destination, destination) << c.name;
        // Compared exactly, since a finished job has to report full progress and not a sum that
        // comes close to it.
        EXPECT_EQ (job->progress.load(), 1.0) << c.name;
        // soxi -s prints the number of samples per channel, which is the frame count, so the
        // header in the file has to agree with what the job reported.
        EXPECT_EQ (runTool ({ "soxi", "-s", destination.getFullPathName() }).output,
                   juce::String (first.result.framesWritten))
            << c.name;
        // The next case writes to the same path and must not find this file there.
        destination.deleteFile();
    }
}

// Runs the MP3 path with shell scripts in place of the encoder, once each for success, failure and
// cancellation. In every case the destination folder may hold nothing but song.mp3 afterwards. The
// copy in handed.wav sits in a subfolder of the temp directory, so the last check, which does not
// descend into subfolders, does not count it.
TEST (AudioExportJob, Mp3GoesThroughATemporaryWavAndTheEncoder)
{
    struct Case
    {
        const char* name;
        juce::String encoderBody;
        bool cancelWhileEncoding;
        bool ok;
        juce::String message;
    };
    // The fake encoder keeps the WAV it was handed, so the test can check it.
    const auto kept = exportFolder().getChildFile ("handed.wav");
    // The scripts rely on the order of the encoder's arguments: the fifth is the WAV to read and
    // the last is the file to write. The cancelled case uses exec so that sleep takes over the
    // shell's process; stopping that process then ends the sleep too, with no child left behind.
    const Case cases[] = {
        { "encoded", "cp \"$5\" '" + kept.getFullPathName() + "'\nprintf 'ID3' > \"$last\"", false, true,
          "" },
        { "encoder fails", "echo 'bad wav' >&2\nexit 3", false, false,
          "LAME exited with status 3:\nbad wav" },
        { "cancelled while encoding", "exec sleep 30", true, false, "" },
    };
    const DevicePool live;
    for (const auto& c : cases)
    {
        // Recreates the folder with an old song.mp3 in it, so every case starts from the same
        // state whatever the one before it wrote.
        const auto destination = previousExportIn ("mp3-job", "song.mp3");
        const auto folder = destination.getParentDirectory();
        auto request = requestFor (synthSong (1, 1), destination);
        request.settings.format = 3;
        request.lameExecutable = fakeEncoder ("lame", c.encoderBody);
        juce::String error;
        auto job = AudioExportJob::prepare (std::move (request), nullptr, live, error);
        ASSERT_NE (job, nullptr) << c.name << error;

        Delivery delivery;
        job->start (delivery.callback());
        if (c.cancelWhileEncoding)
        {
            // Polls without dispatching messages, so the job has to get this far without the
            // message loop. The further 100 ms give the script time to start, which puts the
            // cancel in the encoding step and not in the render.
            while (job->progress.load() < 0.9)
                juce::Thread::sleep (5);
            juce::Thread::sleep (100);
            job->cancel();
        }
        delivery.wait();
        ASSERT_EQ (delivery.calls, 1) << c.name;
        const auto& result = delivery.result;
        EXPECT_EQ (result.ok, c.ok) << c.name;
        EXPECT_EQ (result.cancelled, c.cancelWhileEncoding) << c.name;
        EXPECT_EQ (result.message, c.message) << c.name;
        EXPECT_EQ (result.format, 3) << c.name;
        EXPECT_EQ (result.destination, destination) << c.name;
        // Only a successful encoder may replace the old export; "ID3" is exactly what the script
        // printed into its last argument.
        EXPECT_EQ (destination.loadFileAsString(), c.ok ? "ID3" : previousExport) << c.name;
        EXPECT_EQ (fileNames (folder), juce::StringArray ("song.mp3")) << c.name;
        if (c.ok)
        {
            // Standard error is left out here, so a warning from the tool cannot spoil the
            // comparison. The frame count of the result describes the audio in this WAV, not the
            // three bytes the script wrote.
            EXPECT_EQ (runTool ({ "soxi", "-b", kept.getFullPathName() }, false).output, "24");
            EXPECT_EQ (runTool ({ "soxi", "-s", kept.getFullPathName() }, false).output,
                       juce::String (result.framesWritten));
        }
    }
    // The temporary WAVs are gone with their jobs' runs.
    EXPECT_TRUE (juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .findChildFiles (juce::File::findFiles, false, "*.wav")
                     .isEmpty());
}

// Cancels a FLAC export in the middle of rendering. The song is 20 seconds long so that the render
// is still going when the cancel arrives.
TEST (AudioExportJob, CancelledRenderKeepsTheOldDestination)
{
    const auto destination = previousExportIn ("cancel-job", "song.flac");
    const auto folder = destination.getParentDirectory();
    auto request = requestFor (synthSong (1, 20), destination);
    request.settings.format = 1;
    const DevicePool live;
    juce::String error;
    auto job = AudioExportJob::prepare (std::move (request), nullptr, live, error);
    ASSERT_NE (job, nullptr) << error;

    Delivery delivery;
    job->start (delivery.callback());
    // Progress above zero shows that rendering has begun; cancelling sooner would only test a job
    // that never got going.
    while (job->progress.load() <= 0.0)
        juce::Thread::sleep (1);
    job->cancel();
    delivery.wait();
    ASSERT_EQ (delivery.calls, 1);
    EXPECT_TRUE (delivery.result.cancelled);
    EXPECT_FALSE (delivery.result.ok);
    // A cancelled export is told apart by its flag and carries no message, so callers must not
    // take an empty message for success.
    EXPECT_TRUE (delivery.result.message.isEmpty());
    EXPECT_EQ (destination.loadFileAsString(), previousExport);
    EXPECT_EQ (fileNames (folder), juce::StringArray ("song.flac"));
}

// Calls exportSnapshot on the test's own thread, so an exception that got out would fail the test
// at once.
TEST (AudioExportJob, DeviceExceptionsBecomeTheMessage)
{
    struct Case
    {
        const char* name;
        std::function<float (juce::int64)> signal;
        const char* message;
    };
    const Case cases[] = {
        { "standard exception",
          [] (juce::int64 t) -> float
          {
              // The clip is 48000 samples long, so the exception comes after some blocks have
              // rendered well, and there is unfinished output to clean up.
              if (t > 10000)
                  throw std::runtime_error ("the device broke");
              return 0.5f;
          },
          "Export failed: the device broke" },
        { "anything else",
          [] (juce::int64 t) -> float
          {
              // An int does not derive from std::exception, so only a catch-all handler can stop
              // it.
              if (t > 10000)
                  throw 7;
              return 0.5f;
          },
          "Export failed because a source or plugin threw an exception." },
    };
    for (const auto& c : cases)
    {
        SignalSong song (c.signal, 1920);
        const auto destination = exportFolder().getChildFile ("thrown.wav");
        std::atomic<bool> cancel { false };
        AudioExportSettings settings;
        const auto result = exportSnapshot (*song.snapshot, destination, settings, {}, nullptr, cancel, {});
        EXPECT_FALSE (result.ok) << c.name;
        EXPECT_EQ (result.message, c.message) << c.name;
        // Counts as zero although blocks were rendered before the exception, because no file was
        // delivered.
        EXPECT_EQ (result.framesWritten, 0) << c.name;
        EXPECT_EQ (result.destination, destination) << c.name;
        EXPECT_FALSE (destination.exists()) << c.name;
        // Looks for "thrown" anywhere in a name, which also finds a temporary file named after the
        // destination.
        EXPECT_EQ (fileNames (exportFolder()).joinIntoString (",").contains ("thrown"), false) << c.name;
    }
}

// Removes the message manager so the finished job has no thread to deliver its callback on. The
// job must then be kept alive and counted, and the callback must not be run from the wrong thread.
TEST (AudioExportJob, WithoutAMessageLoopTheJobIsParkedAlive)
{
    const DevicePool live;
    juce::String error;
    auto job = AudioExportJob::prepare (
        requestFor (synthSong (1, 1), exportFolder().getChildFile ("parked.wav")), nullptr, live, error);
    ASSERT_NE (job, nullptr) << error;
    // A weak pointer can observe the job without keeping it alive, which would hide whether
    // parking does so.
    const std::weak_ptr<AudioExportJob> watched = job;
    // The count covers the whole process, so the test compares against its value beforehand and
    // not against zero.
    const int parkedBefore = parkedExportJobCount();

    juce::MessageManager::deleteInstance();
    bool called = false;
    job->start ([&called] (AudioFileExportResult) { called = true; });
    // Gives up the test's own reference; from here on the job lives only if the export code holds
    // it.
    job.reset();
    for (int i = 0; i < 3000 && parkedExportJobCount() == parkedBefore; ++i)
        juce::Thread::sleep (10);
    // Creates the manager again on this thread, since later tests need a message loop.
    juce::MessageManager::getInstance();

    EXPECT_EQ (parkedExportJobCount(), parkedBefore + 1);
    EXPECT_NE (watched.lock(), nullptr);
    EXPECT_FALSE (called);
}

TEST (AudioExportJob, PoolRunsTwoNamedThreads)
{
    // Shared by value: a task may still be finishing when the test has returned.
    struct Shared
    {
        std::mutex mutex;
        std::set<juce::Thread*> threads;
        std::set<juce::String> names;
        std::atomic<int> arrived { 0 };
        juce::WaitableEvent bothArrived { true }; // stays signalled for every waiter
    };
    const auto shared = std::make_shared<Shared>();
    // Each task records its thread and then waits for the other. Both threads are alive at that
    // point, so their two addresses must differ, while the set of names shrinks to one entry
    // because they share a name.
    for (int i = 0; i < 2; ++i)
        exportThreadPool().addJob (
            [shared]
            {
                {
                    // The lock has to be released before the wait below, or the second task could
                    // never record itself and arrive.
                    const std::lock_guard<std::mutex> lock (shared->mutex);
                    shared->threads.insert (juce::Thread::getCurrentThread());
                    shared->names.insert (juce::Thread::getCurrentThread()->getThreadName());
                }
                // Both tasks wait for each other, which only two threads can satisfy.
                if (++shared->arrived == 2)
                    shared->bothArrived.signal();
                shared->bothArrived.wait (20000);
            });
    EXPECT_TRUE (shared->bothArrived.wait (20000));
    const std::lock_guard<std::mutex> lock (shared->mutex);
    EXPECT_EQ (shared->threads.size(), 2u);
    EXPECT_EQ (shared->names, std::set<juce::String> { "Corvane audio export" });
}
} // namespace
} // namespace mirelo
