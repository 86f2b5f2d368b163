#pragma once

#include "app/interchange/midi/MidiExportDialog.h"
#include "app/interchange/midi/MidiFileInterop.h"
#include "app/interchange/midi/MidiImportDialog.h"
#include "app/shell/flows/FlowHost.h"

namespace mirelo
{
/** Standard MIDI File export and import as the user drives them: the dialogs with their
    defaults, the choosers, the replace question, the background jobs and every report. The
    file-job flag stays set from the first dialog to the end of the flow. Message thread. */
class MidiFileFlows
{
public:
    /** exporting tells whether an audio export runs, which keeps these flows closed. */
    MidiFileFlows (FlowHost& host, std::function<bool()> exporting);
    ~MidiFileFlows();

    void showMidiExportOptions (bool preferPattern, bool preferSong);
    void chooseMidiExportDestination (bool song, const juce::String& patternId,
                                      const juce::String& suggestedName, const MidiExportOptions& options);
    void startMidiExport (bool song, const juce::String& patternId, const juce::File& destination,
                          const MidiExportOptions& options);

    void showMidiImportChooser (bool intoOpenPattern);
    /** The caller has set the file-job flag. */
    void startMidiImport (const juce::File& source);
    void showMidiImportDialog (const PreparedMidiImport& prepared, const juce::String& fileName,
                               juce::int64 generation);
    void finishMidiImport (const MidiImportChoices& choices, juce::int64 generation);

    /** The first file named ".mid" or ".midi" (any case) among dropped files, or none. */
    static juce::File firstMidiFile (const juce::StringArray& paths);

    /** Imports the first MIDI file among dropped files when idle; true when it started. */
    bool importDroppedFiles (const juce::StringArray& paths);

    MidiExportDialog* getExportDialog() const noexcept { return exportDialog.get(); }
    MidiImportDialog* getImportDialog() const noexcept { return importDialog.get(); }

private:
    bool isIdle() const;
    juce::ValueTree selectedPattern() const;
    void closeExportDialog (bool endFlow);
    void closeImportDialog();

    FlowHost& host;
    std::function<bool()> exporting;
    std::unique_ptr<MidiExportDialog> exportDialog;
    std::unique_ptr<MidiImportDialog> importDialog;
    std::shared_ptr<PreparedMidiImport> prepared;
    bool intoOpenPatternPreferred = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiFileFlows)
};
} // namespace mirelo
