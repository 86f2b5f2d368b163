// The sound catalogue of a large library (50 packs of 200 WAV files) beside plain floors:
// loadSampleCatalogue against a bare recursive listing of the same WAV files, and one
// keystroke's filtering against a bare case-insensitive scan of the titles. Each should stay
// within three times its floor.

#include "app/library/catalogue/Catalogue.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int packCount = 50;
constexpr int wavsPerPack = 200;

/** The library, made on first use and removed at exit. Half the packs list their sounds in
    pack.json; the other half have only a browser.json, so their WAV files are searched. */
struct Library
{
    Library()
    {
        const char* sounds[] = { "Kick", "Snare", "Hat", "Clap", "Tom", "Loop", "Pad", "Stab" };
        for (int p = 0; p < packCount; ++p)
        {
            const auto pack = folder.getChildFile ("corvane.factory.kit.pack" + juce::String (p));
            juce::Array<juce::var> sources;
            for (int w = 0; w < wavsPerPack; ++w)
            {
                const auto name = juce::String (sounds[w % 8]) + " " + juce::String (w).paddedLeft ('0', 3) +
                                  " " + juce::String (80 + w % 100) + "bpm Am.wav";
                const auto relative = "samples/" + juce::String (w % 4) + "/" + name;
                pack.getChildFile (relative).create();
                auto source = std::make_unique<juce::DynamicObject>();
                source->setProperty ("file", relative);
                source->setProperty ("id", name.upToFirstOccurrenceOf (".", false, false));
                sources.add (juce::var (source.release()));
            }
            auto description = std::make_unique<juce::DynamicObject>();
            description->setProperty ("name", "Pack " + juce::String (p));
            if (p % 2 == 0)
            {
                description->setProperty ("sources", sources);
                pack.getChildFile ("pack.json")
                    .replaceWithText (juce::JSON::toString (juce::var (description.release())));
            }
            else
            {
                pack.getChildFile ("browser.json")
                    .replaceWithText (juce::JSON::toString (juce::var (description.release())));
            }
        }
    }

    ~Library() { folder.getParentDirectory().deleteRecursively(); }

    juce::File folder = juce::File::createTempFile ("catalogue-bench").getChildFile ("factory-library");
};

const juce::File& library()
{
    static Library instance;
    return instance.folder;
}

void BM_LoadSampleCatalogue (benchmark::State& state)
{
    const auto& folder = library();
    for (auto _ : state)
        benchmark::DoNotOptimize (mirelo::loadSampleCatalogue (folder));
}
BENCHMARK (BM_LoadSampleCatalogue)->Unit (benchmark::kMillisecond)->UseRealTime();

void BM_RecursiveListingBaseline (benchmark::State& state)
{
    const auto& folder = library();
    for (auto _ : state)
    {
        std::vector<juce::String> paths;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.wav", juce::File::findFiles))
            paths.push_back (entry.getFile().getFullPathName());
        benchmark::DoNotOptimize (paths);
    }
}
BENCHMARK (BM_RecursiveListingBaseline)->Unit (benchmark::kMillisecond)->UseRealTime();

const std::vector<mirelo::CatalogueEntry>& samples()
{
    static const auto entries = mirelo::loadSampleCatalogue (library());
    return entries;
}

const juce::String keystroke = "kick 01";

void BM_FilterKeystroke (benchmark::State& state)
{
    const auto& entries = samples();
    mirelo::CatalogueFilter filter;
    filter.tab = "Home";
    filter.search = keystroke;
    for (auto _ : state)
        benchmark::DoNotOptimize (mirelo::filterCatalogueForTab (entries, filter));
}
BENCHMARK (BM_FilterKeystroke)->Unit (benchmark::kMicrosecond);

void BM_TitleScanBaseline (benchmark::State& state)
{
    const auto& entries = samples();
    for (auto _ : state)
    {
        std::vector<const mirelo::CatalogueEntry*> shown;
        for (const auto& entry : entries)
            if (entry.title.containsIgnoreCase (keystroke))
                shown.push_back (&entry);
        benchmark::DoNotOptimize (shown);
    }
}
BENCHMARK (BM_TitleScanBaseline)->Unit (benchmark::kMicrosecond);
} // namespace
