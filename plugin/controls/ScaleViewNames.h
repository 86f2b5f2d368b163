#pragma once

#include <juce_core/juce_core.h>

namespace corvane::qguitar
{
/** The names of qGuitar's scale views, listed in its scale-view menu; an index out of range
    takes the nearest name. */
juce::String scaleViewName (int index);
} // namespace corvane::qguitar
