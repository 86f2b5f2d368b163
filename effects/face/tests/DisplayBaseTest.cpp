/*
 * Checks what DisplayBase takes from its scene node and which values remain when the node lacks a
 * key.
 */
#include "effects/face/DisplayBase.h"

#include "plugin/tests/TestProduct.h"

#include <gtest/gtest.h>

namespace corvane::drawing
{
namespace
{
struct MeterDisplay : DisplayBase
{
    using DisplayBase::DisplayBase;
    bool followsMeters() const override { return true; }
};

TEST (DisplayBase, KeepsTheSceneBoundsAndFontSizeAndIgnoresTheMouse)
{
    plugin::testing::TestProduct processor;
    const auto node = juce::JSON::parse (R"({"id": "delay.display.repeats", "bounds": [12.5, 40, 976, 436],
                                            "fontSize": 15.5, "viewBox": "0 0 976 436"})");
    DisplayBase display (processor, node);
    EXPECT_EQ (&display.processor, &processor);
    EXPECT_EQ (display.sceneBounds, juce::Rectangle<float> (12.5f, 40.0f, 976.0f, 436.0f));
    EXPECT_FLOAT_EQ (display.fontSize, 15.5f);
    bool self = true, children = true;
    // Both flags start true, so the false results below must have been written by this call.
    display.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_FALSE (display.followsMeters());

    const MeterDisplay meter (processor, juce::JSON::parse (R"({"viewBox": "0 0 90 180"})"));
    // Calling through the base reference proves the override is reached by virtual dispatch.
    const DisplayBase& asBase = meter;
    EXPECT_TRUE (asBase.followsMeters());
    // This node has neither bounds nor fontSize, and they read as empty and zero instead of
    // failing.
    EXPECT_TRUE (meter.sceneBounds.isEmpty());
    EXPECT_FLOAT_EQ (meter.fontSize, 0.0f);
}
} // namespace
} // namespace corvane::drawing
