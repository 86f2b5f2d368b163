#include "instrument/melodic/PresetName.h"

namespace corvane::melodic
{
void writePresetName (juce::ValueTree& savedCopy, const juce::String& name)
{
    // Last, wherever a restored tree had it, so a state saved again reads the same.
    savedCopy.removeProperty (presetNameKey, nullptr);
    savedCopy.setProperty (presetNameKey, name, nullptr);
}

void addPresetName (juce::ValueTree& savedCopy, const presets::PresetLibrary& library)
{
    const int current = library.current;
    const bool selected = current >= 0 && current < (int) library.entries.size();
    writePresetName (savedCopy, selected ? library.entries[(std::size_t) current].name : juce::String());
}

bool restorePresetName (const juce::var& storedName, presets::PresetLibrary& library)
{
    return library.restoreSelection (storedName.toString());
}
} // namespace corvane::melodic
