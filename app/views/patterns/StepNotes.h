#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace mirelo
{
struct StepNotes
{
    std::vector<juce::ValueTree> notes;
    int velocity = 100;
};

/** The NOTEs of the part at exactly that tick and note; their highest velocity, 100 when none. */
StepNotes findStepNotes (const juce::ValueTree& part, juce::int64 tick, int note);

/** Writes one key of the INSTRUMENT's "params" JSON; no INSTRUMENT, no change. */
void setInstrumentParam (juce::ValueTree channel, const juce::String& key, double value,
                         juce::UndoManager* undo);
void setInstrumentLevel (juce::ValueTree channel, double level, juce::UndoManager* undo);
void setInstrumentPan (juce::ValueTree channel, double pan, juce::UndoManager* undo);
} // namespace mirelo
