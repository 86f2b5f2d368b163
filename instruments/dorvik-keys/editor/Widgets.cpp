/*
 * Wires up the controls: macro dials bound to processor parameters, panels, and a keyboard whose
 * input routes all end in pressKey and release. A key passes mouse positions to its Keyboard,
 * which looks up the key under the pointer itself, so a drag begun on one key can play others. The
 * shared heldNote pairs note-ons with note-offs and is cleared before a note-off callback runs, so
 * a callback that calls release again finds nothing to end.
 */
#include "instruments/dorvik-keys/editor/Widgets.h"

#include <algorithm>
#include <cmath>

namespace corvane::keys::pilot
{
bool isBlackNote (int note)
{
    // % keeps the sign of its left side, so the added 12 brings negative notes into 0..11: -1
    // gives -1, then 11, a white B.
    switch (((note % 12) + 12) % 12)
    {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10:
            return true;
        default:
            return false;
    }
}

juce::String noteName (int note)
{
    return juce::MidiMessage::getMidiNoteName (note, true, true, 4);
}

Button::Button (const juce::String& buttonText)
    : juce::TextButton (buttonText)
{
    setPaintingIsUnclipped (true);
}

Button::~Button() = default;

Macro::Macro (const std::string& parameterId, const juce::String& labelText)
    : id (parameterId)
    , label (labelText)
{
    setTooltip ("Not connected yet");
    setComponentID ("keys.macro." + juce::String (id));
    dial.setComponentID (getComponentID() + ".control");
    look.id = id;
    dial.setLookAndFeel (&look);
    dial.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    dial.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    dial.setRange (0.0, 100.0, 0.01);
    dial.setValue (50.0, juce::sendNotificationAsync);
    // The angles lie 135 degrees either side of the top, so the initial 50 of 0..100 points
    // straight up; true stops a drag at the ends instead of wrapping.
    dial.setRotaryParameters (-2.3561945f, 2.3561945f, true);
    dial.setEnabled (false);
    dial.setWantsKeyboardFocus (false);
    dial.setTitle (label);
    dial.setName (label);
    addAndMakeVisible (dial);
    setWantsKeyboardFocus (false);
    setTitle (label);
    setName (label);
}

Macro::~Macro()
{
    // The callback captures this, so it goes first; the attachment then goes while the dial it was
    // built on still exists.
    dial.onValueChange = nullptr;
    attachment.reset();
    dial.setLookAndFeel (nullptr);
}

void Macro::attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    parameter = state.getParameter (parameterId);
    if (parameter == nullptr)
        return;
    attachment = std::make_unique<kit::PolledSliderAttachment> (*parameter, dial, state.undoManager);
    dial.setEnabled (true);
    dial.setWantsKeyboardFocus (true);
    dial.onValueChange = [this] { updateTooltip(); };
    updateTooltip();
}

void Macro::updateTooltip()
{
    if (parameter == nullptr)
        return;
    // getText takes a normalised value, so the dial's plain value is converted first; 64 caps the
    // text's length.
    const auto text = parameter->getText (parameter->convertTo0to1 ((float) dial.getValue()), 64);
    setTooltip (label + ": " + text);
    dial.setTooltip (label + ": " + text);
}

void Macro::resized()
{
    dial.setBounds (0, 0, getWidth(), getWidth());
}

Panel::Panel (bool isLayerRow)
    : kind (isLayerRow)
{
}

Panel::~Panel()
{
    backdrop = {};
    paintBackground = nullptr;
    paintOverlay = nullptr;
    cacheKeySuffix = nullptr;
}

Keyboard::Key::Key (Keyboard& owner, int noteNumber)
    : juce::Button (noteName (noteNumber))
    , keyboard (&owner)
    , note (noteNumber)
    , isBlack (isBlackNote (noteNumber))
{
    setPaintingIsUnclipped (true);
}

void Keyboard::Key::mouseDown (const juce::MouseEvent& event)
{
    // Focus moves before the press: the key that loses it calls release, which after pressAt would
    // end the new note at once. Button's own mouseDown is not called, so a mouse press does not
    // also play at full velocity through buttonStateChanged.
    grabKeyboardFocus();
    keyboard->pressAt (event.getEventRelativeTo (keyboard).position);
}

void Keyboard::Key::mouseDrag (const juce::MouseEvent& event)
{
    keyboard->pressAt (event.getEventRelativeTo (keyboard).position);
}

