// Importing one 60-second stereo WAV as the application does (staged: copied, checked, hashed,
// then turned into an asset) and exporting a song of 16 tracks that each play it with their own
// gain and pan to a WAV, beside the export alone. Counter importShare = import seconds / whole
// seconds; the target is at most 0.25.

#include "app/engine/playback/PlaybackSnapshot.h"
#include "app/engine/pool/DevicePool.h"
#include "app/interchange/audio/FormatSink.h"
#include "app/project/document/ProjectTree.h"
#include "app/project/media/AudioImportStagingLease.h"
#include "app/project/media/StagedWavAsset.h"
#include "app/project/media/StagedWavFile.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// The count is used three times: to build the song, to check that the snapshot holds one clip per
// track, and to scale the realtime counter.
constexpr int tracks = 16;
constexpr int seconds = 60;
constexpr double rate = 48000.0;

// Writes noise between -0.1 and 0.1 from the fixed seed 7, so repeated runs import the same
// samples. At 48000 Hz and 60 seconds that is 2,880,000 frames per channel.
juce::File writeSourceWav (const juce::File& folder)
{
    const auto file = folder.getChildFile ("source.wav");
    juce::AudioBuffer<float> audio (2, (int) rate * seconds);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (c, i, random.nextFloat() * 0.2f - 0.1f);
    juce::WavAudioFormat format;
    // The writer owns the stream and completes the WAV header when it is destroyed, which happens
    // before the caller gets the file and reads it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

// Puts the given asset node itself into a new project, not a copy, since a ValueTree is a shared
// handle. A node can have one parent only, so each call needs an asset of its own.
juce::ValueTree songOf (const juce::ValueTree& asset)
{
    auto project = mirelo::makeDefaultProjectTree ("Bench");
    project.getChildWithName ("ASSETS").appendChild (asset, nullptr);
    for (int t = 0; t < tracks; ++t)
    {
        const auto strip = "s" + juce::String (t);
        // Gain runs from 0 to -6 and pan from -1 to 1 in steps of 0.5. Track 9 gets gain -2 and
        // pan (4 - 2) / 2 = 1. The pair repeats only after 35 tracks, so all 16 differ.
        project.getChildWithName ("MIXER").appendChild (
            juce::ValueTree ("MIXTRACK", { { "id", strip },
                                           { "role", "track" },
                                           { "sendTo", "mix-master" },
                                           { "gain", -(double) (t % 7) },
                                           { "pan", (double) (t % 5 - 2) / 2.0 } }),
            nullptr);
        juce::ValueTree track ("ARRTRACK", { { "mixer", strip } });
        track.appendChild (
            juce::ValueTree ("ITEM", { { "itemType", "audio" }, { "ref", asset["id"] }, { "start", 0 } }),
            nullptr);
        project.getChildWithName ("ARRANGEMENT").appendChild (track, nullptr);
    }
    return project;
}

double since (double startMs)
{
    return (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
}

void BM_ImportThenExportBesideExportAlone (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("corvane-import-bench", {}, false);
    folder.createDirectory();
    const auto source = writeSourceWav (folder);
    const auto exported = folder.getChildFile ("song.wav");
    // One iteration holds both phases, so the framework's own time cannot tell them apart. These
    // sums are kept by hand over all iterations.
    double importSeconds = 0.0, exportSeconds = 0.0, audioSeconds = 0.0;
    for (auto _ : state)
    {
        // A fresh session each time, so every import really copies and hashes.
        const auto lease = mirelo::makeAudioImportStagingLease();
        // The clock starts after the staging folder is made, so the import share covers staging
        // and asset creation but not the lease.
        auto start = juce::Time::getMillisecondCounterHiRes();
        mirelo::StagedWavFile staged;
        juce::String error;
        if (lease == nullptr || !mirelo::stageWavFile (lease->folder, source, staged, error))
        {
            state.SkipWithError (("the import failed: " + error).toRawUTF8());
            break;
        }
        juce::ValueTree assets ("ASSETS");
        const auto asset =
            mirelo::makeAssetFromStagedWav (mirelo::makeUniqueAssetId (assets, staged.sha256), staged);
        importSeconds += since (start);

        // The export's time includes building the project, the devices and the snapshot as well as
        // rendering and writing the file.
        start = juce::Time::getMillisecondCounterHiRes();
        const auto project = songOf (asset);
        mirelo::DevicePool devices;
        devices.setProcessingMode (1);
        devices.prepare (rate, 512);
        devices.syncWithProject (1, project, {});
        const auto snapshot = mirelo::PlaybackSnapshot::build (
            project, rate, devices, mirelo::PlaybackMode::SONG, {}, {}, {}, false, nullptr, {}, {});
        mirelo::AudioExportSettings settings;
        settings.tailCapSeconds = 1.0;
        mirelo::AudioFileExportResult result;
        mirelo::FormatSink::open (result, *snapshot, exported, settings, nullptr, {}, 512, {});
        exportSeconds += since (start);
        // The clip count is checked too, because a song with missing clips could still export and
        // would make the export look cheaper than it is.
        if (!result.ok || snapshot->audioClips.size() != (size_t) tracks)
        {
            state.SkipWithError (("the export failed: " + result.message + snapshot->error).toRawUTF8());
            break;
        }
        audioSeconds += (double) result.framesWritten / rate;
    }
    folder.deleteRecursively();
    if (exportSeconds > 0.0)
    {
        // An import of 0.5 s beside an export of 1.5 s gives 0.5 / 2.0 = 0.25, just on the target.
        state.counters["importShare"] = importSeconds / (importSeconds + exportSeconds);
        state.counters["import_ms"] = importSeconds * 1000.0 / (double) state.iterations();
        state.counters["export_ms"] = exportSeconds * 1000.0 / (double) state.iterations();
        // Track seconds rendered per second of work: 180 s of audio with 16 tracks exported in 6 s
        // gives 480.
        state.counters["export_trackRealtime"] = audioSeconds * tracks / exportSeconds;
    }
}
BENCHMARK (BM_ImportThenExportBesideExportAlone)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace
