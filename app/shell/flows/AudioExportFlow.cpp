/*
 * Carries an audio export from the options dialog through the file chooser and the replace
 * question to a background job and its final report. The steps are asynchronous, so settings,
 * mode, pattern and loop travel by value in the callbacks, which hold the flow weakly and stop if
 * it is gone. A non-null job marks an export as running: startAudioExport sets it and
 * finishAudioExport clears it, also after a cancel. A playlist bounce enters at startAudioExport
 * and takes its result through onBounceFinished instead of the message box.
 */
#include "app/shell/flows/AudioExportFlow.h"

#include "app/project/document/ProjectIds.h"
#include "app/shell/flows/AudioExportText.h"
#include "app/views/clip/SoloExportNotice.h"

namespace mirelo
{
namespace
{
// The chosen position goes unchanged into oggQualityIndex, so reordering this list changes what an
// export asks for.
const juce::StringArray oggQualities { "64 kbps",  "80 kbps",  "96 kbps",  "112 kbps", "128 kbps", "160 kbps",
                                       "192 kbps", "224 kbps", "256 kbps", "320 kbps", "500 kbps" };
// Runs parallel to the labels of the tail box: position 3, "30 seconds", reads 30.0 here. Change
// both together.
constexpr double tailChoices[] = { 1.0, 5.0, 10.0, 30.0 };

// An empty id is refused first, because a child without an id property also reads as an empty
// string and would match. The first child with the id decides: if it is not a PATTERN, the result
// is an invalid tree.
juce::ValueTree findPattern (const juce::ValueTree& project, const juce::String& patternId)
{
    if (patternId.isEmpty())
        return {};
    for (const auto& pattern : project.getChildWithName (ids::PATTERNS))
        if (pattern[ids::id].toString() == patternId)
            return pattern.hasType (ids::PATTERN) ? pattern : juce::ValueTree();
    return {};
}
} // namespace

AudioExportFlow::AudioExportFlow (FlowHost& hostToUse)
    : host (hostToUse)
{
}

AudioExportFlow::~AudioExportFlow()
{
    // The job is asked to stop, and its completion callback then finds the weak reference empty
    // and does nothing.
    if (job != nullptr)
        job->cancel();
}

bool AudioExportFlow::isIdle() const
{
    return host.isIdleForFiles (job != nullptr);
}

// The caller owns the notice and must keep it alive as long as a window shows it.
std::unique_ptr<SoloExportNotice> AudioExportFlow::makeSoloNotice (const juce::String& message,
                                                                   const juce::String& clearedStatus)
{
    auto notice = std::make_unique<SoloExportNotice> (message);
    notice->onClearSolos =
        [weak = juce::WeakReference<AudioExportFlow> (this), notice = notice.get(), clearedStatus]
    {
        if (weak == nullptr)
            return;
        if (weak->host.clearSessionSolos)
            weak->host.clearSessionSolos();
        notice->markSolosCleared();
        notice->getButton().setVisible (false);
        notice->repaint();
        weak->host.status (clearedStatus);
    };
    return notice;
}

void AudioExportFlow::showExportOptions (const juce::String& requestedPatternId)
{
    if (!isIdle())
        return;
    // The requested id is kept apart from the fallback. An explicit request preselects the pattern
    // further down, while the pattern view's selection merely adds it as a choice and leaves Song
    // selected.
    auto patternId = requestedPatternId;
    if (patternId.isEmpty() && host.selectedPatternId)
        patternId = host.selectedPatternId();
    const auto pattern = findPattern (host.controller.getDocument().getTree(), patternId);
    const auto patternLabel = pattern.hasProperty (ids::name) ? pattern[ids::name].toString() : patternId;
    const auto loop = host.exportableLoop ? host.exportableLoop() : std::nullopt;
    const auto lame = host.findLame();
    const bool lameFound = lame.executable.existsAsFile();

    optionsWindow.reset();
    optionsWindow = std::make_unique<juce::AlertWindow> (
        "Export Audio", "Render the SONG arrangement or selected pattern.", juce::MessageBoxIconType::NoIcon,
        host.parent.getComponent());
    auto& window = *optionsWindow;
    juce::StringArray scopes { "Song" };
    // Box ids start at 1 and 0 stands for "not offered". With a loop the ids are Song 1, loop 2,
    // pattern 3; without one the pattern becomes 2. The ids therefore have to travel to
    // optionsClosed with the dialog's result.
    const int loopItem = loop ? 2 : 0;
    if (loop)
        scopes.add ("Loop range");
    const int patternItem = pattern.isValid() ? scopes.size() + 1 : 0;
    if (pattern.isValid())
        scopes.add ("Pattern: " + patternLabel);
    window.addComboBox ("scope", scopes, "Scope");
    window.addComboBox ("format", { "WAV", "FLAC", "Ogg Vorbis", "MP3" }, "Format");
    window.addComboBox ("depth", { "24-bit", "16-bit" }, "PCM depth");
    window.addComboBox ("quality", oggQualities, "Ogg quality");
    window.addComboBox ("mp3", { "320 kbps CBR", "V2 VBR" }, "MP3 quality");
    window.addComboBox ("tail", { "1 second", "5 seconds", "10 seconds", "30 seconds" }, "Tail cap");
    window.addTextBlock (
        "Current-device rate: " + juce::String (host.sampleRate(), 0) +
        " Hz. Export uses a fixed 512-sample offline block and stops after 0.5 seconds below "
        "-90 dBFS.\nMP3: " +
        (lameFound ? lame.describeSource() + " — " + lame.executable.getFullPathName()
                   : juce::String ("unavailable; locate lame.exe in Settings > Export.")));
    window.addButton ("Export", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    soloNotice.reset();
    if (host.soloedStripIds && !host.soloedStripIds().isEmpty())
    {
        soloNotice = makeSoloNotice ("Session solo active: only soloed tracks will be audible.",
                                     "Session solos cleared for export.");
        // The alert window does not take ownership of a custom component, which is why soloNotice
        // keeps it.
        window.addCustomComponent (soloNotice.get());
    }

    auto* scope = window.getComboBoxComponent ("scope");
    auto* format = window.getComboBoxComponent ("format");
    auto* depth = window.getComboBoxComponent ("depth");
    auto* quality = window.getComboBoxComponent ("quality");
    auto* mp3 = window.getComboBoxComponent ("mp3");
    auto* tail = window.getComboBoxComponent ("tail");
    scope->setSelectedId (requestedPatternId.isNotEmpty() && patternItem != 0 ? patternItem : 1,
                          juce::dontSendNotification);
    format->setSelectedId (1, juce::dontSendNotification);
    // Item 4 is MP3, which cannot be picked without a LAME executable.
    format->setItemEnabled (4, lameFound);
    depth->setSelectedId (1, juce::dontSendNotification);
    // Id 7 is the seventh entry, "192 kbps", which optionsClosed later reads as index 6.
    quality->setSelectedId (7, juce::dontSendNotification);
    mp3->setSelectedId (1, juce::dontSendNotification);
    tail->setSelectedId (4, juce::dontSendNotification);
    // The raw pointers are to boxes owned by the same window as this callback. PCM depth applies
    // to WAV and FLAC, and the two quality boxes each to their own format.
    format->onChange = [format, depth, quality, mp3]
    {
        const auto id = format->getSelectedId();
        depth->setEnabled (id == 1 || id == 2);
        quality->setEnabled (id == 3);
        mp3->setEnabled (id == 4);
    };
    // A loop range has no use for the tail choice. The test for 0 keeps the box enabled when no
    // loop is offered. A disabled box keeps its selection, and optionsClosed still reads it.
    scope->onChange = [scope, tail, loopItem]
    { tail->setEnabled (loopItem == 0 || scope->getSelectedId() != loopItem); };
    // The selections above were made without notification, so the handlers run once by hand to set
    // the initial enabled states.
    format->onChange();
    scope->onChange();

    // The last argument is false because optionsWindow owns the window; letting the modal manager
    // delete it as well would free it twice.
    window.enterModalState (true,
                            juce::ModalCallbackFunction::create (
                                [weak = juce::WeakReference<AudioExportFlow> (this), patternId, patternLabel,
                                 loop, loopItem, patternItem] (int result)
                                {
                                    if (weak != nullptr)
                                        weak->optionsClosed (result, patternId, patternLabel, loop, loopItem,
                                                             patternItem);
                                }),
                            false);
}

void AudioExportFlow::optionsClosed (int result, const juce::String& patternId,
                                     const juce::String& patternLabel, std::optional<LoopRangeTicks> loop,
                                     int loopItem, int patternItem)
{
    if (optionsWindow == nullptr)
        return;
    // Stays false on Cancel, so a dismissed dialog still passes through the clean-up below but
    // opens no chooser.
    bool valid = false;
    AudioExportSettings settings;
    auto mode = PlaybackMode::SONG;
    juce::String displayName;
    std::optional<LoopRangeTicks> range;
    if (result == 1)
    {
        auto& window = *optionsWindow;
        const auto scope = window.getComboBoxComponent ("scope")->getSelectedId();
        const auto title = host.controller.getProjectTitle();
        valid = true;
        // The ids are compared with 0 as well, because a box without a selection reports 0, which
        // would otherwise match a scope that was not offered.
        if (scope == patternItem && patternItem != 0 && patternId.isNotEmpty())
        {
            mode = PlaybackMode::PAT;
            displayName = patternLabel;
        }
        else if (scope == loopItem && loopItem != 0)
        {
            range = loop;
            displayName = title + " Loop";
        }
        else if (scope == 1)
            displayName = title;
        else
            valid = false;

        const auto formatId = window.getComboBoxComponent ("format")->getSelectedId();
        // Box ids 1 to 4 become formats 0 to 3, so MP3 with id 4 gives 3. Anything else falls back
        // to 0, WAV.
        settings.format = formatId >= 2 && formatId <= 4 ? formatId - 1 : 0;
        settings.bitsPerSample = window.getComboBoxComponent ("depth")->getSelectedId() == 2 ? 16 : 24;
        settings.floatingPoint = false;
        settings.oggQualityIndex = window.getComboBoxComponent ("quality")->getSelectedItemIndex();
        settings.mp3Mode = window.getComboBoxComponent ("mp3")->getSelectedId() == 2 ? 1 : 0;
        const auto tailIndex = window.getComboBoxComponent ("tail")->getSelectedItemIndex();
        // An empty selection gives index -1, which must not reach tailChoices.
        if (tailIndex >= 0 && tailIndex < 4)
            settings.tailCapSeconds = tailChoices[tailIndex];
        else
            valid = false;
    }
    // The boxes have been read by now. The window goes before the notice because it refers to the
    // notice without owning it, and both are gone before the file chooser opens.
    optionsWindow.reset();
    soloNotice.reset();
    if (valid)
        chooseExportDestination (settings, mode, mode == PlaybackMode::PAT ? patternId : juce::String(),
                                 displayName, range);
}

void AudioExportFlow::chooseExportDestination (const AudioExportSettings& settings, PlaybackMode mode,
                                               const juce::String& patternId, const juce::String& displayName,
                                               std::optional<LoopRangeTicks> loop)
{
    const auto folder = host.startFolder();
    FileChooserRequest request;
    request.title = "Export " + exportFormatName (settings.format);
    request.start = proposedExportFile (folder, displayName, mode, settings.format);
    request.patterns = "*" + exportFormatExtension (settings.format);
    request.saving = true;
    // The chooser's own overwrite warning is off because the question is asked below, about the
    // path withExportExtension returns. That is the file the export is started with.
    request.warnOverwrite = false;
    host.dialogs().chooseFile (request,
                               [weak = juce::WeakReference<AudioExportFlow> (this), settings, mode, patternId,
                                displayName, loop] (juce::File chosen)
                               {
                                   // An empty file means the chooser was dismissed.
                                   if (weak == nullptr || chosen == juce::File())
                                       return;
                                   const auto destination = withExportExtension (chosen, settings.format);
                                   weak->host.confirmReplace (
                                       destination, "Replace audio file?",
                                       "This export already exists:\n" + destination.getFullPathName() +
                                           "\n\nReplace it only after the new render completes?",
                                       [weak, destination, settings, mode, patternId, displayName, loop]
                                       {
                                           // The answer comes later than the chooser's result, so
                                           // the flow is checked once more.
                                           if (weak != nullptr)
                                               weak->startAudioExport (destination, settings, mode, patternId,
                                                                       displayName, false, loop);
                                       },
                                       nullptr);
                               });
}

// Called when a start is refused. A refused bounce must give up its callback, or the next ordinary
// export would deliver its result there. A refused ordinary export leaves the callback alone,
// since it may belong to a bounce that is still running.
void AudioExportFlow::dropPendingBounce (bool playlistBounce)
{
    if (playlistBounce)
        onBounceFinished = nullptr;
}

void AudioExportFlow::startAudioExport (const juce::File& destination, const AudioExportSettings& settings,
                                        PlaybackMode mode, const juce::String& patternId,
                                        const juce::String& displayName, bool playlistBounce,
                                        std::optional<LoopRangeTicks> loop)
{
    if (job != nullptr || host.isRecording())
    {
        dropPendingBounce (playlistBounce);
        return;
    }

    // The order matters: the device pool is synced, plugin states are captured, and the document
    // is copied after that.
    host.syncDevicePool();
    const auto capture = host.devices.captureStates();
    // Comes before the failure check, so the project counts as changed even if some states were
    // applied and the export is then refused.
    if (capture.applied > 0)
        host.controller.markChanged();
    if (capture.failures > 0)
    {
        dropPendingBounce (playlistBounce);
        host.warn ("Export failed", "Could not freeze the current plugin state:\n" + capture.message);
        return;
    }

    AudioExportRequest request;
    // A deep copy, so edits made to the project during the render do not reach the request.
    request.document = host.controller.getDocument().getTree().createCopy();
    request.projectFile = host.controller.getCurrentFile().getFullPathName();
    request.documentIdentity = host.controller.getGeneration();
    request.sampleRate = host.sampleRate();
    request.destination = destination;
    request.settings = settings;
    request.mode = mode;
    request.patternId = patternId;
    request.loopRange = loop;
    if (host.soloedStripIds)
        request.soloStripIds = host.soloedStripIds();
    // Format 3 is MP3. The executable is looked up again here instead of being carried over from
    // the dialog.
    if (settings.format == 3)
        request.lameExecutable = host.findLame().executable;
    request.preMaster = playlistBounce;

    juce::String error;
    auto prepared = AudioExportJob::prepare (std::move (request), host.pluginHost, host.devices, error);
    // Neither window nor timer exists yet, so a failed preparation needs no more than the dropped
    // bounce and the warning.
    if (prepared == nullptr)
    {
        dropPendingBounce (playlistBounce);
        host.warn ("Export failed", error);
        return;
    }
    progress = 0.0;
    job = prepared;

    const auto scope = loop                        ? "Loop range: " + displayName
                       : mode == PlaybackMode::PAT ? "Pattern: " + displayName
                                                   : juce::String ("Song");
    const auto text = scope + "  |  " + exportFormatName (settings.format) + "  |  " +
                      juce::String (host.sampleRate(), 0) + " Hz\n" + destination.getFullPathName();
    progressWindow = std::make_unique<juce::AlertWindow> (
        "Exporting Audio", text, juce::MessageBoxIconType::NoIcon, host.parent.getComponent());
    // The bar keeps a reference to the progress member and redraws from it, so timerTick just has
    // to write the number.
    progressWindow->addProgressBarComponent (progress);
    progressWindow->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    progressWindow->enterModalState (true,
                                     juce::ModalCallbackFunction::create (
                                         [weak = juce::WeakReference<AudioExportFlow> (this)] (int result)
                                         {
                                             if (weak != nullptr)
                                                 weak->progressClosed (result);
                                         }),
                                     false);

    startTimerHz (30);
    job->start (
        [weak = juce::WeakReference<AudioExportFlow> (this)] (AudioFileExportResult result)
        {
            if (weak != nullptr)
                weak->finishAudioExport (result);
        });
    host.changeCommandStates();
}

// Cancel and Escape give 0, while finishAudioExport closes the window with 1. A cancel leaves the
// job in place until its result arrives, so a new export is refused until then.
void AudioExportFlow::progressClosed (int result)
{
    if (result == 0 && job != nullptr && job->hasStarted() && !job->hasFinished())
    {
        job->cancel();
        host.status ("Cancelling audio export...");
    }
    progressWindow.reset();
}

void AudioExportFlow::timerTick()
{
    if (job != nullptr)
        progress = job->progress.load();
}

void AudioExportFlow::finishAudioExport (const AudioFileExportResult& result)
{
    if (progressWindow != nullptr)
    {
        progress = 1.0;
        if (progressWindow->isCurrentlyModal (false))
        {
            // Result 1 closes the window through its callback without cancelling.
            progressWindow->exitModalState (1);
            // The modal callback that frees the window runs later, so it is hidden at once.
            progressWindow->setVisible (false);
        }
        else
            progressWindow.reset();
    }
    // Released before the result is passed on, so a bounce handler or the command update already
    // sees the flow without a running export.
    job.reset();
    stopTimer();
    host.changeCommandStates();

    // A bounce receives cancelled and failed results too, and no message is shown here. The
    // callback is moved out and cleared before the call, so the handler can set a new one without
    // it being wiped afterwards.
    if (onBounceFinished)
    {
        auto bounce = std::move (onBounceFinished);
        onBounceFinished = nullptr;
        bounce (result);
        return;
    }
    // Tested before ok, so that a cancel ends in a status line and not in a failure warning.
    if (result.cancelled)
    {
        host.status ("Audio export cancelled. The destination was not changed.");
        return;
    }
    if (!result.ok)
    {
        host.warn ("Export failed", result.message + "\n\nThe destination was not changed.");
        return;
    }
    const auto report = describeExport (result);
    host.status (report.status);
    host.dialogs().showMessageBox (host.parent.getComponent(),
                                   report.attention ? ProjectDialogs::Icon::warning
                                                    : ProjectDialogs::Icon::information,
                                   "Export complete", report.text, { "OK" }, nullptr);
}
} // namespace mirelo
