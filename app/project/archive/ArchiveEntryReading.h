#pragma once

#include "app/project/archive/ArchiveZipOpening.h"

#include <juce_core/juce_core.h>

/** Bounded reading of zip entries. Any thread, one zip per thread. */
namespace mirelo
{
/** Reads one zip entry whole into memory, trusting its declared size no further than one byte:
    at most declaredSize + 1 bytes are inflated, so an entry whose header lies about its size
    cannot make the reader allocate or inflate without bound. False when the stream does not
    open, or when it holds fewer or more bytes than declared; damaged, when given, then tells
    whether its bytes did not match their CRC-32. */
bool readZipEntryExactly (CheckedZipFile& zip, const juce::ZipFile::ZipEntry& entry, juce::MemoryBlock& bytes,
                          bool* damaged = nullptr);

/** Reads exactly declaredSize bytes from the stream into memory and checks that nothing
    follows; the same bound as above, for streams already open. */
bool readStreamExactly (juce::InputStream& stream, juce::int64 declaredSize, juce::MemoryBlock& bytes);

/** The UTF-8 text of a block of bytes. */
juce::String utf8Text (const juce::MemoryBlock& bytes);
} // namespace mirelo
