#pragma once

#include "instrument/shell/NoteStrip.h"

#include <vector>

namespace corvane::shell
{
/** A tinted range of keys: paletteColour (colourIndex) over low .. high. */
struct KeyZone
{
    int low = 0;
    int high = 0;
    int colourIndex = 0;
};

/** One drawn key of the strip. */
struct KeyRect
{
    int note = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool black = false;

    juce::Rectangle<int> bounds() const { return { x, y, width, height }; }
};

/** True for the pitch classes C, D, E, F, G, A, B; negative notes wrap. */
bool isWhiteKey (int note);

/** The playable keyboard across the shell's bottom. Keys start at lowKey and as many as fit
    the width are drawn; the mouse plays one note at a time through noteOn and noteOff, and a
    held note is always released (mouse up, drag off, focus loss, destruction). It makes no
    sound itself. Message thread. */
class KeyboardStrip : public NoteStrip
{
public:
    /** A range outside 0 .. 127 or upside down keeps 36 .. 127. */
    KeyboardStrip (bool showLogo, int lowKey, int highKey);

    bool showWheels = true;
    bool darkBackground = false;
    /** The black keys' height in thousandths of the white keys'. */
    int blackKeyHeight = 600;
    std::vector<KeyZone> zones;

    int getLowKey() const { return lowKey; }
    int getHighKey() const { return highKey; }

    void setScale (float newScale);

    /** White keys first, then black keys, for the current size. */
    std::vector<KeyRect> keyLayout() const;

    /** Black keys are tested before white keys; -1 when no key is under the point. */
    int noteAt (juce::Point<float> point) const;

    /** 0.05 at a key's top to 1.0 at its bottom; 0.8 without a key. */
    float velocityAt (juce::Point<float> point, int note) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

private:
    juce::Rectangle<int> innerArea() const;

    bool showLogo = false;
    float scale = 1.0f;
    int lowKey = 36;
    int highKey = 127;
};
} // namespace corvane::shell
