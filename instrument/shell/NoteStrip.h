#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>

namespace corvane::shell
{
/** What the keyboard and fretboard strips share: the owner's two note callbacks, the one note
    the mouse holds and the set of notes lit as sounding. A held note is released on mouse up,
    focus loss and destruction. Message thread. */
class NoteStrip : public juce::Component
{
public:
    NoteStrip();
    ~NoteStrip() override;

    std::function<void (int note, float velocity)> noteOn;
    std::function<void (int note)> noteOff;

    /** Marks a note as sounding; repaints only when the set changes. */
    void setKeyActive (int note, bool on);
    bool isKeyLit (int note) const { return litKeys.count (note) != 0; }
    /** Unmarks every note at once, as a face does when another pack came in; repaints only when
        some note was marked. */
    void clearMarkedKeys();

    /** Lets the note the mouse holds go: noteOff when one was held. */
    void stopHeldNote();
    int getHeldNote() const { return heldNote; }

    void mouseUp (const juce::MouseEvent& event) override;
    void focusLost (FocusChangeType cause) override;

protected:
    /** Holds the note and plays it. */
    void holdNote (int note, float velocity);

    const std::set<int>& lit() const { return litKeys; }

private:
    int heldNote = -1;
    std::set<int> litKeys;
};
} // namespace corvane::shell
