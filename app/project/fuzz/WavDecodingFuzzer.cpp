// WAV checking and decoding on arbitrary bytes, whole and as a preview, from files JUCE's writer
// made with every kind of metadata chunk.

#include "app/project/wav/WavDecoding.h"
#include "app/project/wav/tests/WavFixtures.h"
#include "testing/FuzzSupport.h"

#include <cstdlib>

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    using mirelo::testing::WavSpec;
    // One set of metadata serves the seeds marked as tagged: stereo24.wav and float.wav. The other
    // two are written with an empty set, so mutation also starts from plain files.
    auto metadata = mirelo::testing::everyLoadedChunk();
    metadata.set (juce::WavAudioFormat::aswgCategory, "Drums");

    struct Seed
    {
        const char* name;
        WavSpec spec;
        bool tagged;
    };
    for (const auto& seed : { Seed { "mono16.wav", { 1, 16, 48000.0, 64 }, false },
                              Seed { "stereo24.wav", { 2, 24, 44100.0, 48 }, true },
                              Seed { "mono8.wav", { 1, 8, 22050.0, 40 }, false },
                              Seed { "float.wav", { 2, 32, 96000.0, 32 }, true } })
        if (!mirelo::testing::writeWav (folder.getChildFile (seed.name), seed.spec,
                                        seed.tagged ? metadata : juce::StringPairArray()))
            std::exit (1);
    // These two come from fixture functions as finished bytes and don't pass through writeWav.
    writeFuzzSeed (folder, "rf64.wav", mirelo::testing::rf64Wav (200, 200));
    writeFuzzSeed (folder, "extensible.wav", mirelo::testing::extensibleWav (2, 0x3, 16));
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Each input is decoded twice, with 0.0 and with 10.0 seconds. Result, error text and stream
    // are made anew for each pass, so the second starts clear of the first.
    for (const double seconds : { 0.0, 10.0 })
    {
        mirelo::DecodedSample decoded;
        // The false tells the stream not to copy the data. It reads the fuzzer's buffer directly,
        // which stays valid until this function returns.
        juce::String error;
        mirelo::decodeWav (std::make_unique<juce::MemoryInputStream> (data, size, false), (int64_t) size,
                           decoded, error, seconds);
    }
    return 0;
}
