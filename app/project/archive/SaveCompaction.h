#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace mirelo
{
// Run by the archive writer on its caller's thread (the message thread in the application).

/** What a save left out: assets nothing references and the bytes of their embedded media. */
struct SaveCompactionStats
{
    int removedAssets = 0;
    juce::int64 removedBytes = 0; ///< saturates at the largest int64
};

/** The ids of the assets in use, each once (case-sensitive): the sample of every sampler
    instrument, the audio of every rack row that plays one, and the source of every audio
    clip. */
juce::StringArray collectUsedAssetIds (const juce::ValueTree& project);

/** Byte size of the asset's embedded media: a source's local file when it exists, else its
    entry in the previous archive (when open). Saturates at the largest int64. */
juce::int64 embeddedMediaBytes (const juce::ValueTree& asset, juce::ZipFile* previousArchive);

/** A deep copy of the project without the assets nothing uses, adding their count and media
    bytes (measured from local files or the previous archive) to stats. The live tree is not
    changed. */
juce::ValueTree copyWithoutUnusedAssets (const juce::ValueTree& project, const juce::File& previousArchive,
                                         SaveCompactionStats& stats);
} // namespace mirelo
