/*
 * Turns parsed JSON into presets and finds the places they come from: the user's folder on disk
 * and the resources built into the product. Factory and user entries share one parser but differ
 * in strictness: a bad factory entry fails its whole list, while a bad user file is skipped alone.
 * The last function joins the factory parts into a ready library.
 */
#include "plugin/presets/PresetFiles.h"

#include "plugin/presets/PresetJson.h"
#include "plugin/presets/PresetLibrary.h"

#include <algorithm>
#include <cstring>

namespace corvane::presets
{
Preset presetFromJson (const juce::var& object, bool isFactory)
{
    Preset preset;
    preset.name = object["name"].toString();
    preset.category = object["category"].toString();
    preset.values = parseValues (object["values"]);
    preset.extra = object.getDynamicObject() != nullptr && object.getDynamicObject()->hasProperty ("extra")
                       ? object["extra"]
                       : juce::var();
    preset.description = object["description"].toString();
    preset.replacedBy = object["replacedBy"].toString();
    preset.isFactory = isFactory;
    return preset;
}

// The result is filled while reading, so it means something only when the answer is true: if the
// third entry lacks a name, the first two are already in it. Without an array under the key it is
// left untouched, and an empty array gives true with an empty result.
bool presetsFromList (const juce::var& list, const char* key, std::vector<Preset>& result)
{
    const auto* items = list[key].getArray();
    if (items == nullptr)
        return false;
    result.clear();
    for (const auto& item : *items)
    {
        auto preset = presetFromJson (item, true);
        if (preset.name.isEmpty() || preset.values.empty())
            return false;
        result.push_back (std::move (preset));
    }
    return true;
}

juce::File userPresetFolder (const juce::String& product)
{
    // The variable replaces the whole path above the product folder, so it must hold an absolute
    // path; products still get a folder each below it.
    const auto overridden = juce::SystemStats::getEnvironmentVariable ("CORVANE_PRESETS_DIR", {});
    if (overridden.isNotEmpty())
        return juce::File (overridden).getChildFile (product);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile ("Corvane")
        .getChildFile ("Presets")
        .getChildFile (product);
}

std::vector<Preset> readUserPresets (const juce::File& folder, const juce::String& product)
{
    auto files =
        folder.findChildFiles (juce::File::findFiles, false, "*.cvpreset", juce::File::FollowSymlinks::yes);
    // Directory listings come in no promised order; sorting by path, ignoring case, keeps the
    // preset order the same from one read to the next.
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
    std::vector<Preset> result;
    for (const auto& file : files)
    {
        const auto parsed = readJsonFile (file);
        // The isString test matters because toString would also turn a number into text, so a
        // product member of 12 would match a product named "12".
        if (!parsed.isObject() || !parsed["product"].isString() || parsed["product"].toString() != product)
            continue;
        auto preset = presetFromJson (parsed, false);
        // These two members belong to factory entries, so whatever a user file says there is
        // dropped.
        preset.description = {};
        preset.replacedBy = {};
        preset.file = file;
        if (preset.name.isNotEmpty() && !preset.values.empty())
            result.push_back (std::move (preset));
    }
    return result;
}

ValueSnapshot parseValues (const juce::var& values)
{
    ValueSnapshot snapshot;
    // Values go through var's number conversion: true becomes 1, and text that is no number
    // becomes 0. Anything but an object gives an empty snapshot, which callers take as an invalid
    // entry.
    if (auto* object = values.getDynamicObject(); object != nullptr && !values.isArray())
        for (const auto& property : object->getProperties())
            snapshot[property.name.toString()] = (float) (double) property.value;
    return snapshot;
}

const char* extraOrRetiredResource (const char* name, int& size, const char* (*lookup) (const char*, int&) )
{
    // Set first, so a refused name leaves a size of 0 beside the null pointer.
    size = 0;
    if (name == nullptr || (std::strcmp (name, "factorypresetsextra_json") != 0 &&
                            std::strcmp (name, "factorypresetsretired_json") != 0))
        return nullptr;
    return lookup (name, size);
}

FactoryResources factoryPresetResources (const ResourceLookup& lookup)
{
    jassert (lookup);
    const auto find = [&lookup] (const char* name)
    {
        int size = 0;
        const char* data = lookup (name, size);
        // A lookup that finds nothing may still have written a size, so null data is paired with
        // 0.
        return std::pair<const char*, int> { data, data != nullptr ? size : 0 };
    };
    return { find ("factorypresets_json"), find ("factorypresetsextra_json"),
             find ("factorypresetsretired_json") };
}

std::unique_ptr<PresetLibrary> makeFactoryLibrary (const ParameterSet& parameters,
                                                   const juce::String& product, const juce::String& mainList,
                                                   const ResourceLookup& lookup)
{
    auto library = std::make_unique<PresetLibrary> (parameters, product);
    library->parseFactoryList (mainList);
    const auto resources = factoryPresetResources (lookup);
    library->addFactoryLists (resources.main, resources.extra, resources.retired);
    return library;
}
} // namespace corvane::presets
