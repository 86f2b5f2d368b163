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

    /** The product's store in its user preset folder, loaded. */
    static Favourites forProduct (const juce::String& product);

    /** Replaces the set with the file's ids; a missing, invalid or foreign file leaves it empty. */
    void load();

    bool contains (const juce::String& id) const { return ids.count (id) > 0; }

    /** Reloads, sets the id's state and saves; a failed save puts the set back and gives false. */
    bool set (const juce::String& id, bool on);

    /** Reloads and flips the id; the answer is whether it is a favourite now, which after a
        failed save is what it was. */
    bool toggle (const juce::String& id);

    /** Moves a favourite to a new id; false when old is not a favourite or the save fails. */
    bool rename (const juce::String& oldId, const juce::String& newId);

    bool save() const;

    const juce::String product;
    const juce::File file;
    std::set<juce::String> ids;
};
} // namespace corvane::presets
