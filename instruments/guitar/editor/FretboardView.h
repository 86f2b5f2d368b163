#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace corvane::guitar
{
class Processor;

/** A playable six-string neck: press or drag across the strings to play, held and sounding notes
    lit, product marks on the cells. A note played with the mouse is always let go: on release, on
    focus loss and when the view goes. Message thread. */
class FretboardView : public juce::Component, public juce::SettableTooltipClient
{
public:
    struct Config
    {
        int frets = 24;
        bool proportional = false;
        float stringSpacing = 24.0f, top = 0.0f, nutWidth = 25.0f, marker = 18.0f, wire = 2.0f,
              stringOffset = 11.0f, inlayCentre = 66.0f, inlayDiameter = 16.0f;
        std::array<int, 6> openNotes { 64, 59, 55, 50, 45, 40 }; ///< top row first
        std::vector<int> inlayFrets;
        juce::Colour background, fretWire, nut, stringLight, stringDark, inlay, label;
    };

    struct Mark
    {
        int kind = 0; ///< 0 nothing, 1 dot, 2 small dot, 3 ring
        juce::Colour colour;
        juce::String label;
    };

    struct Cell
    {
        int row = -1, fret = -1;
    };

    FretboardView (Processor& guitar, Config settings);
    ~FretboardView() override;

    /** The x of fret line k. */
    float lineAt (int k) const;
    /** The cell under a point; row -1 on a miss. */
    Cell cellAt (juce::Point<float> point) const;
    /** Changes whenever the set of held or sounding notes does. */
    std::uint64_t heldNotesHash() const;
    /** The note the mouse sounds, -1 for none. */
    int soundingNote() const { return note; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void focusLost (FocusChangeType) override { release(); }

    std::function<Mark (int row, int fret, int note)> markFor;
    std::function<bool (int fret)> fretAllowed;
    std::function<int()> labelMode; ///< 0 none, 1 fret numbers, 2 note names
    std::function<juce::Colour()> activeColour;
    std::function<void()> beforePaint;

private:
    void press (juce::Point<float> point, bool onlyOnChange);
    void release();

    Processor& processor;
    Config config;
    int note = -1, row = -1, fret = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FretboardView)
};
} // namespace corvane::guitar
