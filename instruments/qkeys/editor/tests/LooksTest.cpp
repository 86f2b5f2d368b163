/*
 * Paints single controls of the face to images and judges their looks by pixel. The first test
 * compares plates and text colours in the themes listed by the test support, and the second
 * measures the width of drawn text to compare two font sizes.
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
using QKeysLooksTest = fixtures::EditorTest;

TEST_F (QKeysLooksTest, PlatesLightWhenOnAndMuteTheirTextWhenDisabled)
{
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    for (const auto theme : testing::allThemes)
    {
        // Read inside the scope and kept, as the theme is no longer in force when the images are
        // compared.
        juce::Colour accent, surface, text, muted;
        {
            testing::ScopedTheme scoped (theme);
            accent = Face::colourFor ("--plugin-band-low");
            surface = Face::colourFor ("--surface");
            text = Face::colourFor ("--text");
            muted = Face::colourFor ("--muted");
        }
        auto& latch = face.latchButton;
        // Without a notification only the look changes, and no click handler touches the
        // parameters.
        latch.setToggleState (true, juce::dontSendNotification);
        EXPECT_TRUE (
            testing::pixelMatches (testing::paintInTheme (latch, theme), 4, 4, accent.withAlpha (0.3f), 3))
            << theme;
        latch.setToggleState (false, juce::dontSendNotification);
        EXPECT_TRUE (testing::pixelMatches (testing::paintInTheme (latch, theme), 4, 4, surface, 3)) << theme;

        auto& single = face.modeButtons[0];
        single.setToggleState (false, juce::dontSendNotification);
        single.setEnabled (false);
        const auto disabled = testing::paintInTheme (single, theme);
        // Enabled again for the second image, which gives the same button and text in both states
        // to compare.
        single.setEnabled (true);
        const auto enabled = testing::paintInTheme (single, theme);
        // Where text and muted are almost equally bright, a tolerance of 8 might not tell them
        // apart, so such a theme is passed over.
        if (std::abs (text.getPerceivedBrightness() - muted.getPerceivedBrightness()) > 0.1f)
        {
            // The 6 pixels taken off each side keep the plate's border out of the count.
            EXPECT_GT (testing::pixelsNear (disabled, disabled.getBounds().reduced (6), muted, 8), 5)
                << theme;
            EXPECT_EQ (testing::pixelsNear (disabled, disabled.getBounds().reduced (6), text, 8), 0) << theme;
            EXPECT_GT (testing::pixelsNear (enabled, enabled.getBounds().reduced (6), text, 8), 5) << theme;
        }
    }
}

TEST_F (QKeysLooksTest, TextOnlyButtonsDrawTheirTextAtTheirOwnSize)
{
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    auto& pack = face.packButtons[0];
    pack.setButtonText ("MMMMMMMM");
    auto& select = face.selectButtons[0];
    // Walks the columns from left to right and returns the distance from the first to the last
    // that holds a text pixel. One hit settles a column, so the rest of it is skipped.
    const auto inkWidth = [] (juce::Component& c)
    {
        const auto image = testing::paintInTheme (c, 1);
        testing::ScopedTheme theme (1);
        int first = -1, last = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (testing::pixelMatches (image, x, y, Face::colourFor ("--text"), 60))
                {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
        return last - first;
    };
    select.setButtonText ("MMMMMMMM");
    // Both buttons get the same text and the same room, which leaves the font size as the
    // difference to measure.
    select.setSize (pack.getWidth(), pack.getHeight());
    const auto small = inkWidth (pack), regular = inkWidth (select);
    // The same text at 15.5 and 17.2.
    EXPECT_NEAR ((double) small / regular, 15.5 / 17.2, 0.05) << small << " vs " << regular;
}
} // namespace
} // namespace corvane::qkeys
