#pragma once

#include "instrument/melodic/Engine.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

namespace corvane::perk
{
/** The face's view of a pack: its sources grouped into families of hits (a conga with its open,
    slap and mute strokes), filtered by a category and a search text, six families to a page, with
    the hit each articulation button plays and the keys the sequencer rows follow. Message thread;
    plain data, so it is tested without a display. */
class SoundBrowser
{
public:
    static constexpr int tilesPerPage = 6;
    static constexpr int articulationSlots = 5;

    struct Source
    {
        juce::String name;
        int key = -1;                ///< the key the source answers on, -1 without one
        std::vector<int> regionKeys; ///< the key of each mapped region
    };

    struct Variant
    {
        int source = -1;
        juce::String stroke; ///< lower case, possibly empty
        int key = 0;
    };

    struct Family
    {
        juce::String name; ///< unique ignoring case
        std::vector<int> sources;
        int type = -1; ///< 0..5 for the six fixed families, -1 for none
        std::vector<Variant> variants;
    };

    /** What one articulation button shows. */
    struct Articulation
    {
        bool enabled = false;
        juce::String text, tooltip;
        bool on = false;
    };

    /** "low-conga_open" -> "Low Conga Open". */
    static juce::String prettyName (const juce::String& text);
    /** The family part and stroke of a source name; a trailing velocity layer ("-v2") is dropped
        when at least three parts remain. */
    static std::pair<juce::String, juce::String> splitName (const juce::String& name);
    /** The sources as families: the six fixed ones when the pack is the twelve fixed hits in
        order, else by name; then each family's variants, one per mapped key. */
    static std::vector<Family> buildFamilies (const std::vector<Source>& sources);
    /** The face slots of a loaded pack as sources. */
    static std::vector<Source> sourcesOf (const std::vector<melodic::FaceSlot>& slots);

    /** The packs offered for qPerk in the roots' immediate sub-folders, in scan order, one folder
        per pack id. */
    static juce::Array<juce::File> scanPacks (const std::vector<juce::File>& roots);
    /** One folder per pack identity (the manifest's "id", else the folder name), the first of
        each in order. */
    static juce::Array<juce::File> dedupePacks (const juce::Array<juce::File>& folders);

    /** Replaces the sources and families; the category and search survive, the page and the
        family return to the first. */
    void rebuild (std::vector<Source> sources);

    const std::vector<Source>& sources() const { return sourceList; }
    const std::vector<Family>& families() const { return familyList; }

    // Filtering and pages. Setters clamp the page again.
    void setCategory (int category);
    int category() const { return currentCategory; }
    void setSearchText (const juce::String& text);
    bool isVisible (const Family& family) const;
    void setPage (int page);
    int page() const { return currentPage; }
    int lastPage() const;
    /** The families of the current page, at most six, in family order. */
    const std::vector<int>& pageFamilies() const { return pageList; }
    bool canGoPrevious() const { return currentPage > 0; }
    bool canGoNext() const { return currentPage < lastPage(); }

    // Selection.
    /** Selects a family and its first source as the hit; outside the families selects none. */
    void selectFamily (int index);
    int selectedFamily() const { return familyIndex; }
    /** Selects a source as the hit and its key as the note; -1 or an unknown source selects none. */
    void selectHit (int source);
    int selectedHit() const { return hit; }
    int selectedNote() const { return note; }

    /** The variant articulation slot 0..4 of the selected family plays: by stroke name when any
        variant carries one of the five stroke names, else by position. */
    std::optional<Variant> articulationEntry (int slot) const;
    Articulation articulation (int slot) const;
    /** The button of a slot pressed: its variant's source becomes the hit and its key the note;
        false and no change for a slot without one. */
    bool chooseArticulation (int slot);

    /** The keys sequencer rows 0..3 take from the selected family: one per variant, at most four;
        nothing without a family. */
    std::vector<int> rowKeys() const;
    /** Family name and stroke of the family's first variant on the key; empty when none. */
    juce::String hitLabel (int family, int key) const;
    /** The selected family's hit on the key, else the first family's that has one, else "Key " +
        key. */
    juce::String rowLabel (int key) const;

private:
    void refreshPage();

    std::vector<Source> sourceList;
    std::vector<Family> familyList;
    std::vector<int> pageList;
    int currentCategory = 0;
    juce::String search;
    int currentPage = 0;
    int familyIndex = -1;
    int hit = -1;
    int note = -1;
};

/** "Library", "Drums", "Percussion", "World", "Electronic", "Cinematic", "Loops & Kits", "User
    Presets". */
const juce::StringArray& browserCategoryNames();
} // namespace corvane::perk
