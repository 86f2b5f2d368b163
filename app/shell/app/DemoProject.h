#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
class ProjectDocument;

/** Writes the demo beat into document as one undo step "demo beat": pattern "pat-1" "Night
    Drums" with kick, snare and hat rows of sixteenth notes on sampler channels without samples,
    and a looping clip of it on the track "Drums". Runs without any sound pack. */
void buildDemoBeat (ProjectDocument& document, const juce::String& patternColour);
} // namespace mirelo
