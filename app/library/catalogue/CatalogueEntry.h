#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace mirelo
{
/** What a browser item is, as stored in CatalogueEntry::kind. */
struct CatalogueKind
{
    static constexpr std::int32_t sample = 0;
    static constexpr std::int32_t pack = 1;
    static constexpr std::int32_t instrumentPlugin = 2;
    static constexpr std::int32_t effectPlugin = 3;
};

/** One sound browser item: a sample, a pack or a plug-in. */
struct CatalogueEntry
{
    std::int32_t kind = CatalogueKind::sample;
    juce::String id;        ///< sample: WAV path; pack: folder path; plug-in: identifier string
    juce::String title;     ///< sound, pack or plug-in name
    juce::String category;  ///< one of catalogueCategories()
    juce::String detail;    ///< sample: its pack's title; pack: raw category; plug-in: manufacturer
    std::int32_t count = 0; ///< packs: sources or WAV files
    juce::String packId;    ///< samples: the pack folder's path
    juce::String product;   ///< packs: the instrument plug-in that plays them, or empty
    std::int32_t tempo = 0; ///< samples: beats per minute, 0 when unknown
    juce::String key;       ///< samples: musical key such as "Am", or empty
};

/** What one browser tab shows. */
struct CatalogueFilter
{
    juce::String tab;    ///< "Home", "Favorites", "Recent" or a category; anything else filters nothing
    juce::String search; ///< the search field's text
    juce::String pack;   ///< the id of the pack whose contents are shown, or empty
    juce::StringArray favourites;
    juce::StringArray recent;
};

/** The 13 browser categories, in tab order. */
const juce::StringArray& catalogueCategories();

/** True when text is one of the categories (exact). */
bool isCatalogueCategory (const juce::String& text);
} // namespace mirelo
