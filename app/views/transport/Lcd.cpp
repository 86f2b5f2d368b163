/*
 * Draws a five-cell transport readout and turns mouse, wheel, menu and typed input into changes of
 * tempo, time signature and key. Values arrive silently through setValues; a user change is
 * announced through startEdit, stored, and then passed to the matching callback, so the owner can
 * open an undo step before the change reaches it. A drag, or a quick run of wheel notches on one
 * cell, announces itself once. Typed entry uses one shared TextEditor: editMode says which cell it
 * covers, and busy blocks re-entry while it is being hidden. The rectangles from resized drive
 * painting, hit testing and popup placement alike.
 */
#include "app/views/transport/Lcd.h"

#include "app/views/common/ViewColours.h"
#include "design/app/CorvaneLookAndFeel.h"
#include "design/app/SoftPainters.h"

#include <cmath>

namespace mirelo
{
namespace
{
// Both ends are inclusive. Drag and wheel clamp to this range, while typed entry refuses a value
// outside it.
constexpr double minTempo = 20.0, maxTempo = 999.0;
// The order matters: a Shift wheel step walks this list and wraps at its ends. wheelStep has the
// length 5 written into its arithmetic, so adding or removing an entry means changing that line
// too.
constexpr int denominatorCycle[] = { 1, 2, 4, 8, 16 };
// Menu ids are positions in this list plus one, so 7/8 at index 5 has id 6.
constexpr std::pair<int, int> signaturePresets[] = { { 4, 4 }, { 3, 4 }, { 2, 4 }, { 6, 8 },
                                                     { 5, 4 }, { 7, 8 }, { 12, 8 } };
// Has to stay clear of the preset ids, which run from 1 to 7, because the same menu result carries
// both.
constexpr int customSignatureItem = 100;

// NaN and infinity become 120, since clamping cannot bring a NaN into range. 998.8 plus a coarse
// step of 0.5 gives 999.3 and is held at 999.
double limitTempo (double bpm)
{
    return std::isfinite (bpm) ? juce::jlimit (minTempo, maxTempo, bpm) : 120.0;
}

// Guards typed signatures only; setValues may still show a denominator outside the list, and
// wheelStep copes with that case.
bool isAllowedDenominator (int den)
{
    return std::find (std::begin (denominatorCycle), std::end (denominatorCycle), den) !=
           std::end (denominatorCycle);
}

// Two decimals keep the 0.01 fine step visible. The same text seeds the typed entry.
juce::String tempoText (double bpm)
{
    return juce::String (bpm, 2);
}

/** A typed tempo: "120.5" or "120,5", nothing else. */
std::optional<double> parseTypedTempo (const juce::String& typed)
{
    const auto text = typed.trim();
    // With only digits, points and commas allowed, signs and exponents such as "-5" or "1e3" are
    // refused before any number is read.
    if (text.isEmpty() || !text.containsOnly ("0123456789.,"))
        return std::nullopt;
    // Removing a character and comparing lengths counts it. "120.5.1" has two points and "1,2.3"
    // mixes both marks, so neither can be read as thousands grouping.
    const int points = text.length() - text.removeCharacters (".").length();
    const int commas = text.length() - text.removeCharacters (",").length();
    if (points > 1 || commas > 1 || (points > 0 && commas > 0))
        return std::nullopt;
    // getDoubleValue reads a point as the decimal mark, so "120,5" has to become "120.5" first. A
    // lone "." gets this far, reads as 0 and fails the range check below.
    const auto value = text.replaceCharacter (',', '.').getDoubleValue();
    if (!std::isfinite (value) || value < minTempo || value > maxTempo)
        return std::nullopt;
    return value;
}

/** A typed signature: digits, one "/", digits. */
std::optional<std::pair<int, int>> parseTypedSignature (const juce::String& typed)
{
    const auto text = typed.trim();
    const int slash = text.indexOfChar ('/');
    // One test covers a missing slash (-1) and a leading one (0). Comparing the first and last
    // positions refuses "4//4", and the final test refuses "4/".
    if (slash <= 0 || slash != text.lastIndexOfChar ('/') || slash == text.length() - 1)
        return std::nullopt;
    const auto left = text.substring (0, slash), right = text.substring (slash + 1);
    // Long digit runs would overflow the integer reading.
    if (!left.containsOnly ("0123456789") || !right.containsOnly ("0123456789") || left.length() > 9 ||
        right.length() > 9)
        return std::nullopt;
    const int num = left.getIntValue(), den = right.getIntValue();
    // The numerator range of 1 to 32 matches the limits of the wheel step. "32/16" passes, while
    // "33/4" and "4/3" do not.
    if (num < 1 || num > 32 || !isAllowedDenominator (den))
        return std::nullopt;
    return std::make_pair (num, den);
}
} // namespace

// Indices 0 to 11 are major and 12 to 23 minor. The key menu splits the list at 12 and uses index
// plus one as the item id, and the wheel wraps over the whole list, so B is followed by Cm.
const juce::StringArray& Lcd::keyNames()
{
    static const juce::StringArray names { "C",  "C#", "D",   "D#", "E",   "F",   "F#",  "G",
                                           "G#", "A",  "A#",  "B",  "Cm",  "C#m", "Dm",  "D#m",
                                           "Em", "Fm", "F#m", "Gm", "G#m", "Am",  "A#m", "Bm" };
    return names;
}

Lcd::Lcd()
{
    clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    // Added hidden; openEntry shows it when needed.
    addChildComponent (editor);
    editor.setMultiLine (false);
    editor.setJustification (juce::Justification::centred);
    editor.setFont (CorvaneLookAndFeel::monoFont (14.5f, juce::Font::bold));
    editor.onReturnKey = [this] { commitEntry(); };
    editor.onEscapeKey = [this] { closeEntry(); };
    // Typing after a refused entry takes the red outline away. Text set with dontSendNotification
    // does not come through here.
    editor.onTextChange = [this] { setEditorOutline (tokenColour ("--teal-light")); };
    editor.onFocusLost = [this]
    {
        // A null result means no component holds the focus. That counts as not having moved to
        // another component, so the typed text is dropped rather than applied.
        auto* now = juce::Component::getCurrentlyFocusedComponent();
        entryFocusMoved (now != nullptr && now != &editor);
    };
    applyEditorColours();
}

Lcd::~Lcd()
{
    // Hiding the editor must not call back into a half-destroyed readout.
    busy = true;
    editor.onFocusLost = nullptr;
}

// Stores the values as given, without clamping or checking them, so later steps have to cope with
// an unlisted key or denominator. The wheel and drag anchors are left alone.
void Lcd::setValues (const juce::String& position, const juce::String& time, double bpm, int num, int den,
                     const juce::String& keyName)
{
    positionText = position;
    timeText = time;
    tempo = bpm;
    numerator = num;
    denominator = den;
    key = keyName;
    repaint();
}

//==============================================================================
void Lcd::resized()
{
    const auto bounds = getLocalBounds();
    // The nominal widths below add up to 338 and the side margins take 16, so a component 354 wide
    // has scale 1. A width under 16 gives empty cells instead of negative ones.
    const double scale = juce::jmax (0, bounds.getWidth() - 16) / 338.0;
    const int y = bounds.getY() + 5, h = juce::jmax (0, bounds.getHeight() - 10);
    constexpr double widths[] = { 68, 118, 60, 40, 52 };
    double x = bounds.getX() + 8;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        // Both edges are rounded from the same running x, so a cell ends exactly where the next
        // begins. Rounding the widths separately could leave gaps or overlaps. At width 185 the
        // scale is 0.5 and the second cell runs from 42 to 101.
        const auto left = (int) std::lround (x);
        x += scale * widths[i];
        cells[i] = { left, y, (int) std::lround (x) - left, h };
    }
    // An open entry has to follow its cell when the layout changes.
    placeEditor();
}

