#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace mirelo
{
/** A WAV file copied into a session's staging folder, named by its content digest, and measured. */
struct StagedWavFile
{
    juce::File file;          ///< the staged copy
    juce::String displayName; ///< the name of the file the user chose, without extension
    juce::String sha256;      ///< 64 hexadecimal digits
    double sampleRate = 0.0;
    int channels = 0;
    int64_t frames = 0;
    juce::String codec; ///< may be empty
};

/** Copies source into folder as "<sha256>.wav", checking and measuring it on the way.

    The same content staged twice ends as one file; a failed staging leaves nothing behind and
    deletes no file it did not create. On failure out is cleared and error holds the sentence.
    Any thread, also several at once in one folder. */
bool stageWavFile (const juce::File& folder, const juce::File& source, StagedWavFile& out,
                   juce::String& error);

/** True when the record still describes a usable staged WAV: the file is there with a ".wav"
    name and an acceptable size, and the digest and format fields are plausible. */
bool isValidStagedWav (const StagedWavFile& staged);
} // namespace mirelo
