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

/** Writes the WAV with JUCE's own writer; bit depth 32 writes floating point. The metadata pairs
    become the writer's chunks (broadcast, sampler, cue and list chunks). */
inline bool writeWav (const juce::File& file, const WavSpec& spec, const juce::StringPairArray& metadata = {})
{
    file.deleteFile();
    juce::AudioBuffer<float> audio (spec.channels, spec.frames);
    for (int c = 0; c < spec.channels; ++c)
        for (int i = 0; i < spec.frames; ++i)
            audio.setSample (c, i, fixtureSample (c, i));

    juce::WavAudioFormat format;
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
        stream.get(), spec.sampleRate, (unsigned int) spec.channels, spec.bitsPerSample, metadata, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, spec.frames);
}

/** Metadata that makes JUCE's writer add every chunk its reader loads: broadcast, sampler, cue,
    cue label and list chunks. */
inline juce::StringPairArray everyLoadedChunk()
{
    juce::StringPairArray metadata;
    metadata.set (juce::WavAudioFormat::bwavDescription, "Kick, close mic");
    metadata.set ("MidiUnityNote", "60");
    metadata.set ("NumSampleLoops", "1");
    metadata.set ("Loop0Start", "10");
    metadata.set ("Loop0End", "90");
    metadata.set ("NumCuePoints", "1");
    metadata.set ("Cue0Identifier", "1");
    metadata.set ("Cue0Offset", "20");
    metadata.set ("NumCueLabels", "1");
    metadata.set ("CueLabel0Identifier", "1");
    metadata.set ("CueLabel0Text", "hit");
    metadata.set (juce::WavAudioFormat::riffInfoArtist, "Corvane");
    return metadata;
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

/** A small valid 16-bit mono WAV followed by one more chunk whose header claims claimedBytes while
    only body follows: a chunk that runs past the end of the file. */
inline juce::MemoryBlock wavWithTrailingChunk (const char* type, juce::uint32 claimedBytes,
                                               const juce::MemoryBlock& body)
{
    auto bytes = rawWav ({}, 64, 64);
    {
        juce::MemoryOutputStream out (bytes, true);
        out.write (type, 4);
        out.writeInt ((int) claimedBytes);
        out.write (body.getData(), body.getSize());
    }
    // The RIFF size covers the claim, so a reader walks on into the chunk.
    const auto riffBytes =
        (juce::uint32) juce::jmin<juce::uint64> (0xffffffffu, 4 + 24 + 72 + 8 + (juce::uint64) claimedBytes);
    bytes[4] = (char) (riffBytes & 0xff);
    bytes[5] = (char) ((riffBytes >> 8) & 0xff);
    bytes[6] = (char) ((riffBytes >> 16) & 0xff);
    bytes[7] = (char) ((riffBytes >> 24) & 0xff);
    return bytes;
}

/** A 16-bit mono RF64 file: the ds64 chunk claims dataBytes of audio, actualDataBytes of silence
    follow, then the extra bytes (further chunks, say). */
inline juce::MemoryBlock rf64Wav (juce::int64 dataBytes, int actualDataBytes,
                                  const juce::MemoryBlock& extra = {})
{
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    out.writeInt (-1);
    out.write ("WAVEds64", 8);
    out.writeInt (28);
    out.writeInt64 (4 + 36 + 24 + 8 + actualDataBytes + (juce::int64) extra.getSize());
    out.writeInt64 (dataBytes);
    out.writeInt64 (dataBytes / 2);
    out.writeInt (0);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (48000);
    out.writeInt (96000);
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (-1);
    out.writeRepeatedByte (0, (size_t) actualDataBytes);
    out.write (extra.getData(), extra.getSize());
    return out.getMemoryBlock();
}

/** A 16-bit WAVE_FORMAT_EXTENSIBLE file of integer PCM with the given channel count and mask and
    frames frames of silence. */
inline juce::MemoryBlock extensibleWav (int channels, juce::uint32 channelMask, int frames)
{
    const auto dataBytes = channels * 2 * frames;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (4 + 48 + 8 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (40);
    out.writeShort ((short) 0xfffe);
    out.writeShort ((short) channels);
    out.writeInt (48000);
    out.writeInt (48000 * channels * 2);
    out.writeShort ((short) (channels * 2));
    out.writeShort (16);
    out.writeShort (22);
    out.writeShort (16);
    out.writeInt ((int) channelMask);
    const juce::uint8 pcm[] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
    out.write (pcm, sizeof (pcm));
    out.write ("data", 4);
    out.writeInt (dataBytes);
    out.writeRepeatedByte (0, (size_t) dataBytes);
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
