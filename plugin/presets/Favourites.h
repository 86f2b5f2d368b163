#pragma once

#include <juce_core/juce_core.h>

#include <set>

namespace corvane::presets
{
/** A product's favourite preset ids, kept in "favourites.json" of its preset folder. The file is
    re-read before every change, so libraries and processes of one product share it. Message
    thread. */
class Favourites
{
public:
    Favourites (juce::String product, juce::File folder);

    /** Replaces the set with the file's ids; a missing, invalid or foreign file leaves it empty. */
    void load();

    bool contains (const juce::String& id) const { return ids.count (id) > 0; }

    /** Reloads, sets the id's state and saves; a failed save puts the set back and gives false. */
    bool set (const juce::String& id, bool on);

    /** Moves a favourite to a new id; false when old is not a favourite or the save fails. */
    bool rename (const juce::String& oldId, const juce::String& newId);

    bool save() const;

    const juce::String product;
    const juce::File file;
    std::set<juce::String> ids;
};
} // namespace corvane::presets
