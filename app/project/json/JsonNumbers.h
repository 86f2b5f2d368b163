#pragma once

#include <juce_core/juce_core.h>

/** Reading numbers out of parsed JSON without undefined conversions: a double outside the range
    of the target type never reaches a plain cast. */
namespace mirelo
{
/** A JSON whole number: void gives the fallback; an int, int64 or bool its value; a double its
    value truncated toward zero when it is finite and strictly between -9.2e18 and 9.2e18,
    otherwise the fallback; any other kind (text, array, object) the fallback. */
juce::int64 readWholeNumber (const juce::var& value, juce::int64 fallback);

/** The lenient 64-bit integer of a value: void gives the default; numbers are truncated toward
    zero (a double beyond the range saturates, NaN gives 0); booleans give 0 or 1; text gives
    its leading decimal integer; arrays and objects give 0. */
juce::int64 readInteger64 (const juce::var& value, juce::int64 absent = 0);

/** The same as a 32-bit integer; a 64-bit integer keeps its low 32 bits, as var does. */
int readInteger32 (const juce::var& value, int absent = 0);

/** The leading decimal integer of a text (leading white space and one minus sign allowed),
    0 when there is none; saturates instead of wrapping. */
juce::int64 leadingWholeNumber (const juce::String& text);
} // namespace mirelo