// Does nothing while no entry is open, so openEntry has to set editMode before calling it. The 10
// pixel top offset leaves the cell's label in view.
void Lcd::placeEditor()
{
    if (editMode == 0)
        return;
    const auto cell = cells[(size_t) (editMode == 1 ? tempoCell : signatureCell)];
    editor.setBounds (cell.getX() + 2, cell.getY() + 10, juce::jmax (0, cell.getWidth() - 4),
                      juce::jmax (0, cell.getHeight() - 10));
}

// Returns -1 in the margins. Rectangle::contains leaves out the right edge, so a point on a shared
// border belongs to the right-hand cell only.
int Lcd::cellAt (juce::Point<int> position) const
{
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].contains (position))
            return (int) i;
    return -1;
}

void Lcd::repaintCell (int index)
{
    if (index >= 0 && index < (int) cells.size())
        repaint (cells[(size_t) index]);
}

//==============================================================================
void Lcd::paint (juce::Graphics& g)
{
    soft::drawSoftRectCopy (g, getLocalBounds().toFloat().reduced (2.0f), 10.0f, { 5.0f, 3.0f },
                            tokenColour ("--surface"));

    // Labels and values are indexed by cell number, so both lists have to keep the order of the
    // Cell enum.
    static const char* const labels[] = { "POSITION", "TIME", "TEMPO", "SIG", "KEY" };
    const juce::String values[] = { positionText, timeText, tempoText (tempo),
                                    juce::String (numerator) + "/" + juce::String (denominator), key };
    const auto labelFont = juce::Font (8.5f);
    const auto valueFont = CorvaneLookAndFeel::monoFont (14.5f, juce::Font::bold);

    for (int i = 0; i < (int) cells.size(); ++i)
    {
        const auto cell = cells[(size_t) i];
        // Position and time take no input and so get no hover fill. An open entry suppresses the
        // fill everywhere.
        if (i >= tempoCell && i == hoverCell && editMode == 0)
        {
            g.setColour (tokenColour ("--raised").withAlpha (0.55f));
            g.fillRoundedRectangle (cell.toFloat().reduced (1.0f), 4.0f);
        }
        // The label takes up to 11 pixels from the top, and the value is centred in what is left.
        auto rest = cell;
        const auto labelArea = rest.removeFromTop (juce::jmin (cell.getHeight(), 11));
        g.setColour (tokenColour ("--faint"));
        g.setFont (labelFont);
        g.drawText (labels[i], labelArea, juce::Justification::centred, false);
        g.setColour (tokenColour ("--value-text"));
        g.setFont (valueFont);
        g.drawText (values[i], rest, juce::Justification::centred, false);

        if (i < keyCell)
        {
            g.setColour (tokenColour ("--edge-dark").withAlpha (0.55f));
            g.fillRect (cell.getRight() - 1, cell.getY() + 3, 1, cell.getHeight() - 6);
        }
    }
}

