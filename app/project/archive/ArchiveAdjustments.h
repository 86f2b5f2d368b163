#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Adjustments the project archive applies around the project.json mapping: timebase
    conversion of a parsed document and the reset of hosted instrument rows saved before their
    level and pan lived outside the plug-in's parameters. Run on the archive reader's thread, on
    values and trees nobody else sees yet. */
namespace mirelo
{
/** Rescales one whole-number tick under the key of a JSON object from ticks per quarter note
    oldPpq to newPpq, rounding halves upward; a length that was positive stays at least 1.
    Negative values, values that are not numbers and missing keys stay as they are. */
void rescaleJsonTick (const juce::var& object, const juce::Identifier& key, juce::int64 oldPpq,
                      juce::int64 newPpq, bool isLength);

/** Rescales every tick of a parsed project.json in place and sets "timebase"."ppq" to newPpq:
    tempo and metre points, pattern lengths, notes and controllers, clip starts and lengths and
    pattern clip offsets, section markers. Audio clip offsets and lengths count sample frames
    and keep their numbers. */
void rescaleProjectTicks (const juce::var& document, juce::int64 oldPpq, juce::int64 newPpq);

/** Removes a non-default "level" or "pan" from the parameters of every hosted plug-in
    instrument, outside the undo history; returns the number of channels changed. */
int resetHostedRowLevelAndPan (juce::ValueTree project);
} // namespace mirelo
