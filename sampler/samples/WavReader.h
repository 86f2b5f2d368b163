#pragma once

#include "sampler/samples/Sample.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace corvane::sampler
{
/** A RIFF/WAVE file of integer PCM, checked when opened and kept open for reading frames. Throws
    std::runtime_error with a fixed sentence on the first fault of the header. */
class WavReader
{
public:
    explicit WavReader (const std::filesystem::path& path);

    const SampleInfo& info() const { return sampleInfo; }
    int bitsPerSample() const { return bits; }
    int blockAlign() const { return frameBytes; }
    std::uint64_t dataOffset() const { return dataStart; }
    std::uint64_t dataSize() const { return dataBytes; }

    /** The bytes at an offset of the file; a short read throws "Truncated WAV read". */
    std::vector<std::uint8_t> readBytes (std::uint64_t offset, std::size_t count);

    /** Fills n frames from the first one on; frames past the end of the data are silence. */
    void readFrames (std::uint64_t first, StereoFrame* buffer, std::size_t n);

private:
    void readInto (std::uint64_t offset, std::uint8_t* destination, std::size_t count);
    void walkChunks (std::uint64_t extent);
    void readFormat (std::uint64_t bodyOffset, std::uint64_t bodySize);

    SampleInfo sampleInfo;
    std::ifstream stream;
    std::uint64_t streamPosition = ~std::uint64_t {}; // where the last read ended; unknown after a failure
    std::uint64_t dataStart = 0;
    std::uint64_t dataBytes = 0;
    int bits = 0;
    int frameBytes = 0;
    std::vector<std::uint8_t> scratch; // raw frames between the file and the decoder
};

/** Opens the file only for its header. */
SampleInfo readWavInfo (const std::filesystem::path& path);

/** Decodes count frames of raw little-endian PCM into stereo frames; mono goes to both sides. */
void decodePcmFrames (const std::uint8_t* raw, int bitsPerSample, int channels, StereoFrame* out,
                      std::size_t count);
} // namespace corvane::sampler
