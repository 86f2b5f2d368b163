#include "instrument/controls/FlatIconButton.h"
#include "instrument/controls/SoftKnob.h"

#include "design/tokens/Palette.h"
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

TEST (FlatIconButton, RefusesToExistWithoutAnAccessibleName)
{
    for (const char* name : { "", " ", "\t\n" })
    {
        try
        {
            mirelo::FlatIconButton button (name, 2);
            ADD_FAILURE() << "accepted \"" << name << "\"";
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_STREQ (e.what(), "Icon button requires an accessible name");
        }
    }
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
    for (const auto c : { Case { 30, 12 }, Case { 40, 20 }, Case { 50, 20 }, Case { 16, 0 } })
    {
        const auto area = mirelo::FlatIconButton::iconArea ({ 0, 0, c.button, c.button });
        EXPECT_EQ (area.getWidth(), (float) c.side) << c.button;
        EXPECT_EQ (area.getHeight(), (float) c.side) << c.button;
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

juce::Colour strongestInk (const juce::Image& image)
{
    juce::Colour best (0x00000000);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    return best;
}

TEST (FlatIconButton, DrawsTextValueTextWhenOnAndFadesWhenDisabled)
{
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
        button.setToggleState (false, juce::dontSendNotification);
        button.setEnabled (false);
        const auto disabled = strongestInk (corvane::testing::paintInTheme (button, theme));
        EXPECT_NEAR (disabled.getAlpha(), palette::text.getAlpha() * 0.45f, 2) << theme;
    }
    button.setEnabled (true);
    button.setLookAndFeel (nullptr);

    mirelo::FlatIconButton chevron ("Next preset", 3);
    chevron.setSize (40, 40);
    const auto image = corvane::testing::paintInTheme (chevron, 0);
    corvane::faces::testing::saveArtifact (image, "controls-flat-icon-button-dorvik");
    mirelo::FlatIconButton tiny ("Next preset", 3);
    tiny.setLookAndFeel (&look);
    tiny.setSize (16, 16);
    EXPECT_EQ (strongestInk (corvane::testing::paintInTheme (tiny, 1)).getAlpha(), 0);
    tiny.setLookAndFeel (nullptr);
}

TEST (IconPaths, ShapesSpanTheirStatedUnits)
{
    EXPECT_EQ (makeIconPath (0).getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 18.0f, 18.0f));
    const auto gear = makeIconPath (1).getBounds();
    EXPECT_NEAR (gear.getWidth(), 22.0f, 0.5f);
    EXPECT_NEAR (gear.getCentreX(), 0.0f, 0.5f);
    EXPECT_EQ (makeIconPath (2).getBounds(), juce::Rectangle<float> (-3.0f, -6.0f, 6.0f, 12.0f));
    EXPECT_EQ (makeIconPath (3).getBounds(), makeIconPath (99).getBounds());
    EXPECT_EQ (moreIconPath().getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 14.0f, 2.0f));
}

TEST (SoftKnob, LaysOutLabelSliderAndValueAndBindsOnlyAnExistingParameter)
{
    plugin::testing::TestProduct processor;
    plugin::SoftKnob knob (processor.parameterState(), "level", "Level", true, true);
    EXPECT_TRUE (knob.isBound());
    EXPECT_DOUBLE_EQ (knob.getSlider().getValue(), 0.5);
    EXPECT_TRUE ((bool) knob.getSlider().getProperties()["corvaneBipolar"]);
    EXPECT_EQ (knob.getSlider().getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);

    knob.setSize (80, 100);
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (4, 17, 72, 65));
    knob.setSize (80, 20);
    EXPECT_EQ (knob.getSlider().getHeight(), 0);

    knob.setSize (80, 100);
    EXPECT_EQ (corvane::testing::textsNotShown (knob, { "LEVEL", knob.getSlider().getTextFromValue (0.5) }),
               "");
    corvane::faces::testing::saveArtifact (corvane::testing::paintInTheme (knob, 1),
                                           "controls-soft-knob-dark");

    plugin::SoftKnob unbound (processor.parameterState(), "missing", "Level", false, false);
    EXPECT_FALSE (unbound.isBound());
    unbound.setSize (80, 100);
    EXPECT_EQ (unbound.getSlider().getBounds(), juce::Rectangle<int> (4, 17, 72, 79));
}
} // namespace
} // namespace corvane::shell
