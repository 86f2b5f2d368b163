#pragma once

#include "app/shell/flows/AudioExportFlow.h"

namespace mirelo
{
/** The warning after a bounce that clipped or reached the tail cap; empty when neither. */
juce::String bounceWarningText (float peak, bool tailCapReached);

/** Renders a pattern into an internal WAV through the audio export and places it as a clip on a
    new arrangement track, as one undo step. Message thread. */
class PatternBounceFlow
{
public:
    struct PendingPlaylistBounce
    {
        std::unique_ptr<juce::TemporaryFile> file;
        juce::String patternId, label;
        juce::int64 tick = 0;
        juce::int64 generation = 0;
        float peak = 0.0f;
        bool tailCapReached = false;
    };

    PatternBounceFlow (FlowHost& host, AudioExportFlow& exports);
    ~PatternBounceFlow();

    void showPatternPlaylistBounceOptions (const juce::String& patternId, juce::int64 tick);
    void finishPatternPlaylistBounce (const AudioFileExportResult& result);

    bool isPending() const noexcept { return pending != nullptr; }
    juce::AlertWindow* getOptionsWindow() const noexcept { return optionsWindow.get(); }

    /** The bounced clip, once placed (the arrange view selects it). */
    std::function<void (const juce::ValueTree&)> onClipPlaced;

private:
    void optionsClosed (int result, juce::int64 generation, const juce::String& patternId,
                        const juce::String& label, juce::int64 tick);
    void place (const std::shared_ptr<PendingPlaylistBounce>& bounce, PreparedAudioImportBatch batch);

    FlowHost& host;
    AudioExportFlow& exports;
    std::unique_ptr<juce::AlertWindow> optionsWindow;
    std::unique_ptr<SoloExportNotice> soloNotice;
    std::shared_ptr<PendingPlaylistBounce> pending;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PatternBounceFlow)
};
} // namespace mirelo
