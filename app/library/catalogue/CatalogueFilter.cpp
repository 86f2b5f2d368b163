/*
 * Picks the entries a browser tab shows and counts the entries behind each tab. An entry is shown
 * only if it passes the pack, tab and search tests together, and the input order is kept except on
 * the Recent tab. The counts ignore pack and search, so they can be higher than the number of
 * entries shown. Both functions turn the id lists into sets first, which spares a scan of the list
 * for each entry.
 */
#include "app/library/catalogue/Catalogue.h"

#include <algorithm>
#include <set>

namespace mirelo
{
namespace
{
// Repeated ids collapse, so count() on the result is 0 or 1 and can be added straight to a total.
std::set<juce::String> setOf (const juce::StringArray& ids)
{
    return { ids.begin(), ids.end() };
}

/** The search text matched against one entry after another. Entries of one pack share their
    detail text, so its last answer is kept. */
class SearchMatch
{
public:
    explicit SearchMatch (const juce::String& search)
        : text (search)
        , digitsOnly (search.containsOnly ("0123456789"))
    {
    }

    bool matches (const CatalogueEntry& entry)
    {
        if (text.isEmpty())
            return true;
        if (entry.title.containsIgnoreCase (text) || detailMatches (entry.detail) ||
            entry.key.containsIgnoreCase (text))
            return true;
        // A search made only of digits also looks inside the tempo as text, so "12" finds 120, 128
        // and 112. Unknown tempos are left out, or "0" would match them.
        return digitsOnly && entry.tempo > 0 && juce::String (entry.tempo).contains (text);
    }

private:
    // Compares the address of the text, not its characters, because copies of a juce::String share
    // one buffer. Equal text in another buffer is merely searched again. The entries must stay
    // alive and unchanged while this object is in use, since a reused address would bring back an
    // old answer.
    bool detailMatches (const juce::String& detail)
    {
        const auto* address = detail.getCharPointer().getAddress();
        if (address != lastDetail)
        {
            lastDetail = address;
            lastDetailMatched = detail.containsIgnoreCase (text);
        }
        return lastDetailMatched;
    }

    juce::String text;
    bool digitsOnly;
    // No string has a null address, so the first call always searches.
    const char* lastDetail = nullptr;
    bool lastDetailMatched = false;
};
} // namespace

std::vector<CatalogueEntry> filterCatalogueForTab (const std::vector<CatalogueEntry>& entries,
                                                   const CatalogueFilter& filter)
{
    const bool favouritesTab = filter.tab == "Favorites";
    const bool recentTab = filter.tab == "Recent";
    const bool categoryTab = isCatalogueCategory (filter.tab);
    const auto favourites = favouritesTab ? setOf (filter.favourites) : std::set<juce::String>();
    const auto recent = recentTab ? setOf (filter.recent) : std::set<juce::String>();
    SearchMatch search (filter.search);

    std::vector<CatalogueEntry> shown;
    for (const auto& entry : entries)
    {
        // The id test lets the pack's own entry through along with its samples.
        if (filter.pack.isNotEmpty() && entry.packId != filter.pack && entry.id != filter.pack)
            continue;
        if ((favouritesTab && favourites.count (entry.id) == 0) ||
            (recentTab && recent.count (entry.id) == 0))
            continue;
        if (categoryTab && entry.category != filter.tab)
            continue;
        if (search.matches (entry))
            shown.push_back (entry);
    }

    // Every entry left is in the recent list, so indexOf finds each one. It returns the first
    // position of a repeated id, and the stable sort keeps entries with equal ids in input order.
    if (recentTab)
        std::stable_sort (shown.begin(), shown.end(),
                          [&] (const auto& a, const auto& b)
                          { return filter.recent.indexOf (a.id) < filter.recent.indexOf (b.id); });
    return shown;
}

std::map<juce::String, int> catalogueTabCounts (const std::vector<CatalogueEntry>& entries,
                                                const juce::StringArray& favourites,
                                                const juce::StringArray& recent)
{
    // Seeding the categories gives empty ones a 0 instead of no key. An entry whose category is
    // not in the list adds a key of its own.
    std::map<juce::String, int> counts;
    for (const auto& category : catalogueCategories())
        counts[category] = 0;
    counts["Home"] = (int) entries.size();
    counts["Favorites"] = 0;
    counts["Recent"] = 0;

    const auto favouriteIds = setOf (favourites);
    const auto recentIds = setOf (recent);
    for (const auto& entry : entries)
    {
        ++counts[entry.category];
        counts["Favorites"] += (int) favouriteIds.count (entry.id);
        counts["Recent"] += (int) recentIds.count (entry.id);
    }
    return counts;
}
} // namespace mirelo
