/*
 * Renders a pattern to a temporary WAV and brings it back into the project as an audio clip.
 * Control runs from the options window to optionsClosed, through the shared audio export to
 * finishPatternPlaylistBounce, and through the controller's import preparation to place. One
 * shared record carries the file, position and project generation; it sits in pending during the
 * render and is then held by the import callback. The document is edited only in place, after the
 * generation has been compared once more.
 */
#include "app/shell/flows/PatternBounceFlow.h"

#include "app/project/document/ProjectIds.h"
#include "app/views/clip/SoloExportNotice.h"

#include <cmath>

namespace mirelo
{
juce::String bounceWarningText (float peak, bool tailCapReached)
{
    // A peak of exactly 1.0 is full scale and doesn't count as clipped.
    const bool clipped = peak > 1.0f;
    if (!clipped && !tailCapReached)
        return {};
    juce::String text = "The bounce was added to the playlist.";
    if (clipped)
        text << "\n\nClipped: +" << juce::String (20.0 * std::log10 (static_cast<double> (peak)), 1)
             << " dB. Lower the contributing mixer levels.";
    if (tailCapReached)
        text << "\n\nThe signal was still audible at the 30-second tail cap.";
    return text;
}

PatternBounceFlow::PatternBounceFlow (FlowHost& hostToUse, AudioExportFlow& exportFlow)
    : host (hostToUse)
    , exports (exportFlow)
{
}

PatternBounceFlow::~PatternBounceFlow() = default;

void PatternBounceFlow::showPatternPlaylistBounceOptions (const juce::String& patternId,
                                                          juce::int64 requestedTick)
{
    // Returns without a message while a file job, an export, an earlier bounce or a recording is
    // in progress.
    if (host.fileJobRunning || exports.isExporting() || pending != nullptr || host.isRecording())
        return;
    juce::ValueTree pattern;
    for (const auto& child : host.controller.getDocument().getTree().getChildWithName (ids::PATTERNS))
        if (child.hasType (ids::PATTERN) && child[ids::id].toString() == patternId)
            pattern = child;
    if (!pattern.isValid())
    {
        host.status ("The pattern is no longer available to bounce.");
        return;
    }
    const auto label = pattern.hasProperty (ids::name) ? pattern[ids::name].toString() : patternId;
    // Negative requests are clamped to the start of the playlist.
    const auto tick = requestedTick < 1 ? juce::int64 (0) : requestedTick;

    optionsWindow = std::make_unique<juce::AlertWindow> (
        "Bounce to Playlist",
        "Render " + label + " to a new audio track at tick " + juce::String (tick) + ".",
        juce::MessageBoxIconType::NoIcon, host.parent.getComponent());
    optionsWindow->addTextBlock (
        "Internal bounce is a 32-bit float WAV including the measured tail. Channel, bus, "
        "send, mute, and insert processing is printed before the Master strip; Master "
        "processing remains live on playback.");
    optionsWindow->addButton ("Bounce", 1, juce::KeyPress (juce::KeyPress::returnKey));
    optionsWindow->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // An AlertWindow doesn't own its custom components, so the notice lives in a member beside the
    // window. It is built only when some strip is soloed.
    soloNotice.reset();
    if (host.soloedStripIds && !host.soloedStripIds().isEmpty())
    {
        soloNotice =
            exports.makeSoloNotice ("Session solo active: this bounce will permanently include only soloed "
                                    "tracks.",
                                    "Session solos cleared for bounce.");
        optionsWindow->addCustomComponent (soloNotice.get());
    }
    // The final false stops JUCE from deleting the window on dismissal, because optionsWindow owns
    // it. The generation is captured now, so a project change while the window is open can be
    // noticed.
    optionsWindow->enterModalState (
        true,
        juce::ModalCallbackFunction::create (
            [weak = juce::WeakReference<PatternBounceFlow> (this),
             generation = host.controller.getGeneration(), patternId, label, tick] (int result)
            {
                if (weak != nullptr)
                    weak->optionsClosed (result, generation, patternId, label, tick);
            }),
        false);
}

void PatternBounceFlow::optionsClosed (int result, juce::int64 generation, const juce::String& patternId,
                                       const juce::String& label, juce::int64 tick)
{
    if (optionsWindow == nullptr)
        return;
    // The window goes before the notice it displays. Both are released whatever the answer was.
    optionsWindow.reset();
    soloNotice.reset();
    // Only the Bounce button returns 1; Cancel and Escape return 0.
    if (result != 1 || generation != host.controller.getGeneration())
        return;

    pending = std::make_shared<PendingPlaylistBounce>();
    // A TemporaryFile deletes its file when destroyed, so the WAV exists only as long as something
    // holds this record.
    pending->file = std::make_unique<juce::TemporaryFile> (".wav");
    pending->patternId = patternId;
    pending->label = label;
    pending->tick = tick;
    pending->generation = generation;

    AudioExportSettings settings;
    settings.format = 0;
    settings.bitsPerSample = 32;
    // Float samples can hold values beyond 1.0, so a peak over full scale is still stored in the
    // WAV.
    settings.floatingPoint = true;
    settings.oggQualityIndex = 6;
    settings.mp3Mode = 0;
    // The warning texts name this cap as 30 seconds and must change together with it.
    settings.tailCapSeconds = 30.0;
    // Installed before the export starts, so that even an early finish reaches this flow.
    exports.onBounceFinished =
        [weak = juce::WeakReference<PatternBounceFlow> (this)] (const AudioFileExportResult& r)
    {
        if (weak != nullptr)
            weak->finishPatternPlaylistBounce (r);
    };
    exports.startAudioExport (pending->file->getFile(), settings, PlaybackMode::PAT, patternId, label, true,
                              std::nullopt);
    // If the export did not start, no result will come to clear pending, and it would block every
    // later bounce.
    if (!exports.isExporting())
        pending.reset();
}

void PatternBounceFlow::finishPatternPlaylistBounce (const AudioFileExportResult& result)
{
    // The record is taken out first, so each way out leaves no bounce pending and a second result
    // for the same bounce is ignored.
    auto bounce = std::move (pending);
    pending = nullptr;
    if (bounce == nullptr)
        return;
    if (result.cancelled)
    {
        host.status ("Pattern bounce cancelled. The project was not changed.");
        return;
    }
    if (!result.ok)
    {
        host.warn ("Pattern bounce failed", result.message + "\n\nThe project was not changed.");
        return;
    }
    bounce->peak = result.peak;
    bounce->tailCapReached = result.tailCapReached;
    host.status ("Preparing bounced audio for the project...");
    // The callback's copy of the record keeps the temporary WAV on disk until the import has
    // finished with it.
    host.controller.prepareAudioImportAsync (
        { bounce->file->getFile() }, nullptr,
        [weak = juce::WeakReference<PatternBounceFlow> (this), bounce] (PreparedAudioImportBatch batch)
        {
            if (weak != nullptr)
                weak->place (bounce, std::move (batch));
        });
}

void PatternBounceFlow::place (const std::shared_ptr<PendingPlaylistBounce>& bounce,
                               PreparedAudioImportBatch batch)
{
    const auto generation = host.controller.getGeneration();
    // The project must match both the state in which the options were opened and the one the audio
    // was prepared for; otherwise the tick could refer to a different arrangement.
    if (generation != bounce->generation || generation != batch.generation)
    {
        host.status ("Pattern bounce cancelled because the project changed.");
        return;
    }
    if (batch.error.isNotEmpty())
    {
        host.status ("Pattern bounce import failed: " + batch.error);
        return;
    }
    if (batch.files.size() != 1)
    {
        host.status ("Pattern bounce import failed: the rendered WAV was not staged.");
        return;
    }
    // Replaces the name taken from the temporary file with the pattern's label.
    batch.files[0].displayName = bounce->label;
    AudioImportResult imported;
    host.controller.getDocument().importAudio (imported, batch.files, {}, bounce->tick,
                                               "Bounce pattern to playlist");
    if (!imported.applied)
    {
        host.status ("Pattern bounce import failed: " + imported.error);
        return;
    }
    // Reports only the first clip, which is enough because exactly one file was imported.
    if (onClipPlaced && !imported.createdClips.empty())
        onClipPlaced (imported.createdClips.front());

    const bool clipped = bounce->peak > 1.0f;
    host.status ("Bounced " + bounce->label + " to a new audio track." +
                 (imported.memoryWarning ? " Decoded audio memory is above 75% of 1 GiB." : "") +
                 (bounce->tailCapReached ? " Tail cap reached." : "") +
                 (clipped ? " The internal WAV clipped." : ""));
    // The clip is already placed at this point, so the warning informs but undoes nothing.
    if (const auto warning = bounceWarningText (bounce->peak, bounce->tailCapReached); warning.isNotEmpty())
        host.warn ("Pattern bounce warning", warning);
}
} // namespace mirelo
