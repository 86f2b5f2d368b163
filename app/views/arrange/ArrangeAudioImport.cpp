/*
 * Runs the view's side of an audio import in three stages that share one ArrangeImportState. The
 * start call marks a job running and queues the files, progress calls update the counters, and the
 * result call ends the job and places the clips. The job number ties late callbacks to the import
 * that started them, while the document generation detects a project that changed in between.
 */
#include "app/views/arrange/ArrangeAudioImport.h"

#include "app/interchange/controller/ProjectController.h"

namespace mirelo
{
namespace
{
// Leaves job and generation alone: the next start must still count job upwards, or an old callback
// could match a new import.
void clearProgress (ArrangeImportState& state)
{
    state.running = false;
    state.done = 0;
    state.total = 0;
    state.currentFile = {};
}
} // namespace

juce::String startArrangeAudioImport (ProjectController& controller, ArrangeImportState& state,
                                      std::vector<juce::File> files, std::optional<ArrangeTrackRef> target,
                                      juce::int64 startTick, ArrangeImportProgress onProgress,
                                      ArrangeImportDone onDone)
{
    jassert (!files.empty());
    state.running = true;
    state.generation = controller.getGeneration();
    // Must happen before the completion is built below, since both callbacks carry this number and
    // are compared with state.job later.
    ++state.job;
    state.done = 0;
    state.total = static_cast<int> (files.size());
    // Reads the first name while files still holds its entries; the vector is moved into the
    // controller call further down.
    state.currentFile = files.empty() ? juce::String() : files.front().getFileName();

    const ArrangeImportCompletion completion { state.job, std::move (target), startTick };
    controller.prepareAudioImportAsync (
        std::move (files),
        [onProgress = std::move (onProgress), job = completion.job] (int done, int total,
                                                                     const juce::String& name)
        {
            if (onProgress)
                onProgress (job, done, total, name);
        },
        [onDone = std::move (onDone), completion] (PreparedAudioImportBatch batch)
        {
            if (onDone)
                onDone (completion, std::move (batch));
        });

    // Counts from state.total because files has been moved from by now.
    return "Preparing " + juce::String (state.total) +
           (state.total == 1 ? juce::String (juce::CharPointer_UTF8 (" WAV\xe2\x80\xa6"))
                             : juce::String (juce::CharPointer_UTF8 (" WAV stems\xe2\x80\xa6")));
}

bool applyArrangeImportProgress (ArrangeImportState& state, juce::int64 job, int done, int total,
                                 const juce::String& name)
{
    // Progress that arrives after the result is dropped too, because the result has cleared
    // running.
    if (job != state.job || !state.running)
        return false;
    state.done = done;
    state.total = total;
    state.currentFile = name;
    return true;
}

ArrangeImportOutcome applyArrangeImportResult (ProjectController& controller, ArrangeImportState& state,
                                               const ArrangeImportCompletion& completion,
                                               PreparedAudioImportBatch batch)
{
    ArrangeImportOutcome outcome;
    // One result per job: a second delivery finds the job no longer running.
    if (completion.job != state.job || !state.running)
        return outcome;
    // Set before the checks that follow, so a cancelled or failed import still counts as current
    // and its message reaches the user, unlike a stale delivery.
    outcome.current = true;
    clearProgress (state);

    auto& document = controller.getDocument();
    const auto generation = controller.getGeneration();
    // The batch was prepared for a particular document generation; after a change its target and
    // positions may no longer fit, so nothing is placed.
    if (batch.generation != generation)
    {
        outcome.message = "Audio import cancelled because the project changed.";
        return outcome;
    }
    if (batch.error.isNotEmpty())
    {
        outcome.message = "Audio import failed: " + batch.error;
        return outcome;
    }
    // Stays invalid when the import was started without a target track, and importAudio receives
    // it that way.
    juce::ValueTree track;
    if (completion.target)
    {
        // The reference is resolved again here, as the track may have gone while the files were
        // being prepared.
        track = completion.target->resolve (document.getTree(), generation);
        if (!track.isValid())
        {
            outcome.message = "Audio import cancelled because the target track changed.";
            return outcome;
        }
    }

    AudioImportResult result;
    document.importAudio (result, batch.files, track, completion.start, "Import audio");
    if (!result.applied)
    {
        outcome.message = "Audio import failed: " + result.error;
        return outcome;
    }
    outcome.applied = true;
    // An import can be applied with no clips created; firstClip then stays an invalid tree.
    const auto n = static_cast<int> (result.createdClips.size());
    if (n > 0)
        outcome.firstClip = result.createdClips.front();
    if (result.memoryWarning)
        outcome.message = juce::String (juce::CharPointer_UTF8 (
            "Audio imported \xe2\x80\x94 decoded timeline memory is above 75% of 1 GiB."));
    else
        outcome.message = "Imported " + juce::String (n) + (n == 1 ? " audio clip." : " aligned stems.");
    return outcome;
}
} // namespace mirelo
