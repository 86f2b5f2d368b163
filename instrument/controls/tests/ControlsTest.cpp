/*
 * Checks the flat icon button, the icon paths, the two knob classes and the kit's value arc,
 * mostly by comparing exact bounds and painted pixels. The colour tests paint into an image once
 * per theme and compare what lands there with palette or token colours, so a changed colour, inset
 * or radius shows up here as a wrong number. Knob bindings go through the "level" parameter of a
 * test processor, which is declared before the knobs so that it outlives their attachments. Two
 * tests also save a picture of the control as an artifact.
 */
#include "instrument/controls/FlatIconButton.h"
#include "instrument/controls/KitKnob.h"
#include "instrument/controls/SoftKnob.h"

#include "design/kit/LookAndFeel.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/Palette.h"
#include "design/tokens/TokenLookup.h"
#include "instrument/faces/tests/FaceArtifacts.h"
#include "plugin/tests/TestProduct.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane::shell
{
namespace
{
namespace palette = mirelo::palette;

// The constructor has to throw for a blank name, and the exception's text is part of what is
// checked.
TEST (FlatIconButton, RefusesToExistWithoutAnAccessibleName)
{
    // Whitespace alone, tabs and newlines included, counts as no name.
    for (const char* name : { "", " ", "\t\n" })
    {
        try
        {
            mirelo::FlatIconButton button (name, 2);
            // Reached only when the constructor returns instead of throwing.
            ADD_FAILURE() << "accepted \"" << name << "\"";
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_STREQ (e.what(), "Icon button requires an accessible name");
        }
    }
    // One constructor argument has to supply the component name, the accessible title and the
    // tooltip alike.
    mirelo::FlatIconButton next ("Next preset", 3);
    EXPECT_EQ (next.getName(), "Next preset");
    EXPECT_EQ (next.getTitle(), "Next preset");
    EXPECT_EQ (next.getTooltip(), "Next preset");
}

TEST (FlatIconButton, IconSquareIsTheButtonLessEighteenUpToTwenty)
{
    struct Case
    {
        int button, side;
    };
    // Below the cap the side is the button less 18: 30 gives 12. 40 would give 22 and 50 would
    // give 32, so both stop at 20. 16 would give -2 and is held at 0.
    for (const auto c : { Case { 30, 12 }, Case { 40, 20 }, Case { 50, 20 }, Case { 16, 0 } })
    {
        const auto area = mirelo::FlatIconButton::iconArea ({ 0, 0, c.button, c.button });
        EXPECT_EQ (area.getWidth(), (float) c.side) << c.button;
        EXPECT_EQ (area.getHeight(), (float) c.side) << c.button;
        // An icon of no size is not asked where its centre lies.
        if (c.side > 0)
        {
            EXPECT_EQ (area.getCentre(), juce::Point<float> ((float) c.button / 2, (float) c.button / 2));
        }
    }
}

/** The icon's ink alone: the button painted with a transparent background look. */
struct IconOnly : juce::LookAndFeel_V4
{
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
};

// Returns the pixel with the highest alpha, the first one found on a tie. Antialiased edges have
// lower alpha than fully covered pixels, so the result is the ink's own colour. A blank image
// gives transparent black, whose alpha of 0 the tiny button's check relies on.
juce::Colour strongestInk (const juce::Image& image)
{
    juce::Colour best (0x00000000);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    return best;
}

// With the background look emptied, the strongest pixel of the painted button is the icon's ink,
// which can be compared directly with the palette.
TEST (FlatIconButton, DrawsTextValueTextWhenOnAndFadesWhenDisabled)
{
    // Declared ahead of the buttons so that it is destroyed after them, since a component does not
    // own its look.
    IconOnly look;
    mirelo::FlatIconButton button ("Page", corvane::shell::makeIconPath (0), 0.0f); // filled: solid ink
    button.setLookAndFeel (&look);
    button.setSize (40, 40);
    for (const auto theme : corvane::testing::allThemes)
    {
        corvane::testing::ScopedTheme scoped (theme);
        button.setEnabled (true);
        button.setToggleState (false, juce::dontSendNotification);
        const auto off = strongestInk (corvane::testing::paintInTheme (button, theme));
        EXPECT_EQ (off, palette::text) << theme;
        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_EQ (strongestInk (corvane::testing::paintInTheme (button, theme)), palette::valueText)
            << theme;
        // Switched off again before disabling, so that the fade is measured against the plain text
        // colour and not the value colour.
        button.setToggleState (false, juce::dontSendNotification);
        button.setEnabled (false);
        const auto disabled = strongestInk (corvane::testing::paintInTheme (button, theme));
        // Alpha is a whole number, so the tolerance absorbs rounding: an opaque colour would give
        // 255 * 0.45 = 114.75.
        EXPECT_NEAR (disabled.getAlpha(), palette::text.getAlpha() * 0.45f, 2) << theme;
    }
    button.setEnabled (true);
    button.setLookAndFeel (nullptr);

    // This button is not given the icon-only look, so the saved picture shows it as it normally
    // paints.
    mirelo::FlatIconButton chevron ("Next preset", 3);
    chevron.setSize (40, 40);
    const auto image = corvane::testing::paintInTheme (chevron, 0);
    corvane::faces::testing::saveArtifact (image, "controls-flat-icon-button-dorvik");
    // At 16 pixels the icon's side is 0, so nothing at all may be inked.
    mirelo::FlatIconButton tiny ("Next preset", 3);
    tiny.setLookAndFeel (&look);
    tiny.setSize (16, 16);
    EXPECT_EQ (strongestInk (corvane::testing::paintInTheme (tiny, 1)).getAlpha(), 0);
    tiny.setLookAndFeel (nullptr);
}

TEST (IconPaths, ShapesSpanTheirStatedUnits)
{
    EXPECT_EQ (makeIconPath (0).getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 18.0f, 18.0f));
    // The gear is centred on the origin, whereas shape 0 starts there, so code placing these paths
    // cannot assume a common corner.
    const auto gear = makeIconPath (1).getBounds();
    EXPECT_NEAR (gear.getWidth(), 22.0f, 0.5f);
    EXPECT_NEAR (gear.getCentreX(), 0.0f, 0.5f);
    EXPECT_EQ (makeIconPath (2).getBounds(), juce::Rectangle<float> (-3.0f, -6.0f, 6.0f, 12.0f));
    // An index far past the others is accepted and gives a shape with the bounds of shape 3.
    EXPECT_EQ (makeIconPath (3).getBounds(), makeIconPath (99).getBounds());
    EXPECT_EQ (moreIconPath().getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 14.0f, 2.0f));
}

