/*
 * Checks how the application's look-and-feel paints standard JUCE controls, by rendering them to
 * images and sampling pixels whose place follows from the control's geometry. Tests paint a whole
 * component where its own state is enough, and call a drawing function through lf() where state or
 * positions must be passed by hand. Expected colours are mostly read from the palette while the
 * test runs. Where translucent layers overlap, the expected colour is composed in the same order
 * as the painting.
 */
#include "design/app/ControlProperties.h"
#include "design/app/CorvaneLookAndFeel.h"
#include "design/app/tests/PaintSupport.h"
#include "design/tokens/Palette.h"
#include "design/tokens/Theme.h"

namespace mirelo
{
namespace
{
using testing::isEmpty;
using testing::paintComponent;
using testing::paintImage;
using testing::pixelIs;

/** The application's look-and-feel as the default, in each of the three themes. */
class Controls : public testing::LookAndFeelInTheme
{
};

// The values are theme numbers. Without this line the TEST_P bodies below would have no parameters
// to run with.
INSTANTIATE_TEST_SUITE_P (Themes, Controls, ::testing::Values (0, 1, 2), testing::themeParamName);

// One short side is enough to suppress the background, hence both 8 x 30 and 30 x 8. The face is
// inset by 4 pixels on each side, so a side of 8 leaves 8 - 2 * 4 = 0 pixels to fill.
TEST_P (Controls, ButtonOfEightPixelsOrLessDrawsNoBackground)
{
    juce::TextButton button;
    const std::pair<int, int> sizes[] = { { 8, 30 }, { 30, 8 }, { 5, 5 }, { 0, 0 } };
    for (bool tab : { false, true })
        for (auto [w, h] : sizes)
        {
            button.getProperties().set (properties::tabButton, tab);
            // Toggled on, and drawn below as highlighted and down, so that a face or a tab's bar
            // would show if it were painted at all.
            button.setToggleState (true, juce::dontSendNotification);
            button.setSize (w, h);
            // The image is at least 1 x 1 even for the 0 x 0 button, because there must be a pixel
            // to look at. The button itself keeps its true size.
            const auto image =
                paintImage (juce::jmax (1, w), juce::jmax (1, h),
                            [&] (juce::Graphics& g)
                            { lf().drawButtonBackground (g, button, palette::buttonFace, true, true); });
            EXPECT_TRUE (isEmpty (image)) << w << " x " << h << (tab ? " tab" : "");
        }
    button.getProperties().set (properties::tabButton, false);
    // Nine pixels is the first width past the limit and leaves a face one pixel wide. This also
    // shows that the empty images above are not empty for some other reason.
    button.setSize (9, 30);
    EXPECT_FALSE (
        isEmpty (paintImage (9, 30,
                             [&] (juce::Graphics& g)
                             { lf().drawButtonBackground (g, button, palette::buttonFace, false, false); })));
}

// One button goes through all the cases, so both its toggle and its enabled state are set again in
// each round.
TEST_P (Controls, TextButtonFacesAndOutlinesFollowTheirState)
{
    juce::TextButton button;
    button.setSize (100, 40);
    const struct
    {
        const char* name;
        bool toggled, enabled;
        juce::Colour face, line;
        float alpha;
    } cases[] = {
        { "plain", false, true, palette::buttonFace, palette::edge, 1.0f },
        { "toggled", true, true, palette::buttonOn, palette::controlAccent.withAlpha (0.5f), 1.0f },
        { "disabled", false, false, palette::buttonFace, palette::edge, 0.45f },
    };
    for (auto& c : cases)
    {
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        const auto image = paintComponent (button);
        SCOPED_TRACE (c.name);
        // Face (4, 4, 92, 32): left of the centred text, and its outline's straight left edge.
        EXPECT_TRUE (pixelIs (image, 12, 20, c.face.withMultipliedAlpha (c.alpha)));
        // A disabled button is expected at 0.45 of the opacity, applied to face and outline
        // separately.
        const auto face = c.face.withMultipliedAlpha (c.alpha);
        // The outline lies over the face, so its pixel is a mix. In the toggled case that is the
        // accent at half alpha over the buttonOn colour.
        EXPECT_TRUE (pixelIs (image, 4, 20, face.overlaidWith (c.line.withMultipliedAlpha (c.alpha)), 4));
        // Column 2 falls in the 4 pixel margin around the face, which must stay transparent.
        EXPECT_EQ (image.getPixelAt (2, 20).getAlpha(), 0);
    }
}

// Two probes tell the parts apart: (12, 20) would hit a face, and (12, 34) hits the bar near the
// bottom. Off, both are clear; on, only the bar is painted.
TEST_P (Controls, TabButtonShowsItsStateWithABarAndNoFace)
{
    juce::TextButton tab;
    tab.setSize (100, 40);
    tab.getProperties().set (properties::tabButton, true);
    auto image = paintComponent (tab);
    EXPECT_EQ (image.getPixelAt (12, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (12, 34).getAlpha(), 0);

    tab.setToggleState (true, juce::dontSendNotification);
    image = paintComponent (tab);
    EXPECT_TRUE (pixelIs (image, 12, 34, palette::controlAccent));
    EXPECT_EQ (image.getPixelAt (12, 20).getAlpha(), 0);
}

// The controls share one parent so that focus can pass between them, which shows the accent
// arriving on one and leaving the other.
TEST_P (Controls, FocusOutlinesAreTheControlAccent)
{
    juce::Component window;
    window.setBounds (0, 0, 300, 100);
    juce::TextButton button ("Go");
    juce::ComboBox combo;
    button.setBounds (0, 0, 100, 40);
    combo.setBounds (120, 0, 120, 32);
    window.addAndMakeVisible (button);
    window.addAndMakeVisible (combo);

    // The combo is 32 high, so row 16 is its middle. Column 4 lies on the outline and column 8 on
    // the face just inside it.
    auto comboImage = paintComponent (combo);
    EXPECT_TRUE (pixelIs (comboImage, 8, 16, palette::surface)) << "the combo face";
    EXPECT_TRUE (pixelIs (comboImage, 4, 16, palette::edge));

    // An assertion, because the colours checked next mean nothing if the combo never got the
    // focus.
    ASSERT_TRUE (testing::giveFocus (window, combo));
    comboImage = paintComponent (combo);
    EXPECT_TRUE (pixelIs (comboImage, 4, 16, palette::controlAccent));
    EXPECT_TRUE (pixelIs (comboImage, 8, 16, palette::surface));

    ASSERT_TRUE (testing::giveFocus (window, button));
    EXPECT_TRUE (pixelIs (paintComponent (button), 4, 20, palette::controlAccent));
    // The combo must return to the plain edge once the button has taken the focus.
    EXPECT_TRUE (pixelIs (paintComponent (combo), 4, 16, palette::edge));

    combo.setEnabled (false);
    comboImage = paintComponent (combo);
    EXPECT_TRUE (pixelIs (comboImage, 8, 16, palette::surface.withMultipliedAlpha (0.45f)));
    // Declared after the window, the controls are destroyed before it, so the window leaves the
    // desktop while both still exist.
    window.removeFromDesktop();
}

// No glyph property is set here, so this covers the default glyph. Column 8 lies on the switch's
// track. In the radio, the ring of 22 from (4, 4) has its centre at 4 + 11 = 15, so (15, 15) hits
// the dot and (8, 15) the empty space between dot and ring.
TEST_P (Controls, ToggleGlyphZeroIsASwitchOutsideARadioGroupAndARadioInOne)
{
    juce::ToggleButton toggle;
    toggle.setSize (160, 30);
    toggle.setToggleState (true, juce::dontSendNotification);
    // Content (4, 4, 152, 22): a switch track 39.6 x 22 from the left, or a radio ring of 22.
    auto image = paintComponent (toggle);
    EXPECT_TRUE (pixelIs (image, 8, 15, palette::controlAccent));

    // In JUCE an id of zero means no group, so any other number makes this a radio button.
    toggle.setRadioGroupId (3);
    image = paintComponent (toggle);
    EXPECT_EQ (image.getPixelAt (8, 15).getAlpha(), 0);
    EXPECT_TRUE (pixelIs (image, 15, 15, palette::controlAccent));

    // An identity replaces the accent. The value -1 lies before the first track colour and is
    // expected to wrap round to entry 5.
    toggle.getProperties().set (properties::identity, -1);
    EXPECT_TRUE (pixelIs (paintComponent (toggle), 15, 15, palette::track[5]));
}

// The glyphs are thin shapes, so the test counts pixels of the expected colour instead of probing
// one point. Only the leftmost 30 x 30 pixels are searched, which keeps the glyph's side of the
// 160 wide button.
TEST_P (Controls, GlyphTogglesAreInTheAccentWhenOnAndMutedWhenOff)
{
    juce::ToggleButton toggle;
    toggle.setSize (160, 30);
    for (int glyph : { 1, 2 })
    {
        toggle.getProperties().set (properties::toggleGlyph, glyph);
        for (bool on : { true, false })
        {
            toggle.setToggleState (on, juce::dontSendNotification);
            const auto image = paintComponent (toggle);
            const auto colour = on ? palette::controlAccent : palette::muted;
            const auto other = on ? palette::muted : palette::controlAccent;
            EXPECT_GT (testing::countPixels (image, colour, { 0, 0, 30, 30 }), 3)
                << glyph << (on ? " on" : " off");
            // If a theme gives both states one colour, the count of zero would contradict the
            // check above, so it is skipped.
            if (other != colour)
            {
                EXPECT_EQ (testing::countPixels (image, other, { 0, 0, 30, 30 }), 0)
                    << glyph << (on ? " on" : " off");
            }
        }
    }
}

// Identities wrap over six track colours: -1 becomes 5, and 8 becomes 8 - 6 = 2. With blend set,
// identity 4 colours neither the line nor the thumb; the slider's fill and plain thumb colours are
// expected instead.
TEST_P (Controls, LinearSliderValueLineAndThumbFollowIdentityAndBlend)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.6, juce::dontSendNotification);
    slider.setSize (200, 28);

