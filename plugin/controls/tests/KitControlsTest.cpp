/*
 * Checks the controls' keyboard steps, tooltips, symbol text and scale names. The slider tests
 * send key presses straight to keyPressed() and read the slider or the bound parameter. The
 * tooltip tests write the appearance settings, run the theme link's timer callback by hand and ask
 * for a tip directly. The symbol tests lay text out into runs, each with its own font, position
 * and width, and compare these with the fonts or with drawn pixels. Theme and tooltip switch are
 * shared by the whole process, so tests that change them put them back.
 */
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/controls/ScaleViewNames.h"
#include "plugin/controls/SymbolText.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/controls/tests/ControlProduct.h"
#include "plugin/editor/Appearance.h"
#include "plugin/editor/tests/TestEditor.h"

#include "design/kit/KitText.h"
#include "design/tokens/FontRoles.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"

#include <gtest/gtest.h>

namespace corvane::kit
{
namespace
{
using testing::ControlProduct;
using testing::ParameterWatch;

const juce::KeyPress shiftUp (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0);

// One step is the interval, or a hundredth of the range when there is none; shift makes it six
// steps. With interval 0.5, shift-up takes 2 to 2 + 6 × 0.5 = 5. Over 0 to 200 a step is 2, so
// shift-up takes 100 to 112, while ctrl-up moves a single step to 102. Home and end go to the
// limits.
TEST (ControlSliderKeys, StepByIntervalOrHundredth)
{
    struct Case
    {
        double minimum, maximum, interval, start;
        juce::KeyPress key;
        double expected;
    };
    const Case cases[] {
        { 0, 10, 0.5, 2, shiftUp, 5 },
        { 0, 200, 0, 100, shiftUp, 112 },
        { 0, 10, 0.5, 2, juce::KeyPress (juce::KeyPress::upKey), 2.5 },
        { 0, 10, 0.5, 2, juce::KeyPress (juce::KeyPress::rightKey), 2.5 },
        { 0, 10, 0.5, 2, juce::KeyPress (juce::KeyPress::downKey), 1.5 },
        { 0, 10, 0.5, 2, juce::KeyPress (juce::KeyPress::leftKey), 1.5 },
        { 0, 200, 0, 100, juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0),
          88 },
        { 0, 200, 0, 100, juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0), 102 },
        { 0, 10, 0.5, 9, shiftUp, 10 }, // kept within the range
        { 0, 10, 0.5, 1, juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0), 0 },
        { -5, 5, 0, 0, juce::KeyPress (juce::KeyPress::homeKey), -5 },
        { -5, 5, 0, 0, juce::KeyPress (juce::KeyPress::endKey), 5 },
    };
    for (const auto& c : cases)
    {
        ControlSlider slider;
        // The range comes first because setValue() constrains the start value to the range in
        // force.
        slider.setRange (c.minimum, c.maximum, c.interval);
        slider.setValue (c.start, juce::dontSendNotification);
        EXPECT_TRUE (slider.keyPressed (c.key)) << c.key.getTextDescription();
        EXPECT_DOUBLE_EQ (slider.getValue(), c.expected) << c.key.getTextDescription() << " on " << c.maximum;
    }
}

TEST (ControlSliderKeys, OtherKeysGoToTheSlider)
{
    ControlSlider slider;
    slider.setRange (0, 10, 1);
    slider.setValue (4, juce::dontSendNotification);
    // False tells the framework that the key was not used, so it can be offered to other
    // components.
    EXPECT_FALSE (slider.keyPressed (juce::KeyPress ('a')));
    EXPECT_DOUBLE_EQ (slider.getValue(), 4);
}

