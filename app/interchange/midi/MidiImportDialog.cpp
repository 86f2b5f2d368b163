/*
 * Shows the streams of a prepared MIDI import as rows and turns the user's picks into
 * MidiImportChoices. A changed stream, bar range or destination leads back to refresh, which
 * collects the choices, makes a trial run of applyImportChoices and shows either a summary or the
 * reason nothing can be imported. The rows and their pictures keep references into the prepared
 * import, so it must outlive the dialog. The import itself is left to the function passed in,
 * which gets the choices when the import button is clicked.
 */
#include "app/interchange/midi/MidiImportDialog.h"

#include "design/tokens/Tokens.h"

namespace mirelo
{
namespace
{
// Built from UTF-8 pointers because the plain char constructor of juce::String is meant for ASCII
// text.
const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));
const juce::String dash (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
constexpr int rowHeight = 50;
constexpr int importHeaderHeight = 86;
} // namespace

using midi_dialog::drawLine;
using midi_dialog::scaledFont;

// The length is raised to at least 1 because paint divides by it.
MiniRoll::MiniRoll (const PreparedMidiStream& s, juce::int64 length)
    : stream (s)
    , importLength (juce::jmax<juce::int64> (1, length))
{
    setInterceptsMouseClicks (false, false);
}

void MiniRoll::setRange (juce::int64 start, juce::int64 end, bool isIncluded)
{
    rangeStart = start;
    rangeEnd = end;
    included = isIncluded;
    repaint();
}

void MiniRoll::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    midi_dialog::drawSoftRect (g, area, 6.0f, palette::surface);
    if (stream.notes.empty())
        return;
    const float x0 = area.getX() + 5.0f;
    const float w = juce::jmax (area.getWidth() - 10.0f, 0.0f);
    const float h = juce::jmax (area.getHeight() - 8.0f, 0.0f);
    // At least twelve keys, so a single repeated key does not fill the picture.
    const int low = juce::jmin (stream.lowestKey, stream.highestKey - 11);
    // With a single key 60, low is 49 and the picture has 12 rows, the note lying in the top one;
    // keys 40 to 70 give 31 rows.
    const int keyRows = juce::jmax (stream.highestKey, low + 11) - low + 1;
    const float rowH = juce::jmax (h / (float) keyRows, 1.5f);
    const auto length = (double) importLength;
    for (const auto& note : stream.notes)
    {
        const float x = x0 + (float) ((double) note.tick * w / length);
        // Short notes stay visible at 1.5 pixels, and the cut at the right edge leaves zero or
        // less for a note starting at or past it, which the test before fillRect skips.
        const float width =
            juce::jmin (juce::jmax ((float) ((double) note.duration * w / length), 1.5f), x0 + w - x);
        const float y = area.getY() + 4.0f + h - (float) (note.pitch - low + 1) * rowH;
        // Judged by the note's start alone, as in applyImportChoices, so a note sounding into the
        // range from before it is drawn faint.
        const bool inside = included && note.tick >= rangeStart && note.tick < rangeEnd;
        g.setColour (inside ? palette::accent.withAlpha (0.95f) : palette::faint.withAlpha (0.55f));
        if (width > 0)
            g.fillRect (juce::Rectangle<float> (x, y, width, rowH));
    }
}

StreamRow::StreamRow (const PreparedMidiStream& s, juce::int64 importLength, const MidiImportContext& context,
                      bool first)
    : stream (s)
    , roll (s, importLength)
{
    include.setToggleState (true, juce::dontSendNotification);
    include.onClick = [this]
    {
        roll.setRange (rangeStart, rangeEnd, include.getToggleState());
        repaint();
        if (onChange != nullptr)
            onChange();
    };
    addAndMakeVisible (include);

    int itemId = 0;
    // Two passes list the channels with an instrument first, each group in the order of the
    // context. Ids start at 1 because a ComboBox uses 0 for no selection, and each channel id is
    // pushed along with its entry so that item id - 1 is its index in channelIds.
    for (const bool withInstrument : { true, false })
        for (const auto& channel : context.channels)
            if (channel.hasInstrument == withInstrument)
            {
                channels.addItem (withInstrument ? channel.name : channel.name + " (no instrument)",
                                  ++itemId);
                channelIds.push_back (channel.id);
            }
    newChannelItemId = ++itemId;
    channels.addItem ("New channel", newChannelItemId);
    channelIds.push_back ({});
    int selected = newChannelItemId;
    // Only the first row starts on the selected channel, so the streams do not all begin on the
    // same one. The loop bound leaves out the last entry, "New channel", which stays selected when
    // the id is not found.
    if (first && context.selectedChannelId.isNotEmpty())
        for (size_t i = 0; i + 1 < channelIds.size(); ++i)
            if (channelIds[i] == context.selectedChannelId)
                selected = static_cast<int> (i) + 1;
    channels.setSelectedId (selected, juce::dontSendNotification);
    channels.onChange = [this]
    {
        if (onChange != nullptr)
            onChange();
    };
    addAndMakeVisible (channels);
    addAndMakeVisible (roll);
}

