#include "instrument/melodic/PresetName.h"

namespace corvane::melodic
{
void addPresetName (juce::ValueTree& savedCopy, const presets::PresetLibrary& library)
{
    const int current = library.current;
    const bool selected = current >= 0 && current < (int) library.entries.size();
    // Last, wherever a restored tree had it, so a state saved again reads the same.
    savedCopy.removeProperty (presetNameKey, nullptr);
    savedCopy.setProperty (presetNameKey,
                           selected ? library.entries[(std::size_t) current].name : juce::String(), nullptr);
}

bool restorePresetName (const juce::var& storedName, presets::PresetLibrary& library)
{
    return library.restoreSelection (storedName.toString());
}
} // namespace corvane::melodic
