/*
 * Tracks the one held note and the set of lit keys; mouse up, focus loss and destruction all end
 * in stopHeldNote, which does nothing when no note is held.
 */
#include "instrument/shell/NoteStrip.h"

namespace corvane::shell
{
NoteStrip::NoteStrip()
{
    setWantsKeyboardFocus (true);
}

NoteStrip::~NoteStrip()
{
    stopHeldNote();
}

void NoteStrip::setKeyActive (int note, bool on)
{
    const bool changed = on ? litKeys.insert (note).second : litKeys.erase (note) != 0;
    if (changed)
        repaint();
}

void NoteStrip::clearMarkedKeys()
{
    if (litKeys.empty())
        return;
    litKeys.clear();
    repaint();
}

void NoteStrip::stopHeldNote()
{
    if (heldNote < 0)
        return;
    // Cleared before the callback runs, so a noteOff that asks for the held note sees -1 and a
    // nested stop returns at once.
    const int note = std::exchange (heldNote, -1);
    if (noteOff)
        noteOff (note);
    repaint();
}

void NoteStrip::holdNote (int note, float velocity)
{
    heldNote = note;
    if (noteOn)
        noteOn (note, velocity);
    repaint();
}

void NoteStrip::mouseUp (const juce::MouseEvent&)
{
    stopHeldNote();
}

void NoteStrip::focusLost (FocusChangeType)
{
    stopHeldNote();
}
} // namespace corvane::shell
