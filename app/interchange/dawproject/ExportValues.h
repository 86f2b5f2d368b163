#pragma once

#include <juce_core/juce_core.h>

/** How the DAWproject export spells its values. Pure: any thread. */
namespace mirelo::dawproject
{
/** Twelve digits after the point, then trailing zeros and a trailing point dropped: 0.5 is
    "0.5", 2.0 is "2", 1/127 is "0.007874015748". Not-finite values are written as "0". */
juce::String numberText (double value);

/** Linear gain of a level in dB: 1 for a value that is not finite, 0 at or below -60 dB. */
double decibelsToGain (double decibels);

/** Lower-cased, keeping only a-z, 0-9, "-" and "_"; "asset" when nothing is left. */
juce::String fileSafeName (const juce::String& text);
} // namespace mirelo::dawproject
