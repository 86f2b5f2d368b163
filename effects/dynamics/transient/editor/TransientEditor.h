#pragma once

#include "plugin/editor/EditorMenus.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::transient
{
class Processor;

/** The size the editor opens at, before the user resizes it. */
inline constexpr int defaultEditorWidth = 933, defaultEditorHeight = 700;

/** The Transient's face on the processor. Message thread. */
juce::AudioProcessorEditor* createTransientEditor (Processor& processor);

/** The editor's resource lookup: "factorypresetsextra_json" and "factorypresetsretired_json"; no
    data and size 0 for any other name. */
const char* transientPresetResource (const char* name, int& size);

/** The factory list compiled into the editor. */
const char* mainFactoryPresets();

/** The chart's view (0 Waveform, 1 Envelope) and zoom (0, 1, 2) of a Transient editor; -1 for any
    other editor. They live in the editor only. */
int editorView (juce::AudioProcessorEditor& editor);
int editorZoom (juce::AudioProcessorEditor& editor);

/** The editor's "zoom", "options" or "appearance" menu, to answer directly; empty for another
    name or editor. */
plugin::MenuWithAnswer editorMenu (juce::AudioProcessorEditor& editor, const juce::String& name);
} // namespace corvane::transient
