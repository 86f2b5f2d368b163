#pragma once

#include "app/project/archive/ArchiveZipOpening.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

/** Embedded media of the project archive: checking them when an archive is opened and gathering
    verified copies of them for a save. Run on the thread that reads or writes the archive. */
namespace mirelo
{
/** One medium to be written into the archive: its entry name and the verified copy it is
    streamed from. */
struct EmbeddedMediaFile
{
    juce::String entryName;
    juce::String path;
};

/** Temporary copies of media; destroying the list deletes the copies. */
using TemporaryMediaFiles = std::vector<std::unique_ptr<juce::TemporaryFile>>;

/** Checks every asset of an opened archive: unique ids, valid records, at least one source, at
    most one embedded source (audio only) whose entry exists once, is no link, keeps within
    256 MiB per medium and 3 GiB in all and matches its recorded size and digest. When a medium's
    bytes do not match their CRC-32, damagedEntry (when given) names its entry. */
bool verifyArchivedAssets (CheckedZipFile& zip, const juce::ValueTree& assets,
                           juce::String* damagedEntry = nullptr);

/** A verified temporary ".wav" copy of exactly length bytes of the stream, or null when the
    length is over 256 MiB, the copy cannot be written, the stream holds more or fewer bytes,
    or the copy does not match the asset's record. */
std::unique_ptr<juce::TemporaryFile>
stageMediaToTemporaryFile (const juce::ValueTree& asset, juce::InputStream& stream, juce::int64 length);

/** Verified copies of every embedded medium of the project about to be saved, taken from each
    source's local file or else from the previous archive. False, with nothing usable, when a
    medium cannot be found in either place or does not match its record. */
bool collectEmbeddedMedia (const juce::ValueTree& project, const juce::File& previousArchive,
                           std::vector<EmbeddedMediaFile>& media, TemporaryMediaFiles& temporaryFiles);
} // namespace mirelo
