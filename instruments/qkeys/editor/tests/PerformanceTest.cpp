/*
 * Checks the performance section in both directions: pressing or dragging its controls must change
 * the processor's parameters, and changed parameters must move what is painted. Painted positions
 * are found by scanning for ink in a known colour, as the parts are drawn and not built from
 * separate components that could be asked. The drag tests also count the gestures reported to the
 * host.
 */
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/editor/tests/EditorFixture.h"
#include "testing/GuiTestSupport.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

namespace corvane::qkeys
{
namespace
{
using Face = Editor::Face;
using QKeysPerformanceTest = fixtures::EditorTest;

/** Which of the four cards is drawn lit: its ground differs from an unlit card's. */
int litCard (Face& face)
{
    auto& modes = fixtures::EditorTest::part (face, "qkeys.performance.modes");
    const auto image = testing::paintInTheme (modes, 1);
    int lit = -1, count = 0;
    testing::ScopedTheme theme (1);
    // The cards are 176 pixels apart, and each is probed four pixels from its left edge; card 2 is
    // therefore read at x = 356.
    for (int i = 0; i < 4; ++i)
        if (!testing::pixelMatches (image, 176 * i + 4, 38, Face::colourFor ("--surface"), 3))
        {
            lit = i;
            ++count;
        }
    // An unclear result comes back negative, so it can match no card: -1 when no card is lit, -3
    // when two are.
    return count == 1 ? lit : -1 - count;
}

TEST_F (QKeysPerformanceTest, ModeCardsSetTheModeAndTheNearestCardLights)
{
    Face face (*processor);
    EXPECT_EQ (litCard (face), 0);
    press (face, "qkeys.parameter.performanceMode.2");
    EXPECT_EQ (plain ("performanceMode"), 2.0f);
    EXPECT_EQ (litCard (face), 2);
    EXPECT_EQ (testing::textsNotShown (part (face, "qkeys.performance.modes"),
                                       { "Piano", "Synth", "Orchestral", "Energy" }),
               juce::String());
}

TEST_F (QKeysPerformanceTest, MacroColoursCycleAndOnlyTheKnobsPartIsUnsupported)
{
    Face face (*processor);
    for (const auto theme : testing::allThemes)
    {
        testing::ScopedTheme scoped (theme);
        // Three colours serve six macros, so macro 4 takes entry 4 % 3 = 1, the violet one. They
        // are read inside the theme's scope, like the colours they are compared with.
        const juce::Colour expected[] { Face::colourFor ("--plugin-band-low"), Face::colourFor ("--violet"),
                                        Face::colourFor ("--value-arc-gold") };
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ (Face::macroColour (j), expected[j % 3]) << theme << " " << j;
    }
    // Without this, an empty list would let the loop pass with nothing checked.
    ASSERT_FALSE (face.performanceParts.empty());
    for (auto& p : face.performanceParts)
    {
        const auto id = p->getComponentID();
        EXPECT_TRUE (id.startsWith ("qkeys.performance.")) << id;
        EXPECT_EQ ((bool) p->getProperties()["paintSupported"], id != "qkeys.performance.knobs") << id;
    }
}

TEST_F (QKeysPerformanceTest, ThePaintedThumbCentresWhereTheSliderTakesTheMouse)
{
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    auto& scale = part (face, "qkeys.performance.character");
    auto& slider = dynamic_cast<juce::Slider&> (part (face, "qkeys.parameter.character"));
    for (const auto value : { 0.0, 30.0, 100.0 })
    {
        set (*processor, "character", (float) value);
        // The slider follows the parameter through messages, so painting waits until it has
        // arrived; otherwise the thumb could still be drawn at the previous value.
        testing::runMessagesUntil ([&] { return std::abs (slider.getValue() - value) < 1.0e-6; }, 2000);
        const auto image = testing::paintInTheme (scale, 1);
        testing::ScopedTheme theme (1);
        // The ring's ink along the middle row: its two edges, and their midpoint.
        const auto ring = Face::colourFor ("--text");
        int first = -1, last = -1;
        for (int x = 60; x < 630; ++x)
            if (testing::pixelMatches (image, x, 12, ring, 30))
            {
                first = first < 0 ? x : first;
                last = x;
            }
        ASSERT_GE (first, 0) << value;
        // Brings the painted midpoint into the same coordinates as the slider's position, each
        // with its own left offset. The added 1 counts the last pixel's full width: ink from 100
        // to 110 has its middle at 105.5, which gives 436.5.
        const auto painted = 331.0 + (first + last + 1) / 2.0;
        EXPECT_NEAR (painted, 419.0 + slider.getPositionOfValue (value), 1.5) << value;
    }
}

TEST_F (QKeysPerformanceTest, DraggingAMacroOrTheCharacterIsOneGesture)
{
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    // Created before the first mouse press, as it has to be listening when a gesture begins.
    testing::ParameterGestures gestures (*processor);
    auto& drive = part (face, "qkeys.parameter.drive");
    testing::mouseDown (drive, { 34.0f, 50.0f });
    testing::mouseDrag (drive, { 34.0f, 50.0f }, { 34.0f, 10.0f });
    testing::mouseUp (drive, { 34.0f, 50.0f }, { 34.0f, 10.0f });
    EXPECT_GT (plain ("drive"), 0.0f);
    auto& character = part (face, "qkeys.parameter.character");
    testing::mouseDown (character, { 20.0f, 12.0f });
    testing::mouseDrag (character, { 20.0f, 12.0f }, { 300.0f, 12.0f });
    testing::mouseUp (character, { 20.0f, 12.0f }, { 300.0f, 12.0f });
    EXPECT_GT (plain ("character"), 40.0f);
    // One gesture for each of the two controls. Equal counts of begun and ended gestures show that
    // releasing the mouse closes what pressing it opened.
    EXPECT_EQ (gestures.begun.size(), 2u);
    EXPECT_EQ (gestures.ended.size(), 2u);
}
} // namespace
} // namespace corvane::qkeys
