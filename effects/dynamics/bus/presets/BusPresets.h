#pragma once

#include "effects/dynamics/bus/BusProcessor.h"

#include <array>

namespace corvane::bus
{
struct StylePreset
{
    int id;
    const char* name;
    Snapshot values;
};

/** The preset box's presets, ids 1 … 3; id 4 is "Custom", shown but never chosen. */
inline constexpr std::array<StylePreset, 3> stylePresets { {
    { 1, "Mix Bus Glue", { -12.0, 2.0, 0.5, 0.0, 1 } },
    { 2, "Drum Bus Punch", { -18.0, 3.0, 0.35, 0.0, 2 } },
    { 3, "Gentle Clean", { -9.0, 1.5, 0.65, 0.0, 0 } },
} };
inline constexpr int customPresetId = 4;

/** The id of the preset within 0.002 of every value and of the same style, else customPresetId. */
int presetIdFor (const Snapshot& values) noexcept;
/** The preset "‹" goes to from that id: 2 → 1, 3 → 2, anything else → 3. */
int previousPresetId (int id) noexcept;

/** ".qbus" preset files: exactly the bytes of the processor's state save. Message thread. */
namespace presetfile
{
inline constexpr const char* pattern = "*.qbus";
inline constexpr const char* defaultName = "Bus.qbus";

/** Loads a file of at most Processor::maxPresetBytes; false, with nothing changed, for any other. */
bool load (Processor& processor, const juce::File& file);
/** Writes a state captured earlier over the file through a temporary one; the old file stays when
    that fails, and the failure says why. */
juce::Result save (const juce::MemoryBlock& state, const juce::File& file);
} // namespace presetfile
} // namespace corvane::bus