juce::String StreamRow::destination() const
{
    const int id = channels.getSelectedId();
    return id >= 1 && id <= static_cast<int> (channelIds.size()) ? channelIds[(size_t) id - 1]
                                                                 : juce::String();
}

void StreamRow::setRange (juce::int64 start, juce::int64 end)
{
    rangeStart = start;
    rangeEnd = end;
    roll.setRange (start, end, include.getToggleState());
}

juce::String StreamRow::detailText() const
{
    // Track and channel are stored from 0 and shown from 1, so channel 9 reads "Ch 10".
    auto detail =
        "Track " + juce::String (stream.track + 1) + " " + dot + " Ch " + juce::String (stream.channel + 1);
    if (stream.percussion)
        detail << " " << dot << " Percussion";
    else if (const auto program = MidiFileInterop::gmProgramName (stream.program); program.isNotEmpty())
        detail << " " << dot << " " << program;
    return detail;
}

void StreamRow::paint (juce::Graphics& g)
{
    const float alpha = include.getToggleState() ? 1.0f : 0.5f;
    g.setColour (palette::grid);
    g.fillRect (juce::Rectangle<int> (8, getHeight() - 1, juce::jmax (0, getWidth() - 16), 1));

    // The columns at 40, 296, 434 and 664, here and in resized, line up with the headings that
    // MidiImportContent::paint draws 20 pixels further right, as the rows are inset by 20. Move
    // them together.
    drawLine (g, stream.name, { 40, 6, 250, 20 }, scaledFont (13.0f, 1),
              palette::text.withMultipliedAlpha (alpha));
    drawLine (g, detailText(), { 40, 26, 250, 18 }, scaledFont (10.5f),
              palette::faint.withMultipliedAlpha (alpha));

    drawLine (g, midi_dialog::counted ((juce::int64) stream.notes.size(), "note"), { 296, 6, 130, 20 },
              scaledFont (12.0f), palette::text.withMultipliedAlpha (alpha));
    drawLine (g,
              MidiFileInterop::noteName (stream.lowestKey) + " " + dash + " " +
                  MidiFileInterop::noteName (stream.highestKey),
              { 296, 26, 130, 18 }, scaledFont (10.5f), palette::faint.withMultipliedAlpha (alpha));
}

void StreamRow::resized()
{
    include.setBounds (6, (getHeight() - 24) / 2, 28, 24);
    roll.setBounds (434, 8, 220, getHeight() - 16);
    channels.setBounds (664, (getHeight() - 26) / 2, getWidth() - 674, 26);
}

// The meter map reads the context member, not the moved-from parameter, so context must stay
// declared before meterMap.
MidiImportContent::MidiImportContent (const PreparedMidiImport& p, MidiImportContext c,
                                      ImportFunction importFunction, std::function<void()> cancelFunction)
    : midi_dialog::Content (importHeaderHeight)
    , prepared (p)
    , context (std::move (c))
    , onImport (std::move (importFunction))
    , onCancel (std::move (cancelFunction))
    , meterMap (MidiFileInterop::importMeterMap (p.meterChanges, context.ppq, context.numerator,
                                                 context.denominator))
{
    onCloseRequest = [this]
    {
        if (onCancel != nullptr)
            onCancel();
    };
    // At least one bar, so the sliders have a bar to offer even for an import of length 0.
    barCount = juce::jmax (1, MidiFileInterop::barsSpanned (prepared.lengthTicks, meterMap));

    for (size_t i = 0; i < prepared.streams.size(); ++i)
    {
        rows.push_back (
            std::make_unique<StreamRow> (prepared.streams[i], prepared.lengthTicks, context, i == 0));
        rows.back()->onChange = [this] { refresh(); };
        rowContainer.addAndMakeVisible (*rows.back());
    }
    // The false leaves ownership with this class, as rowContainer is a member and must not be
    // deleted by the viewport.
    view.setViewedComponent (&rowContainer, false);
    view.setScrollBarsShown (true, false);
    addAndMakeVisible (view);

    midi_dialog::setUpBarSliders (from, to, barCount, [this] { refresh(); });
    addAndMakeVisible (from);
    addAndMakeVisible (to);

    // Item 2 exists only when there is an open pattern, so collectChoices can take that id as the
    // sign for intoOpenPattern.
    destination.addItem ("New pattern \"" + prepared.name + "\"", 1);
    if (context.openPatternId.isNotEmpty())
        destination.addItem ("Open pattern: " + context.openPatternName, 2);
    destination.setSelectedId (context.preferOpenPattern && context.openPatternId.isNotEmpty() ? 2 : 1,
                               juce::dontSendNotification);
    destination.onChange = [this] { refresh(); };
    addAndMakeVisible (destination);

    lengthen.setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (lengthen);
    // Added hidden; refresh shows it when there is a tempo to offer.
    addChildComponent (tempo);

    importer.onClick = [this]
    {
        if (onImport != nullptr)
            onImport (collectChoices());
    };
    canceller.onClick = [this]
    {
        if (onCancel != nullptr)
            onCancel();
    };
    addAndMakeVisible (importer);
    addAndMakeVisible (canceller);

    // Comes after the children are set up, because setSize calls resized at once. The 334 covers
    // what surrounds the rows: 112 pixels above the first and 222 below the last visible one.
    setSize (900, rowsHeight() + 334);
    refresh();
}

