#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

namespace mirelo
{
/** One entry's bytes, checked against the CRC-32 its central directory record holds as they pass,
    so that a large medium is checked in the one pass that reads it. The read that would complete
    a damaged entry gives nothing, so every reader sees a short entry; damaged() then tells why.
    Moving back to the start checks again from there; moving anywhere else ends the check. */
class CheckedEntryStream : public juce::InputStream
{
public:
    /** checkCrc false passes the bytes on unchecked, for a reader that checks them against a
        stronger digest in the same pass. */
    CheckedEntryStream (std::unique_ptr<juce::InputStream> source, juce::int64 size, juce::uint32 expectedCrc,
                        bool checkCrc = true);

    /** True once every byte was read, nothing followed, and their CRC-32 is not the recorded one. */
    bool damaged() const noexcept { return damagedBytes; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    std::unique_ptr<juce::InputStream> source;
    const juce::int64 size;
    const juce::uint32 expectedCrc;
    juce::uint32 crc = 0;
    juce::int64 done = 0;
    juce::int64 withheld = 0;
    bool checking;
    bool mismatch = false;
    bool damagedBytes = false;
};

/** A zip file whose entries are read through CheckedEntryStream. The CRC-32 of each entry is
    taken from the central directory, read the way juce::ZipFile reads it. */
class CheckedZipFile : public juce::ZipFile
{
public:
    explicit CheckedZipFile (const juce::File& file);
    /** The stream must outlive the zip file. */
    explicit CheckedZipFile (juce::InputStream& stream);

    /** Null when the entry does not open or its directory record could not be read again. */
    std::unique_ptr<CheckedEntryStream> openEntry (int index, bool checkCrc = true);
    std::unique_ptr<CheckedEntryStream> openEntry (const ZipEntry& entry, bool checkCrc = true);

private:
    void readCrcs (juce::InputStream& input);

    std::vector<std::optional<juce::uint32>> crcs;
};

/** Opens a zip file for reading after checking its end record: juce::ZipFile loads everything
    from the central directory's offset to the end of the file into memory, which for a file
    without an end record, or with one pointing far back, is the whole file. Null when the
    record is missing or its directory is not a plausible size for an archive of at most 4096
    entries. Any thread. */
std::unique_ptr<CheckedZipFile> openZipFile (const juce::File& file);

/** The sentence for an entry whose bytes do not match their recorded CRC-32. */
juce::String damagedEntryMessage (const juce::String& entryName);
} // namespace mirelo
