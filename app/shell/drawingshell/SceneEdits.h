#pragma once

#include "design/tokens/Theme.h"

#include <juce_core/juce_core.h>

namespace mirelo
{
/** Where a theme's scene sits in the embedded scene arrays: dark 0, dorvik 1, dorvik-dark 2. */
int scenePositionForTheme (corvane::tokens::Theme theme);

/** The array position of the node whose "index" equals index, or -1. */
int findSceneNodePosition (const juce::var& nodes, int index);

/** Adds offset to the node's y and to the y of each of its texts. */
void shiftSceneNode (double offset, const juce::var& node);

/** A deep copy of nodes[position] with a new "index" and "parent", moved down by offset. */
juce::var cloneSceneNode (const juce::var& nodes, int position, int newIndex, int newParent, double offset);

/** A deep copy of the browser scene with a "Winds" row under "Brass", unless it lists Winds
    already or has no Brass row to copy. */
juce::var addWindsCategory (const juce::var& browserScene);

/** Room for the audio-format readout the main timer writes into the header. */
void widenHeaderReadouts (const juce::var& headerScene);

/** Room for the longer sample-rate text of the status strip; the readouts after it move right. */
void widenStatusReadouts (const juce::var& statusScene);
} // namespace mirelo
