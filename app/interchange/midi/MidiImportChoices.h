#pragma once

#include "app/project/imports/MidiImportTypes.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace mirelo
{
/** What the user chose in the MIDI import dialog. */
struct MidiImportChoices
{
    std::vector<bool> includedStreams;      ///< per stream of the prepared import
    std::vector<juce::String> destinations; ///< per stream: an existing channel id, empty for a new one
    juce::int32 fromBar = 1;                ///< from 1
    juce::int32 toBar = 1;                  ///< inclusive
    bool intoOpenPattern = false;
    bool extendPattern = true;
    bool setProjectTempo = false;
};

/** The streams and tick range that applyImportChoices cuts a prepared import down to. */
struct MidiImportRange
{
    std::vector<bool> includedStreams; ///< empty: every stream; beyond the list: not included
    juce::int64 startTick = 0;         ///< below 0 counts as 0
    juce::int64 endTick = 0;           ///< exclusive; 0 or less: the end of the file
    juce::int64 lengthStep = 0;        ///< the length is rounded up to a multiple; 0 or less: none
};

/** An installed sound pack as the default instrument choice sees it. */
struct MidiSoundPack
{
    juce::String packId;
    juce::String productName;
};
} // namespace mirelo
