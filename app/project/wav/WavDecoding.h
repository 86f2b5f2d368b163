#pragma once

#include "app/project/wav/DecodedSample.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace mirelo
{
/** Largest WAV file accepted anywhere, in bytes (256 MiB). */
inline constexpr int64_t maxWavFileBytes = 268435456;

/** Decodes a mono or stereo WAV stream of byteSize bytes into out.

    Everything is bounded before memory is taken: the file size, 64 Mi decoded samples in all and,
    unless maxSeconds is above 0, 20 minutes of audio. With maxSeconds above 0 only that many
    leading seconds are decoded. out is emptied first; on failure it stays empty and error holds
    the sentence; on success error is cleared. Any thread. */
bool decodeWav (std::unique_ptr<juce::InputStream> stream, int64_t byteSize, DecodedSample& out,
                juce::String& error, double maxSeconds);

/** Decodes a whole WAV file that the user chose, refusing anything but an existing ".wav" file.
    Any thread. */
bool validateWavFile (const juce::File& file, DecodedSample& out, juce::String& error);

/** What a checked WAV file holds, without its samples. */
struct WavFacts
{
    double sampleRate = 0.0;
    int numChannels = 0;
    int64_t numFrames = 0;
    juce::String encoding; ///< as DecodedSample::encoding
};

/** Checks a file as validateWavFile does, with the same sentences, but reads the samples through
    a buffer of a few hundred kilobytes instead of decoding the whole file into memory. Any thread. */
bool checkWavFile (const juce::File& file, WavFacts& out, juce::String& error);

/** As validateWavFile, but decodes at most the first 10 seconds, for previews. Any thread. */
bool loadPreviewWav (const juce::File& file, DecodedSample& out, juce::String& error);
} // namespace mirelo
