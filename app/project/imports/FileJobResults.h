#pragma once

#include "app/project/imports/DawProjectReports.h"
#include "app/project/imports/MidiImportTypes.h"
#include "app/project/media/AudioImportStagingLease.h"
#include "app/project/media/StagedWavFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

namespace mirelo
{
/** WAV files staged for an audio import, all or none: on failure files is empty. */
struct PreparedAudioImportBatch
{
    juce::int64 generation = 0;       ///< the controller's generation when the import started
    std::vector<StagedWavFile> files; ///< in the order staged
    juce::String error;
};

/** A DAWproject file read into a project tree, with its media in a session folder of its own
    that becomes the project's staging folder when the import is installed. */
struct PreparedDawProjectImportBatch
{
    juce::int64 generation = 0;
    std::shared_ptr<AudioImportStagingLease> lease;
    juce::String error;
    juce::ValueTree project; ///< filled by the importer
    dawproject::ImportReport report;
};

/** A Standard MIDI File parsed for the import dialog. */
struct PreparedMidiImportBatch
{
    juce::int64 generation = 0;
    PreparedMidiImport parsed;
    juce::String error;
};

/** Progress of a background job: items done of total, and what is being worked on. */
using FileJobProgress = std::function<void (int done, int total, const juce::String& text)>;
} // namespace mirelo