TEST (ControlSliderKeys, HomeAndEndAreOneGestureEachAndNothingWhenDisabled)
{
    ControlProduct processor;
    auto& parameter = processor.parameter ("steps");
    ControlSlider slider;
    // The attachment gives the slider the parameter's range and its default of 2, the value
    // expected while the slider is disabled. The watch comes later and so does not count this
    // setup.
    PolledSliderAttachment attachment (parameter, slider);
    ParameterWatch watch (parameter);

    // A disabled slider must refuse the keys before a gesture starts, so the parameter's listeners
    // hear nothing at all.
    slider.setEnabled (false);
    EXPECT_FALSE (slider.keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
    EXPECT_FALSE (slider.keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
    EXPECT_DOUBLE_EQ (slider.getValue(), 2.0);
    EXPECT_EQ (watch.begins, 0);
    EXPECT_TRUE (watch.values.empty());

    slider.setEnabled (true);
    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
    EXPECT_FLOAT_EQ (parameter.convertFrom0to1 (parameter.getValue()), 10.0f);
    EXPECT_EQ (watch.begins, 1);
    EXPECT_EQ (watch.ends, 1);
    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
    EXPECT_FLOAT_EQ (parameter.convertFrom0to1 (parameter.getValue()), 0.0f);
    EXPECT_EQ (watch.begins, 2);
    EXPECT_EQ (watch.ends, 2);
    // One value per key press: 10 for end, then 0 for home.
    EXPECT_EQ (watch.values.size(), 2u);
}

class KitTooltips : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT as well, so neither the written appearance settings, a
    // switched-off tooltip flag nor a changed theme leaks into later tests.
    void TearDown() override
    {
        plugin::testing::removeAppearance();
        plugin::setTooltipsEnabled (true);
        tokens::setTheme (1);
    }
};

TEST_F (KitTooltips, TheFilesSwitchEmptiesTipsWithoutRetheming)
{
    plugin::testing::TestProduct processor;
    plugin::testing::TestEditor editor (processor);
    juce::TextButton button ("Tip");
    button.setTooltip ("Resets the level");
    editor.addAndMakeVisible (button);
    // The framework gives tips only to the foreground process, which a focused window makes.
    editor.addToDesktop (0);
    editor.setVisible (true);
    editor.toFront (true);
    // Gives the window system 200 ms to bring the window to the front before the first tip is
    // requested.
    plugin::testing::runMessageLoop (200);
    TooltipWindow tips (&editor, 100);
    // Asks for the tip directly, so neither the mouse nor the window's delay plays a part.
    EXPECT_EQ (tips.getTipFor (button), "Resets the level");

    const auto themeBefore = tokens::currentTheme();
    juce::StringPairArray values;
    values.set ("tooltips", "0");
    plugin::testing::writeAppearance (values);
    // Runs the link's timer callback at once instead of waiting for the timer; it is what makes
    // the newly written settings take effect.
    editor.scope.themeLink().timerCallback();
    EXPECT_EQ (tips.getTipFor (button), "");
    EXPECT_EQ (tokens::currentTheme(), themeBefore);

    values.set ("tooltips", "1");
    plugin::testing::writeAppearance (values);
    editor.scope.themeLink().timerCallback();
    EXPECT_EQ (tips.getTipFor (button), "Resets the level");
}

TEST_F (KitTooltips, StyleComesFromTheKitLookAndFeel)
{
    juce::Component plain;
    // Compares addresses: a component without a kit look-and-feel gets the shared default object
    // itself, not an equal one.
    EXPECT_EQ (&styleOf (plain), &defaultPluginContext());

    // Declared before the component that uses it and therefore destroyed after it, since
    // setLookAndFeel() does not take ownership.
    LookAndFeel kitLook (StyleContext::app ({}, {}));
    juce::Component styled;
    styled.setLookAndFeel (&kitLook);
    EXPECT_TRUE (styleOf (styled).isApp);
    {
        TooltipWindow tips (&styled, 100);
        auto* own = dynamic_cast<LookAndFeel*> (&tips.getLookAndFeel());
        ASSERT_NE (own, nullptr);
        // The window carries the parent's style in a look-and-feel of its own, so the two objects
        // must differ while isApp agrees.
        EXPECT_NE (own, &kitLook);
        EXPECT_TRUE (own->getStyle().isApp);
    }
    styled.setLookAndFeel (nullptr);
}

class SymbolFonts : public ::testing::Test
{
protected:
    static constexpr juce::juce_wchar quarterNote = 0x2669;

    juce::Font interfaceFont (float height = 16.0f) { return tokens::font ("plugin-ui-font", height); }

    /** The height at which the symbol's glyph is the given width. */
    float heightForWidth (const juce::String& text, float width)
    {
        // Width grows in proportion to height, so one measurement at height 20 is enough: a glyph
        // 10 wide there needs height 40 to be 20 wide. A fit width of 0 leaves the symbol
        // unshrunk. The text must produce at least one run, since front() is read unchecked.
        const auto runs = layoutSymbolText (text, { 0, 0, 200, 40 }, interfaceFont (20.0f),
                                            juce::Justification::left, 0.0f);
        return 20.0f * width / runs.front().width;
    }
};

TEST_F (SymbolFonts, AMissingSymbolComesFromASymbolFont)
{
    const auto* coverage = embeddedCoverage (interfaceFont());
    ASSERT_NE (coverage, nullptr);
    // If the interface font held this symbol, no fallback would take place and the checks below
    // would test nothing.
    ASSERT_FALSE (coverage->contains (quarterNote)) << "the test needs a symbol the interface font lacks";

    const auto runs = layoutSymbolText (juce::String::charToString (quarterNote), { 0, 0, 100, 30 },
                                        interfaceFont(), juce::Justification::left, 0.0f);
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs.front().font.getTypefacePtr(), tokens::font ("app-symbol-font", 16.0f).getTypefacePtr());
    // Its em is the text's height, however tall the symbol font's lines are.
    EXPECT_NEAR (runs.front().font.getHeight() * emPerHeightOf (runs.front().font), 16.0f, 0.01f);
    // Height times the em ratio is 16, so a height above 16 means that the symbol font's em is
    // smaller than its line height.
    EXPECT_GT (runs.front().font.getHeight(), 16.0f);
}

