/*
 * Checks the readers that turn scene JSON, CSS strings and asset names into colours, fonts,
 * rectangles and ids. Inputs are mostly small literals placed next to the expected result, while
 * the theme and view box tests read the shared synthetic scene. Widths in the text fitting test
 * are measured from the font at run time, so its limits are offsets from that measure. The theme
 * test is the one that switches the current theme, and it holds a ThemeGuard while it does.
 */
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/tests/DrawingTestSupport.h"

#include "design/kit/KitText.h"

namespace corvane::drawing
{
namespace
{
using namespace testing;

TEST (CssColour, ReadsChannelsAndAlpha)
{
    struct Case
    {
        const char* text;
        juce::Colour expected;
    };
    // Alpha is a fraction in the text and a byte in the colour: 0.5 × 255 = 127.5 becomes 128,
    // -0.5 clamps to 0 and 1.5 to 255. Fewer than three channels give transparent black, and the
    // word before the bracket is not checked.
    const Case cases[] {
        { "rgba(10, 20, 30, 0.5)", juce::Colour ((juce::uint8) 10, 20, 30, (juce::uint8) 128) },
        { "rgb(10, 20)", juce::Colours::transparentBlack },
        { "rgb( 10 ,20,30 )", juce::Colour (10, 20, 30) },
        { "rgba(10, 20, 30, -0.5)", juce::Colour ((juce::uint8) 10, 20, 30, (juce::uint8) 0) },
        { "rgba(10, 20, 30, 1.5)", juce::Colour (10, 20, 30) },
        { "anything(1 2 3)", juce::Colour (1, 2, 3) },
        { "no brackets", juce::Colours::transparentBlack },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseCssColour (c.text).getARGB(), c.expected.getARGB()) << c.text;
}

TEST (CssFont, FamilyAndWeightPickTheRole)
{
    struct Case
    {
        const char* family;
        int weight;
        std::string_view role;
    };
    // The first family in the list decides, so the last row stays a UI font although it also names
    // a serif. "Noto Sans Symbols2" contains "Noto Sans Symbols", so a loose match must try the
    // longer name first. The weights sit at or near the steps: 499 is regular, 600 and 650 medium,
    // 700 bold.
    const Case cases[] {
        { "\"Noto Sans Symbols2\", sans-serif", 400, "app-symbol2-font" },
        { "\"Noto Sans Symbols\", sans-serif", 400, "app-symbol-font" },
        { "\"Noto Sans Math\", serif", 700, "app-math-symbol-font" },
        { "\"JetBrains Mono\", monospace", 400, "app-mono-font" },
        { "\"Noto Serif\", serif", 600, "plugin-title-font" },
        { "\"Noto Serif\", serif", 500, "app-serif-font" },
        { "\"Inter\", sans-serif", 650, "app-ui-medium-font" },
        { "\"Inter\", sans-serif", 700, "app-ui-bold-font" },
        { "\"Inter\", sans-serif", 499, "app-ui-font" },
        { "Inter, \"Noto Serif\"", 600, "app-ui-medium-font" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (fontRoleFor (c.family, c.weight), c.role) << c.family << " " << c.weight;
        // The var made from this pointer below is its sole counted owner and a temporary, so item
        // is deleted at the end of that statement and must not be used after it.
        auto* item = new juce::DynamicObject();
        item->setProperty ("font", c.family);
        item->setProperty ("weight", juce::String (c.weight));
        item->setProperty ("size", 13);
        // A symbol font is set at its em, the others at their line height.
        const auto font = cssFontFor (juce::var (item)).getFont();
        const bool symbol = c.role.find ("symbol") != std::string_view::npos;
        EXPECT_NEAR (font.getHeight() * (symbol ? kit::emPerHeightOf (font) : 1.0f), 13.0f, 0.01f)
            << "every role loads its typeface";
    }
}

TEST (CssFont, SpacingBecomesKerningAndFallbackIsOff)
{
    // Kerning is a proportion of the font height, so a spacing of 1.2 at size 12 gives 1.2 / 12 =
    // 0.1.
    const auto spaced = cssFontFor (juce::JSON::parse (R"j({"font": "\"Inter\", sans-serif", "size": 12,
                                                          "weight": "400", "spacing": 1.2})j"));
    EXPECT_FLOAT_EQ (spaced.getFont().getExtraKerningFactor(), 0.1f);
    EXPECT_FLOAT_EQ (spaced.getHeight(), 12.0f);
    EXPECT_FALSE (spaced.getFallbackEnabled());

    // Size 0 would make that a division by zero, so no kerning is expected; JUCE itself holds the
    // height at 0.1 or more.
    const auto sizeless =
        cssFontFor (juce::JSON::parse (R"j({"font": "Inter", "size": 0, "spacing": 1.2})j"));
    EXPECT_FLOAT_EQ (sizeless.getFont().getExtraKerningFactor(), 0.0f);
    EXPECT_FLOAT_EQ (sizeless.getHeight(), 0.1f);
}

TEST (SceneReaders, MissingOrShortNodesReadAsZero)
{
    EXPECT_EQ (readRect (juce::JSON::parse ("[1, 2]")), juce::Rectangle<float> (1, 2, 0, 0));
    EXPECT_EQ (readRect ({}), juce::Rectangle<float>());
    // Channels clamp and then drop their fraction: 300 becomes 255, and 20.9 becomes 20, not 21.
    EXPECT_EQ (readInk (juce::JSON::parse (R"j({"rgba": [300, 20.9, 30, 255]})j")).getARGB(),
               juce::Colour (255, 20, 30).getARGB());
    EXPECT_EQ (Scene::designSize (juce::JSON::parse (R"j({"design": [1448, 1086]})j")),
               juce::Point<float> (1448, 1086));
}

TEST (SceneReaders, RolesFollowTheCurrentTheme)
{
    ThemeGuard guard;
    for (auto theme : allThemes)
    {
        tokens::setTheme (theme);
        // The three palettes have different accents, so a colour kept from another palette would
        // fail here.
        const auto expected = paletteFor (tokens::themeId (theme)).accent;
        EXPECT_EQ (Scene::themeRole (syntheticScene().root, "--value-arc").getARGB(), expected.getARGB());
        EXPECT_EQ (Scene::themeRole (syntheticScene().root, "--missing").getARGB(), 0u);
    }
}

TEST (SceneReaders, ParameterIdSitsBetweenMarkerAndNextDot)
{
    EXPECT_EQ (parameterIdOf ("qguitar.parameter.chorusDepth.control"), "chorusDepth");
    EXPECT_EQ (parameterIdOf ("qguitar.parameter.gain"), "gain");
    EXPECT_EQ (parameterIdOf ("qguitar.unmapped.tuner"), "");
}

TEST (SceneReaders, OptionButtonsSetTheNumberAfterTheirMarker)
{
    // A name without the option marker gives 0, which a caller cannot tell from option 0.
    EXPECT_EQ (optionIndexOf ("tremolo.parameter.shape.control"), 0);
    EXPECT_EQ (optionIndexOf ("tremolo.parameter.shape.option.4"), 4);
    EXPECT_EQ (optionIndexOf ("tremolo.parameter.view.option.2"), 2);
    EXPECT_EQ (optionIndexOf ("tremolo.parameter.mode.option.12"), 12);
}

TEST (SceneReaders, ArtFileNamesBecomeResourceNames)
{
    // The dot becomes an underscore and dashes vanish, which is why faceResource stores
    // logo-mark.svg under logomark_svg.
    EXPECT_EQ (artResourceName ("amp.png"), "amp_png");
    EXPECT_EQ (artResourceName ("corvane-logo-dark.svg"), "corvanelogodark_svg");
}

TEST (SceneReaders, ViewBoxFallsBackToUnitSquare)
{
    EXPECT_EQ (parseViewBox (syntheticScene(), "logo-mark.svg"), juce::Rectangle<float> (0, 0, 20, 10));
    EXPECT_EQ (parseViewBox (syntheticScene(), "missing.svg"), juce::Rectangle<float> (0, 0, 1, 1));
    EXPECT_EQ (parseViewBox (syntheticScene(), "swatch.png"), juce::Rectangle<float> (0, 0, 1, 1));
}

TEST (TextFitting, ShortensOnlyWhenTheDesignAndTheMeasureOverflow)
{
    const auto text = juce::String ("Overdrive amount");
    const auto probe =
        juce::JSON::parse (R"j({"text": "Overdrive amount", "font": "Inter", "size": 12, "weight": "400"})j");
    const auto measured = cssFontFor (probe).getFont().getStringWidthFloat (text);

    auto item = [&] (float boxWidth, float designWidth)
    {
        // The clone leaves probe without a box, which the last check of this test relies on.
        auto copy = probe.clone();
        copy.getDynamicObject()->setProperty ("box", juce::Array<juce::var> { 0, 0, boxWidth, 16 });
        copy.getDynamicObject()->setProperty ("width", designWidth);
        return copy;
    };
    const auto box = measured - 5.0f;
    const auto shortened = fitTextToBox (item (box, box + 10.0f));
    EXPECT_TRUE (shortened.endsWith (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"))));
    EXPECT_LT (shortened.length(), text.length() + 1);
    EXPECT_LE (cssFontFor (probe).getFont().getStringWidthFloat (shortened), box);

    // The text is 5 wider than the box here, so the design width alone prevents shortening. An
    // empty result means the text is to be drawn as it is.
    EXPECT_EQ (fitTextToBox (item (box, box + 2.0f)), "") << "box width + 2 reaches the design width";
    // Here the design width is 11 past the box, so the measured width alone prevents it.
    EXPECT_EQ (fitTextToBox (item (measured - 1.0f, measured + 10.0f)), "") << "measured within box + 1";
    EXPECT_EQ (fitTextToBox (item (0.0f, 100.0f)), "");
    EXPECT_EQ (fitTextToBox (probe), "") << "no box";
}
} // namespace
} // namespace corvane::drawing