void Keyboard::Key::mouseUp (const juce::MouseEvent&)
{
    keyboard->release();
}

void Keyboard::Key::focusLost (FocusChangeType cause)
{
    keyboard->release();
    juce::Button::focusLost (cause);
}

void Keyboard::Key::buttonStateChanged()
{
    const bool down = isDown();
    // Hover changes arrive here too with isDown false; without this check they would end a note
    // held by the mouse.
    if (down == wasDown)
        return;
    wasDown = down;
    if (down)
        keyboard->pressKey (note, 1.0f);
    else
        keyboard->release();
}

Keyboard::Keyboard()
{
    setRange (48, 105);
}

Keyboard::~Keyboard()
{
    if (heldNote >= 0)
    {
        const int old = heldNote;
        heldNote = -1;
        if (onNoteOff)
            onNoteOff (old);
        repaint();
    }
    keys.clear();
    activeNotes.clear();
}

bool Keyboard::setRange (int low, int high)
{
    if (low < 0 || high > 127 || high < low || isBlackNote (low) || isBlackNote (high))
        return false;
    // The held note may lie outside the new range, so it ends before its key is destroyed. A
    // rejected range has returned by now and leaves the note sounding.
    release();
    lowestNote = low;
    highestNote = high;
    keys.clear();
    for (int n = low; n <= high; ++n)
    {
        auto key = std::make_unique<Key> (*this, n);
        key->setComponentID ("keys.note." + juce::String (n));
        key->setTitle (noteName (n));
        addAndMakeVisible (*key);
        keys.push_back (std::move (key));
    }
    resized();
    return true;
}

void Keyboard::pressAt (juce::Point<float> position)
{
    const auto contains = [position] (const Key& key)
    {
        const auto b = key.getBounds().toFloat();
        return position.x >= b.getX() && position.y >= b.getY() && position.x < b.getRight() &&
               position.y < b.getBottom();
    };
    const Key* hit = nullptr;
    // Black keys overlap the white ones and are searched first. The bounds exclude their right and
    // bottom edges, so a point on the border of two neighbours hits one of them.
    for (const auto& key : keys)
        if (key->isBlack && contains (*key))
            hit = key.get();
    if (hit == nullptr)
        for (const auto& key : keys)
            if (!key->isBlack && contains (*key))
                hit = key.get();
    if (hit == nullptr)
    {
        release();
        return;
    }
    // Velocity follows the height within the whole keyboard, not within the key, so a black key
    // cannot reach 1.0 unless it extends to the bottom.
    const float velocity = std::clamp (position.y / (float) std::max (getHeight(), 1), 0.05f, 1.0f);
    pressKey (hit->note, velocity);
}

void Keyboard::pressKey (int note, float velocity)
{
    // Drag moves within a key end here, so the note keeps its first velocity.
    if (note == heldNote)
        return;
    if (heldNote >= 0)
    {
        const int old = heldNote;
        heldNote = -1;
        if (onNoteOff)
            onNoteOff (old);
        repaint();
    }
    heldNote = note;
    if (onNoteOn)
        onNoteOn (note, velocity);
    repaint();
}

void Keyboard::release()
{
    if (heldNote < 0)
        return;
    const int old = heldNote;
    heldNote = -1;
    if (onNoteOff)
        onNoteOff (old);
    repaint();
}

void Keyboard::dropHeldNote()
{
    // A later mouseUp or focus loss finds no held note and stays silent.
    heldNote = -1;
    repaint();
}

void Keyboard::setNoteActive (int note, bool active)
{
    // insert and erase report whether the set changed, so a repeated on or off repaints nothing.
    // Notes outside the range are remembered too, and stay set through a setRange.
    const bool changed = active ? activeNotes.insert (note).second : activeNotes.erase (note) > 0;
    if (!changed)
        return;
    for (auto& key : keys)
        if (key->note == note)
            key->repaint();
}

void Keyboard::mouseDown (const juce::MouseEvent& event)
{
    pressAt (event.position);
}

void Keyboard::mouseDrag (const juce::MouseEvent& event)
{
    pressAt (event.position);
}

void Keyboard::mouseUp (const juce::MouseEvent&)
{
    release();
}

void Keyboard::focusLost (FocusChangeType)
{
    release();
}
} // namespace corvane::keys::pilot
