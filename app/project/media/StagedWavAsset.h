#pragma once

#include "app/project/media/StagedWavFile.h"

#include <juce_data_structures/juce_data_structures.h>

namespace mirelo
{
/** "asset-" and the first 16 digits of the lower-cased digest, followed by "-2", "-3" and so on
    while an ASSET child of assets already carries that id. */
juce::String makeUniqueAssetId (const juce::ValueTree& assets, const juce::String& digest);

/** A new ASSET (not yet in any document) describing the staged file under id, with one embedded
    SOURCE at "audio/<id>.wav" whose bytes the archive writer takes from the staged file. */
juce::ValueTree makeAssetFromStagedWav (const juce::String& id, const StagedWavFile& staged);
} // namespace mirelo
