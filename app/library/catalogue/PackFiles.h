#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
/** A pack's JSON file as an object; void when it is missing, too large, malformed or not an
    object, which every reader treats as absent. */
juce::var readPackJson (const juce::File& file);

/** packFolder joined with a relative "file" entry of a pack file; the empty file for an empty,
    absolute or ".." path, so an entry never reaches outside its pack. */
juce::File fileInPack (const juce::File& packFolder, const juce::String& relativePath);

/** Every "*.wav" file below folder, links followed without cycles, sorted by full path ignoring
    case. */
juce::Array<juce::File> wavFilesBelow (const juce::File& folder);

/** True for a JSON object; the framework's isObject() is true for arrays too. */
bool isJsonObject (const juce::var& value);

/** An object property as text; empty for anything but a string or number. */
juce::String textOf (const juce::var& object, const char* name);
} // namespace mirelo
