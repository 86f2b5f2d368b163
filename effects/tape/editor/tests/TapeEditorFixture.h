#pragma once

#include "effects/tape/TapeProcessor.h"
#include "effects/tape/editor/TapeEditor.h"
#include "testing/GuiTestSupport.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::tape::editortest
{
/** The real processor, prepared, with its editor opened at the size its state holds. */
struct Fixture
{
    Processor processor;
    std::unique_ptr<Editor> editor;

    Fixture()
    {
        processor.prepareToPlay (48000.0, 512);
        open();
    }
    ~Fixture() { editor.reset(); }

    void open() { editor.reset (dynamic_cast<Editor*> (processor.createEditor())); }

    DrawingTarget& target (const juce::String& label)
    {
        auto* found = editor->findTarget (label);
        EXPECT_NE (found, nullptr) << label;
        return *found;
    }

    void press (const juce::String& label)
    {
        auto& t = target (label);
        corvane::testing::click (t, t.getLocalBounds().getCentre().toFloat());
    }

    float value (const char* id) { return corvane::testing::plainValue (processor, id); }

    /** Bypassed blocks of a steady level, enough for the output to carry it as well. */
    void play (float level)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 3; ++block)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, 512);
            processor.processBlockBypassed (buffer, midi);
        }
    }

    /** The face painted at one pixel a unit. */
    juce::Image paintFace()
    {
        juce::Image image (juce::Image::ARGB, 1536, 1024, true);
        juce::Graphics g (image);
        editor->paintFace (g);
        return image;
    }
};
} // namespace corvane::tape::editortest
