/*
 * Matches a set of values to a built-in preset, steps backwards through the presets, and moves
 * processor state to and from preset files.
 */
#include "effects/dynamics/bus/presets/BusPresets.h"

#include "platform/BoundedFileRead.h"
#include "platform/ReplaceFile.h"

#include <cmath>

namespace corvane::bus
{
int presetIdFor (const Snapshot& values) noexcept
{
    // A glue of 0.501 still matches 0.5, while 0.503 misses. NaN compares false and so matches
    // nothing.
    const auto near = [] (double a, double b) { return std::abs (a - b) < 0.002; };
    for (const auto& preset : stylePresets)
    {
        const auto& p = preset.values;
        if (near (values.threshold, p.threshold) && near (values.ratio, p.ratio) &&
            near (values.glue, p.glue) && near (values.output, p.output) && values.style == p.style)
            return preset.id;
    }
    return customPresetId;
}

int previousPresetId (int id) noexcept
{
    // Both 1 and customPresetId give 3.
    return id == 2 || id == 3 ? id - 1 : 3;
}

namespace presetfile
{
bool load (Processor& processor, const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !platform::readFileUpTo (file, Processor::maxPresetBytes, bytes))
        return false;
    return processor.loadPresetData (bytes);
}

juce::Result save (const juce::MemoryBlock& state, const juce::File& file)
{
    // Checked before the target is touched, so an empty state cannot replace an existing file.
    if (state.isEmpty())
        return juce::Result::fail ("There was no state to save");
    return platform::replaceFileWith (file, state.getData(), state.getSize());
}
} // namespace presetfile
} // namespace corvane::bus
