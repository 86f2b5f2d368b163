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

/** Moves a refused file aside to "<name>.bad", or to a numbered sibling ("<name>.1.bad", …) when
    that exists, so nothing kept earlier is replaced. The file it now is, or none when it could
    not be moved. Any thread. */
juce::File keepAsBad (const juce::File& file);
} // namespace corvane::platform
