/*
 * Follows the two wheels between the face and the processor: values from the wheels are limited on
 * their way in, and controller messages come back out through a tick of the face. The painted
 * indicator is located by its colour, so the tests compare what is drawn with the position the
 * face computes. The remaining tests check the zone markers and the lettering in the wheel area,
 * the lettering partly through properties that the components publish.
 */
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/editor/tests/EditorFixture.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::qkeys
{
namespace
{
using Face = Editor::Face;
using QKeysWheelsTest = fixtures::EditorTest;

/** The row of the wheel part's solid indicator bar, from the top. */
int indicatorRow (juce::Component& wheel)
{
    const auto image = testing::paintInTheme (wheel, 1);
    testing::ScopedTheme theme (1);
    // Searches the middle column downwards and returns the first row in the accent colour, which
    // is the bar's top edge. It returns -1 if there is none, which no expected row comes near.
    for (int y = 0; y < image.getHeight(); ++y)
        if (testing::pixelMatches (image, image.getWidth() / 2, y, Face::colourFor ("--plugin-band-low"), 3))
            return y;
    return -1;
}

TEST_F (QKeysWheelsTest, WheelValuesAreClampedIntoTheProcessor)
{
    Face face (*processor);
    const struct
    {
        // The pitch range is 14 bits, 0 to 16383, and the modulation range 7 bits, 0 to 127. One
        // case lies above, one below and one inside.
        int reported, pitch;
    } pitchCases[] { { 20000, 16383 }, { -1, 0 }, { 9000, 9000 } };
    for (const auto& c : pitchCases)
    {
        // Calls the callback directly, so the limits are tested in the face's handler and not in
        // the wheel control's own range.
        face.pitchWheel.onChange (c.reported);
        EXPECT_EQ (processor->uiPitchWheel.load(), c.pitch) << c.reported;
    }
    face.modulationWheel.onChange (300);
    EXPECT_EQ (processor->modWheel.load(), 127);
    face.modulationWheel.onChange (-5);
    EXPECT_EQ (processor->modWheel.load(), 0);
}

TEST_F (QKeysWheelsTest, IndicatorsRestAtTheirPlaceAndControllerOneMovesTheModWheel)
{
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    auto& pitch = part (face, "qkeys.wheel.pitch");
    auto& mod = part (face, "qkeys.wheel.mod");
    EXPECT_NEAR (face.wheelPosition (0), 0.47f, 0.001f);
    EXPECT_NEAR (face.wheelPosition (1), 0.47f, 0.001f);
    // 98 * 0.47 is 46.06, so the bar is expected at row 46, give or take one for rounding in the
    // painting. Both wheels rest at the same height although their values differ in meaning.
    const auto rest = (int) std::floor (98.0f * 0.47f);
    EXPECT_NEAR (indicatorRow (pitch), rest, 1);
    EXPECT_NEAR (indicatorRow (mod), rest, 1);

    // Controller 1 through the processor: the face shows it within a tick.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0);
    render (*processor, midi);
    // Rendering only changes the processor; the wheel and its indicator follow when the face polls
    // on its tick.
    face.tick();
    EXPECT_EQ (face.modulationWheel.getValue(), 127);
    // At the full value of 127 the position is 0.07 from the top, so the row is the whole part of
    // 6.86, which is 6.
    EXPECT_NEAR (indicatorRow (mod), (int) std::floor (98.0f * 0.07f), 1);
}

TEST_F (QKeysWheelsTest, ThePitchWheelSpringsBackToTheCentre)
{
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    auto& wheel = face.pitchWheel;
    // Dragging 39 pixels upwards must raise the value above 8192, the centre. This is checked
    // before the release, since otherwise a wheel that never moved would also pass the last check.
    testing::mouseDown (wheel, { 18.0f, 49.0f });
    testing::mouseDrag (wheel, { 18.0f, 49.0f }, { 18.0f, 10.0f });
    EXPECT_GT (processor->uiPitchWheel.load(), 8192);
    testing::mouseUp (wheel, { 18.0f, 49.0f }, { 18.0f, 10.0f });
    // The return may take more than one message, so the test waits for the centre value and does
    // not expect it right after the release.
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return processor->uiPitchWheel.load() == 8192; }));
}

TEST_F (QKeysWheelsTest, ZoneMarkersStayWhateverTheRanges)
{
    Face face (*processor);
    set (*processor, "layerA.keyHigh", 40.0f);
    set (*processor, "layerB.keyLow", 90.0f);
    // Gives the face its chance to move the markers to the new ranges; without it, unchanged
    // positions would prove nothing.
    face.refreshControls();
    EXPECT_EQ (part (face, "qkeys.wheel.zone-handle-a").getX(), 533);
    EXPECT_EQ (part (face, "qkeys.wheel.zone-handle-b").getX(), 975);
    auto* parent = part (face, "qkeys.wheel.zone-handle-a").getParentComponent();
    ASSERT_NE (parent, nullptr);
    // Among siblings, a higher child index is drawn further in front.
    EXPECT_GT (parent->getIndexOfChildComponent (&part (face, "qkeys.wheel.zone-handle-a")),
               parent->getIndexOfChildComponent (&part (face, "qkeys.note.60")))
        << "the markers lie above the keys";
}

TEST_F (QKeysWheelsTest, TheSignaturesQIsInTheAccentAndKeysInTheText)
{
    Face face (*processor);
    auto& signature = part (face, "qkeys.wheel.signature-text");
    EXPECT_EQ (signature.getProperties()["renderedText"].toString(), "qKeys");
    EXPECT_EQ ((int) signature.getProperties()["glyphCount"], 5);
    for (const auto theme : testing::allThemes)
    {
        const auto image = testing::paintInTheme (signature, theme);
        testing::ScopedTheme scoped (theme);
        const auto accent = Face::colourFor ("--plugin-band-low"), text = Face::colourFor ("--text");
        // The starting values lie outside the image on the far side of each search, so the first
        // match replaces them.
        int accentRight = -1, textLeft = 1000;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                if (testing::pixelMatches (image, x, y, accent, 4))
                    accentRight = std::max (accentRight, x);
                if (testing::pixelMatches (image, x, y, text, 4))
                    textLeft = std::min (textLeft, x);
            }
        ASSERT_GE (accentRight, 0) << theme;
        // With equal colours each inked pixel would count as both, and the order of the letters
        // could not be read from them.
        if (accent != text)
        {
            // The edges may overlap by one column, as neighbouring letters can: accent ink ending
            // at column 20 passes with text starting at 19, but not at 18.
            EXPECT_LT (accentRight, textLeft + 2) << "the q comes before Keys, theme " << theme;
        }
    }
    auto& pitchLabel = part (face, "qkeys.wheel.pitch-label");
    // One glyph for each letter of the label, with font fallback switched off so that no other
    // font can supply a missing one.
    EXPECT_EQ (pitchLabel.getProperties()["glyphIndices"].size(), 5);
    EXPECT_FALSE ((bool) pitchLabel.getProperties()["fallbackEnabled"]);
}
} // namespace
} // namespace corvane::qkeys
