/*
 * Builds a temporary folder of WAV files and two JSON indexes for the tests that load impulses,
 * and deletes it when the object goes out of scope. The constructor fills the folder through
 * write, so a test can load from it at once.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <memory>

namespace corvane::guitar
{
/** A library folder with cabinet files of distinct first samples and two room files. */
struct Library
{
    Library()
    {
        folder.createDirectory();
        write ("a.wav", 48000.0, 10000, 0.5f);
        write ("b.wav", 48000.0, 600, 0.25f);
        write ("hall.wav", 48000.0, 3000, 0.5f);
        // At 96 kHz these 8000 frames last as long as 4000 at 48 kHz, which makes a rate
        // conversion visible in the loaded length.
        write ("plate.wav", 96000.0, 8000, 0.5f);
        // The index repeats one id and lets another point outside the folder, so both cases can be
        // tested.
        folder.getChildFile ("cabs.json")
            .replaceWithText (R"({"cabinets": [{"id": "2x12-boutique", "file": "a.wav"},
                {"id": "1x12-open", "file": "b.wav"}, {"id": "1x12-open", "file": "a.wav"},
                {"id": "4x12-closed", "file": "../a.wav"}]})");
        folder.getChildFile ("rooms.json")
            .replaceWithText (
                R"({"rooms": [{"id": "hall", "file": "hall.wav"}, {"id": "plate", "file": "plate.wav"},
                {"id": "studio", "file": "/etc/passwd"}]})");
    }
    ~Library() { folder.deleteRecursively(); }

    void write (const char* name, double rate, int frames, float first)
    {
        juce::AudioBuffer<float> buffer (1, frames);
        // The first sample is twice the rest, so it tells which file was loaded.
        for (int i = 0; i < frames; ++i)
            buffer.setSample (0, i, i == 0 ? first : first * 0.5f);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            new juce::FileOutputStream (folder.getChildFile (name)), rate, 1, 24, {}, 0));
        // A failed assertion returns from write only; the constructor goes on with the next file.
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    }

    juce::File folder = juce::File::createTempFile ("guitar-impulses");
};

} // namespace corvane::guitar
