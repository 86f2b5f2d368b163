/*
 * Drives a GraphHandle connected to a real Processor with simulated mouse and key input, then
 * reads the cutoff parameter back. Expected positions and values come from the same mapping
 * functions the handle uses, so these tests cover the wiring and the transform, while the mappings
 * have their own tests. Each test builds a new fixture and so starts from the processor's initial
 * settings.
 */
#include "effects/filter/FilterProcessor.h"
#include "effects/filter/display/ResponseGraph.h"
#include "testing/GuiTestSupport.h"
#include "testing/ParameterGestures.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

namespace corvane::filter
{
namespace
{
/** A handle over a whole canvas whose graph is scaled and moved, as the face draws it. */
struct HandleFixture
{
    HandleFixture()
    {
        // With its origin at 0, 0 the handle's own coordinates equal canvas coordinates, so
        // position() can serve directly as a mouse point.
        handle.setBounds (0, 0, 1536, 1024);
        handle.connect (processor, processor.parameterState(), graph);
    }
    float cutoff() { return testing::plainValue (processor, "cutoff"); }

    // Declared before the handle, whose callbacks refer to it, so it is destroyed after the
    // handle.
    Processor processor;
    juce::AffineTransform graph = juce::AffineTransform::scale (1.25f).translated (300.0f, 180.0f);
    GraphHandle handle;
};

TEST (GraphHandle, SitsOnTheCurveAtTheCutoff)
{
    HandleFixture f;
    for (const auto& [hertz, graphX] : { std::pair { 20.0f, 64.0f }, std::pair { 20000.0f, 502.0f } })
    {
        testing::setPlain (f.processor, "cutoff", hertz);
        // Only the cutoff is set, so 0.7, 0 and 1 must match the resonance, type and slope of a
        // new processor.
        const auto expected =
            juce::Point<float> (graphX, (float) dbToGraphY (responseDb (hertz, hertz, 0.7, 0, 1)))
                .transformedBy (f.graph);
        EXPECT_NEAR (f.handle.position().x, expected.x, 1e-3f) << hertz;
        EXPECT_NEAR (f.handle.position().y, expected.y, 1e-3f) << hertz;
    }
}

TEST (GraphHandle, APressNearTheHandleDragsTheCutoffInOneGestureAndOneFartherPassesThrough)
{
    HandleFixture f;
    const auto at = f.handle.position();
    EXPECT_TRUE (f.handle.hitTest ((int) at.x + 15, (int) at.y + 15));
    EXPECT_FALSE (f.handle.hitTest ((int) at.x + 20, (int) at.y + 20));
    testing::ParameterGestures gestures (f.processor);
    testing::mouseDown (f.handle, at);
    testing::mouseDrag (f.handle, at, at + juce::Point<float> (60.0f, 40.0f));
    // Undoes the fixture's transform. The 60 canvas units are 48 graph units, a cutoff about 2.1
    // times higher; the 40 downwards must have no effect.
    const auto graphX = (at.x + 60.0f - 300.0f) / 1.25f;
    EXPECT_NEAR (f.cutoff(), frequencyAtGraphX (graphX), 0.5f);
    EXPECT_EQ (gestures.begun.size(), 2u); // press and drag: one gesture each
    EXPECT_EQ (gestures.begun.size(), gestures.ended.size());
}

TEST (GraphHandle, DoubleClickAndKeys)
{
    HandleFixture f;
    // Moves the cutoff off 2400 first, so that the reset is visible.
    testing::setPlain (f.processor, "cutoff", 500.0f);
    testing::doubleClick (f.handle, f.handle.position());
    EXPECT_NEAR (f.cutoff(), 2400.0f, 0.01f);

    struct Case
    {
        float from;
        juce::KeyPress key;
        float expected;
    };
    const auto shift = juce::ModifierKeys::shiftModifier;
    // A step is 199.8 and Shift makes it 1198.8, so the two Shift cases would reach 20698.8 and
    // -198.8 and test the limits at both ends.
    const Case cases[] = {
        { 1000.0f, juce::KeyPress (juce::KeyPress::homeKey), 20.0f },
        { 1000.0f, juce::KeyPress (juce::KeyPress::endKey), 20000.0f },
        { 19500.0f, juce::KeyPress (juce::KeyPress::upKey, shift, 0), 20000.0f },
        { 1000.0f, juce::KeyPress (juce::KeyPress::rightKey), 1199.8f },
        { 1000.0f, juce::KeyPress (juce::KeyPress::downKey), 800.2f },
        { 1000.0f, juce::KeyPress (juce::KeyPress::leftKey, shift, 0), 20.0f },
    };
    for (const auto& c : cases)
    {
        testing::setPlain (f.processor, "cutoff", c.from);
        EXPECT_TRUE (f.handle.keyPressed (c.key));
        EXPECT_NEAR (f.cutoff(), c.expected, 0.05f) << c.key.getTextDescription();
    }
    EXPECT_FALSE (f.handle.keyPressed (juce::KeyPress ('a')));
}
} // namespace
} // namespace corvane::filter
