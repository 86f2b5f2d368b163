/*
 * Draws real JUCE controls through PerkLook in the themes under test and compares sampled pixels
 * with the theme's own colours and metrics. A typical test attaches the look, paints with
 * paintInTheme(), detaches the look, then scopes the same theme to work out what to expect. near()
 * judges a single pixel, while inkIn() and coreIn() first search an area for the pixel that shows
 * text or a stroke best. Tests of focus put the control in a FocusWindow first. Two plain tests
 * cover the text formatting, which needs no painting.
 */
#include "instrument/faces/PerkLook.h"

#include "instrument/faces/FacePrimitives.h"
#include "instrument/faces/tests/FaceArtifacts.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::perk
{
namespace
{
namespace testing = corvane::testing;

/** Colours match when every channel is within tolerance (anti-aliasing shades edges). */
::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 16)
{
    // Alpha counts as well, so a transparent pixel cannot pass for an opaque colour. A difference
    // equal to the tolerance still passes.
    for (auto [a, b] : { std::pair { actual.getRed(), expected.getRed() },
                         std::pair { actual.getGreen(), expected.getGreen() },
                         std::pair { actual.getBlue(), expected.getBlue() },
                         std::pair { actual.getAlpha(), expected.getAlpha() } })
        if (std::abs ((int) a - (int) b) > tolerance)
            return ::testing::AssertionFailure()
                   << actual.toDisplayString (true) << " is not near " << expected.toDisplayString (true);
    return ::testing::AssertionSuccess();
}

/** The pixel of the area least like background: the core colour of text drawn over it. */
juce::Colour inkIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    juce::Colour best = background;
    // Below any real distance, so the first pixel is always taken; an empty area gives back the
    // background.
    int bestDistance = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Alpha is left out: the sum of the three colour differences ranks the pixels, and a
            // tie keeps the earlier one.
            const auto d = std::abs (c.getRed() - background.getRed()) +
                           std::abs (c.getGreen() - background.getGreen()) +
                           std::abs (c.getBlue() - background.getBlue());
            if (d > bestDistance)
                bestDistance = d, best = c;
        }
    return best;
}

/** The most opaque pixel of the area, made opaque: the colour of a stroke's core. */
juce::Colour coreIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starts fully transparent, so an area with nothing drawn returns transparent and fails near()
    // against an opaque colour.
    juce::Colour best (0);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    // A stroke's edge pixels are partly transparent, so the opacity is dropped to compare colour
    // alone. At 128 or less it is kept, so that a faint trace does not count as a drawn stroke.
    return best.getAlpha() > 128 ? best.withAlpha (1.0f) : best;
}

// Gives each test a look of its own, so knob pictures and the render count do not carry over from
// one test to the next.
class PerkLookTest : public ::testing::Test
{
protected:
    // Outlives the controls, which are locals of the test bodies; JUCE needs a look to stay alive
    // while a component uses it.
    PerkLook perkLook;
};

TEST (PerkLookFormat, TrailingZerosAndPointGo)
{
    struct Case
    {
        double value;
        int decimals;
        const char* expected;
    };
    // Zeros go only after a decimal point: 100.0 at 1 decimal is "100.0" and becomes "100", but
    // 10.0 at 0 decimals has no point and keeps its zero. 1.234 at 1 decimal shows that digits
    // beyond the limit are dropped before that.
    const Case cases[] { { 2.5, 2, "2.5" },   { 3.0, 2, "3" },     { 10.0, 0, "10" }, { 100.0, 1, "100" },
                         { 0.05, 2, "0.05" }, { -1.5, 1, "-1.5" }, { 0.0, 2, "0" },   { 1.234, 1, "1.2" } };
    for (const auto& c : cases)
        EXPECT_EQ (PerkLook::formatValue (c.value, c.decimals), c.expected)
            << c.value << " at " << c.decimals;
}

