/*
 * Tests the helpers that link interface controls to plugin parameters, along with the scale, the
 * band names and the reset of a disabled target. The write tests use a ControlProduct as the
 * processor and a HostWatch that records what the host is told. They check that each change from
 * the interface is one complete gesture, and that an unknown parameter name changes nothing.
 */
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/controls/tests/ControlProduct.h"
#include "plugin/drawing/BandParameterId.h"
#include "plugin/drawing/Target.h"
#include "plugin/drawing/tests/DrawingTestSupport.h"

namespace corvane::drawing
{
namespace
{
using kit::testing::ControlProduct;

TEST (ParameterRoutines, DescribeParametersListsEachNameInOrder)
{
    const auto values = testing::valuesOf ({ { "articulation", 2 } });
    // A name without a value, here focus, is listed as 0 and not left out. Each entry ends in a
    // semicolon, the last one too.
    EXPECT_EQ (plugin::describeParameters ({ "focus", "articulation" }, values), "focus=0;articulation=2;");
    EXPECT_EQ (plugin::describeParameters ({}, values), "");
}

TEST (ParameterRoutines, CollectChildValuesFollowsTheParameterOrder)
{
    ControlProduct processor;
    processor.parameter ("wide").setValueNotifyingHost (0.75f);
    processor.parameter ("power").setValueNotifyingHost (1.0f);
    const auto values = collectChildValues (processor);
    const auto& parameters = processor.getParameters();
    // Must hold before the loop, which indexes values by the parameter count.
    ASSERT_EQ (values.size(), (std::size_t) parameters.size());
    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_FLOAT_EQ (values[(std::size_t) i], parameters[i]->getValue()) << i;
    EXPECT_FLOAT_EQ (values[(std::size_t) processor.parameter ("wide").getParameterIndex()], 0.75f);
}

TEST (ParameterRoutines, SetParameterFromUiIsOneGestureAndOneRepaint)
{
    ControlProduct processor;
    kit::testing::HostWatch host (processor);
    int repaints = 0;
    EXPECT_TRUE (setParameterFromUi (processor, "wide", 50.0f, [&] { ++repaints; }));
    // The call takes 50 in the parameter's own units, and the host sees a single normalised value
    // of 0.25.
    EXPECT_EQ (host.values, std::vector<float> { 0.25f });
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (repaints, 1);

    // The repaint callback may be left out.
    EXPECT_TRUE (setParameterFromUi (processor, "room", 3.0f));
    EXPECT_FLOAT_EQ (processor.parameter ("room").getValue(), 1.0f) << "in the parameter's units";
    // An unknown name returns false before any gesture or repaint, so begins stays at 2 from the
    // two successful calls.
    EXPECT_FALSE (setParameterFromUi (processor, "missing", 1.0f, [&] { ++repaints; }));
    EXPECT_EQ (repaints, 1);
    EXPECT_EQ (host.begins, 2);
}

TEST (ParameterRoutines, ToggleFromUiFlipsASwitchInOneGesture)
{
    ControlProduct processor;
    kit::testing::HostWatch host (processor);
    // The switch starts off, so the first toggle gives 1 and the second returns it to 0, each with
    // its own begin and end.
    EXPECT_TRUE (toggleFromUi (processor, "power"));
    EXPECT_FLOAT_EQ (processor.parameter ("power").getValue(), 1.0f);
    EXPECT_TRUE (toggleFromUi (processor, "power"));
    EXPECT_FLOAT_EQ (processor.parameter ("power").getValue(), 0.0f);
    EXPECT_EQ (host.begins, 2);
    EXPECT_EQ (host.ends, 2);
    EXPECT_FALSE (toggleFromUi (processor, "missing"));
    EXPECT_EQ (host.begins, 2);
}

TEST (ParameterRoutines, ScaleOfReadsTheScaleProperty)
{
    juce::Component component;
    EXPECT_DOUBLE_EQ (scaleOf (component), 1.0);
    component.getProperties().set ("scale", 0.75);
    EXPECT_DOUBLE_EQ (scaleOf (component), 0.75);
    // Text that is not a number would convert to 0, which as a scale would shrink everything to
    // nothing. The default of 1 is used instead.
    component.getProperties().set ("scale", "large");
    EXPECT_DOUBLE_EQ (scaleOf (component), 1.0);
}

TEST (ParameterRoutines, BandParameterIdCountsBandsFromOne)
{
    // The index counts from 0 but the name from 1, so index 3 gives band4.
    EXPECT_EQ (plugin::bandParameterId (0, "threshold"), "band1_threshold");
    EXPECT_EQ (plugin::bandParameterId (3, "ratio"), "band4_ratio");
}

TEST (ParameterRoutines, ResetStateMakesADisabledTargetUsable)
{
    // The scene's second target is marked disabled.
    Target target (testing::syntheticScene, at (themeOf (testing::syntheticScene().root)["targets"], 1), {});
    // Stops the test if the target does not start disabled, since the checks after the reset would
    // then prove nothing.
    ASSERT_FALSE (target.isEnabled());
    ASSERT_EQ (target.getTooltip(), "Not connected yet");
    int runs = 0;
    target.action = [&] { ++runs; };
    // Restores enabling, keyboard focus and the real tooltip, and keeps the action assigned before
    // it. The return key, passed straight to keyPressed, then runs that action once.
    target.resetState();
    EXPECT_TRUE (target.isEnabled());
    EXPECT_TRUE (target.getWantsKeyboardFocus());
    EXPECT_EQ (target.getTooltip(), "Tuner");
    EXPECT_EQ (target.getTitle(), "Tuner");
    EXPECT_TRUE (target.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (runs, 1);
}
} // namespace
} // namespace corvane::drawing
