#pragma once

// A qKeys processor over an empty bank folder of the test's own, for the editor's tests.

#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/processor/Processor.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvane::qkeys::fixtures
{
/** A processor over an empty bank folder of the test's own, prepared to render. */
class EditorTest : public ::testing::Test
{
public:
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("qkeys-editor", "", false);
    std::unique_ptr<Processor> processor;

    void SetUp() override
    {
        folder.createDirectory();
        processor = make();
    }
    void TearDown() override
    {
        processor.reset();
        folder.deleteRecursively (false);
    }

    std::unique_ptr<Processor> make()
    {
        auto p = std::make_unique<Processor> (std::vector<juce::File> { folder });
        p->prepareToPlay (48000.0, 512);
        return p;
    }

    static void set (Processor& p, const juce::String& id, float plain)
    {
        auto* parameter = p.parameterState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    float plain (const juce::String& id) const
    {
        return processor->parameterState().getRawParameterValue (id)->load();
    }

    /** The face's component of the id, name or title. */
    static juce::Component& part (Editor::Face& face, const juce::String& id)
    {
        auto* found = testing::findComponent (face, id);
        EXPECT_NE (found, nullptr) << id;
        return found != nullptr ? *found : face;
    }

    /** A synchronous click on the face's button of the id, as the mouse gives one. */
    static void press (Editor::Face& face, const juce::String& id)
    {
        auto* button = dynamic_cast<juce::Button*> (&part (face, id));
        ASSERT_NE (button, nullptr) << id;
        button->onClick();
    }

    static std::vector<float> render (Processor& p, juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        p.processBlock (buffer, midi);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + 512 };
    }
};
} // namespace corvane::qkeys::fixtures