TEST (PerkLookFormat, ComboTextLosesItsHeadBeforeItsTail)
{
    const auto font = faceFont (11.3f, false);
    // Room is measured with the same font that fitComboText() gets, so the cases hold whatever
    // font the machine supplies. The extra 0.5 or 1 px absorbs rounding without admitting another
    // letter.
    const auto width = [&] (const char* s) { return font.getStringWidthFloat (s); };
    struct Case
    {
        const char* text;
        float available;
        const char* expected;
    };
    // The head up to " - " goes first: "Room - Small Bright" becomes "Small Bright", and only when
    // that is still too wide is the tail cut to "Small...". "Studio Plate" has no such head and is
    // cut at once. With no room the result is "...", except that the single letter "A" stays,
    // since dots would be no shorter.
    const Case cases[] {
        { "Hall - Large", width ("Hall - Large") + 1.0f, "Hall - Large" }, // fits: kept whole
        { "Hall - Large", width ("Large") + 1.0f, "Large" },
        { "Room - Small Bright", width ("Small...") + 0.5f, "Small..." },
        { "Studio Plate", width ("Studio...") + 0.5f, "Studio..." },
        { "Plate", 0.0f, "..." }, // shortened as far as it goes, and no further
        { "Hall - Large", 0.0f, "..." },
        { "A", 0.0f, "A" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PerkLook::fitComboText (c.text, font, c.available), c.expected) << c.text;
}

TEST_F (PerkLookTest, KnobAtZeroShowsASliverAndPointsAtTheStart)
{
    constexpr int size = 100;
    for (auto theme : testing::allThemes)
        for (double ratio : { 0.0, 0.5 })
        {
            juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
            knob.setLookAndFeel (&perkLook);
            knob.setRange (0.0, 1.0);
            knob.setValue (0.0);
            knob.setSize (size, size);
            // Left unset for 0.0, so that pass tests the look's default ratio of 0.7.
            if (ratio > 0.0)
                knob.getProperties().set ("domeRatio", ratio);
            const auto image = testing::paintInTheme (knob, theme);
            knob.setLookAndFeel (nullptr);
            faces::testing::saveArtifact (image, "knob-zero-dome" + juce::String (ratio) + "-" +
                                                     juce::String (theme));

            // The metrics and colours below depend on the current theme, so it must be the one the
            // image was painted in.
            const testing::ScopedTheme scoped (theme);
            const auto start = juce::degreesToRadians (faceMetric ("--knob-start-angle"));
            const auto sweep = juce::degreesToRadians (faceMetric ("--knob-sweep-angle"));
            // Angles run clockwise from the top, measured from the knob's centre at (50, 50);
            // radius 43 lies on the value arc.
            const auto at = [&] (float angle, float radius)
            {
                return image.getPixelAt (juce::roundToInt (50.0f + radius * std::sin (angle)),
                                         juce::roundToInt (50.0f - radius * std::cos (angle)));
            };
            const auto what = "theme " + std::to_string (theme) + " dome " + std::to_string (ratio);
            // The arc's rounded start is gold; halfway round the sweep only the track shows.
            EXPECT_TRUE (near (at (start, 43.0f), faceColour ("--value-arc-gold"), 24)) << what;
            EXPECT_TRUE (near (at (start + sweep * 0.5f, 43.0f), faceColour ("--value-arc-track"), 24))
                << what;

            // The dome's diameter: 70 px by default, 50 px at ratio 0.5. The pointer is sampled at
            // a quarter of it, 17.5 or 12.5 px from the centre, so the point moves with the dome.
            const auto dome = size * (ratio > 0.0 ? (float) ratio : 0.7f);
            EXPECT_TRUE (near (at (start, 0.25f * dome), faceColour ("--plugin-display-ink"), 24)) << what;
            // Between the dome and the arc: covered by a 0.7 dome, bare around a 0.5 one.
            const auto between = at (start + sweep * 0.5f, 31.0f);
            // Radius 31 lies inside the default dome's 35 px radius but outside the 25 px of the
            // smaller one, where the knob must leave the background showing.
            if (ratio > 0.0)
                EXPECT_EQ (between.getAlpha(), 0) << what;
            else
                EXPECT_EQ (between.getAlpha(), 255) << what;
        }
}

TEST_F (PerkLookTest, ComboTextIsMutedWhenDisabledAndLightOnOlive)
{
    for (auto theme : testing::allThemes)
        for (int style = 0; style < 3; ++style) // enabled, disabled, olive
        {
            juce::ComboBox box;
            box.setLookAndFeel (&perkLook);
            // Upright strokes give inkIn() pixels close to the full text colour.
            box.addItem ("HHHH", 1);
            box.setSelectedId (1, juce::dontSendNotification);
            box.setSize (120, 24);
            box.setEnabled (style != 1);
            // Set to false for the other styles, so a property that is present but false must
            // count as not olive.
            box.getProperties().set ("olive", style == 2);
            const auto image = testing::paintInTheme (box, theme);
            box.setLookAndFeel (nullptr);
            faces::testing::saveArtifact (image,
                                          "combo-" + juce::String (style) + "-" + juce::String (theme));

            const testing::ScopedTheme scoped (theme);
            const auto well = style == 2 ? activeWellColour() : faceColour ("--surface");
            // The light text on olive is the same in every theme, while the other two colours come
            // from the theme.
            const auto expected = style == 2   ? juce::Colour (0xFFF4F0DFu)
                                  : style == 1 ? faceColour ("--muted")
                                               : faceColour ("--text");
            const auto what = "theme " + std::to_string (theme) + " style " + std::to_string (style);
            // Row 3 lies above the text area searched next, so it shows the bare fill and can be
            // held to a tight tolerance. Small text blends with the fill, hence the 40 allowed for
            // its ink.
            EXPECT_TRUE (near (image.getPixelAt (60, 3), well, 3)) << what;
            EXPECT_TRUE (near (inkIn (image, { 10, 4, 50, 16 }, well), expected, 40)) << what;
        }
}

TEST_F (PerkLookTest, OliveFillFollowsTheThemeIndex)
{
    // By theme index, and equal to the well colours that FacePrimitivesTest expects; a change to
    // the olive fill has to reach both.
    const juce::uint32 olive[] = { 0xFF3D472Fu, 0xFF29392Au, 0xFF303D2Bu };
    for (auto theme : testing::allThemes)
    {
        juce::ComboBox box;
        box.setLookAndFeel (&perkLook);
        box.setSize (100, 24);
        box.getProperties().set ("olive", true);
        const auto image = testing::paintInTheme (box, theme);
        box.setLookAndFeel (nullptr);
        // No item is selected, so no text can cover the sampled point.
        EXPECT_TRUE (testing::pixelMatches (image, 40, 12, juce::Colour (olive[theme]))) << "theme " << theme;
    }
}

TEST_F (PerkLookTest, TogglesDrawThePowerGlyphInGoldOrMuted)
{
    for (auto theme : testing::allThemes)
        for (bool on : { false, true })
        {
            juce::ToggleButton toggle ("Power");
            toggle.setLookAndFeel (&perkLook);
            toggle.setSize (40, 40);
            toggle.setToggleState (on, juce::dontSendNotification);
            const auto image = testing::paintInTheme (toggle, theme);
            toggle.setLookAndFeel (nullptr);
            faces::testing::saveArtifact (image, juce::String ("toggle-") + (on ? "on-" : "off-") +
                                                     juce::String (theme));

            const testing::ScopedTheme scoped (theme);
            const auto colour = faceColour (on ? "--value-arc-gold" : "--muted");
            // The glyph's geometry from FacePrimitivesTest at 40 px: r = 13.6 and cy = 21.632. The
            // ring's bottom is then near y = 35, and the area searched covers rows 33 to 36. The
            // gap is read at (25, 9).
            const auto r = 0.34f * 40.0f, cy = 20.0f + 0.12f * r;
            const auto what = "theme " + std::to_string (theme) + (on ? " on" : " off");
            // Bottom of the ring drawn in the state's colour; the gap at the top left open.
            EXPECT_TRUE (near (coreIn (image, { 14, juce::roundToInt (cy + r) - 2, 12, 4 }), colour, 24))
                << what;
            EXPECT_EQ (image
                           .getPixelAt (juce::roundToInt (20.0f + r * std::sin (0.35f)),
                                        juce::roundToInt (cy - r * std::cos (0.35f)))
                           .getAlpha(),
                       0)
                << what;
        }
}

/** A window on the desktop holding the control, so that it can take the keyboard focus. */
struct FocusWindow : juce::Component
{
    // The window does not own the control. Declare it after the control, so that it is destroyed
    // first and lets go of a child that still exists.
    explicit FocusWindow (juce::Component& control)
    {
        setBounds (40, 40, 200, 100);
        addAndMakeVisible (control);
        // JUCE gives keyboard focus only to components that are showing on the desktop, so
        // painting off screen would not do for the focus tests.
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
    }
    ~FocusWindow() override { removeFromDesktop(); }
};

TEST_F (PerkLookTest, TextButtonsShowOnlyAFocusRing)
{
    juce::TextButton button ("Play");
    button.setLookAndFeel (&perkLook);
    button.setBounds (0, 0, 80, 30);
    // Painted before the button joins a window, so it cannot have the focus. ASSERT ends the test
    // at the first drawn pixel instead of reporting up to 2400 of them.
    const auto unfocused = testing::paintInTheme (button, 0);
    for (int y = 0; y < unfocused.getHeight(); ++y)
        for (int x = 0; x < unfocused.getWidth(); ++x)
            ASSERT_EQ (unfocused.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

    FocusWindow window (button);
    // Focus is given once and kept while the loop goes through the themes.
    ASSERT_TRUE (testing::giveKeyboardFocus (button));
    for (auto theme : testing::allThemes)
    {
        const auto focused = testing::paintInTheme (button, theme);
        faces::testing::saveArtifact (focused, "text-button-focused-" + juce::String (theme));
        const testing::ScopedTheme scoped (theme);
        // The left edge at mid height, columns 0 to 2, where only the ring can be. The centre,
        // where a label would be, must stay empty.
        EXPECT_TRUE (near (coreIn (focused, { 0, 14, 3, 3 }), faceColour ("--value-arc"), 8))
            << "theme " << theme;
        EXPECT_EQ (focused.getPixelAt (40, 15).getAlpha(), 0) << "no label, theme " << theme;
    }
    button.setLookAndFeel (nullptr);
}

TEST_F (PerkLookTest, KnobPicturesFollowValueThemeStateAndFocus)
{
    constexpr int size = 100;
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&perkLook);
    knob.setRange (0.0, 1.0);
    // Between the two arc samples: 0.3 must be filled and 0.9 must still show the track.
    knob.setValue (0.6);
    knob.setSize (size, size);
    knob.setWantsKeyboardFocus (true);
    FocusWindow window (knob);

    // Turns a position of 0 to 1 along the sweep into a pixel on the arc. It reads the metrics
    // when called, so the image's theme has to be in scope by then.
    const auto arcAt = [] (const juce::Image& image, float position)
    {
        const auto angle = juce::degreesToRadians (faceMetric ("--knob-start-angle")) +
                           juce::degreesToRadians (faceMetric ("--knob-sweep-angle")) * position;
        return image.getPixelAt (juce::roundToInt (50.0f + 43.0f * std::sin (angle)),
                                 juce::roundToInt (50.0f - 43.0f * std::cos (angle)));
    };
    for (auto theme : testing::allThemes)
        for (int state = 0; state < 3; ++state) // enabled, disabled, focused
        {
            // Comes before the focus is requested: the previous pass may have left the knob
            // disabled, and a disabled child does not take the focus.
            knob.setEnabled (state != 1);
            if (state == 2)
            {
                ASSERT_TRUE (testing::giveKeyboardFocus (knob));
            }
            const auto image = testing::paintInTheme (knob, theme);
            faces::testing::saveArtifact (image,
                                          "knob-state-" + juce::String (state) + "-" + juce::String (theme));
            const testing::ScopedTheme scoped (theme);
            const auto what = "theme " + std::to_string (theme) + " state " + std::to_string (state);
            // Filled up to the value, muted when disabled; the track beyond it.
            EXPECT_TRUE (
                near (arcAt (image, 0.3f), faceColour (state == 1 ? "--muted" : "--value-arc-gold"), 24))
                << what;
            EXPECT_TRUE (near (arcAt (image, 0.9f), faceColour ("--value-arc-track"), 24)) << what;
            // The focus ring circles the dome 2 px out.
            const auto ring = image.getPixelAt (50, juce::roundToInt (50.0f - (0.35f * size + 2.0f)));
            if (state == 2)
            {
                // The ring is thin and partly transparent at the pixel read, (50, 13), so only its
                // colour is compared. That point is 37 px from the centre, between the dome's edge
                // at 35 and the arc at 43.
                EXPECT_TRUE (near (ring.withAlpha (1.0f), faceColour ("--value-arc"), 40)) << what;
            }
            else
            {
                // Not exactly 0, which leaves room for soft edges of the dome nearby.
                EXPECT_LT (ring.getAlpha(), 40) << what;
            }
            // Drops the focus, or the next theme's enabled pass would start with the ring showing.
            knob.unfocusAllComponents();
        }

    // A repaint of an unchanged knob copies its picture; a new value paints one more.
    knob.setEnabled (true);
    // Makes sure the picture for this state exists before the count is read, so the second paint
    // can only be a copy.
    testing::paintInTheme (knob, 0);
    const auto before = perkLook.knobRenders();
    testing::paintInTheme (knob, 0);
    EXPECT_EQ (perkLook.knobRenders(), before);
    knob.setValue (0.25);
    const auto moved = testing::paintInTheme (knob, 0);
    // Exactly one more: the new value needs its own picture, and painting it once must be enough.
    EXPECT_EQ (perkLook.knobRenders(), before + 1);
    const testing::ScopedTheme scoped (0);
    // Position 0.4 was filled at 0.6 and is bare at 0.25, so the old picture was not shown again.
    EXPECT_TRUE (near (arcAt (moved, 0.4f), faceColour ("--value-arc-track"), 24));
    knob.setLookAndFeel (nullptr);
}

TEST_F (PerkLookTest, ThumbComboLeavesRoomForItsThumbAndFocusRingsTheBox)
{
    for (auto theme : testing::allThemes)
    {
        juce::ComboBox box;
        box.setLookAndFeel (&perkLook);
        box.addItem ("HHHH", 1);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setSize (160, 24);
        box.getProperties().set ("thumb", true);
        // Declared inside the loop after the box, so each theme starts with a new, unfocused pair.
        FocusWindow window (box);
        // Must be painted before the focus is given, as the focus is not taken away again. It
        // serves as the reference for the ring check at the end.
        const auto plain = testing::paintInTheme (box, theme);
        ASSERT_TRUE (testing::giveKeyboardFocus (box));
        const auto focused = testing::paintInTheme (box, theme);
        box.setLookAndFeel (nullptr);
        faces::testing::saveArtifact (focused, "combo-thumb-focused-" + juce::String (theme));

        const testing::ScopedTheme scoped (theme);
        const auto well = faceColour ("--surface");
        const auto what = "theme " + std::to_string (theme);
        // The text starts at 61, past the thumb; nothing is written where the thumb goes.
        EXPECT_TRUE (near (inkIn (plain, { 10, 4, 45, 16 }, well), well, 6)) << what;
        EXPECT_TRUE (near (inkIn (plain, { 61, 4, 40, 16 }, well), faceColour ("--text"), 40)) << what;
        // The chevron sits 9 px from the right edge.
        EXPECT_FALSE (near (inkIn (plain, { 148, 8, 6, 8 }, well), well, 40)) << what;
        // Focus rings the box just inside its edge.
        // (The 1.5 px ring blends with the well's edge beneath it.)
        EXPECT_TRUE (near (coreIn (focused, { 0, 10, 3, 4 }), faceColour ("--value-arc"), 60)) << what;
        // The same area without focus must fail the same test, which shows that the wide tolerance
        // of 60 still tells the ring from the box's ordinary edge.
        EXPECT_FALSE (near (coreIn (plain, { 0, 10, 3, 4 }), faceColour ("--value-arc"), 60)) << what;
    }
}
} // namespace
} // namespace corvane::perk
