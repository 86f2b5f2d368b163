/*
 * Keeps a set of preset ids in step with a JSON file that others may write too. Each change
 * reloads the set, edits it and writes the whole file again, and puts the earlier set back when
 * the write fails, so memory does not claim what was never stored.
 */
#include "plugin/presets/Favourites.h"

#include "plugin/presets/PresetJson.h"
#include "plugin/presets/PresetLibrary.h"

namespace corvane::presets
{
Favourites::Favourites (juce::String productName, juce::File folder)
    : product (std::move (productName))
    , file (folder.getChildFile ("favourites.json"))
{
}

Favourites Favourites::forProduct (const juce::String& productName)
{
    Favourites favourites (productName, userPresetFolder (productName));
    favourites.load();
    return favourites;
}

void Favourites::load()
{
    ids.clear();
    const auto parsed = readJsonFile (file);
    if (!parsed.isObject() || parsed["product"].toString() != product)
        return;
    if (const auto* list = parsed["favourites"].getArray())
        for (const auto& item : *list)
            if (item.isString() && item.toString().isNotEmpty())
                ids.insert (item.toString());
}

bool Favourites::set (const juce::String& id, bool on)
{
    if (id.isEmpty())
        return true;
    // Taken before the reload, so a failed save also undoes what the reload brought in; rename
    // copies after its reload and keeps that.
    const auto before = ids;
    load();
    if (on)
        ids.insert (id);
    else
        ids.erase (id);
    if (save())
        return true;
    ids = before;
    return false;
}

bool Favourites::toggle (const juce::String& id)
{
    // The flip must be decided on the file's state, not on an older set. It also makes this the
    // set that a failed save inside set() returns to.
    load();
    set (id, !contains (id));
    return contains (id);
}

bool Favourites::rename (const juce::String& oldId, const juce::String& newId)
{
    if (oldId.isEmpty() || newId.isEmpty() || oldId == newId)
        return false;
    load();
    if (!contains (oldId))
        return false;
    const auto before = ids;
    ids.erase (oldId);
    ids.insert (newId);
    if (save())
        return true;
    ids = before;
    return false;
}

bool Favourites::save() const
{
    if (!file.getParentDirectory().createDirectory())
        return false;
    juce::Array<juce::var> list;
    for (const auto& id : ids)
        list.add (id);
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("product", product);
    object->setProperty ("favourites", list);
    // The var takes over the released object through its reference count.
    return writeJsonFile (file, juce::var (object.release()));
}
} // namespace corvane::presets
