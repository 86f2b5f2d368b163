/*
 * Keeps one vector of presets, the factory block in front and the user block behind it, with the
 * selection held as an index into it or into the separate retired list. Selecting, loading and
 * saving also store a snapshot in loaded, and the edited state is how the present parameter values
 * differ from it. The selection is a plain index, so code that inserts, erases or swaps a block
 * has to adjust current too. User presets come from the product's folder: saving, deleting and
 * reloading read it again and pass the result to replaceUserPresets, while a rescan splits the
 * reading from the swap.
 */
#include "plugin/presets/PresetLibrary.h"

#include "plugin/presets/PresetFiles.h"
#include "plugin/presets/PresetJson.h"

#include <memory>

namespace corvane::presets
{
namespace
{
// Compares just the ids the preset stores: a stored {a: 1} matches {a: 1, b: 5}. A stored id that
// values lacks is a mismatch, and an empty snapshot matches anything.
bool storedValuesMatch (const ValueSnapshot& stored, const ValueSnapshot& values)
{
    for (const auto& [id, value] : stored)
    {
        const auto found = values.find (id);
        if (found == values.end() || !valuesMatch (found->second, value))
            return false;
    }
    return true;
}

// The size bounds the text, so the resource needs no terminating zero.
juce::String textOf (std::pair<const char*, int> resource)
{
    return juce::String::fromUTF8 (resource.first, resource.second);
}
} // namespace

// Members initialise in declaration order: folder is built from product, and favourites from both,
// so they must stay declared in that order.
PresetLibrary::PresetLibrary (ParameterSet parameterSet, juce::String productName)
    : parameters (std::move (parameterSet))
    , product (std::move (productName))
    , folder (userPresetFolder (product))
    , favourites (product, folder)
{
    favourites.load();
    replaceUserPresets (readUserPresets (folder, product));
}

// Counts the leading run of factory entries, which is also the index of the first user preset.
// This relies on no factory entry standing behind a user one.
int PresetLibrary::factoryCount() const
{
    int count = 0;
    while (count < (int) entries.size() && entries[(size_t) count].isFactory)
        ++count;
    return count;
}

void PresetLibrary::addFactoryPresets (const std::vector<Preset>& presets)
{
    const int insertAt = factoryCount();
    std::vector<Preset> copies (presets);
    for (auto& preset : copies)
        preset.isFactory = true;
    entries.insert (entries.begin() + insertAt, copies.begin(), copies.end());
    // A selected user preset moves back by the number inserted: with 3 factory entries and 2
    // added, current 4 becomes 6. A factory selection, or -1, lies below insertAt and stays.
    if (current >= insertAt)
        current += (int) copies.size();
    writePresetList();
}

void PresetLibrary::removeFactoryPresets()
{
    const int removed = factoryCount();
    entries.erase (entries.begin(), entries.begin() + removed);
    // With 10 entries removed, a current of 12 becomes 2, while 7 or -1 becomes -1.
    current = current >= removed ? current - removed : -1;
    retired.clear();
    currentRetired = -1;
    writePresetList();
}

bool PresetLibrary::addFactoryLists (std::pair<const char*, int> main, std::pair<const char*, int> extra,
                                     std::pair<const char*, int> retiredList)
{
    bool allParsed = true;
    for (const auto& list : { main, extra })
        if (list.first != nullptr && list.second > 0)
            allParsed = parseFactoryList (textOf (list)) && allParsed;
    if (retiredList.first != nullptr && retiredList.second > 0)
        allParsed = parseRetiredList (textOf (retiredList)) && allParsed;
    return allParsed;
}

bool PresetLibrary::parseFactoryList (const juce::String& json)
{
    std::vector<Preset> presets;
    if (!presetsFromList (parseJson (json), "presets", presets))
        return false;
    addFactoryPresets (presets);
    return true;
}

// Retired presets stay out of entries, so load and select cannot reach them by index.
// selectMatching finds them by name and values, and step uses replacedBy to leave them.
bool PresetLibrary::parseRetiredList (const juce::String& json)
{
    std::vector<Preset> presets;
    if (!presetsFromList (parseJson (json), "retired", presets))
        return false;
    for (auto& preset : presets)
    {
        // Needs the preset's names, so it has to come before the preset is moved from.
        if (preset.replacedBy.isNotEmpty())
            favourites.rename ("factory:" + preset.name, "factory:" + preset.replacedBy);
        retired.push_back (std::move (preset));
    }
    return true;
}

// Leaves the parameters alone but takes the preset's values as the snapshot, so isEdited reports
// true wherever the parameters differ from them.
bool PresetLibrary::select (int index)
{
    if (!inRange (index))
        return false;
    current = index;
    currentRetired = -1;
    loaded = entries[(size_t) index].values;
    return true;
}

bool PresetLibrary::load (int index)
{
    if (!inRange (index))
        return false;
    // Copied first: onExtra may reach back into the library.
    const auto entry = entries[(size_t) index];
    parameters.apply (entry.values);
    if (onExtra && !entry.extra.isVoid())
        onExtra (entry.extra);
    // Recorded after onExtra has run, so a selection made inside that callback is overwritten by
    // this one.
    current = index;
    currentRetired = -1;
    loaded = entry.values;
    return true;
}

bool PresetLibrary::selectMatching (const juce::String& name, const ValueSnapshot& values)
{
    if (name.isEmpty())
        return false;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].isFactory && entries[i].name == name && storedValuesMatch (entries[i].values, values))
            return select ((int) i);
    for (size_t i = 0; i < retired.size(); ++i)
        if (retired[i].name == name && storedValuesMatch (retired[i].values, values))
        {
            // At most one of current and currentRetired is set; a retired preset has no place in
            // entries, so current is cleared.
            current = -1;
            currentRetired = (int) i;
            loaded = retired[i].values;
            return true;
        }
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].isFactory && entries[i].name == name && storedValuesMatch (entries[i].values, values))
            return select ((int) i);
    return false;
}

