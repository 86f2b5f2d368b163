/*
 * Locates an instrument's factory sample pack on disk by walking an ordered list of library
 * folders and testing each candidate's name and pack.json. The free functions keep no state and
 * search afresh on each call. FactoryPackSearch adds one remembered folder name, written by next()
 * and restored(), which stops the same pack from being offered twice in a row.
 */
#include "instrument/orchestral/FactoryPacks.h"

#include "instrument/melodic/Processor.h"
#include "plugin/settings/SettingsPage.h"
#include "sampler/packs/PackProducts.h"

#include <dlfcn.h>

#include <algorithm>

namespace corvane::orchestral
{
namespace
{
/** This module's own file: the plug-in inside its bundle, or the executable it is linked into. */
juce::File moduleFile()
{
    // Looking up the address of a function in this module gives this module's own path, even when
    // a host process has loaded it as a plug-in.
    Dl_info info {};
    if (dladdr (reinterpret_cast<const void*> (&moduleFile), &info) != 0 && info.dli_fname != nullptr)
        return juce::File (juce::String::fromUTF8 (info.dli_fname));
    return {};
}

bool qualifies (const juce::File& folder, const juce::String& prefix, const juce::String& product)
{
    const auto name = folder.getFileName();
    // The dot keeps longer words from matching: for prefix "brass", the names "brass" and
    // "brass.hall" pass but "brassband" does not.
    if (name != prefix && !name.startsWith (prefix + "."))
        return false;
    return folder.getChildFile ("pack.json").existsAsFile() &&
           sampler::packListsProduct (std::filesystem::path (folder.getFullPathName().toStdString()),
                                      product.toStdString());
}
} // namespace

std::vector<juce::File> factoryLibraryRoots (const juce::File& folder)
{
    if (folder != juce::File())
        return { folder };
    std::vector<juce::File> roots;
    const auto keep = [&roots] (const juce::File& root)
    {
        if (root != juce::File())
            roots.push_back (root);
    };
    keep (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
              .getChildFile ("Corvane")
              .getChildFile ("factory-library"));
    const auto module = moduleFile();
    // From Name/Contents/MacOS/Name, the two parent steps lead to Contents, which holds Resources.
    if (module != juce::File())
        keep (module.getParentDirectory()
                  .getParentDirectory()
                  .getChildFile ("Resources")
                  .getChildFile ("factory-library"));
    keep (plugin::factoryLibraryFolder());
    return roots;
}

juce::File findFactoryPackIn (const std::vector<juce::File>& roots, const juce::String& prefix,
                              const juce::String& product)
{
    for (const auto& root : roots)
    {
        std::vector<juce::File> kept;
        for (const auto& folder : melodic::listSubfolders (root))
            if (qualifies (folder, prefix, product))
                kept.push_back (folder);
        if (kept.empty())
            continue;
        // Sorting makes the choice independent of the order in which the folders were listed; a
        // bare "brass" comes before "brass.hall".
        std::sort (kept.begin(), kept.end(),
                   [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compare (b.getFullPathName()) < 0; });
        return kept.front();
    }
    return {};
}

juce::File findPackById (const std::vector<juce::File>& roots, const juce::String& prefix,
                         const juce::String& product, const juce::String& packId)
{
    if (!packId.startsWith (prefix) || packId.length() <= prefix.length())
        return {};
    if (packId.containsAnyOf ("/\\") || packId.contains (".."))
        return {};
    for (const auto& root : roots)
    {
        if (root == juce::File())
            continue;
        const auto candidate = root.getChildFile (packId);
        // The result must be a direct child of the root, which backs up the test on the id's
        // characters.
        if (candidate.getParentDirectory() != root)
            continue;
        if (candidate.getChildFile ("pack.json").existsAsFile() &&
            sampler::packListsProduct (std::filesystem::path (candidate.getFullPathName().toStdString()),
                                       product.toStdString()))
            return candidate;
    }
    return {};
}

juce::String packFolderName (const juce::String& path)
{
    // "/packs/brass.hall/" gives "brass.hall"; a path without a slash comes back whole.
    return path.trimCharactersAtEnd ("/").fromLastOccurrenceOf ("/", false, false);
}

FactoryPackSearch::FactoryPackSearch (juce::File root, juce::String folderPrefix, juce::String productId)
    : folder (std::move (root))
    , prefix (std::move (folderPrefix))
    , product (std::move (productId))
{
}

juce::String FactoryPackSearch::next()
{
    const auto pack = find();
    // Only folder names are compared, so a pack of the same name in another root counts as already
    // asked for.
    if (pack == juce::File() || pack.getFileName() == lastFolder)
        return {};
    lastFolder = pack.getFileName();
    return pack.getFullPathName();
}

juce::String FactoryPackSearch::relocate (const juce::String& failedPath) const
{
    // Works from the const members and leaves lastFolder alone, since the loader may call this
    // while next() runs on the message thread.
    const auto found = find();
    if (found == juce::File())
        return {};
    return found.getFileName() == packFolderName (failedPath) ? found.getFullPathName() : juce::String();
}
} // namespace corvane::orchestral
