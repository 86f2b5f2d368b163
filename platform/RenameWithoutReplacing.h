#pragma once

#include <juce_core/juce_core.h>

namespace corvane::platform
{
enum class RenameResult
{
    moved,
    targetExists,
    failed
};

/** Renames source to target in one step that never replaces anything already at target (a
    dangling link included). A symbolic link is moved as the link. JUCE's moveFileTo deletes an
    existing target first, which loses data when two processes race. Any thread. */
RenameResult renameWithoutReplacing (const juce::File& source, const juce::File& target);
} // namespace corvane::platform
