/*
 * Finds the scanned plug-in for a saved uid in two passes: first by the whole identifier string,
 * then by format, name and unique id with the file hash ignored. The second pass catches a plug-in
 * whose file path, and so its hash, differs from the saved one.
 */
#include "app/engine/hosting/KnownPluginLookup.h"

#include <algorithm>
#include <vector>

namespace mirelo
{
namespace
{
/** Whether rest is a non-empty hexadecimal file hash, "-", then the plug-in's unique id (or its
    older one) in hexadecimal: the tail of an identifier string minus its format and name. */
bool tailNamesPlugin (const juce::String& rest, const juce::PluginDescription& description)
{
    // For "1a2b-4d" the dash is at 4, "1a2b" passes as the hash and "4d" must equal an id. A
    // leading dash means an empty hash and is refused.
    const int dash = rest.indexOfChar ('-');
    if (dash <= 0 || !rest.substring (0, dash).containsOnly ("0123456789abcdefABCDEF"))
        return false;
    const auto id = rest.substring (dash + 1);
    return id == juce::String::toHexString (description.uniqueId) ||
           id == juce::String::toHexString (description.deprecatedUid);
}
} // namespace

std::optional<juce::PluginDescription> findKnownPlugin (const juce::Array<juce::PluginDescription>& known,
                                                        const juce::String& uid, juce::String* note)
{
    for (const auto& description : known)
        if (description.createIdentifierString() == uid)
            return description;

    std::vector<const juce::PluginDescription*> candidates;
    for (const auto& description : known)
    {
        // The name may itself contain dashes, so the whole known prefix is cut off rather than the
        // uid being split at them.
        const auto prefix = description.pluginFormatName + "-" + description.name + "-";
        if (uid.startsWith (prefix) && tailNamesPlugin (uid.substring (prefix.length()), description))
            candidates.push_back (&description);
    }
    if (candidates.empty())
        return std::nullopt;

    // Sorting by path makes the choice independent of the scan order.
    std::stable_sort (candidates.begin(), candidates.end(),
                      [] (const auto* a, const auto* b)
                      { return a->fileOrIdentifier < b->fileOrIdentifier; });
    const auto& chosen = *candidates.front();
    if (note != nullptr)
    {
        *note = "plugin " + uid + " was saved on another system or path; using " + chosen.fileOrIdentifier;
        if (candidates.size() >= 2)
            *note << " (" << (int) candidates.size() << " scanned plugins match; the first by path)";
    }
    return chosen;
}
} // namespace mirelo