// Looks for a preset that matches the present parameter values, then falls back to the first entry
// of that name, factory ahead of user. A retired preset has no such fallback and needs matching
// values.
bool PresetLibrary::restoreSelection (const juce::String& name)
{
    if (name.isEmpty())
        return false;
    if (selectMatching (name, parameters.capture()))
        return true;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return select ((int) i);
    return false;
}

// Loads the neighbour of the selected entry in the order, wrapping at both ends. A direction of 0
// steps back like a negative one.
bool PresetLibrary::step (int direction, const std::vector<int>& givenOrder)
{
    auto order = givenOrder;
    if (order.empty())
        for (int i = 0; i < (int) entries.size(); ++i)
            order.push_back (i);
    if (order.empty())
        return false;

    // A retired preset is not in the order, so its successor stands in as the anchor. Without a
    // factory entry of that name the anchor stays -1.
    int anchor = current;
    bool ontoSuccessor = false;
    if (currentRetired >= 0 && retired[(size_t) currentRetired].replacedBy.isNotEmpty())
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].isFactory && entries[i].name == retired[(size_t) currentRetired].replacedBy)
            {
                anchor = (int) i;
                ontoSuccessor = true;
                break;
            }

    const int n = (int) order.size();
    const auto found = std::find (order.begin(), order.end(), anchor);
    int position;
    // Without a selection, or with one that a filtered order leaves out, stepping back starts at
    // the last place and stepping forward at the first.
    if (anchor < 0 || found == order.end())
        position = direction <= 0 ? n - 1 : 0;
    else
    {
        const int p = (int) (found - order.begin());
        // Adding n keeps the remainder from going negative: with n = 5, back from p = 0 gives 4,
        // and forward from p = 4 gives 0. Forward from a retired preset lands on the successor
        // itself, at p.
        position = direction <= 0 ? (p - 1 + n) % n : (ontoSuccessor ? p : (p + 1) % n);
    }
    return load (order[(size_t) position]);
}

// Having nothing selected counts as edited. Otherwise the snapshot is compared with a fresh
// capture, and parameters the preset does not store have no say.
bool PresetLibrary::isEdited() const
{
    if (current < 0 && currentRetired < 0)
        return true;
    const auto captured = parameters.capture();
    for (const auto& [id, value] : loaded)
    {
        // A preset may carry ids another library manages; they say nothing about this one.
        if (!parameters.manages (id))
            continue;
        const auto found = captured.find (id);
        if (found == captured.end() || !valuesMatch (found->second, value))
            return true;
    }
    return false;
}

juce::String PresetLibrary::currentName() const
{
    // Tested first because isEdited is also true without a selection, which would turn "Init" into
    // "Custom".
    if (current < 0 && currentRetired < 0)
        return "Init";
    return isEdited() ? "Custom" : selectedName();
}

juce::String PresetLibrary::selectedName() const
{
    if (inRange (current))
        return entries[(size_t) current].name;
    if (currentRetired >= 0 && currentRetired < (int) retired.size())
        return retired[(size_t) currentRetired].name;
    return {};
}

// Writes the file, reads the folder again and selects the entry that came from that file. Saving
// under a name that sanitises to an existing file's name replaces that file. The result is also
// false when the new list holds no entry for the file.
bool PresetLibrary::saveUserPreset (const juce::String& name, const juce::String& category)
{
    const auto cleanName = sanitiseName (name);
    if (cleanName.isEmpty() || !folder.createDirectory())
        return false;

    juce::var extra;
    if (extraProvider)
        extra = extraProvider();
    auto values = std::make_unique<juce::DynamicObject>();
    for (const auto& [id, value] : parameters.capture())
        values->setProperty (id, (double) value);
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("product", product);
    object->setProperty ("name", cleanName);
    object->setProperty ("category", category);
    // The var takes over the released object and deletes it through its reference count.
    object->setProperty ("values", juce::var (values.release()));
    if (!extra.isVoid())
        object->setProperty ("extra", extra);

    // The sanitised name holds no separator, so the file stays inside the folder.
    const auto file = folder.getChildFile (cleanName + ".cvpreset");
    if (!writeJsonFile (file, juce::var (object.release())))
        return false;

    replaceUserPresets (readUserPresets (folder, product));
    // Cleared because replaceUserPresets may have kept an earlier user selection.
    current = -1;
    currentRetired = -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].isFactory && entries[i].file == file)
            current = (int) i;
    // The fresh capture becomes the snapshot, so later edits are measured from the moment of
    // saving.
    loaded = parameters.capture();
    return current >= 0;
}

