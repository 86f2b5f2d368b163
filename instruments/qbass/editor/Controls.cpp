/*
 * Builds the face's live controls from its layout entries and ties them to the processor. Knobs
 * and the character slider are bound to parameters by slider attachments, and frets start and stop
 * the face's preview note. A button starts with a fallback action from its constructor; wireButton
 * then matches its layout label and, where a case fits, hands it a ButtonBehaviour that replaces
 * the fallback. Preset rows share visibleRows, which filterPresetList rebuilds and each row reads
 * at its own position, so the order in which rows are wired decides what they show.
 */
#include "design/kit/StyleContext.h"
#include "design/tokens/Tokens.h"
#include "instruments/qbass/Processor.h"
#include "instruments/qbass/editor/Face.h"

#include <array>
#include <utility>

namespace corvane::qbass
{
namespace
{
/** Layout knob ids and the parameters they drive, searched in this order. */
constexpr std::array<std::pair<const char*, const char*>, 13> knobParameters { {
    { "qbass.parameter.output", "output" },
    { "qbass.unmapped.drive", "drive" },
    { "qbass.unmapped.body", "body" },
    { "qbass.unmapped.punch", "punch" },
    { "qbass.unmapped.tone", "tone" },
    { "qbass.unmapped.attack", "attack" },
    { "qbass.unmapped.release", "release" },
    { "qbass.unmapped.noise", "noise" },
    { "qbass.unmapped.width", "width" },
    { "qbass.unmapped.comp", "comp" },
    { "qbass.unmapped.saturate", "saturate" },
    { "qbass.unmapped.room", "room" },
    { "qbass.unmapped.swing", "seqswing" },
} };

// An id missing from the table gives an empty string, which the knob's constructor takes to mean
// that no parameter drives it.
juce::String parameterForKnob (const juce::String& id)
{
    for (const auto& [layoutId, parameter] : knobParameters)
        if (id == layoutId)
            return parameter;
    return {};
}

// Shown when a button has a behaviour but its isAvailable check says no. The text below is for
// knobs without a parameter and for buttons the layout disables.
constexpr const char* unavailable = "Not available for the loaded sound";
constexpr const char* notConnected = "Not connected yet";
} // namespace

// ---- DrawingKnob ----------------------------------------------------------------------------

Editor::Face::DrawingKnob::DrawingKnob (Face& owner, const juce::var& knobEntry)
    : face (owner)
    , entry (knobEntry)
{
    const auto id = layoutProperty (entry, "id").toString();
    setComponentID (id);
    slider.setComponentID (id + ".control");
    slider.setName (layoutProperty (entry, "caption").toString());
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The slider keeps only a pointer to the look, so the destructor has to take it back.
    slider.setLookAndFeel (&look);
    const auto low = (double) layoutProperty (entry, "min");
    auto high = (double) layoutProperty (entry, "max");
    // A slider needs a range with some length: an entry with min 0 and max 0 becomes 0 to 1.
    if (high <= low)
        high = low + 1.0;
    // An interval of 0 leaves the values continuous, without snapping.
    slider.setRange (low, high, 0.0);
    const auto initial = (double) layoutProperty (entry, "value");
    slider.setValue (initial, juce::dontSendNotification);
    slider.setDoubleClickReturnValue (true, initial);
    addAndMakeVisible (slider);

    parameterId = parameterForKnob (id);
    // A knob without a parameter still shows the layout's value but cannot be turned.
    slider.setEnabled (parameterId.isNotEmpty());
    slider.setTooltip (id == "qbass.parameter.output" ? juce::String ("Output")
                       : parameterId.isNotEmpty()     ? slider.getName()
                                                      : juce::String (notConnected));
    if (parameterId.isNotEmpty())
        kit::resetSliderAttachment (
            attachment, [this]
            { return kit::makeSliderAttachment (face.processor.parameterState(), parameterId, slider); });
    // The attachment makes the parameter's default the double-click value; the knob's is the layout's.
    slider.setDoubleClickReturnValue (true, initial);
    // Assigned last, so the value changes made during setup do not trigger it. The face is
    // repainted along with the knob because it paints the parts outside the slider, such as the
    // caption.
    slider.onValueChange = [this]
    {
        repaint();
        face.repaint();
    };
}

Editor::Face::DrawingKnob::~DrawingKnob()
{
    // The look is detached before it is destroyed, and the attachment goes while the slider it
    // listens to is still alive. Doing both here keeps the teardown independent of the order in
    // which the members are declared.
    slider.setLookAndFeel (nullptr);
    attachment.reset();
}

void Editor::Face::DrawingKnob::resized()
{
    // The slider lies over the knob's body; the caption below stays the face's to paint.
    const auto bounds = readRect (entry["bounds"]);
    // Falls back from the body to the ring, and then to the whole bounds, so the slider gets an
    // area to catch the mouse even if the entry gives neither.
    auto body = readRect (entry["body"]);
    if (body.isEmpty())
        body = readRect (entry["ring"]);
    if (body.isEmpty())
        body = bounds;
    // Layout rectangles are in face coordinates while a child's bounds are relative to its parent.
    // With bounds at (100, 200) and a body at (110, 205), the slider goes to (10, 5).
    slider.setBounds (body.translated (-bounds.getX(), -bounds.getY()).toNearestInt());
}

// ---- CharacterControl -----------------------------------------------------------------------

Editor::Face::CharacterControl::CharacterControl (Face& owner)
    : face (owner)
{
    setComponentID ("qbass.unmapped.character");
    slider.setComponentID ("qbass.unmapped.character.control");
    slider.setName ("Character");
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setLookAndFeel (&look);
    slider.setTooltip ("Character: clean to aggressive");
    addAndMakeVisible (slider);
    // The parameter id is fixed here, so unlike a layout knob this control needs no lookup or
    // disabled state.
    kit::resetSliderAttachment (
        attachment,
        [this] { return kit::makeSliderAttachment (face.processor.parameterState(), "character", slider); });
    slider.onValueChange = [this] { face.repaint(); };
}

Editor::Face::CharacterControl::~CharacterControl()
{
    // The same order as in the knob's destructor: first the look, then the attachment, both while
    // the slider exists.
    slider.setLookAndFeel (nullptr);
    attachment.reset();
}

void Editor::Face::CharacterControl::resized()
{
    slider.setBounds (getLocalBounds());
}

// ---- DrawingButton --------------------------------------------------------------------------

Editor::Face::DrawingButton::DrawingButton (Face& owner, const juce::var& buttonEntry, int position)
    : juce::Button (layoutProperty (buttonEntry, "text").toString())
    , face (owner)
    , entry (buttonEntry)
    , index (position)
{
    // The position keeps component ids distinct when entries share a layout id: "x" at position 3
    // becomes "x.3".
    setComponentID (layoutProperty (entry, "id").toString() + "." + juce::String (index));
    // A fallback until wireButton runs: an enabled button opens the library, and a disabled one
    // says it is not connected. setBehaviour overwrites the state, the tooltip and the click.
    const bool enabled = !(bool) layoutProperty (entry, "disabled");
    setEnabled (enabled);
    setTooltip (enabled ? "Library and source controls" : notConnected);
    if (enabled)
        onClick = [this] { face.showLibrary(); };

    // Enabled even if the layout marks the entry disabled. wireButton has no case for this label,
    // so the handler set here stays in place.
    if (layoutProperty (entry, "unmapped").toString() == "Favourites")
    {
        setEnabled (true);
        setTooltip ("Add the loaded pack to your favourites");
        juce::Component::SafePointer<Face> safe (&face);
        onClick = [safe]
        {
            if (safe == nullptr)
                return;
            // Empty while no pack path is set; there is then nothing to mark.
            const auto folder = safe->packFolderName();
            if (folder.isEmpty())
                return;
            safe->processor.favouriteStore().toggle (folder);
            safe->repaint();
        };
    }
}

Editor::Face::DrawingButton::~DrawingButton()
{
    attachment.reset();
}

bool Editor::Face::DrawingButton::isSelected() const
{
    // Live state wins over the layout. The entry's "selected" flag counts only for a button
    // without an isOn check.
    if (isOn)
        return isOn();
    return (bool) layoutProperty (entry, "selected");
}

bool Editor::Face::DrawingButton::isFlat() const
{
    // These kinds are flat whatever their state, whereas a category button is flat only while it
    // is not selected.
    if ((bool) entry["preset"] || (bool) entry["plain"] || (bool) entry["presetField"] ||
        layoutProperty (entry, "unmapped").toString() == "Favourites")
        return true;
    return (bool) entry["category"] && !isSelected();
}

void Editor::Face::DrawingButton::mouseDown (const juce::MouseEvent& event)
{
    // Kept in the button's own coordinates for openPresetRow, which uses it to tell the star from
    // the rest of the row. It is stored before the base class handles the press, so a click
    // handler finds it already set.
    pressX = event.position.x;
    juce::Button::mouseDown (event);
}

// Takes over the callables and replaces whatever the constructor set. A missing isAvailable counts
// as available. The check is read once here to set the enabled state and the tooltip.
void Editor::Face::DrawingButton::setBehaviour (ButtonBehaviour behaviour)
{
    wired = true;
    kind = std::move (behaviour.kind);
    description = std::move (behaviour.description);
    isOn = std::move (behaviour.isOn);
    isAvailable = std::move (behaviour.isAvailable);
    onClick = std::move (behaviour.onClick);
    const bool ok = !isAvailable || isAvailable();
    setEnabled (ok);
    setTooltip (ok ? description : juce::String (unavailable));
}

// ---- Fret -----------------------------------------------------------------------------------

Editor::Face::Fret::Fret (Face& owner, const juce::var& noteEntry)
    : juce::Button ("Bass fret")
    , face (owner)
    , entry (noteEntry)
{
    setComponentID (entry["id"].toString());
    // The layout counts strings from 0 and the name from 1, so string 0 with fret 3 reads "String
    // 1, fret 3".
    setName ("String " + juce::String ((int) entry["string"] + 1) + ", fret " +
             juce::String ((int) entry["fret"]));
    setTooltip ("Bass note " + juce::String ((int) entry["note"]));
    setWantsKeyboardFocus (true);
    // The lit dot's glow reaches into the neighbouring cells.
    setPaintingIsUnclipped (true);
}

Editor::Face::Fret::~Fret() = default;

bool Editor::Face::Fret::isLit() const
{
    // Lit while pressed, while its note is the preview, or while the processor reports the key
    // down. The range test keeps notes outside 0 to 127 from reaching isKeyDown. Comparing notes
    // rather than frets lights every fret that shares the pitch.
    const auto n = note();
    return isDown() || n == face.previewNote || (n >= 0 && n < 128 && face.processor.isKeyDown (n));
}

void Editor::Face::Fret::mouseDown (const juce::MouseEvent& event)
{
    juce::Button::mouseDown (event);
    face.startPreviewNote (note());
}

void Editor::Face::Fret::mouseUp (const juce::MouseEvent& event)
{
    juce::Button::mouseUp (event);
    face.stopPreviewNote();
}

bool Editor::Face::Fret::keyPressed (const juce::KeyPress& key)
{
    // Return and space hold the note as a mouse press does. Returning true consumes the key, so
    // the base class does not handle it as well.
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey)
    {
        face.startPreviewNote (note());
        return true;
    }
    return juce::Button::keyPressed (key);
}

