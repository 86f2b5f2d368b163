#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace mirelo
{
/** A channel's level (0..1) and pan (-1..1) as its INSTRUMENT's "params" JSON text gives them. */
struct InstrumentLevels
{
    float level = 1.0f;
    float pan = 0.0f;
};

/** Level and pan from "params"; a missing property, a text that is not a JSON object or a
    missing key keeps the default. Message thread. */
InstrumentLevels readInstrumentLevels (const juce::ValueTree& instrument);
} // namespace mirelo