int MidiImportContent::rowsHeight() const
{
    // More than six rows scroll, and an import without streams still gets the height of one.
    return rowHeight * juce::jlimit (1, 6, static_cast<int> (rows.size()));
}

MidiImportChoices MidiImportContent::collectChoices() const
{
    MidiImportChoices choices;
    for (const auto& row : rows)
    {
        // One entry per row in stream order, so each index matches prepared.streams.
        choices.includedStreams.push_back (row->isIncluded());
        choices.destinations.push_back (row->destination());
    }
    choices.fromBar = static_cast<juce::int32> (from.getValue());
    choices.toBar = static_cast<juce::int32> (to.getValue());
    choices.intoOpenPattern = destination.getSelectedId() == 2;
    choices.extendPattern = lengthen.getToggleState();
    // A hidden toggle may still be ticked from an earlier range, so its visibility has to count
    // too.
    choices.setProjectTempo = tempo.isVisible() && tempo.getToggleState();
    return choices;
}

void MidiImportContent::refresh()
{
    const auto choices = collectChoices();
    const auto range = MidiFileInterop::clipImportRange (choices, choices.fromBar, choices.toBar, meterMap,
                                                         prepared.lengthTicks);
    // An end of 0 means up to the end of the import, but the rows compare ticks with it directly
    // and would draw every note faint, so it becomes the largest value.
    const auto rangeEnd = range.endTick > 0 ? range.endTick : std::numeric_limits<juce::int64>::max();
    for (auto& row : rows)
        row->setRange (range.startTick, rangeEnd);
    lengthen.setEnabled (choices.intoOpenPattern);

    PreparedMidiImport filtered;
    juce::String sentence;
    const bool ok = MidiFileInterop::applyImportChoices (prepared, range, filtered, sentence);
    if (ok)
    {
        errorText.clear();
        summary = midi_dialog::counted (filtered.noteCount, "note") + " from " +
                  midi_dialog::counted ((juce::int64) filtered.streams.size(), "track");
        // The tempo the import would set is the one in force where the range starts.
        const bool offersTempo = !filtered.tempoChanges.empty() &&
                                 std::abs (filtered.tempoChanges.front().bpm - context.bpm) > 0.05;
        // The difference must exceed 0.05 BPM: against a project at 120, a file tempo of 120.04
        // offers nothing and 120.5 does.
        if (offersTempo)
            tempo.setButtonText ("Set the project tempo to " +
                                 MidiFileInterop::formatBpm (filtered.tempoChanges.front().bpm));
        tempo.setVisible (offersTempo);
    }
    else
    {
        errorText = sentence;
    }
    importer.setEnabled (ok);
    repaint();
}

