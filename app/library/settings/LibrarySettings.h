#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace mirelo
{
/** Options of ~/.config/Corvane/Corvane-Library.settings. */
juce::PropertiesFile::Options librarySettingsOptions();

/** The sound browser's favourites and recently used items (catalogue ids). Several
    application instances may hold one each, so every change re-reads the file and rewrites only
    the list it changed. Message thread. */
class LibrarySettings : public juce::PropertiesFile
{
public:
    static constexpr int maxRecent = 12;

    /** Opens the file at its explicit path and loads both lists. */
    explicit LibrarySettings (const juce::PropertiesFile::Options& settingsOptions);

    /** Moves id to the front of the recent items (at most maxRecent) and saves. */
    void addRecent (const juce::String& id);

    /** Appends id to the favourites or removes it, and saves; true when it is a favourite now. */
    bool toggleFavourite (const juce::String& id);

    /** Stores both lists and writes the file when anything changed; the write's result. */
    bool save();

    juce::StringArray favourites; ///< in the order the items were added
    juce::StringArray recent;     ///< most recent first

private:
    void rereadFile();
    void rereadLists();
    bool store (const juce::String& key, const juce::StringArray& list);
};
} // namespace mirelo
