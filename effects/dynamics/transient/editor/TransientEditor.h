#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::transient
{
class Processor;

/** The Transient's face on the processor. Message thread. */
juce::AudioProcessorEditor* createTransientEditor (Processor& processor);

/** The editor's resource lookup: "factorypresetsextra_json" and "factorypresetsretired_json"; no
    data and size 0 for any other name. */
const char* transientPresetResource (const char* name, int& size);

/** The factory list compiled into the editor. */
const char* mainFactoryPresets();
} // namespace corvane::transient
