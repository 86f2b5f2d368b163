#pragma once

#include "app/library/catalogue/CatalogueEntry.h"
#include "app/library/catalogue/CatalogueNames.h"
#include "app/library/catalogue/FactoryLibraryLocation.h"

#include <vector>

namespace mirelo
{
/** A sound of the keys instrument's bank. */
struct KeysBankSound
{
    juce::String id;
    juce::String slot; ///< "A" or "B"
};

/** One entry per pack folder of the library holding a pack.json or browser.json object, sorted
    by title ignoring case. Reads the disk; message thread. */
std::vector<CatalogueEntry> loadPackCatalogue (const juce::File& libraryFolder);

/** Every sound of every pack, in pack order and within a pack in file order. */
std::vector<CatalogueEntry> loadSampleCatalogue (const juce::File& libraryFolder);

/** The known plug-ins whose instrument flag equals instruments, sorted by title ignoring case. */
std::vector<CatalogueEntry>
catalogueEntriesForPlugins (const juce::Array<juce::PluginDescription>& descriptions, bool instruments);

/** The entries one browser tab shows, in order (the Recent tab most recent first). */
std::vector<CatalogueEntry> filterCatalogueForTab (const std::vector<CatalogueEntry>& entries,
                                                   const CatalogueFilter& filter);

/** Entries per tab name: "Home", "Favorites", "Recent" and every category (0 when empty). */
std::map<juce::String, int> catalogueTabCounts (const std::vector<CatalogueEntry>& entries,
                                                const juce::StringArray& favourites,
                                                const juce::StringArray& recent);

/** The first bank sound of any library sub-folder's "qkeys-bank.json" that belongs to the pack
    folder named packFolderName. */
bool findKeysBankSound (const juce::File& libraryFolder, const juce::String& packFolderName,
                        KeysBankSound& sound);
} // namespace mirelo
