/*
 * Lets the user choose what goes into a MIDI file and passes the choices to a callback. The scope
 * box drives the form: update() shows or hides the optional rows, sets rowOffset and the note
 * text, and resizes. paint() and resized() then place labels and controls with the same 36-pixel
 * row formulas, so a change in one must be matched in the other. The cancel button, Escape and the
 * window's close all lead to the same cancel callback.
 */
#include "app/interchange/midi/MidiExportDialog.h"

#include "design/tokens/Tokens.h"

namespace mirelo
{
namespace
{
constexpr int exportHeaderHeight = 70;
// Item ids are the scope number plus 1, because a combo box uses id 0 for "nothing selected".
constexpr int barsItem = 3;
constexpr int songItem = 1;
} // namespace

using midi_dialog::drawLine;
using midi_dialog::scaledFont;

MidiExportContent::MidiExportContent (MidiExportContext c, ExportFunction exportFunction,
                                      std::function<void()> cancelFunction)
    : midi_dialog::Content (exportHeaderHeight)
    , context (std::move (c))
    , onExport (std::move (exportFunction))
    , onCancel (std::move (cancelFunction))
{
    onCloseRequest = [this]
    {
        if (onCancel != nullptr)
            onCancel();
    };

    scope.addItem ("Song", songItem);
    // Items are added only when the context offers them, so the ids can have gaps: without a
    // pattern but with selected notes they are 1 and 4.
    if (context.patternName.isNotEmpty())
    {
        scope.addItem ("Pattern: " + context.patternName, 2);
        scope.addItem ("Bars of pattern: " + context.patternName, barsItem);
    }
    if (context.selectedNoteCount > 0)
        scope.addItem ("Selected notes (" + juce::String (context.selectedNoteCount) + ")", 4);
    const int wanted = context.initialScope + 1;
    // An initial scope that is not on offer falls back to the song. Scope 3 without selected notes
    // asks for id 4, which is not in the list.
    scope.setSelectedId (scope.indexOfItemId (wanted) >= 0 ? wanted : songItem, juce::dontSendNotification);
    scope.onChange = [this] { update(); };
    addAndMakeVisible (scope);

    // Nothing needs to happen on a change, since the bars are read only when the choices are
    // collected.
    midi_dialog::setUpBarSliders (from, to, context.barCount, [] {});
    // Added hidden; update() decides whether the bar row shows.
    addChildComponent (from);
    addChildComponent (to);

    timing.addItem ("As written", 1);
    timing.addItem ("As played", 2);
    timing.setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (timing);

    muted.addItem ("Left out", 1);
    muted.addItem ("Included", 2);
    muted.setSelectedId (1, juce::dontSendNotification);
    addChildComponent (muted);

    exporter.onClick = [this]
    {
        if (onExport != nullptr)
            onExport (collectChoices());
    };
    canceller.onClick = [this]
    {
        if (onCancel != nullptr)
            onCancel();
    };
    addAndMakeVisible (exporter);
    addAndMakeVisible (canceller);

    setSize (560, 236);
    // The scope was selected without a notification, so this call is what first fits the form to
    // it. It must follow the set-up of all controls.
    update();
}

// The bars are filled in for every scope and carry meaning only with scope 2, the bars of a
// pattern.
MidiExportChoices MidiExportContent::collectChoices() const
{
    MidiExportChoices choices;
    choices.scope = scope.getSelectedId() - 1;
    choices.fromBar = static_cast<juce::int32> (from.getValue());
    choices.toBar = static_cast<juce::int32> (to.getValue());
    choices.asPlayed = timing.getSelectedId() == 2;
    // A hidden box keeps its selection. If the user picks "Included" for the song and then
    // switches to a pattern, the visibility test makes this false.
    choices.includeMutedParts = muted.isVisible() && muted.getSelectedId() == 2;
    return choices;
}

// Counts the optional rows. update() shows them for different scopes, so the result is 0 or 1.
int MidiExportContent::shownRows() const
{
    return (from.isVisible() ? 1 : 0) + (muted.isVisible() ? 1 : 0);
}

void MidiExportContent::update()
{
    const bool bars = scope.getSelectedId() == barsItem, song = scope.getSelectedId() == songItem;
    from.setVisible (bars);
    to.setVisible (bars);
    muted.setVisible (song);
    // The bar row pushes the swing row down by one step, from y = 106 to y = 142.
    rowOffset = bars ? 2 : 1;
    noteText =
        juce::String (
            song
                ? "A part is muted when its mixer strip is muted or the track or clip has its mute flag set. "
                : "") +
        "Audio, plugins, mixer settings and automation are not written.";
    // Gives 288 for the song, 272 for bars and 236 otherwise. The song's 52 is one row of 36 plus
    // 16 for the taller note, 40 instead of 24.
    setSize (560, 236 + (bars ? 36 : 0) + (song ? 52 : 0));
    // setSize does not call resized() when the size stays the same, as when the form opens on a
    // whole pattern at 236, so the rows are placed here.
    resized();
    repaint();
}

void MidiExportContent::paint (juce::Graphics& g)
{
    const int width = getWidth();
    midi_dialog::paintBackground (g, getLocalBounds());
    drawLine (g, "Export MIDI", { 22, 14, width - 44, 26 }, scaledFont (18.0f, 1), palette::text);
    drawLine (g, "Choose what to export.", { 22, 40, width - 44, 18 }, scaledFont (12.0f), palette::muted);

    const auto label = scaledFont (16.0f, 1);
    drawLine (g, "Scope", { 22, 70, 120, 26 }, label, palette::text);
    if (from.isVisible())
    {
        drawLine (g, "Bars", { 22, 106, 120, 26 }, label, palette::text);
        // Placed from the slider's own bounds, so these labels follow resized().
        drawLine (g, "to", { to.getX() - 28, 106, 24, 26 }, label, palette::text);
        drawLine (g, "of " + juce::String (context.barCount), { to.getRight() + 10, 106, 70, 26 },
                  scaledFont (13.0f), palette::faint);
    }
    drawLine (g, "Swing", { 22, rowOffset * 36 + 70, 120, 26 }, label, palette::text);
    if (muted.isVisible())
        drawLine (g, "Muted parts", { 22, rowOffset * 36 + 106, 120, 26 }, label, palette::text);

    const int rows = shownRows();
    g.setColour (palette::grid);
    // Without an optional row the line is at 142 and the note at 150; with one they are at 178 and
    // 186.
    g.fillRect (22, 36 * rows + 142, width - 44, 1);
    midi_dialog::drawWrapped (g, noteText, { 22, 36 * rows + 150, width - 44, muted.isVisible() ? 40 : 24 },
                              scaledFont (11.0f), palette::muted);
}

void MidiExportContent::resized()
{
    const int width = getWidth(), height = getHeight();
    scope.setBounds (142, 70, width - 164, 26);
    from.setBounds (142, 106, 130, 26);
    to.setBounds (312, 106, 130, 26);
    timing.setBounds (142, rowOffset * 36 + 70, width - 164, 26);
    muted.setBounds (142, rowOffset * 36 + 106, width - 164, 26);
    const int w = juce::jmin (width - 44, 100);
    exporter.setBounds (width - 22 - w, height - 48, w, 38);
    // At a width of 560 both buttons are 100 wide. In a narrower form the cancel button shrinks
    // first, to keep the left margin of 22.
    const int cancelWidth = juce::jlimit (0, 100, exporter.getX() - 10 - 22);
    canceller.setBounds (exporter.getX() - 10 - cancelWidth, height - 48, cancelWidth, 38);
}

MidiExportDialog::MidiExportDialog (MidiExportContext context, MidiExportContent::ExportFunction onExport,
                                    std::function<void()> onCancel)
    : midi_dialog::Window ("Corvane Export MIDI",
                           new MidiExportContent (std::move (context), std::move (onExport), onCancel))
{
    // The content received a copy of onCancel, so moving it here is fine. Moving it in the
    // initialiser instead would leave onClose empty.
    onClose = std::move (onCancel);
}
} // namespace mirelo
