#pragma once

#include "app/shell/flows/FlowHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirelo
{
class SoloExportNotice;

/** The audio export as the user drives it: the options dialog, the destination with its replace
    question, the freezing of plug-in state, the background render with its progress window and
    Cancel button, and the report with the measured peak. Message thread. */
class AudioExportFlow : private juce::Timer
{
public:
    explicit AudioExportFlow (FlowHost& host);
    ~AudioExportFlow() override;

    /** No file flow, export or recording in progress. */
    bool isIdle() const;

    /** Opens the options dialog for the song, the loop range or a pattern (empty: the one the
        pattern view has selected). Nothing happens while busy. */
    void showExportOptions (const juce::String& patternId);

    void chooseExportDestination (const AudioExportSettings& settings, PlaybackMode mode,
                                  const juce::String& patternId, const juce::String& displayName,
                                  std::optional<LoopRangeTicks> loop);

    /** The render into destination; a playlist bounce renders without the Master strip and hands
        the result to onBounceFinished. */
    void startAudioExport (const juce::File& destination, const AudioExportSettings& settings,
                           PlaybackMode mode, const juce::String& patternId, const juce::String& displayName,
                           bool playlistBounce, std::optional<LoopRangeTicks> loop);

    void finishAudioExport (const AudioFileExportResult& result);

    /** The progress bar follows the running job; called thirty times a second while it runs. */
    void timerTick();

    bool isExporting() const noexcept { return job != nullptr; }
    juce::AlertWindow* getOptionsWindow() const noexcept { return optionsWindow.get(); }
    juce::AlertWindow* getProgressWindow() const noexcept { return progressWindow.get(); }
    SoloExportNotice* getSoloNotice() const noexcept { return soloNotice.get(); }
    double getProgress() const noexcept { return progress; }

    /** Set by a pending playlist bounce; taken (and cleared) by the export's result. */
    std::function<void (const AudioFileExportResult&)> onBounceFinished;

    /** The notice shown while session solos are active; its button clears them. */
    std::unique_ptr<SoloExportNotice> makeSoloNotice (const juce::String& message,
                                                      const juce::String& clearedStatus);

private:
    void optionsClosed (int result, const juce::String& patternId, const juce::String& patternLabel,
                        std::optional<LoopRangeTicks> loop, int loopItem, int patternItem);
    void progressClosed (int result);
    void dropPendingBounce (bool playlistBounce);
    void timerCallback() override { timerTick(); }

    FlowHost& host;
    std::unique_ptr<juce::AlertWindow> optionsWindow;
    std::unique_ptr<SoloExportNotice> soloNotice;
    std::unique_ptr<juce::AlertWindow> progressWindow;
    std::shared_ptr<AudioExportJob> job;
    double progress = 0.0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioExportFlow)
};
} // namespace mirelo
