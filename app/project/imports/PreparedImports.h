#pragma once

#include "app/project/imports/MidiImportTypes.h"
#include "app/project/media/StagedWavFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace mirelo
{
/** What ProjectDocument::importAudio did. */
struct AudioImportResult
{
    bool applied = false;
    int assetsAdded = 0;
    int tracksAdded = 0;
    juce::int64 timelineBytes = 0;             ///< estimated decoded audio of the timeline after the import
    bool memoryWarning = false;                ///< timelineBytes is at least 768 MiB
    juce::String error;                        ///< the refusal sentence; empty on success
    std::vector<juce::ValueTree> createdClips; ///< one audio ITEM per staged file, in import order
};

/** Where a prepared MIDI import lands. */
struct MidiImportDestination
{
    juce::String patternId;       ///< empty: a new pattern
    juce::StringArray channelIds; ///< per stream by position; missing or empty: a new channel
    juce::int64 startTick = 0;    ///< added to every note and controller tick
    bool extendPattern = false;   ///< lengthen an existing pattern the import runs past
};
} // namespace mirelo
