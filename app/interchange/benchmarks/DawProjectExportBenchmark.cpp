// Exporting a large project beside what the tools take for the same bytes: `zip` storing the
// same WAVs and deflating a file as large as the exported project.xml. The export resolves and
// verifies each medium, spools it, builds and deflates both documents and stores the media, so
// it should stay within twice the tools' time. The machine is shared, so each side's best of
// three runs is printed.
//
// The fixture (127 tracks, 200,000 notes, 200 MB of WAV in four files) is made once per
// process. CORVANE_DAWPROJECT_BENCH_MB sets a smaller (or larger) amount of audio.

#include "app/interchange/DawProjectInterop.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/document/ProjectIds.h"
#include "testing/BenchmarkMegabytes.h"
#include "testing/NoiseWav.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace
{
constexpr int tracks = 127;
constexpr int notesPerTrack = 1575; // 200,025 in all
// A pattern of 16 notes spans 7,680 ticks, while a track's clip spans 1575 * 480 = 756,000. That
// is 98 full passes and 7 more notes, or 1,575 a track, so the document stores far fewer notes
// than the export has to write.
constexpr int notesPerPattern = 16;
constexpr juce::int64 noteSpacing = 480;
constexpr int wavFiles = 4;

int audioMegabytes()
{
    return corvane::testing::benchmarkMegabytes ("CORVANE_DAWPROJECT_BENCH_MB", 200);
}

struct Fixture
{
    // The two paths below are derived from this folder, so it must stay declared before them.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("corvane-dawproject-export-bench", {}, false);
    juce::File target = folder.getChildFile ("song.dawproject");
    juce::File xmlFile = folder.getChildFile ("project.xml");
    mirelo::ProjectDocument document { "Bench" };

    Fixture()
    {
        folder.createDirectory();
        // Multiplies in 64 bits before dividing, so a large setting does not overflow there. The
        // last / 4 * 4 rounds down to whole frames of 4 bytes, two channels of 16 bits. With 200
        // MB each file gets 50,000,000 bytes, or 12,500,000 frames.
        const auto bytesPerWav =
            static_cast<int> (static_cast<juce::int64> (audioMegabytes()) * 1000000 / wavFiles / 4 * 4);
        for (int t = 0; t < tracks; ++t)
        {
            auto track = document.appendArrangeTrack ("Track " + juce::String (t + 1), {});
            const auto id = "pat-" + juce::String (t);
            auto pattern = document.addPattern (id, id, notesPerPattern * noteSpacing, {});
            auto part = document.findOrAddPart (pattern, "ch-" + juce::String (t));
            for (int n = 0; n < notesPerPattern; ++n)
                document.addNote (part, n * noteSpacing, 960, 36 + (t + n) % 48, 127)
                    .setProperty (mirelo::ids::ch, t % 16, nullptr);
            document.addPatternClip (track, id, 0, notesPerTrack * noteSpacing, true);

            // Only the first four tracks carry audio. The seed differs for each file, so the four
            // do not hold the same bytes.
            if (t < wavFiles)
            {
                const auto wav =
                    corvane::testing::writeNoiseWav (folder.getChildFile ("take" + juce::String (t) + ".wav"),
                                                     bytesPerWav, 2, 48000, 16, 11 + t);
                const auto frames = static_cast<juce::int64> (bytesPerWav / 4);
                const auto assetId = "asset-" + juce::String (t);
                document.makeAudioAsset (assetId, wav, "audio/" + assetId + ".wav", 48000.0, 2, frames,
                                         "pcm16");
                document.addAudioClip (track, assetId, 0, 0, frames, 0.0);
            }
        }
    }

    ~Fixture() { folder.deleteRecursively(); }

    static Fixture& get()
    {
        static Fixture fixture;
        return fixture;
    }
};

// Times one call and hands its success back through ok, so the caller can check for failure after
// the clock has stopped.
double secondsOf (const std::function<bool()>& work, bool& ok)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    ok = work();
    return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
}

void BM_DawProjectExportBesideZip (benchmark::State& state)
{
    auto& fixture = Fixture::get();
    // Both sides start at the largest double, so the first run always replaces it and later runs
    // count only if they are faster.
    auto exportSeconds = std::numeric_limits<double>::max();
    auto zipSeconds = exportSeconds;
    juce::int64 notes = 0, xmlBytes = 0;
    for (auto _ : state)
    {
        bool ok = false;
        // Declared outside the timed function so that its message and note count can still be read
        // afterwards.
        mirelo::DawProjectExportResult result;
        exportSeconds = std::min (exportSeconds, secondsOf (
                                                     [&]
                                                     {
                                                         mirelo::dawproject::exportToFile (
                                                             result, fixture.document.getTree(), {},
                                                             fixture.target, "bench");
                                                         return result.ok;
                                                     },
                                                     ok));
        if (!ok)
        {
            state.SkipWithError (result.message.toRawUTF8());
            // Without an archive there is no document to unpack for the other side, so the loop
            // ends here.
            break;
        }
        notes = result.report.noteCount;
        {
            // Unpacks the exported document so that zip compresses the same text, outside both
            // timings. The inner scope closes the archive before the next iteration exports to the
            // same path.
            juce::ZipFile zip (fixture.target);
            std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (0));
            fixture.xmlFile.replaceWithText (stream->readEntireStreamAsString());
            xmlBytes = fixture.xmlFile.getSize();
        }

        const auto baseline = fixture.folder.getChildFile ("baseline.zip");
        // zip adds to an archive that already exists, so a leftover from the previous run would
        // change the work being timed.
        baseline.deleteFile();
        // The first call stores the WAVs uncompressed and the second adds the deflated document to
        // the same archive. Joined with &&, the command returns 0 only if each step succeeded. The
        // measured time includes starting the shell.
        const auto command = "cd '" + fixture.folder.getFullPathName() +
                             "' && zip -q -0 baseline.zip take*.wav && zip -q -9 baseline.zip project.xml";
        zipSeconds =
            std::min (zipSeconds, secondsOf ([&] { return std::system (command.toRawUTF8()) == 0; }, ok));
        if (!ok)
            state.SkipWithError ("zip failed");
    }
    state.counters["export_s"] = exportSeconds;
    state.counters["zip_s"] = zipSeconds;
    // The lower bound on the divisor avoids a division by zero.
    state.counters["ratio"] = exportSeconds / juce::jmax (1e-9, zipSeconds);
    state.counters["notes"] = static_cast<double> (notes);
    state.counters["xml_MiB"] = static_cast<double> (xmlBytes) / 1048576.0;
}
// Wall-clock time is needed because the work of zip happens in other processes, whose CPU time is
// not counted for this one. The three iterations are the runs from which the best is taken.
BENCHMARK (BM_DawProjectExportBesideZip)->Unit (benchmark::kSecond)->UseRealTime()->Iterations (3);
} // namespace
