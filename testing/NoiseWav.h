#pragma once

#include <juce_core/juce_core.h>

namespace corvane::testing
{
/** Writes a PCM WAV of random samples with the given number of data bytes, in 64 KiB blocks, so
    benchmarks can make media of hundreds of megabytes without holding them in memory. */
inline juce::File writeNoiseWav (const juce::File& file, int dataBytes, int channels, int sampleRate,
                                 int bitsPerSample, int seed)
{
    const auto blockAlign = channels * bitsPerSample / 8;
    juce::FileOutputStream out (file);
    out.setPosition (0);
    out.truncate();
    out.write ("RIFF", 4);
    out.writeInt (36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (static_cast<short> (channels));
    out.writeInt (sampleRate);
    out.writeInt (sampleRate * blockAlign);
    out.writeShort (static_cast<short> (blockAlign));
    out.writeShort (static_cast<short> (bitsPerSample));
    out.write ("data", 4);
    out.writeInt (dataBytes);

    juce::Random random (seed);
    juce::HeapBlock<juce::int64> block (8192);
    for (int written = 0; written < dataBytes; written += 65536)
    {
        for (int i = 0; i < 8192; ++i)
            block[i] = random.nextInt64();
        out.write (block.get(), static_cast<size_t> (juce::jmin (65536, dataBytes - written)));
    }
    return file;
}
} // namespace corvane::testing
