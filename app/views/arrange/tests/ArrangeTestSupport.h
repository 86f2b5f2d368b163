#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace mirelo::testing
{
/** A short stereo WAV made by sox in the test's temporary folder; seconds sets its length and
    frequency its tone, so files of one test differ. */
inline juce::File soxStem (const juce::String& name, double seconds = 0.25, int frequency = 220)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    juce::ChildProcess sox;
    const bool started = sox.start (
        juce::StringArray { "sox", "-n", "-r", "48000", "-c", "2", "-b", "16", file.getFullPathName(),
                            "synth", juce::String (seconds), "sine", juce::String (frequency) });
    if (!started || !sox.waitForProcessToFinish (10000) || !file.existsAsFile())
        ADD_FAILURE() << "sox did not make " << name;
    return file;
}
} // namespace mirelo::testing
