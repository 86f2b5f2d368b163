/*
 * Clamps the index and looks up its name: -1 gives the first, 7 the last.
 */
#include "plugin/controls/ScaleViewNames.h"

namespace corvane::qguitar
{
juce::String scaleViewName (int index)
{
    static const char* const names[] { "Major or minor", "Pentatonic", "Chord tones" };
    return names[juce::jlimit (0, 2, index)];
}
} // namespace corvane::qguitar
