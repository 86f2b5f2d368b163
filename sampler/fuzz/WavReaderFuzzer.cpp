// The sampler's WAV reader on arbitrary file contents: the header, then every frame it claims.

#include "sampler/samples/WavReader.h"
#include "sampler/samples/tests/WavFixtures.h"
#include "testing/FuzzSupport.h"

#include <array>

using namespace corvane::sampler;

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    fixtures::Bytes data;
    for (int i = 0; i < 64; ++i)
        fixtures::putLe (data, (std::uint64_t) (i * 1000), 2);
    const auto mono16 = fixtures::plainWav (1, 48000, 16, data);
    writeFuzzSeed (folder, "mono16.wav", mono16.data(), mono16.size());
    const auto stereo24 =
        fixtures::plainWav (2, 44100, 24, fixtures::Bytes (data.begin(), data.begin() + 96));
    writeFuzzSeed (folder, "stereo24.wav", stereo24.data(), stereo24.size());
    const auto sox = std::filesystem::temp_directory_path() / "counting.wav";
    fixtures::countingWav (sox, 200, 2);
    writeFuzzSeedFrom (folder, "counting.wav", juce::File (sox.string()));
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto path = std::filesystem::temp_directory_path() / "fuzz.wav";
    fixtures::writeFile (path, fixtures::Bytes (data, data + size));
    try
    {
        WavReader reader (path);
        std::array<StereoFrame, 256> frames {};
        const auto total = reader.info().frames;
        // Reading far past the end is silence; a bounded count keeps each run short.
        for (std::uint64_t first = 0; first < total && first < 4096; first += frames.size())
            reader.readFrames (first, frames.data(), frames.size());
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
