#pragma once

#include "instruments/guitar/editor/FaceEditor.h"
#include "testing/GuiTestSupport.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

namespace corvane::guitar::facetest
{
/** A product's editor on its real processor, as the processor makes it, with lookups of the
    face's parts. */
template <typename Product>
struct OpenFaceEditor
{
    Product processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };

    FaceEditor& face() { return dynamic_cast<FaceEditor&> (*editor); }
    juce::Component& canvas() { return face().face(); }

    /** The canvas child whose component ID or name (a target's label) is key. */
    juce::Component& part (const juce::String& key)
    {
        for (auto* child : canvas().getChildren())
            if (child->getComponentID() == key || child->getName() == key)
                return *child;
        ADD_FAILURE() << "no part " << key;
        return canvas();
    }
    template <typename Kind>
    Kind& only()
    {
        for (auto* child : canvas().getChildren())
            if (auto* found = dynamic_cast<Kind*> (child))
                return *found;
        throw std::runtime_error ("no such part");
    }
    drawing::Knob& knob (const juce::String& parameterId)
    {
        for (auto* child : canvas().getChildren())
            if (auto* found = dynamic_cast<drawing::Knob*> (child);
                found != nullptr && found->parameterId == parameterId)
                return *found;
        throw std::runtime_error ("no knob on " + parameterId.toStdString());
    }
    drawing::Target& target (const juce::String& key) { return dynamic_cast<drawing::Target&> (part (key)); }
    void click (const juce::String& key)
    {
        auto& t = part (key);
        testing::click (t, t.getLocalBounds().getCentre().toFloat());
    }
    /** Opens at its size, limited to shrinking to its minimum, and the face never scales past the
        default, whose scale is the default width over the design width. */
    void expectSizes (juce::Point<int> size, juce::Point<int> minimum, juce::Point<float> design)
    {
        EXPECT_EQ (editor->getWidth(), size.x);
        EXPECT_EQ (editor->getHeight(), size.y);
        auto* limits = editor->getConstrainer();
        ASSERT_NE (limits, nullptr);
        EXPECT_EQ (limits->getMinimumWidth(), minimum.x);
        EXPECT_EQ (limits->getMinimumHeight(), minimum.y);
        EXPECT_EQ (limits->getMaximumWidth(), size.x);
        EXPECT_EQ (limits->getMaximumHeight(), size.y);
        const float full = (float) size.x / design.x;
        EXPECT_NEAR (canvas().getTransform().mat00, full, 1e-4f);
        editor->setSize (minimum.x, minimum.y);
        EXPECT_NEAR (canvas().getTransform().mat00,
                     std::min ((float) minimum.x / design.x, (float) minimum.y / design.y), 1e-4f);
        editor->setSize (size.x * 2, size.y * 2);
        EXPECT_LE (canvas().getTransform().mat00, full + 1e-4f) << "never past the default scale";
        editor->setSize (size.x, size.y);
    }

    /** After its first frame the face repaints nothing until the parameter moves. */
    void expectIdleUntilMoved (const juce::String& parameterId, float normalised)
    {
        int repaints = 0;
        face().repaintWatch = [&repaints] (juce::Rectangle<int>) { ++repaints; };
        ASSERT_TRUE (testing::runMessagesUntil ([&] { return repaints > 0; })) << "the first frame";
        repaints = 0;
        testing::runMessages (300);
        EXPECT_EQ (repaints, 0);
        processor.parameterState().getParameter (parameterId)->setValueNotifyingHost (normalised);
        EXPECT_TRUE (testing::runMessagesUntil ([&] { return repaints > 0; }));
        face().repaintWatch = nullptr;
    }

    /** A drag up the knob raises its parameter in one change gesture. */
    void expectKnobDragInOneGesture (const juce::String& parameterId)
    {
        auto* raw = processor.parameterState().getRawParameterValue (parameterId);
        ASSERT_NE (raw, nullptr) << parameterId;
        testing::ParameterGestures gestures (processor);
        const float before = raw->load();
        auto& slider = knob (parameterId).slider;
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        testing::mouseDown (slider, centre);
        for (int step = 1; step <= 5; ++step)
            testing::mouseDrag (slider, centre, centre.translated (0.0f, -8.0f * (float) step));
        testing::mouseUp (slider, centre, centre.translated (0.0f, -40.0f));
        ASSERT_TRUE (testing::runMessagesUntil ([&] { return raw->load() != before; }));
        EXPECT_GT (raw->load(), before);
        const int index = processor.parameterState().getParameter (parameterId)->getParameterIndex();
        EXPECT_EQ (gestures.begun, std::vector<int> { index });
        EXPECT_EQ (gestures.ended, std::vector<int> { index });
    }

    /** A design point in the editor's coordinates at a face scale. */
    static juce::Point<int> scaled (float x, float y, float scale)
    {
        return { (int) std::lround (x * scale), (int) std::lround (y * scale) };
    }
};
/** Opens an editor in each theme, as the host opens it after the theme was chosen, paints it,
    writes the picture to the folder as prefix-themeid.png and hands it to the check. */
template <typename Editor>
void paintInEveryTheme (const juce::File& folder, const juce::String& prefix,
                        const std::function<void (Editor&, const juce::Image&, const char* themeId)>& check)
{
    folder.createDirectory();
    const char* themeIds[] = { "dorvik", "dark", "dorvik-dark" };
    for (const auto theme : testing::allThemes)
    {
        const char* themeId = themeIds[theme];
        SCOPED_TRACE (themeId);
        const testing::ScopedTheme chosen (theme);
        Editor e;
        const auto image = testing::paintInTheme (*e.editor, theme);
        EXPECT_TRUE (testing::writePng (image, folder.getChildFile (prefix + "-" + themeId + ".png")));
        check (e, image, themeId);
    }
}
} // namespace corvane::guitar::facetest