//==============================================================================
void Lcd::mouseMove (const juce::MouseEvent& e)
{
    const int cell = cellAt (e.getPosition());
    // Moves within one cell end here, so the cursor and the painting change only when a border is
    // crossed.
    if (cell == hoverCell)
        return;
    hoverCell = cell;
    if (cell == tempoCell)
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    else if (cell == signatureCell || cell == keyCell)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void Lcd::mouseExit (const juce::MouseEvent&)
{
    hoverCell = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

// Records where the press began for mouseDrag and mouseUp. For tempo it also sets the anchor from
// which the drag is measured.
void Lcd::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown() || editMode != 0)
        return;
    pressedCell = cellAt (e.getPosition());
    if (pressedCell == tempoCell)
    {
        dragStartY = e.getPosition().y;
        dragStartTempo = tempo;
        // Starts false so that a press without a change of value announces no edit.
        dragChanged = false;
        fineDrag = e.mods.isCtrlDown();
    }
}

void Lcd::mouseDrag (const juce::MouseEvent& e)
{
    if (pressedCell != tempoCell || !e.mods.isLeftButtonDown())
        return;
    const int y = e.getPosition().y;
    const bool ctrl = e.mods.isCtrlDown();
    if (ctrl != fineDrag)
    {
        // Switching between fine and coarse re-anchors, so the value does not jump.
        fineDrag = ctrl;
        dragStartY = y;
        dragStartTempo = tempo;
        return;
    }
    // Measured from the anchor, not the last event, so rounding does not build up. Screen y grows
    // downwards, so moving up raises the tempo: 10 pixels up from 120 gives 125, or 120.1 with
    // Ctrl.
    const double candidate = dragStartTempo + (dragStartY - y) * (ctrl ? 0.01 : 0.5);
    const double limited = juce::jlimit (minTempo, maxTempo, candidate);
    if (limited != tempo)
    {
        // The first real change announces the edit and later ones join it. Re-anchoring leaves
        // dragChanged set, so switching to fine steps does not split the drag.
        if (!dragChanged)
        {
            startEdit ("Change tempo");
            dragChanged = true;
        }
        tempo = limited;
        repaintCell (tempoCell);
        if (onTempoChanged)
            onTempoChanged (limited);
    }
    if (limited != candidate)
    {
        // Anchored at the limit, so reversing the drag acts at once.
        dragStartY = y;
        dragStartTempo = limited;
    }
}

