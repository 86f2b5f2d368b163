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

/** The folder name a stored pack path ends in, a trailing slash ignored. */
juce::String packFolderName (const juce::String& path);
} // namespace corvane::orchestral
