#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The drawing pieces the instrument shell's bands share: lengths in design units, the logo,
    the serif title face, letter-spaced text and a legible faint text colour. Message thread. */
namespace corvane::shell
{
/** n design units at scale s, rounded to the nearest integer (ties to even), never below 0. */
int scaled (float n, float s);

/** The compact mark when the area is narrow, else the full wordmark; wide areas keep their
    bottom 11 units free. */
void drawLogo (juce::Graphics& g, juce::Rectangle<int> area, float s);

/** Source Serif 4 Regular at the height; the typeface is made once, on first use. */
juce::Font titleFont (float height);

/** The text one character at a time from the area's left, each next one further by tracking. */
void drawTracked (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float tracking);

/** Relative luminance of a colour as WCAG 2.0 defines it. */
double relativeLuminance (juce::Colour colour);

/** WCAG 2.0 contrast ratio of two colours, 1 .. 21. */
double contrastRatio (juce::Colour a, juce::Colour b);

/** The palette's faint colour moved towards its text colour until it reads at 4.5 : 1 on the
    surface colour, at most 30 small steps. */
juce::Colour readableFaint();

/** "C#4" style name of a MIDI note, middle C (60) as C4. */
juce::String noteName (int note);
} // namespace corvane::shell