void Lcd::mouseUp (const juce::MouseEvent& e)
{
    const int pressed = pressedCell;
    // Cleared before anything else, since the menu calls below follow from a finished press.
    pressedCell = -1;
    // A menu needs a plain click that is pressed and released in the same cell.
    if (e.mouseWasDraggedSinceMouseDown() || pressed < 0 || cellAt (e.getPosition()) != pressed)
        return;
    if (pressed == signatureCell)
        showSignatureMenu();
    else if (pressed == keyCell)
        showKeyMenu();
}

void Lcd::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (cellAt (e.getPosition()) == tempoCell)
        openEntry (1);
}

void Lcd::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (editMode != 0 || wheel.deltaY == 0.0f)
        return;
    const int cell = cellAt (e.getPosition());
    if (cell < tempoCell)
        return;
    // Each editable cell has its own accumulator, so a partial notch over tempo does not count
    // towards the key.
    auto& accumulator = wheelAccumulators[(size_t) (cell - tempoCell)];
    accumulator += wheel.deltaY;
    // Small deltas add up until they make a whole step, and a large one gives several: 2.5 makes
    // two steps and carries 0.5. The step is taken off before wheelStep runs, so notches refused
    // at a limit leave no backlog.
    while (std::abs (accumulator) >= 1.0f)
    {
        const int direction = accumulator > 0.0f ? 1 : -1;
        accumulator -= (float) direction;
        wheelStep (cell, direction, e.mods.isCtrlDown(), e.mods.isShiftDown());
    }
}

//==============================================================================
void Lcd::startEdit (const char* name)
{
    if (onEditStarted)
        onEditStarted (name);
    resetWheelTimes();
}

void Lcd::resetWheelTimes()
{
    // With a clock that counts up from zero, -1000 is more than 500 ms in the past, so the next
    // notch counts as fresh.
    lastWheelEdit.fill (-1000.0);
}

// Opens an edit unless the last notch on this slot was at most 500 ms ago. The window slides with
// each notch, so a steady run stays one edit however long it lasts.
bool Lcd::startWheelEdit (int slot, const char* name)
{
    const double now = clock ? clock() : juce::Time::getMillisecondCounterHiRes();
    const bool fresh = now - lastWheelEdit[(size_t) slot] > 500.0;
    if (fresh)
        startEdit (name);
    // Has to come after startEdit, which has just reset this slot along with the others. Only the
    // current slot keeps a time, so going from tempo to key and back opens three edits.
    lastWheelEdit[(size_t) slot] = now;
    return fresh;
}

