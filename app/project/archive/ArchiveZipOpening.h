#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace mirelo
{
/** Opens a zip file for reading after checking its end record: juce::ZipFile loads everything
    from the central directory's offset to the end of the file into memory, which for a file
    without an end record, or with one pointing far back, is the whole file. Null when the
    record is missing or its directory is not a plausible size for an archive of at most 4096
    entries. Any thread. */
std::unique_ptr<juce::ZipFile> openZipFile (const juce::File& file);
} // namespace mirelo
