#pragma once

#include "plugin/editor/EditorMenus.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::deesser
{
class Processor;

/** The size the editor opens at, before the user resizes it. */
inline constexpr int defaultEditorWidth = 933, defaultEditorHeight = 700;

/** The editor the processor's createEditor returns. Message thread. */
juce::AudioProcessorEditor* createDeEsserEditor (Processor& processor);

/** The menu a DeEsser editor shows for a choice parameter ("detector", "filter",
    "sidechainSource") or for "appearance", to answer directly; empty for another name or editor. */
plugin::MenuWithAnswer editorMenu (juce::AudioProcessorEditor& editor, const juce::String& name);

/** The text a knob or slider shows for a value in its own units: "-24.0 dB", "6.2 kHz", "100%". */
juce::String valueText (const juce::String& parameterId, float value);

/** The smallest gain as the readout shows it: "-6.0 dB" at 0.5; 0 and below read -100. */
juce::String reductionText (float gain);

/** The y of a frequency in the 1068 x 526 map, clamped to 1 .. 16 kHz and linear between the
    grid lines, higher frequencies higher up. */
float mapFrequencyY (float hz);

/** Hz: the band the map shades, from the frequency to 16 kHz with the high-pass, else the
    frequency times e to the -1/q and 1/q, kept within 1 .. 16 kHz. */
juce::Range<float> sibilanceBand (float frequency, float q, bool highPass);

/** The map's range box line for a band: "4.4 kHz – 8.7 kHz". */
juce::String bandText (juce::Range<float> band);
} // namespace corvane::deesser