void Lcd::wheelStep (int cell, int direction, bool ctrl, bool shift)
{
    if (cell == tempoCell)
    {
        const double next = limitTempo (tempo + direction * (ctrl ? 0.01 : 0.5));
        // At a limit the clamped value equals the current one, and returning here avoids
        // announcing an edit with no change.
        if (next == tempo)
            return;
        startWheelEdit (0, "Change tempo");
        tempo = next;
        repaintCell (tempoCell);
        if (onTempoChanged)
            onTempoChanged (next);
    }
    else if (cell == signatureCell)
    {
        int num = numerator, den = denominator;
        if (shift)
        {
            const auto* found = std::find (std::begin (denominatorCycle), std::end (denominatorCycle), den);
            // An unlisted denominator counts as index 0, so 4/3 steps up to 4/2.
            const int index =
                found != std::end (denominatorCycle) ? (int) (found - std::begin (denominatorCycle)) : 0;
            // Adding 5 keeps the left side of the remainder from going negative: index 0 stepped
            // down gives 4, which is 16.
            den = denominatorCycle[(index + direction + 5) % 5];
        }
        else
        {
            num += direction;
            // The numerator stops at its ends instead of wrapping, and this return comes before
            // any edit is announced.
            if (num < 1 || num > 32)
                return;
        }
        startWheelEdit (1, "Change time signature");
        numerator = num;
        denominator = den;
        repaintCell (signatureCell);
        if (onTimeSignatureChanged)
            onTimeSignatureChanged (num, den);
    }
    else if (cell == keyCell)
    {
        const auto& names = keyNames();
        // A key not in the list gives -1 and is treated as C, so one step up lands on C#.
        const int index = juce::jmax (0, names.indexOf (key));
        startWheelEdit (2, "Change key");
        key = names[(index + direction + names.size()) % names.size()];
        repaintCell (keyCell);
        if (onKeyChanged)
            onKeyChanged (key);
    }
}

// Leaves repainting to commitEntry, its caller. The tempo is expected to have passed
// parseTypedTempo.
void Lcd::setTempoFromUser (double newTempo)
{
    startEdit ("Change tempo");
    tempo = newTempo;
    if (onTempoChanged)
        onTempoChanged (newTempo);
}

// Shared by the preset menu and typed entry, whose callers have already ruled out an unchanged
// signature.
void Lcd::setSignatureFromUser (int num, int den)
{
    startEdit ("Change time signature");
    numerator = num;
    denominator = den;
    repaintCell (signatureCell);
    if (onTimeSignatureChanged)
        onTimeSignatureChanged (num, den);
}

void Lcd::setKeyFromUser (const juce::String& newKey)
{
    startEdit ("Change key");
    key = newKey;
    repaintCell (keyCell);
    if (onKeyChanged)
        onKeyChanged (newKey);
}

//==============================================================================
juce::PopupMenu Lcd::buildSignatureMenu() const
{
    juce::PopupMenu menu;
    int id = 1;
    // A signature that is not a preset, such as 5/8, leaves every item without a tick.
    for (const auto& [num, den] : signaturePresets)
        menu.addItem (id++, juce::String (num) + "/" + juce::String (den), true,
                      num == numerator && den == denominator);
    menu.addSeparator();
    menu.addItem (customSignatureItem, juce::String::fromUTF8 ("Custom\xe2\x80\xa6"));
    return menu;
}

void Lcd::handleSignatureMenuResult (int itemId)
{
    if (itemId == customSignatureItem)
    {
        openEntry (2);
        return;
    }
    // A dismissed menu reports 0, which ends here.
    if (itemId < 1 || itemId > (int) std::size (signaturePresets))
        return;
    const auto [num, den] = signaturePresets[itemId - 1];
    if (num != numerator || den != denominator)
        setSignatureFromUser (num, den);
}

void Lcd::showSignatureMenu()
{
    buildSignatureMenu().showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea (localAreaToGlobal (cells[signatureCell])),
        [safe = juce::Component::SafePointer<Lcd> (this)] (int result)
        {
            if (safe != nullptr)
                safe->handleSignatureMenuResult (result);
        });
}

juce::PopupMenu Lcd::buildKeyMenu() const
{
    const auto& names = keyNames();
    juce::PopupMenu menu;
    menu.addSectionHeader ("Major");
    for (int i = 0; i < 12; ++i)
        menu.addItem (i + 1, names[i], true, names[i] == key);
    menu.addSeparator();
    menu.addSectionHeader ("Minor");
    for (int i = 12; i < 24; ++i)
        menu.addItem (i + 1, names[i], true, names[i] == key);
    return menu;
}

void Lcd::handleKeyMenuResult (int itemId)
{
    const auto& names = keyNames();
    // Picking the key already shown raises no edit. The range test also covers the 0 of a
    // dismissed menu.
    if (itemId < 1 || itemId > names.size() || names[itemId - 1] == key)
        return;
    setKeyFromUser (names[itemId - 1]);
}

