/*
 * Checks the colours and shapes that DrumsLook draws by reading single pixels. Each control is
 * painted alone into a transparent image, and the pixels are compared with colour tokens within a
 * tolerance. The tokens depend on the current theme, so a ScopedTheme must be alive both while
 * drawing and while the expected colours are read.
 */
#include "instruments/qdrums/editor/tests/EditorFixtures.h"

#include <cmath>

namespace corvane::drums
{
namespace
{
/** The control drawn alone by the look into a transparent image of its size. */
juce::Image drawn (juce::Component& control, DrumsLook& look)
{
    // The look is set only for the drawing. It has to be detached again before it is destroyed,
    // because a component keeps a bare pointer to it.
    control.setLookAndFeel (&look);
    juce::Image image (juce::Image::ARGB, control.getWidth(), control.getHeight(), true);
    {
        // The inner block ends the graphics context before the image is handed back for reading.
        juce::Graphics g (image);
        control.paintEntireComponent (g, false);
    }
    control.setLookAndFeel (nullptr);
    return image;
}

/** The point at radius r and angle a (radians clockwise from straight up) about the centre. */
juce::Point<int> onCircle (juce::Point<float> centre, float r, float a)
{
    // Image y grows downwards, hence the minus before the cosine. About (100, 100) with radius 86,
    // angle 0 gives (100, 14) and a quarter turn gives (186, 100).
    return { (int) std::lround (centre.x + r * std::sin (a)),
             (int) std::lround (centre.y - r * std::cos (a)) };
}
} // namespace

TEST (DrumsLook, OliveSurfaceFollowsTheTheme)
{
    const std::pair<tokens::Theme, juce::uint32> cases[] = { { 0, 0xFF3D472Fu },
                                                             { 2, 0xFF303D2Bu },
                                                             { 1, 0xFF29392Au } };
    for (const auto& [theme, argb] : cases)
    {
        testing::ScopedTheme scoped (theme);
        EXPECT_EQ (oliveSurface().getARGB(), argb) << theme;
    }
    // The ink is read after the scoped themes have ended, so it is checked once, in the
    // surrounding theme.
    EXPECT_EQ (oliveInk().getARGB(), 0xFFF4F0DFu);
}

TEST (DrumsLook, KnobArcPointerAndDisabledArc)
{
    DrumsLook look;
    for (auto theme : testing::allThemes)
    {
        testing::ScopedTheme scoped (theme);
        kit::ControlSlider knob;
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.0, juce::dontSendNotification);
        knob.setSize (200, 200);
        const juce::Point<float> centre (100, 100);
        constexpr float toRadians = 3.1415927f / 180.0f;
        // The angle tokens are in degrees, while onCircle takes radians.
        const float start = tokenMetric ("--knob-start-angle") * toRadians;
        const float sweep = tokenMetric ("--knob-sweep-angle") * toRadians;
        const auto gold = tokenColour ("--value-arc-gold"), track = tokenColour ("--value-arc-track");

        auto image = drawn (knob, look);
        // The value arc at 0 is a sliver at the start; the rest of the sweep is track.
        EXPECT_GT (testing::pixelsNear (
                       image, juce::Rectangle<int> (3, 3).withCentre (onCircle (centre, 86, start)), gold, 8),
                   0)
            << theme;
        const auto halfway = onCircle (centre, 86, start + 0.5f * sweep);
        EXPECT_TRUE (testing::pixelMatches (image, halfway.x, halfway.y, track, 8)) << theme;
        // The pointer lies along the start angle.
        const auto pointer = onCircle (centre, 0.25f * 152, start);
        EXPECT_TRUE (
            testing::pixelMatches (image, pointer.x, pointer.y, tokenColour ("--plugin-display-ink"), 12))
            << theme;
        // Half a radian further round at the same radius there must be no ink, which rules out a
        // filled disc passing as a pointer.
        const auto off = onCircle (centre, 0.25f * 152, start + 0.5f);
        EXPECT_FALSE (testing::pixelMatches (image, off.x, off.y, tokenColour ("--plugin-display-ink"), 12))
            << theme;

        // At 1 the arc covers the halfway point, which was track at 0, so that pixel now shows the
        // colour of a disabled arc.
        knob.setValue (1.0, juce::dontSendNotification);
        knob.setEnabled (false);
        image = drawn (knob, look);
        EXPECT_TRUE (testing::pixelMatches (image, halfway.x, halfway.y, tokenColour ("--muted"), 8))
            << theme;
    }
}

TEST (DrumsLook, ButtonsDrawOnlyAFocusRingAndBoxesTheirChevron)
{
    DrumsLook look;
    for (auto theme : testing::allThemes)
    {
        testing::ScopedTheme scoped (theme);
        juce::TextButton button ("Hidden text");
        button.setSize (80, 30);
        const auto image = drawn (button, look);
        // With a tolerance of 0 every pixel must still be fully transparent: without focus,
        // neither text nor background is drawn.
        EXPECT_EQ (testing::pixelsNear (image, image.getBounds(), juce::Colours::transparentBlack, 0),
                   image.getWidth() * image.getHeight())
            << theme;

        juce::ComboBox box;
        box.addItem ("Item", 1);
        box.setSelectedId (1);
        box.setEnabled (false);
        box.setSize (120, 30);
        const auto boxImage = drawn (box, look);
        // The chevron is centred 12 pixels from the right edge and at half the height, so the
        // rectangle starts at (104, 12) and is 8 by 6.
        const juce::Rectangle<int> chevron (120 - 12 - 4, 15 - 3, 8, 6);
        EXPECT_GT (testing::pixelsNear (boxImage, chevron, tokenColour ("--text"), 40), 0) << theme;
        EXPECT_EQ (testing::pixelsNear (boxImage, { 10, 5, 60, 20 }, tokenColour ("--text"), 10), 0)
            << "a disabled box's text is not in the text colour, theme " << theme;
        // The point lies above the text, so it shows the bare fill of the box.
        EXPECT_TRUE (testing::pixelMatches (boxImage, 60, 3, tokenColour ("--surface"), 3)) << theme;

        // The property alone switches the fill from the surface colour to olive; the box and the
        // look stay the same.
        box.getProperties().set ("olive", true);
        box.setEnabled (true);
        const auto oliveImage = drawn (box, look);
        EXPECT_TRUE (testing::pixelMatches (oliveImage, 60, 3, oliveSurface(), 3)) << theme;
    }
}
} // namespace corvane::drums
