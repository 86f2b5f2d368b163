#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>

namespace mirelo::testing
{
/** Describes a WAV file for a test to write. The content is a channel-dependent ramp, so decoded
    data can be compared sample by sample. */
struct WavSpec
{
    int channels = 1;
    int bitsPerSample = 16;
    double sampleRate = 48000.0;
    int frames = 64;
};

inline float fixtureSample (int channel, int frame)
{
    return (float) ((frame % 50) - 25) / 32.0f * (channel % 2 == 0 ? 1.0f : -1.0f);
}

/** Writes the WAV with JUCE's own writer; bit depth 32 writes floating point. */
inline bool writeWav (const juce::File& file, const WavSpec& spec)
{
    file.deleteFile();
    juce::AudioBuffer<float> audio (spec.channels, spec.frames);
    for (int c = 0; c < spec.channels; ++c)
        for (int i = 0; i < spec.frames; ++i)
            audio.setSample (c, i, fixtureSample (c, i));

    juce::WavAudioFormat format;
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
        stream.get(), spec.sampleRate, (unsigned int) spec.channels, spec.bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, spec.frames);
}

/** The fields of a WAV "fmt " chunk, written as given so that a test can make any of them lie. */
struct RawWavFormat
{
    int formatTag = 1; // 1 integer PCM, 3 floating point
    int channels = 1;
    int sampleRate = 48000;
    int bytesPerSecond = 96000;
    int blockAlign = 2;
    int bitsPerSample = 16;
};

/** A WAV header with the given format whose data chunk claims dataBytes, followed by only
    actualDataBytes of silence. */
inline juce::MemoryBlock rawWav (const RawWavFormat& format, juce::uint32 dataBytes, int actualDataBytes)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort ((short) format.formatTag);
    out.writeShort ((short) format.channels);
    out.writeInt (format.sampleRate);
    out.writeInt (format.bytesPerSecond);
    out.writeShort ((short) format.blockAlign);
    out.writeShort ((short) format.bitsPerSample);
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);
    out.writeRepeatedByte (0, (size_t) actualDataBytes);
    return out.getMemoryBlock();
}

/** The bytes of a canonical 16-bit PCM WAV header whose data chunk claims dataBytes, followed by
    only actualDataBytes of silence: a file that lies about its length. */
inline juce::MemoryBlock wavWithClaimedLength (int channels, int sampleRate, juce::uint32 dataBytes,
                                               int actualDataBytes)
{
    return rawWav ({ 1, channels, sampleRate, sampleRate * channels * 2, channels * 2, 16 }, dataBytes,
                   actualDataBytes);
}
} // namespace mirelo::testing
