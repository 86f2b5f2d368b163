#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace mirelo
{
/** What a valid recovery sidecar says about its autosave. */
struct RecoveryMetadata
{
    juce::File autosaveFile;          ///< the sibling the sidecar names
    juce::String originalProjectPath; ///< a full path, or empty for a project never saved
    juce::String projectName;         ///< never empty
};

/** Writes the one-line JSON sidecar of an autosave (through a temporary file, so an older
    sidecar survives a failure), and its owner mark naming this process. On failure error holds
    the sentence. Message thread. */
bool writeRecoverySidecar (const juce::File& autosave, const juce::String& originalProjectPath,
                           const juce::String& projectName, juce::String& error);

/** Reads and checks a sidecar: bounded size, version 1, a bare file name naming an autosave
    beside it whose sidecar it is, and an absolute original path or none. Any thread. */
std::optional<RecoveryMetadata> readRecoverySidecar (const juce::File& sidecar, juce::String& error);
} // namespace mirelo
