/*
 * Builds the settings page and the menu for managing tone presets, and carries out the answer to
 * that menu. The menu and its handler share no stored list: both call userPresets on the library,
 * one to number its items and the other to turn an id back into an entry. An id therefore holds
 * good only while the library stays unchanged between showing the menu and applying the answer.
 */
#include "instruments/qguitar/editor/QGuitarPages.h"

#include "instrument/pages/ScaledPage.h"

namespace corvane::qguitar
{
std::unique_ptr<juce::Component> makeSettingsPage (Processor& guitar, plugin::EditorSize& size,
                                                   std::function<void()> changed)
{
    return plugin::makeSettingsPage (plugin::settingsContextFor ("qGuitar", guitar.chainLibrary(), size,
                                                                 changed, changed, &guitar.toneLibrary()));
}

namespace
{
// Has to stay above the ids of the user presets, which count up from 1 in the same menu.
constexpr int showFolderId = 1000;

// Gives indices into tones.entries, not presets. With entries factory, user, factory, user it
// returns 1 and 3, so menu id 2 deletes entry 3.
std::vector<int> userPresets (const presets::PresetLibrary& tones)
{
    std::vector<int> users;
    for (std::size_t i = 0; i < tones.entries.size(); ++i)
        if (!tones.entries[i].isFactory)
            users.push_back ((int) i);
    return users;
}
} // namespace

juce::PopupMenu manageTonePresetsMenu (const presets::PresetLibrary& tones)
{
    juce::PopupMenu menu;
    const auto users = userPresets (tones);
    for (std::size_t k = 0; k < users.size(); ++k)
        menu.addItem ((int) k + 1, "Delete " + tones.entries[(std::size_t) users[k]].name);
    if (users.empty())
        menu.addItem (1, "No saved presets", false);
    menu.addSeparator();
    menu.addItem (showFolderId, "Show the presets folder");
    return menu;
}

bool applyManageChoice (presets::PresetLibrary& tones, int id,
                        const std::function<bool (const juce::File&)>& openFolder)
{
    if (id == showFolderId)
    {
        // createDirectory also succeeds when the folder is already there, so only a real failure
        // ends here.
        if (!tones.folder.createDirectory())
            return false;
        return openFolder ? openFolder (tones.folder) : plugin::openInFileBrowser (tones.folder);
    }
    const auto users = userPresets (tones);
    // A dismissed JUCE menu answers 0, and the disabled placeholder has id 1 with no user preset
    // behind it; both are turned away here.
    if (id < 1 || id > (int) users.size())
        return false;
    return tones.deleteUserPreset (users[(std::size_t) id - 1]);
}
} // namespace corvane::qguitar
