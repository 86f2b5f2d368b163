#pragma once

#include "app/project/controller/FileJobResults.h"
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
    juce::int64 generation = 0; ///< the document generation the import started in
    juce::int64 job = 0;        ///< raised per import; results of older numbers are ignored
    int done = 0, total = 0;
    juce::String label; ///< the file being staged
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

/** One arrange view's audio imports: at most one stages at a time on the controller's
    file-work pool; its progress and result are dropped once a newer job started or the
    document was replaced. Message thread. */
class ArrangeAudioImport
{
public:
    explicit ArrangeAudioImport (ProjectController& controller);

    /** Called on the message thread while this object exists and the job is still current. */
    std::function<void()> onProgress;
    std::function<void (ArrangeImportCompletion, PreparedAudioImportBatch)> onResult;

    const ArrangeImportState& getState() const noexcept { return state; }
    bool isRunning() const noexcept { return state.running; }

    /** Marks a new job running and hands the files to the controller; returns the sentence to
        post ("Preparing 3 WAV stems…"). The caller has checked everything else. */
    juce::String start (std::vector<juce::File> files, std::optional<ArrangeTrackRef> target,
                        juce::int64 startTick);

    /** Applies a staged batch that still belongs to the current job and document. */
    ArrangeImportOutcome applyResult (const ArrangeImportCompletion& completion,
                                      PreparedAudioImportBatch batch);

    /** Drops a running import's display when it started in another document; its late
        result is then ignored. Returns whether it did. */
    bool dropIfDocumentChanged();

private:
    void progress (juce::int64 job, int done, int total, const juce::String& name);
    void clearProgress();

    ProjectController& controller;
    ArrangeImportState state;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ArrangeAudioImport)
    JUCE_DECLARE_NON_COPYABLE (ArrangeAudioImport)
};
} // namespace mirelo
