/*
 * Finds a part's notes on one step and changes single values in an instrument's JSON parameters,
 * with level and pan clamped before they reach the general setter.
 */
#include "app/views/patterns/StepNotes.h"

#include "app/project/document/ProjectIds.h"

namespace mirelo
{
StepNotes findStepNotes (const juce::ValueTree& part, juce::int64 tick, int note)
{
    StepNotes found;
    int highest = 1;
    for (const auto& n : part.getChildWithName (ids::NOTES))
        if (n.hasType (ids::NOTE) && (juce::int64) n.getProperty (ids::t, -1) == tick &&
            (int) n.getProperty (ids::n, -1) == note)
        {
            found.notes.push_back (n);
            highest = std::max (highest, juce::jlimit (1, 127, (int) n.getProperty (ids::v, 100)));
        }
    // The search starts at 1, the lowest velocity it can report, so an empty result needs its own
    // default of 100.
    found.velocity = found.notes.empty() ? 100 : highest;
    return found;
}

void setInstrumentParam (juce::ValueTree channel, const juce::String& key, double value,
                         juce::UndoManager* undo)
{
    auto instrument = channel.getChildWithName (ids::INSTRUMENT);
    if (!instrument.isValid())
        return;
    auto parsed = juce::JSON::parse (instrument.getProperty (ids::params, "{}").toString());
    // Text that parses to anything but an object, such as "[]", is replaced by a fresh object, so
    // whatever it held is lost with this write.
    if (parsed.getDynamicObject() == nullptr)
        parsed = juce::var (new juce::DynamicObject());
    parsed.getDynamicObject()->setProperty (key, value);
    instrument.setProperty (ids::params, juce::JSON::toString (parsed, true, 15), undo);
}

void setInstrumentLevel (juce::ValueTree channel, double level, juce::UndoManager* undo)
{
    setInstrumentParam (channel, "level", juce::jlimit (0.0, 1.0, level), undo);
}

void setInstrumentPan (juce::ValueTree channel, double pan, juce::UndoManager* undo)
{
    setInstrumentParam (channel, "pan", juce::jlimit (-1.0, 1.0, pan), undo);
}
} // namespace mirelo