bool Editor::Face::Fret::keyStateChanged (bool anyKeyDown)
{
    // JUCE reports a key release here with false; this ends the preview that keyPressed started.
    if (!anyKeyDown)
        face.stopPreviewNote();
    return juce::Button::keyStateChanged (anyKeyDown);
}

void Editor::Face::Fret::focusLost (FocusChangeType cause)
{
    // Once the focus is gone, the key release goes to another component, so without this the
    // preview would keep sounding.
    face.stopPreviewNote();
    juce::Button::focusLost (cause);
}

// ---- Wiring ---------------------------------------------------------------------------------

juce::String Editor::Face::packFolderName() const
{
    // Paths here use forward slashes, so the pack folder is the path's last part.
    const auto path = processor.snapshotStatus().packPath;
    return path.isEmpty() ? juce::String() : juce::File (path).getFileName();
}

void Editor::Face::filterPresetList()
{
    // Rebuilds the map from row position to preset index, using the trimmed search text. Rows look
    // their preset up through it each time, so one button can stand for different presets as the
    // text changes.
    visibleRows = processor.presetLibrary().presetsMatching ({}, searchBox.getText().trim());
    // The size of the whole library, not the number of matches.
    listedPresets = (int) processor.presetLibrary().entries.size();
}

void Editor::Face::openPresetRow (DrawingButton& button)
{
    const auto row = button.presetRow;
    // The filtered list can be shorter than the number of row buttons, and a negative entry marks
    // a row without a preset. Both make the click do nothing.
    if (row < 0 || row >= (int) visibleRows.size() || visibleRows[(size_t) row] < 0)
        return;
    const auto preset = visibleRows[(size_t) row];
    // The star zone is the row's right 44 units.
    if (button.pressX.has_value() && *button.pressX > (float) (button.getWidth() - 44))
        processor.presetLibrary().toggleFavourite (preset);
    else
    {
        // The preview ends before the sound under it changes. The index is then checked against
        // the library as it is now, since visibleRows dates from the last filtering.
        stopPreviewNote();
        if (preset < (int) processor.presetLibrary().entries.size())
            processor.selectPreset (preset);
    }
    // Either action can change what the rows should show, so the list is rebuilt before the
    // repaint.
    filterPresetList();
    repaint();
}

