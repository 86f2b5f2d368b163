/*
 * Turns pack folders and plug-in descriptions into catalogue entries. For packs, scanLibrary runs
 * scanPack on the folders directly inside the library and sorts the results by title;
 * loadPackCatalogue then keeps the pack entries, while loadSampleCatalogue expands them into
 * samples through addSamples. Nothing is kept between calls, so each load reads the disk again.
 * Plug-in entries come from the descriptions passed in, and findKeysBankSound searches bank files
 * on its own path.
 */
#include "app/library/catalogue/Catalogue.h"
#include "app/library/catalogue/PackFiles.h"

#include <algorithm>
#include <optional>

namespace mirelo
{
namespace
{
/** A pack folder as read once: its entry, its parsed files and, when needed, its WAV files. */
struct PackScan
{
    CatalogueEntry entry;
    juce::File folder;
    juce::var packJson, browserJson;
    // Unset means the folder was not searched yet; an empty array means it was searched and holds
    // no WAV. This lets the count and the sample list share one recursive search.
    std::optional<juce::Array<juce::File>> wavs;

    const juce::Array<juce::File>& wavFiles()
    {
        if (!wavs)
            wavs = wavFilesBelow (folder);
        return *wavs;
    }
};

void sortByTitle (std::vector<CatalogueEntry>& entries)
{
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const auto& a, const auto& b) { return a.title.compareIgnoreCase (b.title) < 0; });
}

juce::String firstNonEmpty (const juce::String& a, const juce::String& b)
{
    return a.isNotEmpty() ? a : b;
}

// One valid description file is enough to make a pack. With neither, the folder gives no value and
// is left out, even if it holds WAV files.
std::optional<PackScan> scanPack (const juce::File& folder)
{
    PackScan scan;
    scan.folder = folder;
    scan.packJson = readPackJson (folder.getChildFile ("pack.json"));
    scan.browserJson = readPackJson (folder.getChildFile ("browser.json"));
    const bool hasPack = isJsonObject (scan.packJson);
    if (!hasPack && !isJsonObject (scan.browserJson))
        return std::nullopt;

    auto& entry = scan.entry;
    entry.kind = CatalogueKind::pack;
    entry.id = folder.getFullPathName();
    entry.title =
        firstNonEmpty (firstNonEmpty (textOf (scan.browserJson, "name"), textOf (scan.packJson, "name")),
                       folder.getFileName());
    entry.detail = firstNonEmpty (textOf (scan.browserJson, "category"), textOf (scan.packJson, "category"));

    // The first known category wins: browser.json's "family", then the "category" text, then the
    // folder's family. Family "Pads" with category "Keys" gives "Pads", and "Keys" stays in
    // detail. A folder with just a browser.json, no factory family and no known category becomes
    // "One Shots".
    const auto family = textOf (scan.browserJson, "family");
    if (isCatalogueCategory (family))
        entry.category = family;
    else if (isCatalogueCategory (entry.detail))
        entry.category = entry.detail;
    else if (factoryFamilyOf (folder.getFileName()).isNotEmpty() || hasPack)
        entry.category = categoryForFamily (folder.getFileName(), entry.detail);
    else
        entry.category = "One Shots";

    if (hasPack)
    {
        // Counts the listed sources without checking their files, so it can be higher than the
        // number of samples addSamples finds for the pack.
        const auto* sources = scan.packJson["sources"].getArray();
        entry.count = sources != nullptr ? sources->size() : 0;
        entry.product = instrumentForPack (folder);
    }
    else
    {
        entry.count = scan.wavFiles().size();
    }
    return scan;
}

std::vector<PackScan> scanLibrary (const juce::File& libraryFolder)
{
    std::vector<PackScan> packs;
    if (!libraryFolder.isDirectory())
        return packs;
    for (const auto& folder : libraryFolder.findChildFiles (juce::File::findDirectories, false, "*",
                                                            juce::File::FollowSymlinks::yes))
        if (auto scan = scanPack (folder))
            packs.push_back (std::move (*scan));
    // Ignores case, and packs with equal titles keep the order the folder search gave them.
    // loadSampleCatalogue does not sort again, so its samples follow this order as well.
    std::stable_sort (packs.begin(), packs.end(),
                      [] (const auto& a, const auto& b)
                      { return a.entry.title.compareIgnoreCase (b.entry.title) < 0; });
    return packs;
}

