/*
 * Turns the source records in the installed packs' provenance.json files into a credits text.
 * collectSoundCredits finds the packs, walks each file's JSON for origins, merges records of the
 * same source and sorts the result, which formatSoundCredits then renders as text blocks. Packs
 * are visited in name order, and where records of one source disagree the earlier one wins, so
 * that order affects the result.
 */
#include "app/shell/library/SoundCredits.h"

#include "app/library/catalogue/PackFiles.h"

#include <algorithm>

namespace mirelo
{
namespace
{
// provenance.json is walked recursively; a file nested deeper than this is not a pack's.
constexpr int maxDepth = 64;

// Walks depth first and appends the origins in the order it meets them. A record that has been
// added is not searched for further ones inside it, and everything under "files" is skipped.
void walkOrigins (const juce::var& value, juce::Array<juce::var>& origins, int depth)
{
    // Bounds the recursion. Deeper values are ignored without an error, and what was found so far
    // is kept.
    if (depth > maxDepth)
        return;
    if (const auto* elements = value.getArray())
    {
        for (const auto& element : *elements)
            walkOrigins (element, origins, depth + 1);
        return;
    }
    auto* object = value.getDynamicObject();
    if (object == nullptr)
        return;
    for (const auto& property : object->getProperties())
    {
        const auto name = property.name.toString();
        if (name == "files")
            continue;
        // An "origin" that is not an object falls through to the last branch and is walked like
        // any other value.
        if (name == "origin" && isJsonObject (property.value))
        {
            origins.add (property.value);
        }
        else if (name == "origins")
        {
            // Only objects directly in the list are taken; an "origins" that is not an array adds
            // nothing.
            if (const auto* elements = property.value.getArray())
                for (const auto& element : *elements)
                    if (isJsonObject (element))
                        origins.add (element);
        }
        else
        {
            walkOrigins (property.value, origins, depth + 1);
        }
    }
}

juce::String packName (const juce::File& folder)
{
    // pack.json is asked first, then browser.json, and the folder's own name is the last resort.
    for (const auto* file : { "pack.json", "browser.json" })
        if (auto name = textOf (readPackJson (folder.getChildFile (file)), "name"); name.isNotEmpty())
            return name;
    return folder.getFileName();
}

// A source is identified by name and url together, so one name with two urls makes two credits.
// The returned reference is valid only until the next call, which may grow the vector and move its
// elements.
SoundCredit& creditFor (std::vector<SoundCredit>& credits, const juce::String& name, const juce::var& origin)
{
    const auto url = textOf (origin, "url");
    for (auto& credit : credits)
        if (credit.name == name && credit.url == url)
            return credit;
    // Licence and licence url come from the first record of a source; later records do not change
    // them.
    credits.push_back ({ name, url, textOf (origin, "licence"), textOf (origin, "licenceUrl"), {}, {} });
    return credits.back();
}
} // namespace

void collectProvenanceOrigins (const juce::var& value, juce::Array<juce::var>& origins)
{
    walkOrigins (value, origins, 0);
}

// "CC-BY 4.0" gives true; "CC0 1.0", "Public Domain" and an empty licence give false. False only
// affects the sorting: the source is still credited.
bool needsAttribution (const juce::String& licence)
{
    const auto lower = licence.toLowerCase();
    return lower.isNotEmpty() && !lower.startsWith ("cc0") && !lower.contains ("public domain") &&
           !lower.startsWith ("corvane");
}

std::vector<SoundCredit> collectSoundCredits (const juce::Array<juce::File>& libraryFolders)
{
    juce::Array<juce::File> packs;
    for (const auto& library : libraryFolders)
        if (library.isDirectory())
            packs.addArray (library.findChildFiles (juce::File::findDirectories, false));
    // Makes the outcome independent of the disk's listing order. Packs with equal names keep the
    // order of their libraries.
    std::stable_sort (packs.begin(), packs.end(),
                      [] (const auto& a, const auto& b)
                      { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });

    std::vector<SoundCredit> credits;
    for (const auto& folder : packs)
    {
        const auto provenance = readPackJson (folder.getChildFile ("provenance.json"));
        if (!isJsonObject (provenance))
            continue;
        juce::Array<juce::var> origins;
        collectProvenanceOrigins (provenance, origins);
        const auto packAttribution = textOf (provenance, "attribution").trim();
        const auto pack = packName (folder);

        for (const auto& origin : origins)
        {
            const auto name = textOf (origin, "name").trim();
            if (name.isEmpty())
                continue;
            auto& credit = creditFor (credits, name, origin);
            // The first text found stays. The record's own attribution goes before the pack's
            // general one, and if both are empty, a later pack can still supply it.
            if (credit.attribution.isEmpty())
            {
                const auto own = textOf (origin, "attribution").trim();
                credit.attribution = own.isNotEmpty() ? own : packAttribution;
            }
            // A pack that names the same source in several records is listed once.
            credit.usedIn.addIfNotAlreadyThere (pack);
        }
    }

    // Credits that need or carry an attribution come first, and each group is sorted by name. A
    // CC-BY "Zed" thus precedes a CC0 "Alpha" that has no attribution text.
    std::stable_sort (credits.begin(), credits.end(),
                      [] (const auto& a, const auto& b)
                      {
                          const auto first = [] (const SoundCredit& c)
                          { return needsAttribution (c.licence) || c.attribution.isNotEmpty(); };
                          if (first (a) != first (b))
                              return first (a);
                          return a.name.compareIgnoreCase (b.name) < 0;
                      });
    return credits;
}

juce::String formatSoundCredits (const std::vector<SoundCredit>& credits)
{
    if (credits.empty())
        return "No installed sound pack names a third-party source.";

    juce::StringArray blocks;
    for (const auto& credit : credits)
    {
        auto text = credit.name;
        if (credit.licence.isNotEmpty())
            text << " (" << credit.licence << ")";
        // The source's url is only a stand-by for a missing attribution text.
        if (credit.attribution.isNotEmpty())
            text << "\n" << credit.attribution;
        else if (credit.url.isNotEmpty())
            text << "\n" << credit.url;
        // Left out when the attribution already contains it, so the same address is not printed
        // twice.
        if (credit.licenceUrl.isNotEmpty() && !credit.attribution.contains (credit.licenceUrl))
            text << "\n" << credit.licenceUrl;
        text << "\nUsed in: " << credit.usedIn.joinIntoString (", ");
        blocks.add (text);
    }
    return blocks.joinIntoString ("\n\n");
}
} // namespace mirelo