void Lcd::showKeyMenu()
{
    buildKeyMenu().showMenuAsync (juce::PopupMenu::Options()
                                      .withTargetScreenArea (localAreaToGlobal (cells[keyCell]))
                                      .withMinimumNumColumns (2)
                                      .withMaximumNumColumns (2),
                                  [safe = juce::Component::SafePointer<Lcd> (this)] (int result)
                                  {
                                      if (safe != nullptr)
                                          safe->handleKeyMenuResult (result);
                                  });
}

//==============================================================================
void Lcd::openEntry (int mode)
{
    // Switching from one entry to the other drops the first one's text without applying it.
    if (editMode != 0)
        closeEntry();
    editMode = mode;
    if (mode == 1)
    {
        // Eight characters hold "999.00" with room to spare, and five below are just enough for
        // "32/16". The filter works on typed input, not on setText, so the parsers still check the
        // text in full.
        editor.setInputRestrictions (8, "0123456789.,");
        editor.setText (tempoText (tempo), juce::dontSendNotification);
    }
    else
    {
        editor.setInputRestrictions (5, "0123456789/");
        editor.setText (juce::String (numerator) + "/" + juce::String (denominator),
                        juce::dontSendNotification);
    }
    setEditorOutline (tokenColour ("--teal-light"));
    placeEditor();
    editor.setVisible (true);
    editor.toFront (false);
    // JUCE expects a component to be on screen before it takes the focus, so an entry opened in a
    // hidden window skips this.
    if (editor.isShowing())
        editor.grabKeyboardFocus();
    editor.selectAll();
}

void Lcd::closeEntry()
{
    if (busy)
        return;
    // Hiding a focused editor can raise its focus loss at once. busy makes entryFocusMoved return
    // then, so cancelled text is not committed on the way out.
    busy = true;
    editor.setVisible (false);
    editMode = 0;
    busy = false;
    repaint();
}

bool Lcd::commitEntry()
{
    // With nothing open there is nothing to refuse, so the answer is true.
    if (editMode == 0 || busy)
        return true;
    const auto text = editor.getText();
    if (editMode == 1)
    {
        const auto value = parseTypedTempo (text);
        if (!value)
        {
            setEditorOutline (tokenColour ("--red"));
            return false;
        }
        // Closed before the callbacks run, so an owner that moves the focus from one finds no open
        // entry to commit a second time.
        closeEntry();
        // A value equal to the stored tempo closes the entry without an edit.
        if (*value != tempo)
            setTempoFromUser (*value);
    }
    else
    {
        const auto value = parseTypedSignature (text);
        if (!value)
        {
            setEditorOutline (tokenColour ("--red"));
            return false;
        }
        closeEntry();
        if (value->first != numerator || value->second != denominator)
            setSignatureFromUser (value->first, value->second);
    }
    repaint();
    return true;
}

void Lcd::entryFocusMoved (bool toAnotherComponent)
{
    if (editMode == 0 || busy)
        return;
    // Focus gone to no other component skips the commit and discards the text. Otherwise
    // commitEntry runs, and closeEntry follows only if the text was refused, as a successful
    // commit has closed the entry already.
    if (!toAnotherComponent || !commitEntry())
        closeEntry();
}

//==============================================================================
void Lcd::applyEditorColours()
{
    editor.setColour (juce::TextEditor::backgroundColourId, tokenColour ("--surface"));
    editor.setColour (juce::TextEditor::textColourId, tokenColour ("--text"));
    editor.setColour (juce::TextEditor::highlightColourId, tokenColour ("--selected"));
    setEditorOutline (tokenColour ("--teal-light"));
}

void Lcd::setEditorOutline (juce::Colour colour)
{
    // TextEditor has separate outline colours for its focused and unfocused states, so both are
    // set to keep the red visible wherever the focus is.
    editor.setColour (juce::TextEditor::outlineColourId, colour);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, colour);
    editor.repaint();
}

void Lcd::lookAndFeelChanged()
{
    // Colours set on the editor are fixed values, so they have to be looked up again after a theme
    // change.
    applyEditorColours();
}
} // namespace mirelo
