/*
 * Keeps two lists, favourites and recent items, as newline-separated text in a properties file
 * that several instances may write. The public arrays are working copies of the stored text. An
 * edit reloads the file, rebuilds both arrays, changes one of them and stores that one, which
 * keeps what others wrote in the meantime.
 */
#include "app/library/settings/LibrarySettings.h"

#include "platform/SettingsFileCheck.h"
#include "platform/UserDataFolder.h"

namespace mirelo
{
namespace
{
juce::StringArray cleanList (const juce::String& text, int maxItems)
{
    juce::StringArray list;
    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.trim().isNotEmpty() && !list.contains (line))
            list.add (line);
    // The second argument is a count, not an end index; a count past the end is cut off. A
    // negative maxItems means no limit.
    if (maxItems >= 0)
        list.removeRange (maxItems, list.size());
    return list;
}

void trimRecent (juce::StringArray& recent)
{
    recent.removeRange (LibrarySettings::maxRecent, recent.size());
}
} // namespace

juce::PropertiesFile::Options librarySettingsOptions()
{
    return corvane::platform::settingsFileOptions ("Corvane-Library", 500);
}

LibrarySettings::LibrarySettings (const juce::PropertiesFile::Options& settingsOptions)
    : juce::PropertiesFile (
          corvane::platform::checkedSettingsFile (corvane::platform::settingsFilePath (settingsOptions)),
          settingsOptions)
{
    rereadLists();
}

void LibrarySettings::rereadFile()
{
    // Reloading only adds and overwrites keys, so without this a key that has gone from the file
    // would survive in memory.
    clear();
    // Another instance may have left a file that cannot be read safely; then it is moved aside.
    if (corvane::platform::checkedSettingsFile (getFile()) == getFile())
        reload();
    rereadLists();
}

void LibrarySettings::rereadLists()
{
    favourites = cleanList (getValue ("favourites"), -1);
    recent = cleanList (getValue ("recent"), maxRecent);
}

bool LibrarySettings::store (const juce::String& key, const juce::StringArray& list)
{
    setValue (key, list.joinIntoString ("\n"));
    return saveIfNeeded();
}

void LibrarySettings::addRecent (const juce::String& id)
{
    if (id.isEmpty())
        return;
    // Another instance may have written since: start from the file, not from memory.
    rereadFile();
    // Removing before inserting keeps ids unique: "b" added to a, b, c gives b, a, c.
    recent.removeString (id);
    recent.insert (0, id);
    trimRecent (recent);
    store ("recent", recent);
}

bool LibrarySettings::toggleFavourite (const juce::String& id)
{
    if (id.isEmpty())
        return false;
    rereadFile();
    // Decided after the reload, so an id that another instance has already added is removed here,
    // not added twice.
    const bool added = !favourites.contains (id);
    if (added)
        favourites.add (id);
    else
        favourites.removeString (id);
    store ("favourites", favourites);
    return added;
}

bool LibrarySettings::save()
{
    // Takes the arrays as they are in memory, without a reload. Both keys are set before the
    // single write in store.
    setValue ("favourites", favourites.joinIntoString ("\n"));
    return store ("recent", recent);
}
} // namespace mirelo