bool PresetLibrary::deleteUserPreset (int index)
{
    if (!inRange (index) || entries[(size_t) index].isFactory)
        return false;
    const auto entry = entries[(size_t) index];
    if (!entry.file.deleteFile())
        return false;
    // Reached after the file is gone, so a failed delete leaves the favourite in place.
    favourites.set (entry.id(), false);
    const bool wasCurrent = index == current;
    reloadUserPresets();
    // The reload may have selected another user preset of the same name; this clears it again.
    if (wasCurrent)
        current = -1;
    return true;
}

void PresetLibrary::reloadUserPresets()
{
    replaceUserPresets (readUserPresets (folder, product));
}

void PresetLibrary::replaceUserPresets (std::vector<Preset> users)
{
    juce::String remembered;
    const bool userSelected = inRange (current) && !entries[(size_t) current].isFactory;
    // Remembered by name because indices shift when files come or go. loaded is left alone, so
    // edits are still measured against the values taken at selection.
    if (userSelected)
        remembered = entries[(size_t) current].name;

    entries.erase (entries.begin() + factoryCount(), entries.end());
    if (current >= (int) entries.size())
        current = -1;
    for (auto& preset : users)
        entries.push_back (std::move (preset));

    if (userSelected)
    {
        current = -1;
        // The loop runs to the end, so among user presets sharing the name the last one is
        // selected.
        for (size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].isFactory && entries[i].name == remembered)
                current = (int) i;
    }
}

bool PresetLibrary::toggleFavourite (int index)
{
    return inRange (index) && favourites.toggle (entries[(size_t) index].id());
}

bool PresetLibrary::isFavourite (int index) const
{
    return inRange (index) && favourites.contains (entries[(size_t) index].id());
}

// Returns indices into entries, which can serve as an order for step or buildPresetMenu. Both read
// an empty order as the whole library, so a caller must handle an empty result itself.
std::vector<int> PresetLibrary::presetsMatching (const juce::String& category,
                                                 const juce::String& searchText) const
{
    std::vector<int> indices;
    for (int i = 0; i < (int) entries.size(); ++i)
    {
        const auto& entry = entries[(size_t) i];
        // A user file's own category does not put it among the factory presets of that name.
        const bool inCategory =
            category.isEmpty() ||
            (category == "Favourites"
                 ? favourites.contains (entry.id())
                 : (entry.isFactory ? entry.category : juce::String ("User")) == category);
        if (inCategory && (searchText.isEmpty() || entry.name.containsIgnoreCase (searchText)))
            indices.push_back (i);
    }
    return indices;
}

RescanJob PresetLibrary::rescanTask (std::function<void()> completion)
{
    // The reading half works on its own copies of the product and folder and just carries the
    // library pointer along; the function it returns is what changes the library.
    return [library = this, productName = product, presetFolder = folder, completion]() -> RescanApply
    {
        auto users = std::make_shared<std::vector<Preset>> (readUserPresets (presetFolder, productName));
        return [library, users, completion]
        {
            // Moving empties the shared vector, so the returned function is meant to run once: a
            // second run would swap in an empty user block.
            library->replaceUserPresets (std::move (*users));
            if (completion)
                completion();
        };
    };
}

// Runs whenever the factory block grows or is dropped, and does nothing unless the environment
// variable names a folder.
void PresetLibrary::writePresetList() const
{
    const auto folderName = juce::SystemStats::getEnvironmentVariable ("CORVANE_PRESET_LIST_DIR", {});
    if (folderName.isEmpty())
        return;
    const juce::File listFolder (folderName);
    if (!listFolder.createDirectory())
        return;
    juce::Array<juce::var> list;
    for (const auto& entry : entries)
    {
        if (!entry.isFactory)
            continue;
        auto item = std::make_unique<juce::DynamicObject>();
        item->setProperty ("name", entry.name);
        item->setProperty ("category", entry.category);
        if (entry.description.isNotEmpty())
            item->setProperty ("description", entry.description);
        list.add (juce::var (item.release()));
    }
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("product", product);
    object->setProperty ("presets", list);
    writeJsonFile (listFolder.getChildFile (sanitiseName (product) + ".json"), juce::var (object.release()));
}
} // namespace corvane::presets
