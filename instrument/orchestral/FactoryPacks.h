#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace corvane::orchestral
{
/** The folders that may hold factory packs, in search order: only `folder` when it is not empty,
    else the user's "Corvane/factory-library", the installation's "Resources/factory-library" beside
    this module and the settings' factory library. Existence is not checked. */
std::vector<juce::File> factoryLibraryRoots (const juce::File& folder);

/** The factory pack to load from the roots, searched in order: in the first root holding any, the
    first by path of its subfolders named `prefix` or `prefix` + "." and more whose "pack.json"
    offers itself to `product`; none when no root has one. */
juce::File findFactoryPackIn (const std::vector<juce::File>& roots, const juce::String& prefix,
                              const juce::String& product);

/** The folder of one pack id in the first root where it offers itself to `product`: none for an
    id that does not start with `prefix` or is no longer than it, or that holds a separator or
    "..", so ids from presets and saved projects never reach outside a root. */
juce::File findPackById (const std::vector<juce::File>& roots, const juce::String& prefix,
                         const juce::String& product, const juce::String& packId);

/** The folder name a stored pack path ends in, a trailing slash ignored. */
juce::String packFolderName (const juce::String& path);

/** One instrument's factory pack search over its roots, with the folder name it last asked for, so
    a pack that failed to load is not asked for again until a folder of another name turns up.
    Message thread, but for relocate (the loader's). */
class FactoryPackSearch
{
public:
    /** An empty folder searches the default roots. */
    FactoryPackSearch (juce::File folder, juce::String prefix, juce::String product);

    std::vector<juce::File> roots() const { return factoryLibraryRoots (folder); }
    juce::File find() const { return findFactoryPackIn (roots(), prefix, product); }
    /** The pack to ask for now: the one found, when its folder name is new; else empty. */
    juce::String next();
    /** The local pack of a failed path's folder name, else empty. */
    juce::String relocate (const juce::String& failedPath) const;
    /** A restored pack path counts as asked for. */
    void restored (const juce::String& path) { lastFolder = packFolderName (path); }

private:
    const juce::File folder;
    const juce::String prefix, product;
    juce::String lastFolder;
};
} // namespace corvane::orchestral
