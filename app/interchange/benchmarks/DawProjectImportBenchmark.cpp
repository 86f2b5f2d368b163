// Importing a large DAWproject beside the floor set by the tools: `unzip -p` of the same archive
// into `sha256sum`, plus a JUCE parse of its project.xml. The import checks, copies, decodes and
// hashes its media, so it should stay within three times the floor. Each side's seconds and peak
// resident memory are printed as counters of one run.
//
// The fixture (project.xml just under 16 MiB of notes, one 256 MB WAV) is made once per process.
// CORVANE_DAWPROJECT_BENCH_MB sets a smaller (or larger) WAV.

#include "app/interchange/DawProjectInterop.h"
#include "testing/BenchmarkMegabytes.h"
#include "testing/NoiseWav.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
constexpr juce::int64 xmlBudgetBytes = 16 * 1024 * 1024 - 65536;
constexpr int tracks = 40;
constexpr int clipsPerTrack = 5;

int audioMegabytes()
{
    return corvane::testing::benchmarkMegabytes ("CORVANE_DAWPROJECT_BENCH_MB", 256);
}

/** Tracks of note clips filling the XML budget, and one seconds lane playing the WAV. */
juce::String projectXml (double wavSeconds)
{
    juce::MemoryOutputStream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project version=\"1.0\">"
        << "<Application name=\"Bench\" version=\"1\"/><Transport><Tempo unit=\"bpm\" "
           "value=\"120\"/></Transport>"
        << "<Structure><Track id=\"audio\" name=\"Audio\" contentType=\"audio\"><Channel/></Track>";
    for (int t = 0; t < tracks; ++t)
        xml << "<Track id=\"t" << t << "\" name=\"Keys " << t
            << "\" contentType=\"notes\"><Channel><Volume id=\"v" << t
            << "\" unit=\"linear\" value=\"0.8\"/></Channel></Track>";
    xml << "</Structure><Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"audio\" timeUnit=\"seconds\">"
        << "<Audio timeUnit=\"seconds\" channels=\"1\" sampleRate=\"96000\" duration=\"" << wavSeconds
        << "\"><File path=\"audio/noise.wav\"/></Audio></Lanes>";

    // Each clip fills its share of what is left of the budget.
    const auto clips = tracks * clipsPerTrack;
    const auto clipBytes = (xmlBudgetBytes - static_cast<juce::int64> (xml.getDataSize())) / clips;
    for (int t = 0; t < tracks; ++t)
    {
        xml << "<Lanes track=\"t" << t << "\"><Clips>";
        for (int c = 0; c < clipsPerTrack; ++c)
        {
            const auto end = static_cast<juce::int64> (xml.getDataSize()) + clipBytes - 256;
            xml << "<Clip time=\"" << c * 2048 << "\" duration=\"2048\"><Notes>";
            for (int n = 0; static_cast<juce::int64> (xml.getDataSize()) < end; ++n)
                xml << "<Note time=\"" << (n % 8192) * 0.25 << "\" duration=\"0.25\" key=\"" << 36 + n % 48
                    << "\" vel=\"0.8\"/>";
            xml << "</Notes></Clip>";
        }
        xml << "</Clips></Lanes>";
    }
    xml << "</Lanes></Arrangement></Project>";
    return xml.toString();
}

/** Forgets the process's peak resident size, so the next phase measures its own. */
void resetPeakMemory()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

double peakMemoryMiB()
{
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::stod (line.substr (6)) / 1024.0;
    return 0.0;
}

struct Fixture
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("corvane-dawproject-bench", {}, false);
    juce::File archive = folder.getChildFile ("song.dawproject");
    juce::File staging = folder.getChildFile ("staging");
    juce::int64 xmlBytes = 0;

    Fixture()
    {
        folder.createDirectory();
        const auto wavBytes = static_cast<juce::int64> (audioMegabytes()) * 1000000;
        // Mono 32-bit at 96 kHz: the densest WAV the sampler still loads whole.
        const auto wav = corvane::testing::writeNoiseWav (
            folder.getChildFile ("noise.wav"), static_cast<int> ((wavBytes - 44) / 4 * 4), 1, 96000, 32, 7);
        const auto xmlFile = folder.getChildFile ("project.xml");
        xmlFile.replaceWithText (projectXml (static_cast<double> ((wavBytes - 44) / 4) / 96000.0));
        xmlBytes = xmlFile.getSize();

        juce::ZipFile::Builder builder;
        builder.addFile (xmlFile, 6, "project.xml");
        builder.addFile (wav, 6, "audio/noise.wav");
        juce::FileOutputStream out (archive);
        out.setPosition (0);
        out.truncate();
        builder.writeToStream (out, nullptr);
    }

    ~Fixture() { folder.deleteRecursively(); }

    static Fixture& get()
    {
        static Fixture fixture;
        return fixture;
    }
};

void BM_DawProjectImportBesideUnzipAndParse (benchmark::State& state)
{
    auto& fixture = Fixture::get();
    double importSeconds = 0.0, importPeak = 0.0, floorSeconds = 0.0, floorPeak = 0.0;
    for (auto _ : state)
    {
        fixture.staging.deleteRecursively();
        fixture.staging.createDirectory();
        resetPeakMemory();
        auto start = juce::Time::getMillisecondCounterHiRes();
        {
            mirelo::PreparedDawProjectImportBatch batch;
            juce::String error;
            if (!mirelo::dawproject::prepareImport (fixture.archive, fixture.staging, batch, error, nullptr))
                state.SkipWithError (error.toRawUTF8());
        }
        importSeconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        importPeak = juce::jmax (importPeak, peakMemoryMiB());

        resetPeakMemory();
        start = juce::Time::getMillisecondCounterHiRes();
        const auto command = "unzip -p '" + fixture.archive.getFullPathName() + "' | sha256sum > /dev/null";
        if (std::system (command.toRawUTF8()) != 0)
            state.SkipWithError ("unzip -p failed");
        {
            juce::ZipFile zip (fixture.archive);
            std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (0));
            benchmark::DoNotOptimize (juce::parseXML (stream->readEntireStreamAsString()));
        }
        floorSeconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        floorPeak = juce::jmax (floorPeak, peakMemoryMiB());
    }
    const auto runs = static_cast<double> (state.iterations());
    state.counters["import_s"] = importSeconds / runs;
    state.counters["import_peak_MiB"] = importPeak;
    state.counters["floor_s"] = floorSeconds / runs;
    state.counters["floor_peak_MiB"] = floorPeak;
    state.counters["ratio"] = importSeconds / juce::jmax (1e-9, floorSeconds);
    state.counters["xml_MiB"] = static_cast<double> (fixture.xmlBytes) / 1048576.0;
}
BENCHMARK (BM_DawProjectImportBesideUnzipAndParse)->Unit (benchmark::kSecond)->UseRealTime()->Iterations (1);
} // namespace
