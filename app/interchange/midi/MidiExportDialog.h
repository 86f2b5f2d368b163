#pragma once

#include "app/interchange/midi/MidiDialogBase.h"

#include <functional>

namespace mirelo
{
/** What the export dialog can offer. */
struct MidiExportContext
{
    juce::String patternName; ///< empty: only the song can be exported
    juce::int32 barCount = 0;
    juce::int32 selectedNoteCount = 0;
    juce::int32 initialScope = 0;
};

/** What the user chose in the export dialog. */
struct MidiExportChoices
{
    juce::int32 scope = 0; ///< 0 song, 1 pattern, 2 bars of the pattern, 3 selected notes
    juce::int32 fromBar = 1;
    juce::int32 toBar = 1;
    bool asPlayed = false;
    bool includeMutedParts = false;
};

/** Scope, bars, timing and muted parts of a MIDI export. */
class MidiExportContent : public midi_dialog::Content
{
public:
    using ExportFunction = std::function<void (const MidiExportChoices&)>;

    MidiExportContent (MidiExportContext context, ExportFunction onExport, std::function<void()> onCancel);

    MidiExportChoices collectChoices() const;
    const juce::String& getNoteText() const noexcept { return noteText; }

    juce::ComboBox& scopeBox() noexcept { return scope; }
    juce::Slider& fromSlider() noexcept { return from; }
    juce::Slider& toSlider() noexcept { return to; }
    juce::ComboBox& timingBox() noexcept { return timing; }
    juce::ComboBox& mutedPartsBox() noexcept { return muted; }
    juce::TextButton& exportButton() noexcept { return exporter; }
    juce::TextButton& cancelButton() noexcept { return canceller; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void update();
    int shownRows() const;

    const MidiExportContext context;
    ExportFunction onExport;
    std::function<void()> onCancel;
    juce::ComboBox scope, timing, muted;
    juce::Slider from, to;
    juce::TextButton exporter { "Export" }, canceller { "Cancel" };
    juce::String noteText;
    int rowOffset = 1;
};

/** The MIDI export dialog; its close request is the cancel function. */
class MidiExportDialog : public midi_dialog::Window
{
public:
    MidiExportDialog (MidiExportContext context, MidiExportContent::ExportFunction onExport,
                      std::function<void()> onCancel);
};
} // namespace mirelo
