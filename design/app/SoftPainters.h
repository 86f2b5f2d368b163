#pragma once

#include "design/app/SoftCache.h"

/** Raised and pressed shapes drawn with the cached shadow images. Colours come from the
    application palette at paint time. Message thread. */
namespace mirelo::soft
{
/** The raised shadow of a rounded rectangle, without the shape. */
void drawSoftRectOffset (juce::Graphics& g, juce::Rectangle<float> area, float radius, ShadowSpec shadow);

/** A raised rounded rectangle: its shadow, then the shape filled from colourA at the top-left to
    colourB at the bottom-right (solid when they are equal). */
void fillSoftRect (juce::Graphics& g, juce::Rectangle<float> area, float radius, ShadowSpec shadow,
                   juce::Colour colourA, juce::Colour colourB);

/** A pressed rounded rectangle: the shape filled, then its inner shadow. */
void drawSoftRect (juce::Graphics& g, juce::Rectangle<float> area, float radius, ShadowSpec shadow,
                   juce::Colour fill, bool deep);

/** drawSoftRect with the deep inner shadow. */
void drawSoftRectCopy (juce::Graphics& g, juce::Rectangle<float> area, float radius, ShadowSpec shadow,
                       juce::Colour fill);

/** A pressed circle in the square of the shorter side centred in the area. */
void drawSoftCircle (juce::Graphics& g, juce::Rectangle<float> area, ShadowSpec shadow, juce::Colour fill,
                     bool deep);

/** From colourA at the area's top-left corner to colourB at its bottom-right corner. */
juce::ColourGradient diagonalGradient (juce::Rectangle<float> area, juce::Colour colourA,
                                       juce::Colour colourB);

/** A pill button: pressed into the field when on, raised when off, with its text centred. */
void drawSoftPill (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool on,
                   juce::Colour onTextColour, bool enabled);

/** A knob in the square of the shorter side: ticks, track, value arc over 270 degrees, a raised
    (or pressed) body, rim and pointer. Value 0..1; bipolar arcs start at twelve o'clock; tone 1
    is the light knob, 2 the dark one, anything else the palette's. */
void drawSoftKnob (juce::Graphics& g, juce::Rectangle<float> area, float value, bool pressed, bool enabled,
                   bool bipolar, juce::Colour arcColour, int tone);
} // namespace mirelo::soft
