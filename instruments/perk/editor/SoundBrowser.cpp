/*
 * Turns a flat list of sources into named families, then keeps a category, search, page and
 * selection over them. Data enters through rebuild, which groups the sources, returns to page 0
 * and selects the first family; later calls read those lists by index. Families, variants and the
 * selected hit refer to sources by position, so an index means something only until the next
 * rebuild. A filter change alters which families a page lists but leaves the selected family, hit
 * and note alone.
 */
#include "instruments/perk/editor/SoundBrowser.h"

#include "instrument/packs/PackIndex.h"
#include "instruments/perk/PerkParameters.h"
#include "sampler/packs/PackProducts.h"

#include <algorithm>

namespace corvane::perk
{
namespace
{
// The index is not checked here, so callers must bound it first.
juce::String nameOf (std::size_t index, const std::vector<std::string>& names)
{
    return juce::String (names[index]);
}

juce::String capitalised (const juce::String& text)
{
    return text.substring (0, 1).toUpperCase() + text.substring (1);
}

bool isVelocityLayer (const juce::String& token)
{
    // "v2" and "V10" pass, "v" and "v2a" do not. The length test is needed because containsOnly is
    // true for an empty remainder.
    return token.length() >= 2 && (token[0] == 'v' || token[0] == 'V') &&
           token.substring (1).containsOnly ("0123456789");
}

/** The last fixed family whose name starts with the first five letters of the text, or -1. */
int fixedTypeOf (const juce::String& familyPart)
{
    // Only five letters are compared, so "conga-large" is tested as "conga" and longer or plural
    // names can still match.
    const auto head = familyPart.substring (0, 5);
    int type = -1;
    for (std::size_t k = 0; k < instrumentNames().size(); ++k)
        if (nameOf (k, instrumentNames()).startsWithIgnoreCase (head))
            type = (int) k;
    return type;
}

bool isFixedKit (const std::vector<SoundBrowser::Source>& sources)
{
    if ((int) sources.size() != sourceCount)
        return false;
    // Two neighbouring sources share a name: i / 2 maps sources 0 and 1 to name 0, and 10 and 11
    // to name 5. The size test above keeps that index in range.
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (!sources[i].name.startsWithIgnoreCase (nameOf (i / 2, instrumentNames()).substring (0, 5)))
            return false;
    return true;
}
} // namespace

const juce::StringArray& browserCategoryNames()
{
    // The order is fixed by isVisible, whose case numbers are positions in this list.
    static const juce::StringArray names { "Library",    "Drums",     "Percussion",   "World",
                                           "Electronic", "Cinematic", "Loops & Kits", "User Presets" };
    return names;
}

juce::String SoundBrowser::prettyName (const juce::String& text)
{
    // replaceCharacters pairs characters by position, hence one space for each separator. Runs of
    // separators leave empty words, which the loop skips: "low--conga" becomes "Low Conga".
    const auto words = juce::StringArray::fromTokens (text.replaceCharacters ("-_", "  "), " ", {});
    juce::StringArray out;
    for (const auto& word : words)
        if (word.isNotEmpty())
            out.add (capitalised (word));
    return out.joinIntoString (" ");
}

std::pair<juce::String, juce::String> SoundBrowser::splitName (const juce::String& name)
{
    auto tokens = juce::StringArray::fromTokens (name, "-", {});
    // The layer goes first so that the stroke is then the last part: "conga-open-v2" gives "conga"
    // and "open". With only two parts nothing is dropped, so "conga-v2" gives "conga" and "v2".
    if (tokens.size() >= 3 && isVelocityLayer (tokens[tokens.size() - 1]))
        tokens.remove (tokens.size() - 1);
    if (tokens.size() > 1)
    {
        const auto stroke = tokens[tokens.size() - 1].toLowerCase();
        tokens.remove (tokens.size() - 1);
        return { tokens.joinIntoString ("-"), stroke };
    }
    return { tokens.joinIntoString ("-"), {} };
}

std::vector<SoundBrowser::Family> SoundBrowser::buildFamilies (const std::vector<Source>& sources)
{
    std::vector<Family> families;
    if (isFixedKit (sources))
    {
        // Family j owns sources 2j and 2j + 1 and takes j as its type, whatever the rest of the
        // source names says.
        for (int j = 0; j < instrumentCount; ++j)
            families.push_back ({ nameOf ((std::size_t) j, instrumentNames()), { 2 * j, 2 * j + 1 }, j, {} });
    }
    else
    {
        for (std::size_t j = 0; j < sources.size(); ++j)
        {
            // A nameless source joins no family, but it keeps its place in the list, so the
            // indexes stored for the others still fit.
            if (sources[j].name.isEmpty())
                continue;
            const auto part = splitName (sources[j].name).first;
            const auto display = prettyName (part);
            // The display form is compared, so "low-conga-open" and "low_conga-slap" both land in
            // "Low Conga". The source that opens a family also decides its type.
            const auto same =
                std::find_if (families.begin(), families.end(),
                              [&display] (const Family& f) { return f.name.equalsIgnoreCase (display); });
            if (same != families.end())
                same->sources.push_back ((int) j);
            else
                families.push_back ({ display, { (int) j }, fixedTypeOf (part), {} });
        }
    }

    for (auto& family : families)
        for (const auto index : family.sources)
        {
            const auto& source = sources[(std::size_t) index];
            for (const auto key : source.regionKeys)
            {
                // The first source in the family to map a key keeps it. If source 0 has key 48 and
                // source 1 has 48 and 49, the variants are 48 from source 0 and 49 from source 1.
                const auto taken = std::any_of (family.variants.begin(), family.variants.end(),
                                                [key] (const Variant& v) { return v.key == key; });
                if (!taken)
                    family.variants.push_back ({ index, splitName (source.name).second, key });
            }
        }
    return families;
}

std::vector<SoundBrowser::Source> SoundBrowser::sourcesOf (const std::vector<melodic::FaceSlot>& slots)
{
    std::vector<Source> out;
    for (const auto& slot : slots)
    {
        // A slot whose low key lies above its high key has no range: it gets key -1 and no region
        // keys. It is still added, so source indexes equal slot indexes.
        Source source { juce::String (slot.name), slot.lowKey <= slot.highKey ? slot.lowKey : -1, {} };
        for (const auto& member : slot.sources)
            if (member.lowestKey >= 0 && member.lowestKey <= 127 && slot.lowKey <= slot.highKey &&
                std::find (source.regionKeys.begin(), source.regionKeys.end(), member.lowestKey) ==
                    source.regionKeys.end())
                source.regionKeys.push_back (member.lowestKey);
        out.push_back (std::move (source));
    }
    return out;
}

juce::Array<juce::File> SoundBrowser::scanPacks (const std::vector<juce::File>& roots)
{
    juce::Array<juce::File> kept;
    for (const auto& root : roots)
    {
        if (root == juce::File() || !root.isDirectory())
            continue;
        // The false argument keeps the search to direct children. A folder counts only if it holds
        // a pack.json and the pack lists the product.
        for (const auto& folder : root.findChildFiles (juce::File::findDirectories, false))
            if (folder.getChildFile ("pack.json").existsAsFile() &&
                sampler::packListsProduct (std::filesystem::path (folder.getFullPathName().toStdString()),
                                           "qperk"))
                kept.addIfNotAlreadyThere (folder);
    }
    // When two roots hold the same pack, the copy under the earlier root wins, so the order of the
    // roots matters.
    return dedupePacks (kept);
}

juce::Array<juce::File> SoundBrowser::dedupePacks (const juce::Array<juce::File>& folders)
{
    juce::Array<juce::File> kept;
    juce::StringArray ids;
    for (const auto& folder : folders)
    {
        // The comparison is case-sensitive, so ids that differ only in case count as two packs.
        const auto key = juce::String (melodic::readPackId (folder));
        if (ids.contains (key))
            continue;
        ids.add (key);
        kept.add (folder);
    }
    return kept;
}

void SoundBrowser::rebuild (std::vector<Source> newSources)
{
    sourceList = std::move (newSources);
    // Grouping must follow the move, because the families store indexes into sourceList.
    familyList = buildFamilies (sourceList);
    currentPage = 0;
    // Family 0 is selected even if the surviving category or search hides it. With an empty list
    // this clears the selection instead.
    selectFamily (0);
}

void SoundBrowser::setCategory (int newCategory)
{
    currentCategory = std::clamp (newCategory, 0, browserCategoryNames().size() - 1);
    refreshPage();
}

void SoundBrowser::setSearchText (const juce::String& text)
{
    // Trimming makes a search of only spaces count as empty, which hides nothing.
    search = text.trim();
    refreshPage();
}

bool SoundBrowser::isVisible (const Family& family) const
{
    // Category 1 keeps types 0 to 3, category 7 keeps families without a fixed type, and 3, 5 and
    // 6 show nothing. The rest, 0, 2 and 4, go straight on to the search test.
    switch (currentCategory)
    {
        case 1:
            if (family.type < 0 || family.type > 3)
                return false;
            break;
        case 3:
        case 5:
        case 6:
            return false;
        case 7:
            if (family.type != -1)
                return false;
            break;
        default:
            break;
    }
    if (search.isEmpty() || family.name.containsIgnoreCase (search))
        return true;
    // Full source names are searched too, so "slap" finds the family "Conga" through its source
    // "conga-slap".
    return std::any_of (family.sources.begin(), family.sources.end(),
                        [this] (int s)
                        { return sourceList[(std::size_t) s].name.containsIgnoreCase (search); });
}

int SoundBrowser::lastPage() const
{
    const auto visible = std::count_if (familyList.begin(), familyList.end(),
                                        [this] (const Family& f) { return isVisible (f); });
    // The position of the last visible family divided by the page size: 6 families end on page 0,
    // 7 on page 1.
    return visible == 0 ? 0 : (int) (visible - 1) / tilesPerPage;
}

void SoundBrowser::setPage (int newPage)
{
    currentPage = newPage;
    refreshPage();
}

void SoundBrowser::refreshPage()
{
    // Clamping comes first, since a narrower filter may have removed the page that was showing.
    currentPage = std::clamp (currentPage, 0, lastPage());
    pageList.clear();
    int seen = 0;
    for (std::size_t f = 0; f < familyList.size(); ++f)
    {
        if (!isVisible (familyList[f]))
            continue;
        // Only visible families are counted, so hidden ones leave no gaps: the seventh visible one
        // has seen == 6 and opens page 1.
        if (seen / tilesPerPage == currentPage)
            pageList.push_back ((int) f);
        ++seen;
    }
}

void SoundBrowser::selectFamily (int index)
{
    if (index < 0 || index >= (int) familyList.size())
    {
        familyIndex = -1;
        selectHit (-1);
        refreshPage();
        return;
    }
    familyIndex = index;
    const auto& sources = familyList[(std::size_t) index].sources;
    selectHit (sources.empty() ? -1 : sources.front());
    refreshPage();
}

void SoundBrowser::selectHit (int source)
{
    // Hit and note change together. A valid source without a key still becomes the hit, with -1 as
    // its note.
    const auto valid = source >= 0 && source < (int) sourceList.size();
    hit = valid ? source : -1;
    note = valid ? sourceList[(std::size_t) source].key : -1;
}

std::optional<SoundBrowser::Variant> SoundBrowser::articulationEntry (int slot) const
{
    if (familyIndex < 0 || slot < 0 || slot >= articulationSlots)
        return std::nullopt;
    const auto& variants = familyList[(std::size_t) familyIndex].variants;
    const auto& strokes = strokeNames();
    // One recognised stroke switches the whole family to matching by name. A slot whose stroke is
    // absent then stays empty instead of taking a hit by position.
    const auto named =
        std::any_of (variants.begin(), variants.end(),
                     [&strokes] (const Variant& v)
                     {
                         return std::any_of (strokes.begin(), strokes.end(),
                                             [&v] (const std::string& s)
                                             { return v.stroke.equalsIgnoreCase (juce::String (s)); });
                     });
    if (named)
    {
        const auto wanted = nameOf ((std::size_t) slot, strokes);
        for (const auto& v : variants)
            if (v.stroke.equalsIgnoreCase (wanted))
                return v;
        return std::nullopt;
    }
    if (slot < (int) variants.size())
        return variants[(std::size_t) slot];
    return std::nullopt;
}

bool SoundBrowser::chooseArticulation (int slot)
{
    const auto entry = articulationEntry (slot);
    if (!entry)
        return false;
    // selectHit sets the note to the source's own key, so the variant's key must be written after
    // it. A source with several regions has a variant for each key it won.
    selectHit (entry->source);
    note = entry->key;
    return true;
}

SoundBrowser::Articulation SoundBrowser::articulation (int slot) const
{
    const auto entry = articulationEntry (slot);
    // The clamp keeps the name lookup in range for a bad slot, which already has no entry and so
    // shows as disabled.
    const auto stroke = nameOf ((std::size_t) std::clamp (slot, 0, articulationSlots - 1), strokeNames());
    Articulation out;
    out.enabled = entry.has_value();
    out.tooltip = entry ? "Select mapped one-shot" : "No mapped hit available";
    out.text = stroke;
    if (entry && !entry->stroke.equalsIgnoreCase (stroke))
        out.text = entry->stroke.isEmpty() ? juce::String ("Hit") : capitalised (entry->stroke);
    // Both parts are compared because two variants of one source differ only by key.
    out.on = entry && entry->source == hit && entry->key == note;
    return out;
}

std::vector<int> SoundBrowser::rowKeys() const
{
    std::vector<int> keys;
    if (familyIndex < 0)
        return keys;
    // A family with fewer than four variants yields a shorter list, and the rows beyond it get no
    // key from here.
    for (const auto& v : familyList[(std::size_t) familyIndex].variants)
        if (keys.size() < 4)
            keys.push_back (v.key);
    return keys;
}

juce::String SoundBrowser::hitLabel (int family, int key) const
{
    if (family < 0 || family >= (int) familyList.size())
        return {};
    const auto& f = familyList[(std::size_t) family];
    for (const auto& v : f.variants)
        if (v.key == key)
            return f.name + " " + (v.stroke.isEmpty() ? juce::String ("Hit") : capitalised (v.stroke));
    return {};
}

juce::String SoundBrowser::rowLabel (int key) const
{
    // With no family selected the index is -1, hitLabel returns an empty string, and the search
    // below takes over.
    if (const auto own = hitLabel (familyIndex, key); own.isNotEmpty())
        return own;
    for (int f = 0; f < (int) familyList.size(); ++f)
        if (const auto label = hitLabel (f, key); label.isNotEmpty())
            return label;
    return "Key " + juce::String (key);
}
} // namespace corvane::perk
