#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::gate
{
class Processor;

/** The size the editor opens at, before the user resizes it. */
inline constexpr int defaultEditorWidth = 1050, defaultEditorHeight = 700;

/** The Gate's face on the processor. Message thread. */
juce::AudioProcessorEditor* createGateEditor (Processor& processor);

/** The editor's resource lookup: only "factorypresetsextra_json"; no data and size 0 for any other
    name. */
const char* gatePresetResource (const char* name, int& size);

/** The factory list compiled into the editor. */
const char* mainFactoryPresets();
} // namespace corvane::gate
