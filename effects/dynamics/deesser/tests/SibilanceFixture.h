/*
 * Runs sox to make a steady tone and pulsed band-limited noise, mixes the two, and loads the mix
 * into a buffer for a test. The three WAV files land in the caller's folder, and the mix runs last
 * because it reads the other two.
 */
#pragma once

// Noise bursts band-passed around 7 kHz over a 200 Hz tone, 1.5 s of stereo at 48 kHz, made by sox.
#include "testing/ReferenceTools.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace corvane::deesser
{
inline juce::AudioBuffer<float> sibilanceFixture (const juce::File& folder)
{
    const auto path = [&folder] (const char* name) { return folder.getChildFile (name).getFullPathName(); };
    const juce::String format[] = { "-r", "48000", "-c", "2", "-b", "32", "-e", "floating-point" };
    // -R: the same noise on every run.
    juce::StringArray tone { "sox", "-R", "-n" }, bursts { "sox", "-R", "-n" };
    // sox applies these options to the file named after them, so they go in ahead of the output
    // path.
    for (const auto& word : format)
    {
        tone.add (word);
        bursts.add (word);
    }
    tone.addArray ({ path ("tone.wav"), "synth", "1.5", "sine", "200", "vol", "0.3" });
    // The second synth modulates the noise with a 4 Hz square wave, which gives six bursts in 1.5
    // s.
    bursts.addArray ({ path ("bursts.wav"), "synth", "1.5", "whitenoise", "sinc", "6000-8000", "synth", "1.5",
                       "square", "amod", "4", "vol", "0.5" });
    corvane::testing::runTool (tone);
    corvane::testing::runTool (bursts);
    corvane::testing::runTool ({ "sox", "-m", path ("tone.wav"), path ("bursts.wav"), path ("fixture.wav") });

    juce::WavAudioFormat wav;
    // release() hands the stream over: the reader deletes it, or createReaderFor does when it
    // cannot open the format.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (folder.getChildFile ("fixture.wav").createInputStream().release(), true));
    juce::AudioBuffer<float> buffer (2, 0);
    // 1.5 s is 72000 samples, so the limit of 96000 leaves room and keeps the cast to int below
    // exact.
    if (reader == nullptr || reader->lengthInSamples > 96000)
    {
        // Marks the test as failed without ending it, so the caller goes on with a buffer of two
        // channels and no samples.
        ADD_FAILURE() << "sox made no readable fixture";
        return buffer;
    }
    buffer.setSize (2, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}
} // namespace corvane::deesser
