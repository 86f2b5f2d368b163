/*
 * Builds the editor's kit list and binds the pad knobs to the selected pad. refreshKits scans the
 * installed kits, merges in the loaded one, gives each entry its key and label, and fills
 * kitSelector; listKits then reads the selector and favouriteKeys back to work out visibleRows and
 * firstRow. The built-in kit comes first with id 1, so entry i of kitEntries has selector id i + 2
 * and item index i + 1. Code that changes the selector's items or favouriteKeys must keep the two
 * in step.
 */
#include "instruments/qdrums/KitScan.h"
#include "instruments/qdrums/editor/Editor.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace corvane::drums
{
namespace
{
juce::String lastComponent (const juce::String& folder)
{
    return juce::File (folder).getFileName();
}

/** A folder's pack id from its manifest, else its folder name. */
juce::String packKey (const juce::String& folder)
{
    const auto manifest = readManifest (juce::File (folder));
    const auto id = manifest.getProperty ("id", {}).toString();
    return id.isNotEmpty() ? id : lastComponent (folder);
}

// Shortens the first text against each of the others in turn, comparing case. The result can end
// inside a word: "kit10" and "kit11" give "kit1", which is why kitDisplayNames cuts it back to a
// dot.
juce::String commonPrefix (const juce::StringArray& texts)
{
    juce::String prefix = texts[0];
    for (const auto& t : texts)
    {
        int n = 0;
        while (n < prefix.length() && n < t.length() && prefix[n] == t[n])
            ++n;
        prefix = prefix.substring (0, n);
    }
    return prefix;
}

juce::String commonSuffix (const juce::StringArray& texts)
{
    juce::String suffix = texts[0];
    for (const auto& t : texts)
    {
        int n = 0;
        while (n < suffix.length() && n < t.length() &&
               suffix[suffix.length() - 1 - n] == t[t.length() - 1 - n])
            ++n;
        suffix = suffix.substring (suffix.length() - n);
    }
    return suffix;
}
} // namespace

// Gives 0 for an empty key and for a factory key not in the table, and 7 for a key from elsewhere.
// As filterKits reads filter 0 as no filter, a kit of category 0 shows up in the unfiltered list
// alone.
int kitCategoryOf (const juce::String& key)
{
    static const std::map<juce::String, int> table {
        { "corvane.factory.kit.acoustic", 1 }, { "corvane.factory.kit.swirly", 1 },
        { "corvane.factory.kit.unruly", 1 },   { "corvane.factory.kit.rusty", 3 },
        { "corvane.factory.kit.boom", 4 },     { "corvane.factory.kit.analog", 6 },
        { "corvane.factory.kit.pulse", 6 },    { "corvane.factory.kit.ember", 6 }
    };
    if (key.isEmpty())
        return 0;
    if (const auto found = table.find (key); found != table.end())
        return found->second;
    if (key.length() >= 16 && key.startsWith ("corvane.factory."))
        return 0;
    return 7;
}

// Adds a tag in brackets to kits that share a name but not a key, taken from the part of the
// folder name that differs. Two kits "Boom" in acme.boom.v1.kit and acme.boom.v2.kit lose the
// prefix "acme.boom." and the suffix ".kit" and become "Boom (v1)" and "Boom (v2)".
juce::StringArray Editor::kitDisplayNames (const std::vector<KitListing>& list)
{
    juce::StringArray names;
    for (const auto& l : list)
    {
        juce::StringArray folders;
        for (const auto& other : list)
            if (other.name == l.name && other.key != l.key)
                folders.add (lastComponent (other.folder));
        if (folders.isEmpty())
        {
            names.add (l.name);
            continue;
        }
        const auto own = lastComponent (l.folder);
        folders.add (own);
        auto prefix = commonPrefix (folders);
        // Without a dot lastIndexOfChar gives -1, so the prefix becomes empty and the whole folder
        // name is kept.
        prefix = prefix.substring (0, prefix.lastIndexOfChar ('.') + 1);
        juce::StringArray tails;
        for (const auto& f : folders)
            tails.add (f.substring (prefix.length()));
        auto suffix = commonSuffix (tails);
        const int dot = suffix.indexOfChar ('.');
        suffix = dot < 0 ? juce::String() : suffix.substring (dot);
        auto tail = own.substring (prefix.length());
        // The length test keeps a tail that consists of nothing but the suffix from being emptied.
        if (suffix.isNotEmpty() && tail.length() > suffix.length() && tail.endsWith (suffix))
            tail = tail.dropLastCharacters (suffix.length());
        names.add (l.name + " (" + (tail.isNotEmpty() ? tail : own) + ")");
    }
    return names;
}

// Moves a favourite stored under a kit's folder name to its pack key. A folder name that is also
// the key of a listed kit is left alone, since the star may belong to that kit.
void Editor::migrateFavouriteKeys (const std::vector<KitListing>& list)
{
    std::set<juce::String> keys;
    for (const auto& l : list)
        keys.insert (l.key);
    auto& favourites = processor.kitFavourites();
    for (const auto& l : list)
    {
        const auto folderName = lastComponent (l.folder);
        if (folderName == l.key || keys.count (folderName) > 0 || !favourites.contains (folderName))
            continue;
        // The old entry goes only once set has returned true for the new key, so the star is not
        // dropped without a replacement.
        if (favourites.set (l.key, true))
            favourites.set (folderName, false);
    }
}

void Editor::refreshKitState()
{
    refreshKits (processor.kitDescription());
}

// Rebuilds the list for the kit described by d. A loaded sample kit outside the scan result either
// takes over the entry with the same pack key or is appended, so it can be shown as selected.
void Editor::refreshKits (const KitDescription& d)
{
    kitEntries.clear();
    for (const auto& kit : findInstalledKits())
        if (const auto name = readKitName (kit.path))
            kitEntries.push_back ({ *name, {}, kit.path.getFullPathName() });
    kitSnapshot = d;

    if (d.sampleKit && d.path.isNotEmpty())
    {
        // Runs parallel to kitEntries by index; after the merge, a folder that differs between the
        // two marks the entry to replace.
        std::vector<juce::String> merged;
        for (const auto& e : kitEntries)
            merged.push_back (e.folder);
        bool appended = false;
        const bool present = std::any_of (merged.begin(), merged.end(),
                                          [&] (const auto& f) { return f.equalsIgnoreCase (d.path); });
        if (!present)
        {
            const auto key = packKey (d.path);
            const auto same = std::find_if (merged.begin(), merged.end(),
                                            [&] (const auto& f) { return packKey (f) == key; });
            if (same != merged.end())
                *same = d.path;
            else
            {
                merged.push_back (d.path);
                appended = true;
            }
        }
        const auto loadedName = readKitName (juce::File (d.path)).value_or (lastComponent (d.path));
        if (appended)
            kitEntries.push_back ({ loadedName, {}, d.path });
        else
            for (size_t i = 0; i < kitEntries.size(); ++i)
                if (!kitEntries[i].folder.equalsIgnoreCase (merged[i]))
                    kitEntries[i] = { loadedName, {}, d.path };
    }

    favouriteKeys.clear();
    // Keys must be in place before the next two calls: with them still empty, kitDisplayNames
    // would take kits of the same name for one pack and add no tags.
    for (auto& e : kitEntries)
    {
        e.key = packKey (e.folder);
        favouriteKeys.add (e.key);
    }
    migrateFavouriteKeys (kitEntries);
    const auto names = kitDisplayNames (kitEntries);

    kitSelector.clear (juce::dontSendNotification);
    kitSelector.addItem (Processor::builtInName, 1);
    int selected = 1;
    for (int i = 0; i < (int) kitEntries.size(); ++i)
    {
        kitSelector.addItem (names[i], i + 2);
        if (d.sampleKit && kitEntries[(size_t) i].folder.equalsIgnoreCase (d.path))
            selected = i + 2;
    }
    kitSelector.setSelectedId (selected, juce::dontSendNotification);
    // Comes after the items and the selection are set, because listKits reads both.
    listKits();

    juce::String tooltip;
    if (!d.sampleKit && (d.name.startsWith ("Pack not found") || d.name.contains (" could not be loaded")))
    {
        // "Pack not found: x" is shown whole, while "Boom could not be loaded: reason" is cut to
        // "Boom not loaded"; the tooltip carries the full message in both cases.
        const auto shown =
            d.name.upToFirstOccurrenceOf (": ", false, false) == "Pack not found"
                ? d.name
                : d.name.upToFirstOccurrenceOf (" could not be loaded", false, false) + " not loaded";
        kitSelector.setText (shown, juce::dontSendNotification);
        tooltip = d.name;
    }
    // A loaded kit whose label got a tag shows its full folder as the tooltip. Id 1 is the
    // built-in kit and has no entry, hence the test for 2 before indexing.
    if (tooltip.isEmpty() && d.sampleKit && selected >= 2 &&
        names[selected - 2] != kitEntries[(size_t) (selected - 2)].name)
        tooltip = kitEntries[(size_t) (selected - 2)].folder;
    kitSelector.setTooltip (tooltip);
    kitGeneration = d.generation;
    repaint();
}

// Returns indices into entries. Each search word must occur somewhere in the name, in any order
// and case; an empty search matches every name. A filter other than 0 drops entries without a key,
// such as the built-in kit.
std::vector<int> Editor::filterKits (const std::vector<KitListing>& entries, const juce::String& text,
                                     int filter)
{
    juce::StringArray words;
    words.addTokens (text.toLowerCase(), " ", {});
    words.removeEmptyStrings();
    std::vector<int> rows;
    for (int i = 0; i < (int) entries.size(); ++i)
    {
        const auto& e = entries[(size_t) i];
        if (filter != 0 && (e.key.isEmpty() || kitCategoryOf (e.key) != filter))
            continue;
        const auto name = e.name.toLowerCase();
        if (std::all_of (words.begin(), words.end(), [&] (const auto& w) { return name.contains (w); }))
            rows.push_back (i);
    }
    return rows;
}

void Editor::listKits()
{
    std::vector<KitListing> entries { { Processor::builtInName, {}, {} } };
    // Names come from the selector with their tags, so a search can match a tag too.
    for (int i = 0; i < favouriteKeys.size() && i + 1 < kitSelector.getNumItems(); ++i)
        entries.push_back ({ kitSelector.getItemText (i + 1), favouriteKeys[i], {} });
    visibleRows = filterKits (entries, searchField.getText(), category);

    const int n = (int) visibleRows.size();
    const int maxFirst = std::max (0, n - 9);
    const auto at = std::find (visibleRows.begin(), visibleRows.end(), kitSelector.getSelectedItemIndex());
    // Scrolls just far enough to bring the selected kit into the nine-row window: at position 12
    // with firstRow 0, firstRow becomes 4 and rows 4 to 12 show. A selection hidden by the filter
    // leaves the position to the clamp below.
    if (at != visibleRows.end())
    {
        const int p = (int) (at - visibleRows.begin());
        if (p < firstRow)
            firstRow = p;
        else if (p >= firstRow + 9)
            firstRow = p - 8;
    }
    firstRow = std::clamp (firstRow, 0, maxFirst);
    repaint();
}

// Centres the thumb on y along a track 171 units long from 422. The thumb is 171 * 9 / n long, at
// least 12: 30 rows give 51.3 and 119.7 of travel, so y = 447.65 means row 0 and y = 567.35 or
// more means row 21. With nine rows or fewer the result is 0.
void Editor::scrollKitListTo (float y)
{
    const int n = (int) visibleRows.size();
    const float thumb = std::max (12.0f, 1539.0f / (float) std::max (n, 1));
    const float t = (y - 422.0f - thumb / 2.0f) / std::max (1.0f, 171.0f - thumb);
    const int row = (int) std::lround ((float) std::max (0, n - 9) * std::clamp (t, 0.0f, 1.0f));
    if (row != firstRow)
    {
        firstRow = row;
        repaint();
    }
}

void Editor::selectPad (int index)
{
    selectPad (index, processor.kitDescription());
}

// Stores the clamped index first, since bind builds its parameter ids from selectedPad.
void Editor::selectPad (int index, const KitDescription& d)
{
    selectedPad = std::clamp (index, 0, padCount - 1);
    kitSnapshot = d;
    for (int i = 0; i < padCount; ++i)
        padSelector.changeItemText (i + 1, d.padNames[(size_t) i].isNotEmpty()
                                               ? d.padNames[(size_t) i]
                                               : "Pad " + juce::String (i + 1));
    padSelector.setSelectedId (selectedPad + 1, juce::dontSendNotification);

    auto& tree = processor.parameterState();
    const auto bind = [&] (kit::PolledSliderAttachmentPtr& slot, juce::Slider& knob, const char* suffix)
    {
        kit::resetSliderAttachment (
            slot, [&] { return kit::makeSliderAttachment (tree, padId (selectedPad, suffix), knob); });
    };
    bind (velocityAttachment, velocityKnob, "vel");
    bind (humaniseAttachment, humaniseKnob, "hum");
    // The order is that of padKnobs and of the knob numbers in padValueText; padKnobs can have no
    // more entries than this array.
    constexpr std::array<const char*, 7> suffixes { "tune", "damp", "trans", "atk", "dec", "cut", "res" };
    for (size_t k = 0; k < padKnobs.size(); ++k)
        bind (padAttachments[k], padKnobs[k], suffixes[k]);
    repaint();
}
} // namespace corvane::drums
