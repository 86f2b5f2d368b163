#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
/** Checks an opened project archive before any entry is read: 1 to 4096 entries, "project.json"
    first, every entry a safe, unique (ignoring case), non-link name of at most 512 UTF-8 bytes,
    the two fixed entries spelled in lower case, and at most 3 GiB of content in all. On false,
    errorText holds the sentence for the user. Any thread. */
bool validateProjectArchive (juce::ZipFile& zip, juce::String& errorText);

/** The sentence for a file that is not a readable zip or holds no entries. */
juce::String notAProjectArchiveMessage();
} // namespace mirelo
