#pragma once

#include "testing/GuiTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace corvane::testing
{
/** A product's real processor, prepared at 48 kHz for blocks of 512, and its editor at a size;
    the editor goes first. Editor needs tick(), its timer's step. Message thread. */
template <typename Processor, typename Editor>
struct EditorFixture
{
    Processor processor;
    std::unique_ptr<Editor> editor;

    EditorFixture (int width, int height)
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (width, height);
    }

    /** Blocks of a steady level on both channels through the processor, then one editor tick. */
    void play (float level, int blocks = 1)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, 512);
            processor.processBlock (buffer, midi);
        }
        editor->tick();
    }
};

/** Press and release at the component's centre. */
inline void clickCentre (juce::Component& component)
{
    click (component, component.getLocalBounds().getCentre().toFloat());
}
} // namespace corvane::testing
