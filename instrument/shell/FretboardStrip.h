#pragma once

#include "instrument/shell/NoteStrip.h"

#include <set>
#include <utility>
#include <vector>

namespace corvane::shell
{
/** One playable position of the fretboard. */
struct FretCell
{
    int string = 0;
    int fret = 0;
    int note = 0;
    int x = 0, y = 0, width = 0, height = 0;

    juce::Rectangle<int> bounds() const { return { x, y, width, height }; }
};

/** The playable fretboard the shell shows instead of the keyboard: strings lowest at the bottom,
    fret 0 the open string. A click plays the cell's note until mouse up or focus loss; sounding
    notes are marked with dots. It makes no sound itself. Message thread. */
class FretboardStrip : public NoteStrip
{
public:
    using Position = std::pair<int, int>; ///< string, fret

    /** A tuning setTuning refuses falls back to E1 A1 D2 G2 with 24 frets. */
    FretboardStrip (bool showLogo, std::vector<int> tuning, int fretCount);

    /** Where a sounding note is shown; positionsOf when empty. */
    std::function<std::vector<Position> (int note)> positionsProvider;

    /** 2 writes note names into the cells and leaves the inlays out. */
    int labelMode = 0;

    /** The velocity of every note played with the mouse. */
    float velocity = 0.8f;

    /** Refused (false, nothing changed) for an empty tuning, no frets, or a string whose notes
        leave 0 .. 127; otherwise releases a held note and takes the tuning. */
    bool setTuning (std::vector<int> tuning, int fretCount);
    const std::vector<int>& getTuning() const { return tuning; }
    int getFretCount() const { return fretCount; }

    void setScale (float newScale);

    /** Every (string, fret) that sounds the note, strings in order. */
    std::vector<Position> positionsOf (int note) const;

    /** String by string from the lowest, fret by fret from the open string. */
    std::vector<FretCell> cells() const;

    /** The positions drawn with a dot: lit notes and the held one, once each. */
    std::set<Position> litPositions() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    juce::Rectangle<int> fretArea() const;

    bool showLogo = false;
    float scale = 1.0f;
    std::vector<int> tuning;
    int fretCount = 24;
};
} // namespace corvane::shell