TEST_F (SymbolFonts, ALoneWideSymbolShrinksToTheFitWidth)
{
    const auto text = juce::String::charToString (quarterNote);
    // Picks the height at which the glyph is 20 wide, so the fit width of 10 is exceeded by a
    // known factor of 2.
    const float height = heightForWidth (text, 20.0f);
    const auto runs =
        layoutSymbolText (text, { 0, 0, 100, 30 }, interfaceFont (height), juce::Justification::left, 10.0f);
    ASSERT_EQ (runs.size(), 1u);
    const float atEm = symbolFontAtEm ("app-symbol-font", height).getHeight();
    // Shrinking scales the font by fit width over glyph width: 10 / 20 halves the height.
    EXPECT_NEAR (runs.front().font.getHeight(), atEm / 2.0f, 0.01f);
    EXPECT_FLOAT_EQ (runs.front().width, 10.0f);

    juce::GlyphArrangement drawn;
    drawn.addLineOfText (runs.front().font, text, 0, 0);
    // Measures the glyph as the framework would draw it, so the run's stated width is checked
    // against real output, within a pixel.
    EXPECT_NEAR (drawn.getGlyph (0).getRight() - drawn.getGlyph (0).getLeft(), 10.0f, 1.0f);

    // Within 1.25 × the fit width nothing shrinks.
    const auto close =
        layoutSymbolText (text, { 0, 0, 100, 30 }, interfaceFont (height), juce::Justification::left, 17.0f);
    // 20 / 17 is about 1.18, below 1.25, so the font keeps its full height although the glyph is
    // wider than the fit width.
    EXPECT_FLOAT_EQ (close.front().font.getHeight(), atEm);
}

TEST_F (SymbolFonts, TwoSymbolsAreNeverShrunk)
{
    const auto text = juce::String::charToString (quarterNote) + juce::String::charToString (quarterNote);
    const auto runs =
        layoutSymbolText (text, { 0, 0, 100, 30 }, interfaceFont (40.0f), juce::Justification::left, 5.0f);
    // Neighbouring symbols from the same font share one run, so a run count of one does not by
    // itself mean a lone symbol.
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_FLOAT_EQ (runs.front().font.getHeight(), symbolFontAtEm ("app-symbol-font", 40.0f).getHeight());
    EXPECT_GT (runs.front().width, 1.25f * 5.0f) << "wide enough that a lone symbol would shrink";
}

