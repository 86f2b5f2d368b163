#pragma once

#include "app/interchange/midi/MidiDialogBase.h"
#include "app/interchange/midi/MidiFileInterop.h"

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace mirelo
{
/** The project as the import dialog needs it. */
struct MidiImportContext
{
    struct Channel
    {
        juce::String id;
        juce::String name;
        bool hasInstrument = false;
    };

    juce::String sourceName; ///< the chosen file's name with its extension
    juce::String openPatternId;
    juce::String openPatternName;
    juce::String selectedChannelId;
    juce::int32 ppq = 960;
    juce::int32 numerator = 4;
    juce::int32 denominator = 4;
    double bpm = 120;
    std::vector<Channel> channels; ///< in document order
    bool preferOpenPattern = false;
};

/** A picture of one stream's notes over the length of the import. */
class MiniRoll : public juce::Component
{
public:
    MiniRoll (const PreparedMidiStream& stream, juce::int64 importLength);

    void setRange (juce::int64 start, juce::int64 end, bool included);
    void paint (juce::Graphics& g) override;

private:
    const PreparedMidiStream& stream;
    const juce::int64 importLength;
    juce::int64 rangeStart = 0;
    juce::int64 rangeEnd = std::numeric_limits<juce::int64>::max();
    bool included = true;
};

/** One stream: whether to take it, its notes and the channel it goes to. */
class StreamRow : public juce::Component
{
public:
    StreamRow (const PreparedMidiStream& stream, juce::int64 importLength, const MidiImportContext& context,
               bool first);

    std::function<void()> onChange;

    bool isIncluded() const { return include.getToggleState(); }

    /** The chosen channel's id, empty for "New channel". */
    juce::String destination() const;

    void setRange (juce::int64 start, juce::int64 end);

    /** "Track 1 · Ch 10 · Percussion", or the program's name for a melodic stream that has one. */
    juce::String detailText() const;

    juce::ToggleButton& includeToggle() noexcept { return include; }
    juce::ComboBox& channelBox() noexcept { return channels; }
    MiniRoll& miniRoll() noexcept { return roll; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    const PreparedMidiStream& stream;
    juce::ToggleButton include;
    juce::ComboBox channels;
    std::vector<juce::String> channelIds; ///< by item id - 1; empty for "New channel"
    int newChannelItemId = 0;
    MiniRoll roll;
    juce::int64 rangeStart = 0;
    juce::int64 rangeEnd = std::numeric_limits<juce::int64>::max();
};

/** Streams, bars, destination and tempo of a MIDI import; recomputes the outcome on every change. */
class MidiImportContent : public midi_dialog::Content
{
public:
    using ImportFunction = std::function<void (const MidiImportChoices&)>;

    MidiImportContent (const PreparedMidiImport& prepared, MidiImportContext context, ImportFunction onImport,
                       std::function<void()> onCancel);

    MidiImportChoices collectChoices() const;

    const juce::String& getSummaryText() const noexcept { return summary; }
    const juce::String& getErrorText() const noexcept { return errorText; }
    juce::int32 getBarCount() const noexcept { return barCount; }

    std::vector<std::unique_ptr<StreamRow>>& getRows() noexcept { return rows; }
    juce::Slider& fromSlider() noexcept { return from; }
    juce::Slider& toSlider() noexcept { return to; }
    juce::ComboBox& destinationBox() noexcept { return destination; }
    juce::ToggleButton& lengthenToggle() noexcept { return lengthen; }
    juce::ToggleButton& tempoToggle() noexcept { return tempo; }
    juce::TextButton& importButton() noexcept { return importer; }
    juce::TextButton& cancelButton() noexcept { return canceller; }
    juce::Viewport& rowView() noexcept { return view; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void refresh();
    int rowsHeight() const;

    const PreparedMidiImport& prepared;
    const MidiImportContext context;
    ImportFunction onImport;
    std::function<void()> onCancel;
    MeterMap meterMap;
    juce::int32 barCount = 1;

    std::vector<std::unique_ptr<StreamRow>> rows;
    juce::Component rowContainer;
    juce::Viewport view;
    juce::Slider from, to;
    juce::ComboBox destination;
    juce::ToggleButton lengthen { "Make the pattern longer if the import is longer" };
    juce::ToggleButton tempo;
    juce::TextButton importer { "Import" }, canceller { "Cancel" };
    juce::String summary, errorText;
};

/** The MIDI import dialog; its close request is the cancel function. */
class MidiImportDialog : public midi_dialog::Window
{
public:
    MidiImportDialog (const PreparedMidiImport& prepared, MidiImportContext context,
                      MidiImportContent::ImportFunction onImport, std::function<void()> onCancel);
};
} // namespace mirelo
