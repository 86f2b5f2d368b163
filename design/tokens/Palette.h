#pragma once

#include "design/tokens/TokenTable.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The application palette: colours resolved from tokens at layer 0 once per theme, so
    painters read a variable instead of resolving a token. Message thread. */
namespace mirelo::palette
{
extern juce::Colour background;    ///< "--bg"
extern juce::Colour panel;         ///< "--panel"
extern juce::Colour surface;       ///< "--surface"
extern juce::Colour surfaceAlt;    ///< "--surface"
extern juce::Colour field;         ///< "--surface"
extern juce::Colour raised;        ///< "--raised"
extern juce::Colour raisedLight;   ///< "--raised"
extern juce::Colour buttonFace;    ///< "--raised"
extern juce::Colour patternRaised; ///< "--raised"
extern juce::Colour topBarRaised;  ///< "--raised"
extern juce::Colour topBarSurface; ///< "--surface"
extern juce::Colour lcdSurface;    ///< "--surface"
extern juce::Colour lcdText;       ///< "--value-text"
extern juce::Colour edge;          ///< "--edge"
extern juce::Colour edgeDark;      ///< "--edge-dark"
extern juce::Colour black;         ///< "--black"
extern juce::Colour grid;          ///< "--grid"
extern juce::Colour text;          ///< "--text"
extern juce::Colour muted;         ///< "--muted"
extern juce::Colour faint;         ///< "--faint"
extern juce::Colour faintAlt;      ///< "--faint"
extern juce::Colour selected;      ///< "--selected"
extern juce::Colour buttonOn;      ///< "--selected"
extern juce::Colour valueText;     ///< "--value-text"
extern juce::Colour accent;        ///< "--teal-light"
extern juce::Colour controlAccent; ///< "--teal-light"
extern juce::Colour highlight;     ///< "--teal-light"
extern juce::Colour rotaryFill;    ///< "--teal-light"
extern juce::Colour sliderFill;    ///< "--teal-light"
extern juce::Colour sliderFillAlt; ///< "--violet-light"
extern juce::Colour accentAlt;     ///< "--violet-light"
extern juce::Colour notice;        ///< "--teal-light"
extern juce::Colour danger;        ///< "--red"
extern juce::Colour record;        ///< "--red"
extern juce::Colour activity;      ///< "--green-light"
extern juce::Colour indicatorOff;  ///< "--step-off"
extern juce::Colour solo;          ///< "--track-solo-ink"
extern juce::Colour toggleOff;     ///< "--step-off"
extern juce::Colour thumb;         ///< "--volume-thumb"
extern juce::Colour knobBody;      ///< "--raised"
extern juce::Colour knobHighlight; ///< "--raised"
extern juce::Colour knobPointer;   ///< "--text"
extern juce::Colour trackRed;      ///< "--red"
extern juce::Colour trackAmber;    ///< "--track-solo-ink"
extern juce::Colour trackTeal;     ///< "--teal-light"
extern juce::Colour trackBlue;     ///< "--blue-light"
extern juce::Colour trackViolet;   ///< "--violet-light"
extern juce::Colour trackGreen;    ///< "--green-light"
extern juce::Colour trackFx;       ///< "--fx"

/** The six track colours: red, amber, teal, blue, violet, green. */
extern std::array<juce::Colour, 6> track;

/** Re-reads every variable for a theme; the dorvik themes bind the accents and knob colours
    to their own tokens. Called by corvane::tokens::setTheme. */
void refresh (corvane::tokens::Theme theme);
} // namespace mirelo::palette