TEST_F (SymbolFonts, MixedTextRunsSideBySideAndCentreAsOne)
{
    const auto text = juce::String ("Key ") + juce::String::charToString (quarterNote) + " up";
    const juce::Rectangle<float> area (10, 0, 300, 30);
    const auto runs = layoutSymbolText (text, area, interfaceFont(), juce::Justification::centred, 0.0f);
    // The text splits where the font changes, and the spaces stay with the interface font's runs.
    ASSERT_EQ (runs.size(), 3u);
    EXPECT_EQ (runs[0].text, "Key ");
    EXPECT_EQ (runs[2].text, " up");
    EXPECT_NE (runs[1].font.getTypefacePtr(), interfaceFont().getTypefacePtr());
    float total = 0.0f;
    for (std::size_t i = 0; i < runs.size(); ++i)
    {
        total += runs[i].width;
        if (i > 0)
        {
            // Runs must touch: each starts where the one before ends, or gaps and overlaps would
            // show between fonts.
            EXPECT_FLOAT_EQ (runs[i].x, runs[i - 1].x + runs[i - 1].width);
        }
    }
    // The runs are centred as a block. With a total of 100, the first would start at 10 + (300 -
    // 100) / 2 = 110; aligned right, it would start at 310 - 100 = 210.
    EXPECT_NEAR (runs.front().x, 10.0f + (300.0f - total) / 2.0f, 0.01f);

    const auto right = layoutSymbolText (text, area, interfaceFont(), juce::Justification::right, 0.0f);
    EXPECT_NEAR (right.front().x, 310.0f - total, 0.01f);
}

TEST_F (SymbolFonts, DrawnTextShowsInEveryTheme)
{
    const auto text = juce::String ("A ") + juce::String::charToString (quarterNote);
    for (tokens::Theme theme : { 0, 1, 2 })
    {
        tokens::setTheme (theme);
        const auto ink = tokens::colour ("--text", 1);
        const auto paper = tokens::colour ("--surface", 1);
        // The image has the same size and origin as the layout area, so run positions can be read
        // as pixel positions.
        juce::Image image (juce::Image::ARGB, 120, 40, true);
        {
            // The inner block ends the Graphics before the image is saved and its pixels are read.
            juce::Graphics g (image);
            g.fillAll (paper);
            g.setColour (ink);
            resolveSymbolFonts (g, text, { 0, 0, 120, 40 }, interfaceFont (24.0f),
                                juce::Justification::centred, 0.0f);
        }
        plugin::testing::saveArtifact (image, "symbol-text-" + juce::String (tokens::themeId (theme)));

        // Repeats the layout with the arguments used for drawing, to learn where the symbol's run
        // was placed.
        const auto runs = layoutSymbolText (text, { 0, 0, 120, 40 }, interfaceFont (24.0f),
                                            juce::Justification::centred, 0.0f);
        ASSERT_EQ (runs.size(), 2u);
        // Ink shows inside the symbol's run and nowhere left of the text.
        int symbolInk = 0, strayInk = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
            {
                // Any difference in brightness from the paper counts as ink, so soft glyph edges
                // are included.
                const bool inked =
                    image.getPixelAt (x, y).getPerceivedBrightness() != paper.getPerceivedBrightness();
                if (inked && x >= (int) runs[1].x && x <= (int) (runs[1].x + runs[1].width) + 1)
                    ++symbolInk;
                // The one-pixel margin allows for the soft left edge of the first letter.
                if (inked && x < (int) runs[0].x - 1)
                    ++strayInk;
            }
        EXPECT_GT (symbolInk, 10) << tokens::themeId (theme);
        EXPECT_EQ (strayInk, 0) << tokens::themeId (theme);
    }
    tokens::setTheme (1);
}

// Indices below 0 take the first name and those above 2 the last, so -3 reads as 0 and 7 as 2.
TEST (ScaleViewNames, ClampedToTheThreeNames)
{
    const std::pair<int, const char*> cases[] { { -3, "Major or minor" },
                                                { 0, "Major or minor" },
                                                { 1, "Pentatonic" },
                                                { 2, "Chord tones" },
                                                { 7, "Chord tones" } };
    for (const auto& [index, name] : cases)
        EXPECT_EQ (qguitar::scaleViewName (index), name) << index;
}
} // namespace
} // namespace corvane::kit
