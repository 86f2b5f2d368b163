// Exporting a 16-track song of built-in synths to a 24-bit WAV beside rendering the same snapshot
// into memory: the writer and the read-back check should cost at most 30 % on top (ratio at most
// 1.3). When an MP3 encoder is installed, the MP3 step runs beside the encoder started directly
// on the same WAV with the same arguments (ratio at most 1.1). Speeds are times real time.

#include "app/engine/playback/PlaybackSnapshot.h"
#include "app/engine/pool/DevicePool.h"
#include "app/interchange/audio/FormatSink.h"
#include "app/interchange/audio/LameEncoder.h"
#include "app/interchange/audio/OfflineRender.h"
#include "app/project/document/ProjectTree.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int tracks = 16;
constexpr int songSeconds = 10;

// Builds the whole project as a tree. One pattern holds a part for each channel, and each
// arrangement track places that pattern over the full length. The strip id links mixer, channel
// and arrangement track, and the channel id links channel and part, so both must be spelled the
// same in each place.
juce::ValueTree synthSong()
{
    auto project = mirelo::makeDefaultProjectTree ("Bench");
    // 1920 ticks are one second at 120 BPM with 960 ticks to a beat, so ten seconds are 19200
    // ticks.
    const juce::int64 length = songSeconds * 1920;
    juce::ValueTree pattern ("PATTERN", { { "id", "p1" }, { "length", length } });
    // A ValueTree is a handle to shared data, so the parts added to the pattern in the loop below
    // also appear in the project.
    project.getChildWithName ("PATTERNS").appendChild (pattern, nullptr);
    for (int t = 0; t < tracks; ++t)
    {
        const auto strip = "s" + juce::String (t);
        const auto channel = "ch" + juce::String (t);
        project.getChildWithName ("MIXER").appendChild (
            juce::ValueTree ("MIXTRACK",
                             { { "id", strip }, { "role", "track" }, { "sendTo", "mix-master" } }),
            nullptr);
        juce::ValueTree node ("CHANNEL", { { "id", channel }, { "mixer", strip } });
        node.appendChild (juce::ValueTree ("INSTRUMENT", { { "kind", "synth" } }), nullptr);
        project.getChildWithName ("CHANNELS").appendChild (node, nullptr);

        juce::ValueTree part ("PART", { { "channel", channel } });
        juce::ValueTree notes ("NOTES");
        // Gives 40 notes a part, each 360 ticks long with a gap of 120 before the next. Pitches
        // stay within 48 to 83: track 3 at tick 960 gets 48 + (15 + 2) % 36 = 65. The offset of 5
        // per track keeps the tracks from playing in unison.
        for (juce::int64 tick = 0; tick < length; tick += 480)
            notes.appendChild (
                juce::ValueTree (
                    "NOTE",
                    { { "t", tick }, { "d", 360 }, { "n", 48 + (t * 5 + tick / 480) % 36 }, { "v", 90 } }),
                nullptr);
        part.appendChild (notes, nullptr);
        pattern.appendChild (part, nullptr);

        juce::ValueTree track ("ARRTRACK", { { "mixer", strip } });
        track.appendChild (
            juce::ValueTree (
                "ITEM", { { "itemType", "pattern" }, { "ref", "p1" }, { "start", 0 }, { "length", length } }),
            nullptr);
        project.getChildWithName ("ARRANGEMENT").appendChild (track, nullptr);
    }
    return project;
}

/** Keeps every block in a buffer sized once, as an export into memory would. */
class MemorySink final : public mirelo::OfflineRenderSink
{
public:
    explicit MemorySink (int frames)
        : audio (2, frames)
    {
    }
    // Copies no more than the space left and reports success even when frames are dropped, so a
    // buffer that is too small would shorten the audio without stopping the render. The caller
    // therefore has to size it for the song plus its tail cap.
    bool write (const juce::AudioBuffer<float>& buffer, int start, int n, juce::String&) override
    {
        const int room = juce::jmin (n, audio.getNumSamples() - at);
        for (int c = 0; c < 2; ++c)
            audio.copyFrom (c, at, buffer, c, start, room);
        at += room;
        return true;
    }
    juce::AudioBuffer<float> audio;
    int at = 0;
};

// Holds the song, its devices and a scratch folder for both benchmarks. Members are destroyed in
// reverse order, so the snapshot goes before the device pool it was built from.
struct Fixture
{
    juce::ValueTree project = synthSong();
    mirelo::DevicePool devices;
    std::shared_ptr<mirelo::PlaybackSnapshot> snapshot;
    // A name not yet in use keeps two runs at the same time out of each other's folder, which the
    // destructor deletes whole.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("corvane-export-bench", {}, false);

