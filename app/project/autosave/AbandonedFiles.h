#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
/** Clears what killed runs left at start: the temporaries of saves and autosaves in the autosave
    folder, the media copies in the temporary folder and the import staging folders, each only
    when the process that made it is no longer running. Each removal is logged. Returns how many
    files and folders went. Any thread (a pool job). */
int removeAbandonedFiles();
} // namespace mirelo
