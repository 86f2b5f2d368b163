// Saving and opening a large project beside the floor set by the tools: `unzip -p` of the same
// archive plus a JSON parse of its project.json, and a plain read of the file's bytes. Opening
// hashes every embedded medium (the CRC-32 checks every entry without a digest in the same pass),
// so its speed is bounded by SHA-256; it should stay within twice the floor.
//
// The fixture (200 tracks, 50,000 notes, 200 MB of embedded audio) is made once per process.
// CORVANE_ARCHIVE_BENCH_MB sets a smaller (or larger) amount of audio.

#include "app/project/archive/ProjectArchive.h"
#include "app/project/document/ProjectDocument.h"
#include "testing/BenchmarkMegabytes.h"
#include "testing/NoiseWav.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
constexpr int trackCount = 200;
constexpr int patternCount = 50;
constexpr int notesPerPattern = 1000;
constexpr int audioFileCount = 20;

int audioMegabytes()
{
    return corvane::testing::benchmarkMegabytes ("CORVANE_ARCHIVE_BENCH_MB", 200);
}

/** The project, its media and its saved archive, made on first use and removed at exit. */
struct Fixture
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("corvane-archive-bench", {}, false);
    std::unique_ptr<mirelo::ProjectDocument> doc = std::make_unique<mirelo::ProjectDocument> ("Benchmark");
    juce::File archive = folder.getChildFile ("song.krv");
    juce::String projectJsonText;

    Fixture()
    {
        folder.createDirectory();
        const auto bytesPerFile = audioMegabytes() * 1000000 / audioFileCount;
        const auto frames = static_cast<juce::int64> (bytesPerFile / 4);

        for (int p = 1; p <= patternCount; ++p)
        {
            const auto channelId = "ch-" + juce::String (p);
            doc->addChannel (channelId, "Inst " + juce::String (p), {}, 60, "mix-master");
            auto pattern =
                doc->addPattern ("pat-" + juce::String (p), "Pattern " + juce::String (p), 3840 * 16, {});
            auto part = doc->findOrAddPart (pattern, channelId);
            for (int n = 0; n < notesPerPattern; ++n)
                doc->addNote (part, n * 60, 50, 36 + n % 48, 100);
        }
        for (int a = 0; a < audioFileCount; ++a)
        {
            const auto id = "asset-" + juce::String (a);
            const auto wav = corvane::testing::writeNoiseWav (folder.getChildFile (id + ".wav"), bytesPerFile,
                                                              2, 48000, 16, a + 1);
            doc->makeAudioAsset (id, wav, "audio/" + id + ".wav", 48000.0, 2, frames, "pcm16");
        }
        for (int t = 0; t < trackCount; ++t)
        {
            auto track = doc->appendArrangeTrack ("Track " + juce::String (t + 1), {});
            if (t < audioFileCount)
                doc->addAudioClip (track, "asset-" + juce::String (t), 0, 0, frames, 0.0);
            else
                for (int c = 0; c < 8; ++c)
                    doc->addPatternClip (track, "pat-" + juce::String (1 + (t + c) % patternCount), c * 61440,
                                         61440, true);
        }
        doc->getUndoManager().clearUndoHistory();

        mirelo::writeProjectArchive (doc->getTree(), archive, {}, nullptr);
        juce::ZipFile zip (archive);
        std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (0));
        projectJsonText = stream->readEntireStreamAsString();
    }

    ~Fixture() { folder.deleteRecursively(); }

    static Fixture& get()
    {
        static Fixture fixture;
        return fixture;
    }
};

void BM_SaveProjectArchive (benchmark::State& state)
{
    auto& fixture = Fixture::get();
    const auto target = fixture.folder.getChildFile ("saved.krv");
    for (auto _ : state)
        if (!mirelo::writeProjectArchive (fixture.doc->getTree(), target, {}, nullptr))
            state.SkipWithError ("the save failed");
    state.SetBytesProcessed (state.iterations() * target.getSize());
}
BENCHMARK (BM_SaveProjectArchive)->Unit (benchmark::kMillisecond)->UseRealTime();

void BM_OpenProjectArchive (benchmark::State& state)
{
    auto& fixture = Fixture::get();
    for (auto _ : state)
    {
        auto result = mirelo::readProjectArchive (fixture.archive);
        if (!result.project.isValid())
            state.SkipWithError (result.error.toRawUTF8());
        benchmark::DoNotOptimize (result);
    }
    state.SetBytesProcessed (state.iterations() * fixture.archive.getSize());
}
BENCHMARK (BM_OpenProjectArchive)->Unit (benchmark::kMillisecond)->UseRealTime();

// Baseline: reading the archive's bytes and nothing more.
void BM_ReadFileBaseline (benchmark::State& state)
{
    auto& fixture = Fixture::get();
    juce::HeapBlock<char> buffer (1 << 20);
    for (auto _ : state)
    {
        juce::FileInputStream in (fixture.archive);
        while (in.read (buffer.get(), 1 << 20) > 0)
            benchmark::DoNotOptimize (buffer.get());
    }
    state.SetBytesProcessed (state.iterations() * fixture.archive.getSize());
}
BENCHMARK (BM_ReadFileBaseline)->Unit (benchmark::kMillisecond)->UseRealTime();

// Baseline: what the tools take to inflate every entry and parse the document.
void BM_UnzipAndParseBaseline (benchmark::State& state)
{
    auto& fixture = Fixture::get();
    const auto command = "unzip -p '" + fixture.archive.getFullPathName() + "' > /dev/null";
    for (auto _ : state)
    {
        if (std::system (command.toRawUTF8()) != 0)
            state.SkipWithError ("unzip -p failed");
        benchmark::DoNotOptimize (juce::JSON::parse (fixture.projectJsonText));
    }
    state.SetBytesProcessed (state.iterations() * fixture.archive.getSize());
}
BENCHMARK (BM_UnzipAndParseBaseline)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
