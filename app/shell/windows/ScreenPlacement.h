#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace mirelo
{
/** Moves remembered window bounds onto one of the user areas: the one holding most of them, or
    the one nearest their centre when none does; shrunk to fit and clamped inside it. Bounds are
    returned unchanged when there is no area. */
juce::Rectangle<int> moveOntoScreen (juce::Rectangle<int> bounds,
                                     const std::vector<juce::Rectangle<int>>& userAreas);

/** The same against the desktop's displays. */
juce::Rectangle<int> moveOntoDesktop (juce::Rectangle<int> bounds);
} // namespace mirelo
