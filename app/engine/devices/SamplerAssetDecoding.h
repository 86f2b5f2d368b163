#pragma once

#include "app/project/wav/DecodedSample.h"

#include <juce_data_structures/juce_data_structures.h>

namespace mirelo
{
/** Decodes the WAV behind a sampler's asset: the asset's bytes come from resolveAssetSource (the
    local copy, or the entry of mediaSourceArchive: the archive the document's embedded media are
    read from, which after an autosave restore is not the project's own file) and are decoded whole, within
   the sampler's limits. On failure out is empty and error holds the sentence. Any thread, on a tree nobody
    changes meanwhile. */
bool decodeSamplerAsset (const juce::ValueTree& project, const juce::File& mediaSourceArchive,
                         const juce::String& assetId, DecodedSample& out, juce::String& error);
} // namespace mirelo