// Picks the behaviour from the entry's "unmapped" label, and in a few cases from its text too. The
// cases are tried in order and the first match wins; a button that matches none keeps its
// constructor's fallback. Call it once per button, as each preset row takes the next number from a
// shared counter.
void Editor::Face::wireButton (DrawingButton& button)
{
    const auto label = layoutProperty (button.entry, "unmapped").toString();
    const auto text = layoutProperty (button.entry, "text").toString();
    juce::Component::SafePointer<Face> safe (this);
    // Every callable holds the face weakly: a menu or a late click after the face went does nothing.
    const auto act = [safe] (std::function<void (Face&)> action)
    {
        // The action is moved into the returned callable, which outlives this call. Anything an
        // action needs must therefore be captured by value.
        return [safe, action = std::move (action)]
        {
            if (safe != nullptr)
                action (*safe);
        };
    };
    // Wraps a check in the same way; with the face gone it answers false, so the button reads as
    // off or unavailable.
    const auto test = [safe] (std::function<bool (Face&)> check)
    { return [safe, check = std::move (check)] { return safe != nullptr && check (*safe); }; };

    ButtonBehaviour b;
    // Shared by the source list and the play mode buttons. It fills b by reference, which is fine
    // because it is only called inside wireButton; the callables it stores capture the source
    // number by value.
    const auto sourceRow = [&] (int source, const juce::String& name)
    {
        b.kind = "sources";
        b.description = "Play the " + name + " sound";
        b.onClick = act (
            [source] (Face& f)
            {
                // Checked again at the click, because availability may have changed since the
                // button was last enabled.
                if (!f.available[(size_t) source])
                    return;
                f.stopPreviewNote();
                f.processor.soloSource ((size_t) source);
            });
        b.isOn = test ([source] (Face& f) { return f.processor.firstEnabledSource() == (size_t) source; });
        b.isAvailable = test ([source] (Face& f) { return f.available[(size_t) source]; });
    };
    // An empty "on" leaves isOn unset, so isSelected falls back to the layout's flag.
    const auto simple = [&] (const char* kindName, const char* tip, std::function<void (Face&)> action,
                             std::function<bool (Face&)> on)
    {
        b.kind = kindName;
        b.description = tip;
        b.onClick = act (std::move (action));
        if (on)
            b.isOn = test (std::move (on));
    };

    // A name's position is its source number, from Electric at 0 to Sub at 4. The mode labels
    // below follow the same order, so "Pick" at 1 plays Picked; Sub has no mode button. Reordering
    // either list changes which source a button plays.
    static const juce::StringArray sourceNames { "Electric", "Picked", "Slap", "Synth", "Sub" };
    static const juce::StringArray modeLabels { "Finger", "Pick", "Slap", "Synth play mode" };
    if (label == "Source selection")
    {
        // An unknown name gives -1 and the button stays unwired.
        const auto source = sourceNames.indexOf (text);
        if (source >= 0)
            sourceRow (source, text);
    }
    else if (modeLabels.contains (label))
    {
        const auto source = modeLabels.indexOf (label);
        sourceRow (source, sourceNames[source]);
        // Has to follow sourceRow, which sets the kind to "sources".
        b.kind = "mode";
    }
    else if (label == "Strings view" || label == "Frets view" || label == "Notes view")
    {
        // The number is both the index into tips and the value passed to setFretView.
        const int view = label == "Strings view" ? 0 : label == "Frets view" ? 1 : 2;
        static const char* tips[] = { "Mark the strings only", "Show fret numbers", "Show note names" };
        simple (
            "view", tips[view],
            [view] (Face& f)
            {
                f.processor.setFretView (view);
                f.repaint();
            },
            [view] (Face& f) { return f.processor.fretView() == view; });
    }
    else if (label == "4 String" || label == "5 String")
    {
        const int count = label == "4 String" ? 4 : 5;
        simple (
            "strings", count == 4 ? "Four string bass" : "Five string bass with a low B",
            [count] (Face& f) { f.processor.setStringCount (count); },
            [count] (Face& f) { return f.processor.stringCount() == count; });
    }
    else if (label == "Auto" || label == "MIDI In")
    {
        const bool through = label == "Auto";
        simple (
            "input",
            through ? "Play the board and show the host's notes"
                    : "Show the host's notes only; the board does not sound",
            [through] (Face& f)
            {
                // Ends a sounding preview before the board may be muted by the switch.
                f.stopPreviewNote();
                f.processor.setPlayThrough (through);
                f.repaint();
            },
            [through] (Face& f) { return f.processor.midiOnly() != through; });
    }
    else if (label.isEmpty() && text == "Library")
        simple (
            "pageTab", "The library and sources",
            [] (Face& f)
            {
                // From another page the button goes back to page 0; on page 0 it opens the
                // library.
                if (f.pageStack.current != 0)
                    f.pageStack.show (0);
                else
                    f.showLibrary();
            },
            [] (Face& f) { return f.pageStack.current == 0; });
    else if (label == "FX page" || label == "Settings")
    {
        const int page = label == "FX page" ? 3 : 4;
        simple (
            "pageTab",
            page == 3 ? "The amp, cabinet and effects in the order they run"
                      : "Theme, interface scale, tooltips and the preset folder",
            [page] (Face& f) { f.pageStack.show (page); },
            [page] (Face& f) { return f.pageStack.current == page; });
    }
    else if (label == "Amp" || label == "Cab" || label == "FX")
    {
        const int tab = label == "Amp" ? 0 : label == "Cab" ? 1 : 2;
        static const char* tips[] = { "Choose the amp", "Choose the cabinet", "Choose an FX setting" };
        simple (
            "ampTab", tips[tab],
            [tab] (Face& f)
            {
                f.processor.setAmpTab (tab);
                f.repaint();
            },
            [tab] (Face& f) { return f.processor.ampTab() == tab; });
    }
    else if (label == "Previous amp preset" || label == "Next amp preset")
    {
        const int delta = label == "Next amp preset" ? 1 : -1;
        simple ("", delta > 0 ? "Next" : "Previous",
                [delta] (Face& f)
                {
                    f.processor.stepAmpTabSelection (delta);
                    f.repaint();
                },
                {});
    }
    else if (label == "Amp preset")
        simple ("", "Choose from the list", [] (Face& f) { f.showMenu (f.selectorMenu()); }, {});
    else if (label == "Preset options")
        simple ("", "Choose or save a preset, Compare, Undo and Redo",
                [] (Face& f) { f.showMenu (f.presetOptionsMenu()); }, {});
    else if (label == "Rhythm rate")
        simple ("", "Step size", [] (Face& f) { f.showMenu (f.rateMenu()); }, {});
    else if (label == "Rhythm options")
        simple ("", "Fill the pattern", [] (Face& f) { f.showMenu (f.rhythmOptionsMenu()); }, {});
    else if (label == "A/B compare")
    {
        const int slot = text == "A" ? 0 : 1;
        simple (
            "compare", slot == 0 ? "Compare: slot A" : "Compare: slot B",
            [slot] (Face& f)
            {
                f.compare->choose (slot);
                f.repaint();
            },
            [slot] (Face& f) { return f.compare->activeSlot() == slot; });
    }
    else if (label == "Preset selection" && !(bool) layoutProperty (button.entry, "preset"))
    {
        // Set by hand rather than through simple, because the menu needs the button as well as the
        // face, and either may be gone by the time of a click.
        juce::Component::SafePointer<DrawingButton> self (&button);
        b.description = "Choose preset";
        b.onClick = [safe, self]
        {
            if (safe != nullptr && self != nullptr)
                safe->showPresetMenu (*self);
        };
    }
    else if (label == "Preset selection" && (bool) layoutProperty (button.entry, "preset"))
    {
        // Rows are numbered in the order they are wired, and that number is the row's index into
        // visibleRows.
        button.presetRow = presetRowCounter++;
        const auto row = button.presetRow;
        juce::Component::SafePointer<DrawingButton> self (&button);
        b.kind = "presetRows";
        b.description = "Load this preset; the star marks a favourite";
        b.onClick = [safe, self]
        {
            if (safe != nullptr && self != nullptr)
                safe->openPresetRow (*self);
        };
        // Compares the preset now at this row with the current one, so the highlight moves with
        // the filter.
        b.isOn = test (
            [row] (Face& f)
            {
                return row < (int) f.visibleRows.size() &&
                       f.visibleRows[(size_t) row] == f.processor.presetLibrary().current;
            });
        b.isAvailable = test (
            [row] (Face& f) { return row < (int) f.visibleRows.size() && f.visibleRows[(size_t) row] >= 0; });
    }
    else if (label == "Previous preset" || label == "Next preset")
    {
        const bool forward = label == "Next preset";
        simple ("", forward ? "Next preset" : "Previous preset",
                [forward] (Face& f)
                {
                    f.stopPreviewNote();
                    auto& library = f.processor.presetLibrary();
                    // Steps through the filtered rows rather than the whole library. When the step
                    // returns false, the list and the face are left as they are.
                    if (forward ? library.next (f.visibleRows) : library.previous (f.visibleRows))
                    {
                        f.filterPresetList();
                        f.repaint();
                    }
                },
                {});
    }
    else if (label == "Favourite preset")
        simple ("", "Mark the preset as a favourite",
                [] (Face& f)
                {
                    auto& library = f.processor.presetLibrary();
                    // A negative index means no current preset, so there is nothing to mark.
                    if (library.current >= 0)
                        library.toggleFavourite (library.current);
                    f.repaint();
                },
                {});
    else if (label.startsWith ("Rhythm step "))
    {
        const auto number = label.fromLastOccurrenceOf (" ", false, false);
        // Turns the label's 1-based number into a 0-based step: "Rhythm step 5" gives 4. Anything
        // but digits after the last space gives -1, and the callables below ignore that.
        const int step =
            number.containsOnly ("0123456789") && number.isNotEmpty() ? number.getIntValue() - 1 : -1;
        simple (
            "steps", "A step of the pattern",
            [step] (Face& f)
            {
                // Only steps 0 to 15 exist, so a label numbered 17 is ignored. A cell above 0
                // counts as on and a click clears it; any other cell is switched on.
                if (step >= 0 && step < 16)
                    f.processor.setRhythmStep (step, f.processor.rhythmCell (step) <= 0);
                f.repaint();
            },
            [step] (Face& f) { return step >= 0 && step < 16 && f.processor.rhythmCell (step) > 0; });
    }
    else if (label == "Rhythm Play")
        simple (
            "toggle", "Play the rhythm: the lowest held note plays on the lit steps",
            [] (Face& f) { f.processor.setRhythmRunning (true); },
            [] (Face& f) { return f.parameter ("seqrun") > 0.5f; });
    else if (label == "Rhythm Stop")
        simple (
            "toggle", "Stop the rhythm", [] (Face& f) { f.processor.setRhythmRunning (false); },
            [] (Face&) { return false; });
    else if (label == "Sync")
        simple (
            "toggle", "Follow the host's tempo while it plays",
            [] (Face& f) { f.processor.setRhythmSync (!(f.parameter ("seqfollow") > 0.5f)); },
            [] (Face& f) { return f.parameter ("seqfollow") > 0.5f; });

    // Without an action the button is not touched, so an unmatched label leaves the constructor's
    // state, tooltip and click in place.
    if (b.onClick)
        button.setBehaviour (std::move (b));
}

// Reads the parameter's current value in its own units. An unknown id gives 0, which the switches
// tested against 0.5 above read as off.
float Editor::Face::parameter (const char* id) const
{
    const auto* raw = processor.parameterState().getRawParameterValue (id);
    return raw != nullptr ? raw->load() : 0.0f;
}
} // namespace corvane::qbass
