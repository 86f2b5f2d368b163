/*
 * Checks that a disabled hint paints the panel colour at half alpha with rounded corners, paints
 * nothing for a transparent colour, and never takes the keyboard focus. The painting tests render
 * one hint in each theme and compare pixels; the focus test sends real mouse events through a
 * desktop window's peer.
 */
#include "plugin/controls/DisabledHint.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/Tokens.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::plugin
{
namespace
{
// Looked up on each call instead of being stored, so one hint can follow the theme from one
// painting to the next.
juce::Colour panelColour()
{
    return tokens::colour ("--panel", kit::themeIsDorvik());
}

TEST (DisabledHint, TransparentColourPaintsNothing)
{
    DisabledHint hint (
        "Copy pattern", [] { return juce::Colours::transparentBlack; }, 3.0f);
    hint.setSize (22, 26);
    for (auto theme : testing::allThemes)
    {
        const auto image = testing::paintInTheme (hint, theme);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y << " in theme " << theme;
    }
}

TEST (DisabledHint, PanelFillsAtHalfAlphaWithItsRadius)
{
    DisabledHint hint ("Close Master", panelColour, 3.0f);
    hint.setSize (20, 24);
    for (auto theme : testing::allThemes)
    {
        const auto image = testing::paintInTheme (hint, theme);
        // Keeps the theme in force while panelColour() is called here for the expected value.
        const testing::ScopedTheme scoped (theme);
        const auto expected = panelColour().withMultipliedAlpha (0.5f);
        // (10, 12) is the middle of the 20 by 24 hint. (10, 0) lies on the top edge, well clear of
        // the corner arcs, which reach 3 pixels in from either side.
        EXPECT_TRUE (testing::pixelMatches (image, 10, 12, expected)) << "centre in theme " << theme;
        EXPECT_TRUE (testing::pixelMatches (image, 10, 0, expected)) << "top edge in theme " << theme;
        // The corner pixel lies outside a radius-3 rounding: almost nothing is painted there.
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), expected.getAlpha() / 2) << "theme " << theme;
    }
}

TEST (DisabledHint, IsADisabledPlaceholderThatTakesNoFocus)
{
    DisabledHint hint ("Mix tab", panelColour, 3.0f);
    EXPECT_FALSE (hint.isEnabled());
    EXPECT_EQ (hint.getName(), "Mix tab");
    EXPECT_EQ (hint.getTitle(), "Mix tab, not connected yet");
    EXPECT_EQ (hint.getTooltip(), "Not connected yet");
    EXPECT_FALSE (hint.isOpaque());
}

// A real press and release through the window's peer: the keyboard focus stays where it was
// and does not move to the hint, not even when asked for directly.
TEST (DisabledHint, ClickDoesNothingAndFocusNeverLands)
{
    juce::Component window;
    DisabledHint hint ("Paste pattern", panelColour, 3.0f);

    window.setBounds (40, 40, 120, 80);
    hint.setBounds (10, 10, 40, 30);
    window.addAndMakeVisible (hint);
    window.setWantsKeyboardFocus (true);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    // The window has to hold the focus before the click, or its still having it afterwards would
    // prove nothing.
    ASSERT_TRUE (testing::giveKeyboardFocus (window));

    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    // In window coordinates: the hint covers 10 to 50 across and 10 to 40 down, so the point falls
    // on it.
    const juce::Point<float> at (25.0f, 20.0f);
    const auto now = juce::Time::getMillisecondCounter();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                            juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, now);
    // No button modifier at the same point means the button was released, 10 ms after the press.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, now + 10);
    testing::runMessages();

    EXPECT_TRUE (window.hasKeyboardFocus (false));
    EXPECT_FALSE (hint.hasKeyboardFocus (false));
    hint.grabKeyboardFocus();
    // Pending messages run before the check, so a focus change that arrives late is caught too.
    testing::runMessages();
    EXPECT_FALSE (hint.hasKeyboardFocus (false));
    window.removeFromDesktop();
}
} // namespace
} // namespace corvane::plugin
