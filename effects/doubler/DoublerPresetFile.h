#pragma once

#include <juce_core/juce_core.h>

namespace corvane::doubler
{
class Processor;

/** ".qdbl" preset files: exactly the bytes of the processor's state save. Each returns the sentence
    the editor shows. Message thread. */
namespace presetfile
{
inline constexpr const char* loaded = "Preset loaded";
inline constexpr const char* saved = "Preset saved";
inline constexpr const char* unusable = "Preset file could not be used";
inline constexpr std::size_t maximumBytes = 1048576;

/** Restores a saved state of this product, keeping bypass as it is; any other file changes nothing. */
juce::String load (Processor& processor, const juce::File& file);
/** Writes the state over the file through a temporary one, so a failed write leaves the old file. */
juce::String save (Processor& processor, const juce::File& file);
} // namespace presetfile
} // namespace corvane::doubler
