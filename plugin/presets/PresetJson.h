#pragma once

#include <juce_core/juce_core.h>

namespace corvane::presets
{
/** Parses JSON strictly: at most maximumBytes, nesting at most 64 deep; anything else gives a
    void var. Objects keep their key order. */
juce::var parseJson (const juce::String& text, size_t maximumBytes = 16u << 20);

/** The file's JSON (CRLF or LF line ends), void when it is unreadable, too large or invalid. */
juce::var readJsonFile (const juce::File& file);

/** Writes the value in the multi-line form with "\n" line ends through a temporary file that
    then replaces the target; false when any step fails. */
bool writeJsonFile (const juce::File& file, const juce::var& value);

/** Trimmed, with every character outside letters, digits and " -_().,'" removed, trimmed again. */
juce::String sanitiseName (const juce::String& name);
} // namespace corvane::presets
