#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

namespace corvane::space
{
/** The extension every Space preset file is written with. */
inline constexpr const char* presetExtension = "spacepreset";

/** The element "SpacePreset": "version" 1, "count" and p0 .. pN-1, the normalised values. */
std::unique_ptr<juce::XmlElement> makeSpacePreset (const std::vector<float>& values);

/** The values of a preset document: nothing unless it is a "SpacePreset" of version 1 holding
    exactly expectedCount values, each a whole decimal number (white space around it allowed),
    finite and within 0 .. 1. A file is taken or refused as a whole. */
std::optional<std::vector<float>> parseSpacePreset (const juce::XmlElement* document, int expectedCount);

/** The largest file read as a preset; one preset takes well under a kilobyte. */
inline constexpr juce::int64 maxPresetFileBytes = 65536;

/** parseSpacePreset of the file's XML; nothing for a file that is missing, larger than
    maxPresetFileBytes or not XML. */
std::optional<std::vector<float>> readSpacePresetFile (const juce::File& file, int expectedCount);

/** The file a save chosen as `chosen` writes: the same name with the preset extension. */
juce::File spacePresetTarget (const juce::File& chosen);
} // namespace corvane::space