    // The line runs at y 14 from x 26; the value line from its start to the thumb.
    const struct
    {
        const char* name;
        // A void var stands for a slider without the property, which is a different case from an
        // identity of 0.
        juce::var identity;
        bool blend;
        juce::Colour line, thumb;
    } cases[] = {
        { "plain", {}, false, palette::accent, palette::thumb },
        { "identity -1", -1, false, palette::track[5], palette::track[5] },
        { "identity 8", 8, false, palette::track[2], palette::track[2] },
        { "blend", 4, true, palette::sliderFill, palette::thumb },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The slider is reused, so the previous case's identity has to go before a case without
        // one is painted.
        slider.getProperties().remove (properties::identity);
        if (!c.identity.isVoid())
            slider.getProperties().set (properties::identity, c.identity);
        slider.getProperties().set (properties::blend, c.blend);
        const auto image = paintComponent (slider);
        // Column 30 is just past the line's start at 26 and well before the thumb at 0.6, so it
        // shows the value line.
        EXPECT_TRUE (pixelIs (image, 30, 14, c.line, c.blend ? 20 : 3));
        // The thumb's place is asked of the slider, so the probe follows its layout rather than a
        // fixed column.
        const auto centre = juce::roundToInt (slider.getPositionOfValue (0.6));
        EXPECT_TRUE (pixelIs (image, centre, 14, c.thumb, 12));
    }
}

// The groove and the value line are each drawn at 0.45 and overlap. With opaque palette colours
// the pixel ends at 1 - 0.55 * 0.55, about 0.70 alpha, not 0.45.
TEST_P (Controls, DisabledLinearSliderIsDrawnAtReducedAlpha)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.8, juce::dontSendNotification);
    slider.setSize (200, 28);
    slider.setEnabled (false);
    const auto line = palette::field.withMultipliedAlpha (0.45f);
    EXPECT_TRUE (pixelIs (paintComponent (slider), 30, 14,
                          line.overlaidWith (palette::accent.withMultipliedAlpha (0.45f))));
}

