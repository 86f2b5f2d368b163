#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace corvane::melodic
{
/** A pack's identity: its manifest's non-empty "id", otherwise the folder's name. Never throws.
    Message thread. */
std::string readPackId (const juce::File& packFolder);

/** The pack chooser's folders, each pack identity listed once. Message thread. */
class PackIndex
{
public:
    /** Ignores an empty or already listed folder; replaces, in its place, the first folder of the
        same identity; otherwise appends. */
    void add (const juce::File& packFolder);

    const std::vector<juce::File>& folders() const { return entries; }

private:
    std::vector<juce::File> entries;
};
} // namespace corvane::melodic