void MidiImportContent::paint (juce::Graphics& g)
{
    // R is the height of the visible rows. What lies between them and the footer is placed from it
    // both here and in resized, so the offsets in the two must change together.
    const int width = getWidth(), height = getHeight(), R = rowsHeight();
    midi_dialog::paintBackground (g, getLocalBounds());

    const int x = 20, w = width - 40;
    drawLine (g, "Import MIDI", { x, 12, w, 26 }, scaledFont (18.0f, 1), palette::text);
    const auto subtitle = context.sourceName + "  " + dot + "  " +
                          midi_dialog::counted ((juce::int64) prepared.streams.size(), "track") + "  " + dot +
                          "  " + juce::String (prepared.noteCount) + " notes  " + dot + "  " +
                          midi_dialog::counted (barCount, "bar");
    drawLine (g, subtitle, { x, 38, w, 18 }, scaledFont (12.0f), palette::muted);

    juce::String tempoLine;
    if (!prepared.tempoChanges.empty())
    {
        tempoLine = MidiFileInterop::formatBpm (prepared.tempoChanges.front().bpm);
        if (prepared.tempoChanges.size() >= 2)
            tempoLine << " (" << juce::String ((int) prepared.tempoChanges.size())
                      << " tempo changes, the first is used)";
        tempoLine << " in the file, " << MidiFileInterop::formatBpm (context.bpm) << " in the project";
    }
    if (!prepared.meterChanges.empty())
        tempoLine << "  " << dot << "  " << juce::String (prepared.meterChanges.front().numerator) << "/"
                  << juce::String (prepared.meterChanges.front().denominator);
    drawLine (g, tempoLine, { x, 56, w, 16 }, scaledFont (11.0f), palette::faint);

    const auto heads = scaledFont (10.0f, 1);
    const int headY = juce::jmin (importHeaderHeight, height);
    drawLine (g, "TRACK", { 60, headY, 250, 26 }, heads, palette::faint);
    drawLine (g, "NOTES", { 316, headY, 130, 26 }, heads, palette::faint);
    drawLine (g, "NOTES OVER TIME", { 454, headY, 220, 26 }, heads, palette::faint);
    drawLine (g, "PLAYS ON", { 684, headY, 200, 26 }, heads, palette::faint);

    g.setColour (palette::grid);
    g.fillRect (20, R + 115, width - 40, 1);
    g.fillRect (20, height - 58, width - 40, 1);

    drawLine (g, "Bars", { 36, R + 130, 52, 26 }, scaledFont (16.0f, 1), palette::text);
    drawLine (g, "to", { to.getX() - 28, R + 130, 24, 26 }, scaledFont (16.0f, 1), palette::text);
    drawLine (g, "of " + juce::String (barCount), { to.getRight() + 10, R + 130, 60, 26 }, scaledFont (13.0f),
              palette::faint);
    drawLine (g, "Into", { 36, R + 166, 52, 26 }, scaledFont (16.0f, 1), palette::text);

    const auto skipped = MidiFileInterop::describeSkippedEvents (prepared.skipped);
    midi_dialog::drawWrapped (g,
                              skipped.isEmpty() ? juce::String ("Nothing in the file is left out.")
                                                : "Not imported: " + skipped + ".",
                              { 20, R + 232, width - 40, 40 }, scaledFont (11.0f), palette::muted);

    // Ends 10 pixels before the Cancel button: at width 900 the text area stops at 660 and the
    // button starts at 670.
    const juce::Rectangle<int> footer (20, height - 58, width - 260, 58);
    if (errorText.isNotEmpty())
        drawLine (g, errorText, footer, scaledFont (12.0f), palette::accentAlt);
    else
        drawLine (g, summary, footer, scaledFont (12.0f), palette::text);
}

void MidiImportContent::resized()
{
    const int width = getWidth(), height = getHeight(), R = rowsHeight();
    const int T = juce::jmin (height, 112);
    view.setBounds (0, T, width, juce::jmin (height - T, R));
    const int contentHeight = rowHeight * static_cast<int> (rows.size());
    // The first call gives the viewport the full content height, which settles whether a vertical
    // scroll bar appears; the second then takes the width left beside it. With the first call
    // alone, the right end of the rows could lie under the bar.
    rowContainer.setSize (view.getWidth(), contentHeight);
    rowContainer.setSize (view.getMaximumVisibleWidth(), contentHeight);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (20, rowHeight * static_cast<int> (i), rowContainer.getWidth() - 40, rowHeight);

    from.setBounds (84, R + 130, 130, 26);
    to.setBounds (252, R + 130, 130, 26);
    destination.setBounds (84, R + 166, 380, 26);
    lengthen.setBounds (482, R + 166, width - 518, 26);
    tempo.setBounds (36, R + 202, width - 72, 24);

    const int w = juce::jmin (width - 40, 100);
    importer.setBounds (width - 20 - w, height - 48, w, 38);
    // In a narrow window Cancel shrinks, down to nothing, before it would cross the left margin of
    // 20.
    const int cancelWidth = juce::jlimit (0, 100, importer.getX() - 10 - 20);
    canceller.setBounds (importer.getX() - 10 - cancelWidth, height - 48, cancelWidth, 38);
}

MidiImportDialog::MidiImportDialog (const PreparedMidiImport& prepared, MidiImportContext context,
                                    MidiImportContent::ImportFunction onImport,
                                    std::function<void()> onCancel)
    : midi_dialog::Window ("Corvane Import MIDI", new MidiImportContent (prepared, std::move (context),
                                                                         std::move (onImport), onCancel))
{
    // Moved last, after the content took its own copy, so that closing the window and clicking
    // Cancel both lead to the same function.
    onClose = std::move (onCancel);
}
} // namespace mirelo
