#pragma once

#include "effects/gain/GainProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace corvane::gain::testing
{
/** The user presets of this test executable live in a folder of their own, emptied at start. */
inline const juce::File& presetSandbox()
{
    static const juce::File folder = []
    {
        const auto root =
            juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getChildFile ("corvane-gain-editor-" + juce::String (juce::Time::currentTimeMillis()));
        root.deleteRecursively();
        root.createDirectory();
        setenv ("CORVANE_PRESETS_DIR", root.getFullPathName().toRawUTF8(), 1);
        return root;
    }();
    return folder;
}

inline float plain (GainProcessor& processor, const char* id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

inline void set (GainProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Blocks of a constant level per channel through the processor, as a host would send them. */
inline void playLevels (GainProcessor& processor, std::initializer_list<float> levels, int blocks = 1)
{
    juce::AudioBuffer<float> buffer ((int) levels.size(), 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        int channel = 0;
        for (const float level : levels)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel++), level, 512);
        processor.processBlock (buffer, midi);
    }
}
} // namespace corvane::gain::testing