// Covers the layout with and without the value line, and the binding with a known and an unknown
// parameter id.
TEST (SoftKnob, LaysOutLabelSliderAndValueAndBindsOnlyAnExistingParameter)
{
    plugin::testing::TestProduct processor;
    plugin::SoftKnob knob (processor.parameterState(), "level", "Level", true, true);
    EXPECT_TRUE (knob.isBound());
    EXPECT_DOUBLE_EQ (knob.getSlider().getValue(), 0.5);
    EXPECT_TRUE ((bool) knob.getSlider().getProperties()["corvaneBipolar"]);
    EXPECT_EQ (knob.getSlider().getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);

    knob.setSize (80, 100);
    // The slider is inset 4 at each side, 80 - 8 = 72, and starts 17 down. It ends at 17 + 65 =
    // 82, which leaves 18 below it for the value.
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (4, 17, 72, 65));
    knob.setSize (80, 20);
    // 20 less the 17 above and 18 below is negative, so the height must be held at 0.
    EXPECT_EQ (knob.getSlider().getHeight(), 0);

    knob.setSize (80, 100);
    // The label was passed as "Level" but is looked for in capitals, together with the slider's
    // own text for the value.
    EXPECT_EQ (corvane::testing::textsNotShown (knob, { "LEVEL", knob.getSlider().getTextFromValue (0.5) }),
               "");
    corvane::faces::testing::saveArtifact (corvane::testing::paintInTheme (knob, 1),
                                           "controls-soft-knob-dark");

    plugin::SoftKnob unbound (processor.parameterState(), "missing", "Level", false, false);
    EXPECT_FALSE (unbound.isBound());
    unbound.setSize (80, 100);
    // Without the value line only 4 pixels stay free at the bottom: 100 - 17 - 4 = 79, which is 14
    // more than with it.
    EXPECT_EQ (unbound.getSlider().getBounds(), juce::Rectangle<int> (4, 17, 72, 79));
}
// Follows one knob from free-standing to attached, then through a size change and disabling.
TEST (KitKnob, NamesItsSliderAfterItsIdAndReturnsToFiftyOnDoubleClick)
{
    plugin::testing::TestProduct processor;
    kit::Knob knob ("Tone", "bass.tone", true, false);
    EXPECT_EQ (knob.getComponentID(), "bass.tone");
    EXPECT_EQ (knob.getSlider().getComponentID(), "bass.tone.control");
    EXPECT_EQ (knob.getSlider().getTitle(), "Tone");
    EXPECT_EQ (knob.getTitle(), "Tone");
    EXPECT_EQ (knob.getSlider().getMaximum(), 100.0);
    EXPECT_TRUE (knob.getSlider().getWantsKeyboardFocus());

    knob.setSize (120, 140);
    knob.getSlider().setValue (80.0, juce::sendNotificationSync);
    // Starts from 80 so that arriving at 50 can only come from the double click.
    corvane::testing::doubleClick (knob.getSlider(), knob.getSlider().getLocalBounds().getCentre().toFloat());
    EXPECT_DOUBLE_EQ (knob.getSlider().getValue(), 50.0);

    // Bound to "level", whose default is 0.5, a double click still asks for 50.
    knob.attach (processor.parameterState(), "level");
    // JUCE's slider attachment sets the double-click value to the parameter's default, so this
    // catches a knob that lets that replace its own 50.
    EXPECT_TRUE (knob.isAttached());
    EXPECT_DOUBLE_EQ (knob.getSlider().getDoubleClickReturnValue(), 50.0);
    EXPECT_TRUE (knob.getSlider().isDoubleClickReturnEnabled());
    // 70-pixel body centred, 27 below the ring's offset: (22 - 70) / 2 + 27 = 3.
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (25, 3, 70, 70));
    // Assigning the field does not lay the knob out again, so resized() is called by hand. The
    // body stays centred, (120 - 40) / 2 = 40, and its top stays at 3.
    knob.knobSize = 40.0f;
    knob.resized();
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (40, 3, 40, 40));

    EXPECT_EQ (knob.getSlider().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    knob.setEnabled (false);
    EXPECT_NE (knob.getSlider().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
}

// Paints a full arc switched on and off, then a bipolar arc in a given colour, and samples single
// pixels on the ring.
TEST (KitKnob, ValueArcTakesTheActiveTokenOfEachTheme)
{
    for (const auto theme : corvane::testing::allThemes)
    {
        corvane::testing::ScopedTheme scoped (theme);
        const bool dark = theme == 1;
        // The second argument is not the theme number: theme 1 passes 0 and the other themes pass
        // 1.
        const auto active = tokens::colour (dark ? "--teal-light" : "--teal-bright", dark ? 0 : 1);
        const auto muted = tokens::colour ("--muted", dark ? 0 : 1);
        for (const bool on : { true, false })
        {
            juce::Image image (juce::Image::ARGB, 100, 100, true);
            {
                // The inner scope ends the Graphics before any pixel of the image is read.
                juce::Graphics g (image);
                kit::drawValueArc (g, { 50.0f, 50.0f }, 40.0f, 1.0f, on, false);
            }
            // The full arc passes twelve o'clock, 40 above the centre.
            EXPECT_TRUE (corvane::testing::pixelMatches (image, 50, 10, on ? active : muted, 3))
                << theme << on;
        }
        juce::Image bipolar (juce::Image::ARGB, 100, 100, true);
        {
            juce::Graphics g (bipolar);
            kit::drawValueArcInContext (g, { 50.0f, 50.0f }, 40.0f, 0.25f, true, true, juce::Colours::red,
                                        false);
        }
        // From the middle back to a quarter: the left side is painted, the right is not.
        EXPECT_TRUE (corvane::testing::pixelMatches (bipolar, 22, 22, juce::Colours::red, 3)) << theme;
        // Both samples lie 28 across and 28 up from the centre, about 39.6 away and so on the ring
        // of radius 40, mirrored left and right.
        EXPECT_EQ (bipolar.getPixelAt (78, 22).getAlpha(), 0) << theme;
        EXPECT_EQ (kit::labelTextColour (false), tokens::colour ("--text", dark ? 0 : 1)) << theme;
        // With true the label colour comes from set 0 whatever the theme is; with false it follows
        // the theme.
        EXPECT_EQ (kit::labelTextColour (true), tokens::colour ("--text", 0)) << theme;
    }
}

TEST (KitLookAndFeel, DefaultConstructsInThePluginContext)
{
    kit::LookAndFeel look;
    EXPECT_FALSE (look.getStyle().isApp);
}
} // namespace
} // namespace corvane::shell
