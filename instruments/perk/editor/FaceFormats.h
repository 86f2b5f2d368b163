#pragma once

#include "instruments/perk/PerkParameters.h"

#include <juce_core/juce_core.h>

#include <array>

namespace corvane::perk
{
class Processor;

/** The value line under a sound knob for the parameter's real value: "Off" at the ends that
    switch a stage off, "1.0 kHz" from a kilohertz up, two decimals for sustain and resonance. */
juce::String knobValueText (Parameter parameter, double value);

/** A pattern of the pattern box: four rows of 16 steps, "x" a hit, "." a rest. */
struct PatternPreset
{
    const char* name;
    std::array<const char*, 4> rows;
};

/** "Afro Groove 1", "Afro Groove 2", "Shuffle", "Straight", "Empty": the box's items, ids 1-5. */
const std::array<PatternPreset, 5>& patternPresets();
inline constexpr int emptyPatternIndex = 4;

/** The preset as the processor's pattern text: the rows in order, each hit at the level "d". */
juce::String patternPresetText (int index);
/** Sets the processor's pattern to the preset, the index clamped to the list. */
void loadPatternPreset (Processor& processor, int index);
} // namespace corvane::perk
