/*
 * Finds the pack folders lying directly under a set of roots and reads the display name of a
 * single one. The scan takes the roots in order, drops packs listed for other products, keeps the
 * first folder for each key and finally sorts what is left by folder name. readKitName applies a
 * stricter test of its own, so a folder that the scan lists may still get no name from it.
 */
#include "instruments/qdrums/KitScan.h"

#include "platform/BoundedJson.h"
#include "platform/UserDataFolder.h"
#include "plugin/settings/SettingsPage.h"

#include <algorithm>

namespace corvane::drums
{
namespace
{
// A missing or empty product list admits the pack. A void manifest has no list either, so a folder
// whose "pack.json" cannot be parsed is still admitted.
bool listsQdrums (const juce::var& manifest)
{
    const auto* products = manifest.getProperty ("products", {}).getArray();
    if (products == nullptr || products->isEmpty())
        return true;
    return std::any_of (products->begin(), products->end(),
                        [] (const juce::var& product) { return product.toString() == "qdrums"; });
}

// An id that is missing, empty or not a string is replaced by the folder's name, so such packs
// still get a key to compare.
juce::String packKey (const juce::var& manifest, const juce::File& folder)
{
    if (manifest.isObject())
    {
        const auto id = manifest.getProperty ("id", {});
        if (id.isString() && id.toString().isNotEmpty())
            return id.toString();
    }
    return folder.getFileName();
}

// Digits compare as numbers: "Kit 2" comes before "kit 10".
bool naturallyBefore (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b, false) < 0;
}
} // namespace

juce::var readManifest (const juce::File& packFolder)
{
    juce::var manifest;
    if (!platform::readBoundedJsonFile (packFolder.getChildFile ("pack.json"), manifest).wasOk())
        return {};
    return manifest;
}

std::vector<InstalledKit> findKitsIn (const std::vector<juce::File>& givenRoots)
{
    std::vector<juce::File> roots;
    for (const auto& root : givenRoots)
        if (root.isDirectory() && std::find (roots.begin(), roots.end(), root) == roots.end())
            roots.push_back (root);

    std::vector<InstalledKit> kits;
    juce::StringArray folders, keys;
    for (const auto& root : roots)
    {
        auto children = root.findChildFiles (juce::File::findDirectories, false);
        // Sorted before the duplicate check, because the first folder with a key wins; two copies
        // in one root then resolve by name and not by directory order.
        std::sort (children.begin(), children.end(),
                   [] (const juce::File& a, const juce::File& b)
                   { return naturallyBefore (a.getFileName(), b.getFileName()); });
        for (const auto& folder : children)
        {
            if (!folder.getChildFile ("pack.json").existsAsFile())
                continue;
            const auto manifest = readManifest (folder);
            if (!listsQdrums (manifest) || folders.contains (folder.getFullPathName()))
                continue;
            // Reached only by packs that passed the product test, so a pack for another product
            // cannot claim a key and hide a later one.
            const auto key = packKey (manifest, folder);
            if (keys.contains (key))
                continue;
            folders.add (folder.getFullPathName());
            keys.add (key);
            kits.push_back ({ folder.getFileName(), folder });
        }
    }
    // Stable, so kits with equal names stay in the order of their roots.
    std::stable_sort (kits.begin(), kits.end(),
                      [] (const InstalledKit& a, const InstalledKit& b)
                      { return naturallyBefore (a.name, b.name); });
    return kits;
}

std::vector<InstalledKit> findInstalledKits()
{
    return findKitsIn (
        { platform::userDataFolder().getChildFile ("factory-library"), plugin::factoryLibraryFolder() });
}

std::optional<juce::String> readKitName (const juce::File& packFolder)
{
    const auto manifest = readManifest (packFolder);
    if (!manifest.isObject() || manifest.getProperty ("category", {}).toString() != "Drums")
        return std::nullopt;
    const auto category = manifest.getProperty ("category", {});
    if (!category.isString())
        return std::nullopt;
    // Without "requires" the inner lookup runs on a void value and yields void again, which ends
    // as a null array here.
    const auto* views = manifest.getProperty ("requires", {}).getProperty ("views", {}).getArray();
    if (views == nullptr || !views->contains ("grid"))
        return std::nullopt;
    const auto name = manifest.getProperty ("name", {});
    if (name.isString() && name.toString().isNotEmpty())
        return name.toString();
    return packFolder.getFileName();
}
} // namespace corvane::drums
