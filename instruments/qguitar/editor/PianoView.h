#pragma once

#include "instruments/guitar/Processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace corvane::qguitar
{
/** The secondary keyboard: fourteen white keys over two octaves from a base note the editor
    gives, played with the mouse through the guitar's keyboard queue. A mouse note is always let
    go: on mouse up, when the view loses focus and when it goes away. Message thread. */
class PianoView : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int whiteKeys = 14;
    static constexpr float blackKeyWidth = 26.0f;
    static constexpr float blackKeyHeight = 58.0f;
    static constexpr float velocity = 0.78f;

    PianoView (guitar::Processor& guitar, std::function<int()> baseNote);
    ~PianoView() override;

    /** The note under a point in the view's own coordinates: black keys first, then the white key. */
    int noteAt (juce::Point<float> point) const;
    /** Plays the key under the point: a new key lets the sounding one go first; the same key or a
        note above 127 does nothing. */
    void playKeyAt (juce::Point<float> point);
    /** Lets the sounding note go. */
    void release();
    int soundingNote() const { return note; }
    /** A hash of which white keys and their next note up are held or sounding, for the live region. */
    std::uint64_t keysHash() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override { playKeyAt (e.position); }
    void mouseDrag (const juce::MouseEvent& e) override { playKeyAt (e.position); }
    void mouseUp (const juce::MouseEvent&) override { release(); }
    void focusLost (FocusChangeType) override { release(); }

    /** The colour of a held or sounding key; the theme's value ink. */
    std::function<juce::Colour()> activeColour;

private:
    int base() const { return baseNote ? baseNote() : 48; }
    float keyWidth() const { return (float) getWidth() / (float) whiteKeys; }
    bool lit (int key) const;

    guitar::Processor& processor;
    std::function<int()> baseNote;
    int note = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoView)
};
} // namespace corvane::qguitar
