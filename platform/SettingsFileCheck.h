#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace corvane::platform
{
/** Ok when the bytes are a settings file the framework's properties reader handles safely: XML
    within the bounded reader's limits, rooted at PROPERTIES, no stored value's element holding
    both text and elements (on which the reader's single-line writing dereferences null), and no
    value that a save re-reads as XML (one starting with "<") outside those limits. Binary
    and compressed property files are refused too: the suite never writes them, and their counts
    and sizes are read unchecked. Any thread. */
juce::Result checkSettingsText (const void* data, std::size_t size);

/** Checks the settings file before a properties file reads it. A file that fails the check is
    moved aside to "<name>.bad" (to a numbered sibling when that exists, so nothing earlier is
    replaced) and one line naming it goes to the log; the properties file then starts from the
    defaults. Returns the file to open: the same file, or no file when it could not be moved aside,
    so that it is neither read nor saved over. Any thread. */
juce::File checkedSettingsFile (const juce::File& file);
} // namespace corvane::platform
