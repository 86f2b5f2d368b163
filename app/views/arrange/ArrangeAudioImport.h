#pragma once

#include "app/project/imports/FileJobResults.h"
#include "app/views/arrange/ArrangeRefs.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace mirelo
{
class ProjectController;

/** The progress the arrange view paints while an audio import stages. */
struct ArrangeImportState
{
    bool running = false;
    int done = 0, total = 0;
    juce::String currentFile;
    juce::int64 generation = 0; ///< the document generation the import was started for
    juce::int64 job = 0;        ///< advanced so that late results of a dropped import are ignored
};

/** What the completion of one import remembers: which job it was, where the clips go. */
struct ArrangeImportCompletion
{
    juce::int64 job = 0;
    std::optional<ArrangeTrackRef> target;
    juce::int64 start = 0;
};

/** What a finished import asks of the view. */
struct ArrangeImportOutcome
{
    bool current = false; ///< false: a stale result, nothing to do
    bool applied = false; ///< clips were placed: refresh
    juce::ValueTree firstClip;
    juce::String message;
};

using ArrangeImportProgress =
    std::function<void (juce::int64 job, int done, int total, const juce::String& name)>;
using ArrangeImportDone = std::function<void (ArrangeImportCompletion, PreparedAudioImportBatch)>;

/** Marks a new job running in state and hands the files to the controller's file-work pool;
    both callbacks run later on the message thread and must hold their receiver weakly. Returns
    the sentence to post ("Preparing 3 WAV stems…"). The caller has checked everything else. */
juce::String startArrangeAudioImport (ProjectController& controller, ArrangeImportState& state,
                                      std::vector<juce::File> files, std::optional<ArrangeTrackRef> target,
                                      juce::int64 startTick, ArrangeImportProgress onProgress,
                                      ArrangeImportDone onDone);

/** Takes the progress of the current job; false for an older one. */
bool applyArrangeImportProgress (ArrangeImportState& state, juce::int64 job, int done, int total,
                                 const juce::String& name);

/** Applies a staged batch that still belongs to the current job and document as one
    "Import audio" step. */
ArrangeImportOutcome applyArrangeImportResult (ProjectController& controller, ArrangeImportState& state,
                                               const ArrangeImportCompletion& completion,
                                               PreparedAudioImportBatch batch);
} // namespace mirelo