    Fixture()
    {
        folder.createDirectory();
        devices.setProcessingMode (1);
        devices.prepare (48000.0, 512);
        // The pool is prepared and given the project before the snapshot is built, because the
        // build takes its devices from the pool.
        devices.syncWithProject (1, project, {});
        snapshot = mirelo::PlaybackSnapshot::build (project, 48000.0, devices, mirelo::PlaybackMode::SONG, {},
                                                    {}, {}, false, nullptr, {}, {});
    }
    ~Fixture() { folder.deleteRecursively(); }

    // Built on the first call and then shared, so the setup stays outside the timed sections. It
    // is destroyed at process exit, which removes the folder.
    static Fixture& get()
    {
        static Fixture fixture;
        return fixture;
    }
};

double seconds (double startMs)
{
    return (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
}

void BM_WavExportBesideRenderIntoMemory (benchmark::State& state)
{
    auto& fixture = Fixture::get();
    const auto wav = fixture.folder.getChildFile ("song.wav");
    mirelo::AudioExportSettings settings;
    // The same cap is set for the render into memory below. Different caps could give the two
    // sides different amounts of audio and spoil the ratio.
    settings.tailCapSeconds = 1.0;
    double exportSeconds = 0.0, memorySeconds = 0.0, audioSeconds = 0.0;
    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        mirelo::AudioFileExportResult result;
        mirelo::FormatSink::open (result, *fixture.snapshot, wav, settings, nullptr, {}, 512, {});
        // The time is taken before the result is looked at, so only the export itself is counted.
        exportSeconds += seconds (start);
        if (!result.ok)
            state.SkipWithError (result.message.toRawUTF8());
        audioSeconds += (double) result.framesWritten / 48000.0;

        // Sized for 11 s, or 528000 frames: the ten-second song plus the full one-second tail cap.
        // It is allocated before the clock starts, so the allocation is not charged to the render.
        MemorySink memory ((songSeconds + 1) * 48000);
        mirelo::OfflineRenderSettings render;
        render.tailCapSeconds = 1.0;
        start = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (mirelo::renderOffline (*fixture.snapshot, memory, render));
        memorySeconds += seconds (start);
    }
    // All three come from sums over the iterations. If 33 s of audio took 1.5 s to export and 1.2
    // s to render, the export would run at 22 times real time with a ratio of 1.25.
    state.counters["export_x_realtime"] = audioSeconds / exportSeconds;
    state.counters["memory_x_realtime"] = audioSeconds / memorySeconds;
    state.counters["ratio"] = exportSeconds / memorySeconds;
}
BENCHMARK (BM_WavExportBesideRenderIntoMemory)->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_Mp3StepBesideEncoderAlone (benchmark::State& state)
{
    auto& fixture = Fixture::get();
    // A source of 0 means that no encoder was found. The benchmark is then skipped before the
    // costly export below.
    const auto lame = mirelo::locateLame();
    if (lame.source == 0)
    {
        state.SkipWithError ("no MP3 encoder installed");
        return;
    }
    const auto wav = fixture.folder.getChildFile ("song.wav");
    mirelo::AudioExportSettings settings;
    settings.tailCapSeconds = 1.0;
    mirelo::AudioFileExportResult written;
    // Writes its own WAV, because the other benchmark may have been filtered out of the run. This
    // happens once, outside the loop, and both sides then read the same file.
    mirelo::FormatSink::open (written, *fixture.snapshot, wav, settings, nullptr, {}, 512, {});

    const auto mp3 = fixture.folder.getChildFile ("song.mp3");
    const auto direct = fixture.folder.getChildFile ("direct.mp3");
    double stepSeconds = 0.0, directSeconds = 0.0;
    for (auto _ : state)
    {
        mirelo::LameRunner runner (lame.executable);
        mirelo::LameResult result;
        auto start = juce::Time::getMillisecondCounterHiRes();
        // Mode 0 is the constant 320 kbit/s setting, so the arguments of the direct call below
        // must stay in step with it. Whatever this step takes beyond that call is the cost of the
        // runner and of putting the file in place.
        mirelo::encodeMp3WithLame (runner, result, wav, mp3, 0, nullptr, {});
        stepSeconds += seconds (start);
        if (!result.ok)
            state.SkipWithError (result.message.toRawUTF8());

        juce::ChildProcess child;
        start = juce::Time::getMillisecondCounterHiRes();
        child.start ({ lame.executable.getFullPathName(), "--silent", "--nohist", "-b", "320",
                       wav.getFullPathName(), direct.getFullPathName() });
        // A timeout of -1 waits until the encoder ends, however long it takes.
        child.waitForProcessToFinish (-1);
        directSeconds += seconds (start);
    }
    // Each iteration encodes the same WAV, so its length is multiplied by the number of iterations
    // to match the summed times.
    const double audio = (double) written.framesWritten / 48000.0 * (double) state.iterations();
    state.counters["step_x_realtime"] = audio / stepSeconds;
    state.counters["encoder_x_realtime"] = audio / directSeconds;
    state.counters["ratio"] = stepSeconds / directSeconds;
}
BENCHMARK (BM_Mp3StepBesideEncoderAlone)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace
