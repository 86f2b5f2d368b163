/*
 * Paints wells, knobs, combo boxes and toggles off screen in every theme and compares chosen
 * pixels with the colours expected there. The fixture lends its look to a control just for the
 * painting, and the wells are drawn by calling their painter directly. Painting holds the theme
 * only while it runs, so each test sets the theme again before it asks for a face colour to
 * compare with. Sample points are worked out from the fixed control sizes, so changing a size
 * means moving its points too.
 */
#include "instruments/choir/editor/ChoirLook.h"

#include "plugin/drawing/FacePainters.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::choir
{
namespace
{
namespace testing = corvane::testing;

/** Whether some pixel of the area has about the colour: thin strokes and small text shade theirs. */
bool anyNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    // One matching pixel is enough, so callers keep the area tight around the detail they look
    // for.
    return testing::pixelsNear (image, area, colour, tolerance) > 0;
}

class ChoirLookTest : public ::testing::Test
{
protected:
    // Attaches the look, paints, and detaches it again, so the control never holds a pointer to a
    // look it does not own.
    template <typename Control>
    juce::Image paint (Control& control, tokens::Theme theme)
    {
        control.setLookAndFeel (&look);
        auto image = testing::paintInTheme (control, theme);
        control.setLookAndFeel (nullptr);
        return image;
    }

    // GoogleTest builds a new fixture for each test, so no state of the look passes from one test
    // to the next.
    ChoirLook look;
};

/** Paints just the well over a 120 x 40 transparent image. */
juce::Image paintWell (tokens::Theme theme, bool active)
{
    // Must stay alive while the well is painted; it ends on return, which is why the caller sets
    // the theme again.
    const testing::ScopedTheme scoped (theme);
    // The last argument clears the image to transparent, so any colour found later was painted by
    // the well.
    juce::Image image (juce::Image::ARGB, 120, 40, true);
    juce::Graphics g (image);
    paintControlWell (g, { 0.0f, 0.0f, 120.0f, 40.0f }, active);
    return image;
}

TEST_F (ChoirLookTest, WellsFillActiveRowsInTheThemesColours)
{
    // Indexed by the theme's own value, so it needs one entry per theme, in theme order.
    const juce::uint32 activeFills[] = { 0xFFCEDDD4u, 0xFF1A334Bu, 0xFF1A334Bu };
    for (auto theme : testing::allThemes)
        for (bool active : { false, true })
        {
            const auto image = paintWell (theme, active);
            const testing::ScopedTheme scoped (theme);
            const auto what = "theme " + std::to_string (theme) + (active ? " active" : " idle");
            const auto fill = active ? juce::Colour (activeFills[theme]) : perk::faceColour ("--surface");
            // The centre of the 120 x 40 image, far from the outline, so the fill is read unmixed
            // and a tolerance of 1 will do.
            EXPECT_TRUE (testing::pixelMatches (image, 60, 20, fill, 1)) << what;
            // The outline on the left edge, half a pixel in.
            EXPECT_TRUE (anyNear (image, { 0, 18, 2, 4 },
                                  perk::faceColour (active ? "--value-arc" : "--edge-control"), 24))
                << what;
        }
}

TEST_F (ChoirLookTest, KnobDomeEdgeAndPointerAreFixedOnTheLightTheme)
{
    for (auto theme : testing::allThemes)
    {
        juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.5);
        knob.setSize (100, 100);
        const auto image = paint (knob, theme);

        const testing::ScopedTheme scoped (theme);
        const bool light = theme == 0;
        const auto start = juce::degreesToRadians (perk::faceMetric ("--knob-start-angle"));
        const auto sweep = juce::degreesToRadians (perk::faceMetric ("--knob-sweep-angle"));
        // The value 0.5 of a 0 to 1 range puts the pointer halfway through the sweep.
        const auto angle = start + sweep * 0.5f;
        const auto what = "theme " + std::to_string (theme);
        // The dome is 0.75 of the knob; the pointer runs from 0.1 to 0.4 of it along the value.
        const auto along = [&] (float r, float a)
        {
            // Angles run clockwise from the top: with r = 10, angle 0 gives (50, 40) and a quarter
            // turn gives (60, 50).
            return juce::Point<int> (juce::roundToInt (50.0f + r * std::sin (a)),
                                     juce::roundToInt (50.0f - r * std::cos (a)));
        };
        // Halfway between the pointer's ends at 0.1 and 0.4: 18.75 pixels from the centre, clear
        // of both.
        const auto tip = along (0.25f * 75.0f, angle);
        EXPECT_TRUE (testing::pixelMatches (
            image, tip.x, tip.y,
            light ? juce::Colour (0xFF26383Cu) : perk::faceColour ("--plugin-display-ink"), 24))
            << what;
        // The dome's light spot, where the shading starts.
        EXPECT_TRUE (testing::pixelMatches (
            image, 39, 29, light ? juce::Colour (0xFFEFECE6u) : perk::faceColour ("--plugin-display-grid"),
            10))
            << what;
        if (light)
        {

            // The dome's radius is 37.5, so 37 falls on its rim; half a turn from the pointer
            // keeps the pointer out of the sample. The 3 x 3 search allows for rounding and a thin
            // stroke.
            const auto edge = along (37.0f, angle + 3.14159f);
            EXPECT_TRUE (anyNear (image, juce::Rectangle<int> (edge.x - 1, edge.y - 1, 3, 3),
                                  juce::Colour (0xFFA9A59Du), 16));
        }
        // Between the dome and the arc nothing is drawn.
        const auto gap = along (40.5f, angle + 3.14159f);
        // At 40.5 the point is 3 pixels outside the dome, so zero alpha shows that neither the
        // dome nor the arc reaches it.
        EXPECT_EQ (image.getPixelAt (gap.x, gap.y).getAlpha(), 0) << what;
    }
}

TEST_F (ChoirLookTest, ADisabledKnobDrawsItsValueArcMuted)
{
    for (auto theme : testing::allThemes)
        for (bool enabled : { true, false })
        {
            juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
            knob.setRange (0.0, 1.0);
            // At full value the arc covers the whole sweep, so the middle of the sweep, sampled
            // below, lies well inside it and not at an end.
            knob.setValue (1.0);
            knob.setSize (100, 100);
            knob.setEnabled (enabled);
            knob.getProperties().set ("domeRatio", 31.0 / 41.0);
            const auto image = paint (knob, theme);
            const testing::ScopedTheme scoped (theme);
            const auto a = juce::degreesToRadians (perk::faceMetric ("--knob-start-angle") +
                                                   0.5f * perk::faceMetric ("--knob-sweep-angle"));
            // Radius 47 is 3 pixels inside the edge of the 100 pixel knob, on the arc.
            EXPECT_TRUE (testing::pixelMatches (image, juce::roundToInt (50.0f + 47.0f * std::sin (a)),
                                                juce::roundToInt (50.0f - 47.0f * std::cos (a)),
                                                perk::faceColour (enabled ? "--value-arc" : "--muted"), 20))
                << "theme " << theme << (enabled ? " enabled" : " disabled");
        }
}

TEST_F (ChoirLookTest, ABareComboShowsTextAndChevronWithoutAWell)
{
    for (auto theme : testing::allThemes)
        for (bool bare : { true, false })
        {
            juce::ComboBox box;
            // JUCE keeps item id 0 for "nothing selected", so ids start at 1.
            box.addItem ("HHHH", 1);
            box.setSelectedId (1, juce::dontSendNotification);
            box.setSize (140, 26);
            box.getProperties().set ("bare", bare);
            const auto image = paint (box, theme);
            const testing::ScopedTheme scoped (theme);
            const auto what = "theme " + std::to_string (theme) + (bare ? " bare" : " well");
            const auto text = perk::faceColour ("--text");
            if (bare)
            {
                // Text from the left edge, a chevron at the right, nothing in between.
                EXPECT_EQ (image.getPixelAt (100, 13).getAlpha(), 0) << what;
                // Near the top edge, where a well's fill would show even if the middle row were
                // empty.
                EXPECT_EQ (image.getPixelAt (70, 2).getAlpha(), 0) << what;
                EXPECT_TRUE (anyNear (image, { 2, 6, 30, 14 }, text, 60)) << what;
                EXPECT_TRUE (anyNear (image, { 126, 10, 10, 6 }, text, 60)) << what;
            }
            else
            {
                // This point lies within the area where the bare box has its text, so plain
                // surface here also shows that the text has moved away from the left.
                EXPECT_TRUE (testing::pixelMatches (image, 20, 13, perk::faceColour ("--surface"), 1))
                    << what;
                // Centred text, no chevron.
                EXPECT_TRUE (anyNear (image, { 55, 6, 40, 14 }, text, 60)) << what;
                // The centre of the area searched for the chevron in the bare case, so plain
                // surface here means none was drawn.
                EXPECT_TRUE (testing::pixelMatches (image, 131, 13, perk::faceColour ("--surface"), 1))
                    << what;
            }
        }
}

// The whole 40 x 40 toggle is searched, so the test pins the glyph's colour in each state but not
// its shape or place.
TEST_F (ChoirLookTest, TogglesDrawThePowerGlyphLitOrMuted)
{
    for (auto theme : testing::allThemes)
        for (bool on : { false, true })
        {
            juce::ToggleButton toggle ("Power");
            toggle.setSize (40, 40);
            toggle.setToggleState (on, juce::dontSendNotification);
            const auto image = paint (toggle, theme);
            const testing::ScopedTheme scoped (theme);
            EXPECT_TRUE (
                anyNear (image, { 0, 0, 40, 40 }, perk::faceColour (on ? "--value-arc" : "--muted"), 12))
                << "theme " << theme << (on ? " on" : " off");
        }
}
} // namespace
} // namespace corvane::choir