CatalogueEntry sampleEntry (const PackScan& pack, const juce::File& file, const juce::String& name,
                            const juce::String& family, int tempo, const juce::String& key)
{
    CatalogueEntry entry;
    entry.kind = CatalogueKind::sample;
    entry.id = file.getFullPathName();
    entry.title = firstNonEmpty (name, file.getFileNameWithoutExtension());
    entry.category = isCatalogueCategory (family) ? family : pack.entry.category;
    entry.detail = pack.entry.title;
    entry.packId = pack.entry.id;
    // The file name is read first, then a value from the JSON replaces it. "Loop_120bpm_Am.wav"
    // with tempo 98 and no key ends as 98 and "Am".
    tempoAndKeyFromFileName (file.getFileName(), entry.tempo, entry.key);
    if (tempo > 0)
        entry.tempo = tempo;
    if (key.isNotEmpty())
        entry.key = key;
    return entry;
}

/** The existing file an element's "file" names inside its pack, or the empty file. */
juce::File elementFile (const PackScan& pack, const juce::var& element)
{
    const auto file = fileInPack (pack.folder, textOf (element, "file"));
    return file.existsAsFile() ? file : juce::File();
}

// Returns 0 for "not given", which makes sampleEntry keep the file name's tempo. Text such as "98"
// and booleans count as not given. Fractions are cut, so 98.7 gives 98, and the range check comes
// before the cast because a double too large for int has no defined result.
int tempoOf (const juce::var& element)
{
    const auto& value = element["tempo"];
    if (!value.isInt() && !value.isInt64() && !value.isDouble())
        return 0;
    const double bpm = value;
    return bpm > 0.0 && bpm < 100000.0 ? (int) bpm : 0;
}

// The first list that is an array decides, even when it is empty or none of its files exist:
// "sounds": [] gives no samples, and neither "sources" nor the WAV files are tried after it.
void addSamples (PackScan& pack, std::vector<CatalogueEntry>& samples)
{
    if (const auto* sounds = pack.browserJson["sounds"].getArray())
    {
        for (const auto& sound : *sounds)
            if (const auto file = elementFile (pack, sound); file != juce::File())
                samples.push_back (sampleEntry (pack, file, textOf (sound, "name"), textOf (sound, "family"),
                                                tempoOf (sound), textOf (sound, "key")));
        return;
    }
    if (const auto* sources = pack.packJson["sources"].getArray())
    {
        for (const auto& source : *sources)
            if (const auto file = elementFile (pack, source); file != juce::File())
                samples.push_back (sampleEntry (pack, file, textOf (source, "id"), {}, 0, {}));
        return;
    }
    for (const auto& file : pack.wavFiles())
        samples.push_back (sampleEntry (pack, file, {}, {}, 0, {}));
}
} // namespace

std::vector<CatalogueEntry> loadPackCatalogue (const juce::File& libraryFolder)
{
    std::vector<CatalogueEntry> entries;
    for (auto& pack : scanLibrary (libraryFolder))
        entries.push_back (std::move (pack.entry));
    return entries;
}

std::vector<CatalogueEntry> loadSampleCatalogue (const juce::File& libraryFolder)
{
    std::vector<CatalogueEntry> samples;
    for (auto& pack : scanLibrary (libraryFolder))
        addSamples (pack, samples);
    return samples;
}

std::vector<CatalogueEntry>
catalogueEntriesForPlugins (const juce::Array<juce::PluginDescription>& descriptions, bool instruments)
{
    std::vector<CatalogueEntry> entries;
    for (const auto& description : descriptions)
    {
        if (description.isInstrument != instruments)
            continue;
        CatalogueEntry entry;
        entry.kind = instruments ? CatalogueKind::instrumentPlugin : CatalogueKind::effectPlugin;
        entry.id = description.createIdentifierString();
        entry.title = description.name;
        entry.category = categoryForPlugin (description);
        entry.detail = description.manufacturerName;
        entries.push_back (std::move (entry));
    }
    sortByTitle (entries);
    return entries;
}

// The first match in the folder search's order wins. When false is returned, sound is left as the
// caller passed it.
bool findKeysBankSound (const juce::File& libraryFolder, const juce::String& packFolderName,
                        KeysBankSound& sound)
{
    if (!libraryFolder.isDirectory())
        return false;
    for (const auto& folder : libraryFolder.findChildFiles (juce::File::findDirectories, false))
    {
        const auto bank = readPackJson (folder.getChildFile ("qkeys-bank.json"));
        const auto* sounds = bank["sounds"].getArray();
        if (sounds == nullptr)
            continue;
        for (const auto& element : *sounds)
        {
            const auto id = textOf (element, "id");
            // The isString test matters because toString also turns numbers into text and a
            // missing value into an empty string, which could otherwise equal packFolderName.
            if (element["pack"]["factory"].toString() == packFolderName &&
                element["pack"]["factory"].isString() && id.isNotEmpty())
            {
                sound.id = id;
                // Any slot other than exactly "B" becomes "A", including "b" and a missing one.
                sound.slot = element["slot"].toString() == "B" ? "B" : "A";
                return true;
            }
        }
    }
    return false;
}
} // namespace mirelo
