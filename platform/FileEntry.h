#pragma once

#include <juce_core/juce_core.h>

namespace corvane::platform
{
/** What is at a path without following a symbolic link there. JUCE's File::exists and
    isDirectory follow links, so a dangling link reads as absent and a link to a folder as a
    folder; moving and deleting user data must see the link itself. */
struct FileEntry
{
    bool exists = false;      ///< anything at all, a dangling link included
    bool isLink = false;      ///< the entry is a symbolic link
    bool isFolder = false;    ///< a real folder, not a link to one
    bool ownedByUser = false; ///< owned by the process's effective user
};

/** Any thread. */
FileEntry inspectFileEntry (const juce::File& file);
} // namespace corvane::platform
