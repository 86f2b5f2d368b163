#pragma once

#include "plugin/presets/Favourites.h"
#include "plugin/presets/Preset.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace corvane::presets
{
/** The finishing half of a rescan, run on the message thread. */
using RescanApply = std::function<void()>;
/** Reads preset folders on any thread and returns what applies the result. */
using RescanJob = std::function<RescanApply()>;

/** A product's factory, retired and user presets over one list of parameter ids, with the
    favourites and the current selection and the values it was loaded with. Owned by the
    processor. Message thread, except the reading half of a rescan job. */
class PresetLibrary
{
public:
    PresetLibrary (ParameterSet parameters, juce::String product);

    /** Inserts copies, marked factory, at the end of the factory block. */
    void addFactoryPresets (const std::vector<Preset>& presets);

    /** Drops the factory block and the retired list; a selected user preset stays selected, a
        selected factory one leaves nothing selected. For products that rebuild their factory
        presets from what is installed. */
    void removeFactoryPresets();

    /** The main, extra and retired lists, each skipped when null or empty; false when a present
        one did not parse, the others still load. */
    bool addFactoryLists (std::pair<const char*, int> main, std::pair<const char*, int> extra,
                          std::pair<const char*, int> retiredList);
    /** All or nothing: false when "presets" is no array or an entry lacks a name or values. */
    bool parseFactoryList (const juce::String& json);
    bool parseRetiredList (const juce::String& json);

    bool load (int index);
    bool select (int index);
    /** Selects, without applying it, the first factory, then retired, then user preset of that
        name whose stored values all match; false, selecting nothing, when none does. */
    bool selectMatching (const juce::String& name, const ValueSnapshot& values);
    bool restoreSelection (const juce::String& name);

    bool next (const std::vector<int>& order) { return step (+1, order); }
    bool previous (const std::vector<int>& order) { return step (-1, order); }
    bool step (int direction, const std::vector<int>& order);

    /** "Init" without a selection, "Custom" when edited, else the selected name. */
    juce::String currentName() const;
    juce::String selectedName() const;
    bool isEdited() const;

    bool saveUserPreset (const juce::String& name, const juce::String& category);
    bool deleteUserPreset (int index);
    void reloadUserPresets();
    /** Swaps the user block; a selected user preset stays selected by name. */
    void replaceUserPresets (std::vector<Preset> users);
    /** Flips the entry's favourite; whether it is one now (false outside the list). */
    bool toggleFavourite (int index);
    /** False outside the list. */
    bool isFavourite (int index) const;

    /** The entries a browser lists, in library order: a non-empty category keeps the favourites
        for "Favourites", else the entries of exactly that category, user presets counting as
        "User"; a non-empty search text keeps the names holding it, ignoring case. */
    std::vector<int> presetsMatching (const juce::String& category, const juce::String& searchText) const;

    RescanJob rescanTask (std::function<void()> completion);

    void writePresetList() const;

    const ParameterSet parameters;
    const juce::String product;
    const juce::File folder;
    std::vector<Preset> entries;
    std::vector<Preset> retired;
    int current = -1;
    int currentRetired = -1;
    ValueSnapshot loaded;
    Favourites favourites;

    std::function<void (const juce::var&)> onExtra;
    std::function<juce::var()> extraProvider;

private:
    bool inRange (int index) const { return index >= 0 && index < (int) entries.size(); }
    int factoryCount() const;
};

/** CORVANE_PRESETS_DIR/product when set, else ~/Corvane/Presets/product; not created. */
juce::File userPresetFolder (const juce::String& product);

/** The folder's ".cvpreset" files of exactly this product, by full path ignoring case; entries
    without a name or values are left out. */
std::vector<Preset> readUserPresets (const juce::File& folder, const juce::String& product);

ValueSnapshot parseValues (const juce::var& values);

/** Looks up an embedded resource by name and fills its size; null when absent. */
using ResourceLookup = std::function<const char*(const char* name, int& size)>;

struct FactoryResources
{
    std::pair<const char*, int> main, extra, retired;
};

/** "factorypresets_json", "factorypresetsextra_json" and "factorypresetsretired_json". */
FactoryResources factoryPresetResources (const ResourceLookup& lookup);

/** What lookup answers for "factorypresetsextra_json" and "factorypresetsretired_json" only: null
    with size 0 for any other name, a null one included (products whose main list is compiled in). */
const char* extraOrRetiredResource (const char* name, int& size, const char* (*lookup) (const char*, int&) );

/** The library of `product` over `parameters` with the main list compiled into the module, then
    the lists `lookup` finds, and the user presets. Message thread. */
std::unique_ptr<PresetLibrary> makeFactoryLibrary (const ParameterSet& parameters,
                                                   const juce::String& product, const juce::String& mainList,
                                                   const ResourceLookup& lookup);
} // namespace corvane::presets
