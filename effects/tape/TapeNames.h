#pragma once

#include <juce_core/juce_core.h>

namespace corvane::tape
{
/** "Studio A (456)", "Studio B (250)", "Vintage (R-2)", "Cassette": the tape type choices. */
const juce::StringArray& tapeTypeNames();

/** "40 Hz" to "150 Hz": the head-bump frequency choices. */
const juce::StringArray& bumpFrequencyNames();

/** One line on the sound of each tape type, in the order of tapeTypeNames. */
const juce::StringArray& tapeTypeNotes();
} // namespace corvane::tape