// The second slider asks for a sweep from 0 to pi, yet must match the first pixel for pixel at
// full value.
TEST_P (Controls, RotarySliderIgnoresItsAnglesAndAlwaysSweepsTheKnob)
{
    juce::Slider standard (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    juce::Slider custom (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    custom.setRotaryParameters (0.0f, juce::MathConstants<float>::pi, true);
    for (auto* s : { &standard, &custom })
    {
        s->setRange (0.0, 1.0);
        s->setValue (1.0, juce::dontSendNotification);
        s->setSize (108, 108);
        s->getProperties().set (properties::identity, 2);
    }
    const auto image = paintComponent (custom);
    EXPECT_TRUE (testing::samePixels (paintComponent (standard), image));

    // Knob square (4, 4, 100, 100): at full value the arc reaches 135 degrees clockwise from
    // twelve, and leaves six o'clock, where the slider's own angles would end, empty.
    custom.setValue (0.0, juce::dontSendNotification);
    const auto empty = paintComponent (custom);
    // Gives the pixel on the arc at an angle in radians, clockwise from twelve, around the knob's
    // centre 4 + 50 = 54. An angle of 2.3 lands on (87, 84), just inside the sweep's end at about
    // 2.36; 3.1 lands on (56, 98), close to six o'clock.
    const auto at = [] (float angle)
    { return juce::Point<float> (54, 54).getPointOnCircumference (44.5f, angle).roundToInt(); };
    EXPECT_NE (image.getPixelAt (at (2.3f).x, at (2.3f).y), empty.getPixelAt (at (2.3f).x, at (2.3f).y));
    EXPECT_EQ (image.getPixelAt (at (3.1f).x, at (3.1f).y), empty.getPixelAt (at (3.1f).x, at (3.1f).y));
}

TEST_P (Controls, RotarySliderTonesAndBipolarComeFromProperties)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setSize (108, 108);
    const auto plain = paintComponent (slider);
    slider.getProperties().set (properties::bipolar, true);
    const auto bipolar = paintComponent (slider);
    // Seven o'clock is on the value arc from the sweep's start, not on one from twelve.
    const auto start = juce::Point<float> (54, 54).getPointOnCircumference (44.5f, -2.2f).roundToInt();
    EXPECT_TRUE (pixelIs (plain, start.x, start.y, palette::rotaryFill, 10));
    // The wide tolerance makes this check stricter, since even a rough match with the fill colour
    // fails it.
    EXPECT_FALSE (pixelIs (bipolar, start.x, start.y, palette::rotaryFill, 40));

    std::vector<juce::Image> tones;
    // All three tones are painted so that an image's index equals its tone number.
    for (int tone : { 0, 1, 2 })
    {
        slider.getProperties().set (properties::knobTone, tone);
        tones.push_back (paintComponent (slider));
    }
    // The knob's centre is expected halfway between the first colour and the second one darkened
    // by 0.08, like the middle of a two-colour gradient.
    EXPECT_TRUE (pixelIs (
        tones[1], 54, 54,
        juce::Colour (0xfffffdf9).interpolatedWith (juce::Colour (0xfff3eee8).darker (0.08f), 0.5f), 12));
    EXPECT_TRUE (pixelIs (
        tones[2], 54, 54,
        juce::Colour (0xff49606b).interpolatedWith (juce::Colour (0xff273e4b).darker (0.08f), 0.5f), 12));
}

// Paints the slider through the look-and-feel and through its JUCE base class, and expects equal
// images. The thumb positions 40 and 140 are the values 0.2 and 0.7 on a width of 200.
TEST_P (Controls, TwoValueSliderFallsBackToTheFramework)
{
    juce::Slider slider (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0);
    slider.setMinAndMaxValues (0.2, 0.7, juce::dontSendNotification);
    slider.setSize (200, 30);
    const auto draw = [&] (bool framework)
    {
        return paintImage (200, 30,
                           [&] (juce::Graphics& g)
                           {
                               // The qualified name bypasses the override and reaches the JUCE
                               // drawing directly on the same object.
                               if (framework)
                                   lf().juce::LookAndFeel_V4::drawLinearSlider (
                                       g, 0, 0, 200, 30, 90, 40, 140, slider.getSliderStyle(), slider);
                               else
                                   lf().drawLinearSlider (g, 0, 0, 200, 30, 90, 40, 140,
                                                          slider.getSliderStyle(), slider);
                           });
    };
    const auto ours = draw (false);
    // Without this check two blank images would count as equal.
    EXPECT_FALSE (isEmpty (ours));
    EXPECT_TRUE (testing::samePixels (ours, draw (true)));
}

TEST_P (Controls, TextFieldsArePressedOrDrawnAsSearchBoxes)
{
    juce::TextEditor editor;
    editor.setSize (200, 30);
    auto image =
        paintImage (200, 30, [&] (juce::Graphics& g) { lf().fillTextEditorBackground (g, 200, 30, editor); });
    EXPECT_TRUE (pixelIs (image, 100, 15, palette::field, 6));
    // The pressed field does not reach the component's edge, so column 0 stays transparent.
    EXPECT_EQ (image.getPixelAt (0, 15).getAlpha(), 0);

    // A field over a drawn well asks for no background, and gets no pressed box either.
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    EXPECT_TRUE (isEmpty (paintImage (
        200, 30, [&] (juce::Graphics& g) { lf().fillTextEditorBackground (g, 200, 30, editor); })));
    // The override is removed again so that the transparent colour has no part in the search box
    // check.
    editor.removeColour (juce::TextEditor::backgroundColourId);

    editor.getProperties().set (properties::searchField, true);
    image =
        paintImage (200, 30, [&] (juce::Graphics& g) { lf().fillTextEditorBackground (g, 200, 30, editor); });
    // The search box differs from the pressed field in having a raised face and an edge line at
    // column 1. The last probe, (23, 21), is the midpoint of the magnifier's handle.
    EXPECT_TRUE (pixelIs (image, 100, 15, palette::raised));
    EXPECT_TRUE (pixelIs (image, 1, 15, palette::edge, 4));
    // The magnifier's handle runs from (20, cy + 3) to (26, cy + 9), cy = 15.
    EXPECT_TRUE (pixelIs (image, 23, 21, palette::muted, 40));

    // The outline is only for a focused field.
    EXPECT_TRUE (isEmpty (
        paintImage (200, 30, [&] (juce::Graphics& g) { lf().drawTextEditorOutline (g, 200, 30, editor); })));
}

// The thumb is passed as start 50 and size 60, so it covers rows 50 to 110. Row 80 is its middle,
// and row 20 shows the bare track.
TEST_P (Controls, ScrollBarThumbColourFollowsTheMouse)
{
    juce::ScrollBar bar (true);
    const struct
    {
        bool over, down;
        juce::Colour colour;
    } cases[] = { { false, false, palette::edgeDark },
                  { true, false, palette::black },
                  { true, true, palette::valueText } };
    for (auto& c : cases)
    {
        const auto image =
            paintImage (20, 200,
                        [&] (juce::Graphics& g)
                        { lf().drawScrollbar (g, bar, 0, 0, 20, 200, true, 50, 60, c.over, c.down); });
        // The track is translucent and lies under the thumb, so the thumb's expected colour is
        // laid over it at 0.85.
        const auto track = palette::edgeDark.withAlpha (0.18f);
        EXPECT_TRUE (pixelIs (image, 10, 80, track.overlaidWith (c.colour.withAlpha (0.85f))));
        // The track is 11 wide, centred: nothing at the bar's sides.
        EXPECT_EQ (image.getPixelAt (2, 80).getAlpha(), 0);
        // Row 20 must look the same in all three cases, as the mouse state changes only the thumb.
        EXPECT_TRUE (pixelIs (image, 10, 20, track));
    }
}

TEST_P (Controls, PopupMenuHasABorderOfTenAndHighlightsActiveItemsOnly)
{
    EXPECT_EQ (lf().getPopupMenuBorderSize(), 10);
    EXPECT_EQ (lf().getPopupMenuBorderSizeWithOptions (juce::PopupMenu::Options()), 10);

    // The item is passed as highlighted each time and has no text, so what is painted comes from
    // the active and separator flags alone.
    const auto item = [&] (bool active, bool separator)
    {
        return paintImage (200, 30,
                           [&] (juce::Graphics& g)
                           {
                               lf().drawPopupMenuItem (g, { 0, 0, 200, 30 }, separator, active, true, false,
                                                       false, "", "", nullptr, nullptr);
                           });
    };
    EXPECT_TRUE (pixelIs (item (true, false), 100, 15, palette::selected.withAlpha (0.75f)));
    // An inactive item paints nothing, although it is passed as highlighted.
    EXPECT_TRUE (isEmpty (item (false, false)));
    // A separator takes precedence over the highlight. Only a thin line at row 15 is left, with
    // row 13 clear, and it stops short of the sides, with column 4 clear.
    const auto separator = item (true, true);
    EXPECT_TRUE (pixelIs (separator, 100, 15, palette::edgeDark.withAlpha (0.5f)));
    EXPECT_EQ (separator.getPixelAt (4, 15).getAlpha(), 0);
    EXPECT_EQ (separator.getPixelAt (100, 13).getAlpha(), 0);
}

TEST_P (Controls, TickBoxIsAPressedFieldWithATickWhenTicked)
{
    juce::Component owner;
    // The last two arguments, highlighted and down, stay false so that only the tick and the
    // enabled state vary.
    const auto box = [&] (bool ticked, bool enabled)
    {
        return paintImage (30, 30,
                           [&] (juce::Graphics& g)
                           { lf().drawTickBox (g, owner, 0, 0, 30, 30, ticked, enabled, false, false); });
    };
    EXPECT_TRUE (pixelIs (box (false, true), 15, 15, palette::field, 6));
    // The tick is a thin stroke, so its pixels are counted rather than probed. Its colour changes
    // from valueText to faint when the box is disabled.
    EXPECT_GT (testing::countPixels (box (true, true), palette::valueText), 10);
    EXPECT_GT (testing::countPixels (box (true, false), palette::faint), 10);
}
} // namespace
} // namespace mirelo
