/*
 * Checks the typeface, height and fallback settings of fonts asked for by role or by name, in a
 * plug-in context (a default StyleContext) and in application contexts. Expected typefaces mostly
 * come from tokens::font or displayFont, so two routes to one font are compared. Tests that switch
 * the current theme hold a ThemeGuard, as the theme is state outside the test. The last tests
 * cover font properties stored on a component and count drawn pixels to see which font supplied a
 * glyph.
 */
#include "design/kit/StyleContext.h"
#include "design/kit/ComponentFont.h"
#include "design/kit/KitText.h"
#include "design/tokens/FontRoles.h"
#include "design/tokens/tests/TokenTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace corvane::kit
{
namespace
{
using tokens::testing::ThemeGuard;

/** The exception text of a call, or "" when it returns. */
std::string errorOf (const std::function<void()>& call)
{
    // A call that returns gives "", which matches none of the expected texts, so a missing throw
    // fails the comparison.
    try
    {
        call();
        return {};
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
}

// Joins name and style so that two weights of one family compare as different. Height and fallback
// settings are left out, so fonts of unequal size can still match.
juce::String typefaceOf (const Font& font)
{
    return font.getFont().getTypefacePtr()->getName() + " " + font.getFont().getTypefacePtr()->getStyle();
}

TEST (StyleContext, NamedFontsInEachContext)
{
    const StyleContext plugin;
    const auto app = mirelo::appstyle::context();
    const auto serif = typefaceOf (tokens::font ("app-serif-font", 14.0f));
    // The token role table has no display row, so this reference comes from displayFont instead of
    // tokens::font.
    const auto display = typefaceOf (displayFont (14.0f));
    EXPECT_TRUE (display.startsWith ("Inter")) << display;

    struct Case
    {
        const StyleContext* context;
        const char* name;
        juce::String typeface; ///< empty: throws
    };
    const Case cases[] = {
        { &app, "app-serif-font", serif },    { &app, "--app-serif-font", serif },
        { &app, "display-font", display },    { &app, "--display-font", display },
        { &plugin, "display-font", display }, { &plugin, "--display-font", display },
        { &plugin, "app-serif-font", {} },    { &plugin, "--app-serif-font", {} },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.context->isApp ? "app " : "plug-in ") + c.name);
        if (c.typeface.isEmpty())
        {
            EXPECT_EQ (errorOf ([&] { c.context->fontByName (c.name, 14.0f); }),
                       "Named app font requires app context");
            continue;
        }
        const auto font = c.context->fontByName (c.name, 14.0f);
        EXPECT_EQ (typefaceOf (font), c.typeface);
        EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
    }
}

// Even an app context gives the display role an empty family list and switches fallback off, while
// ApplicationFallbackSettings expects symbol families for the six roles it loops over.
TEST (StyleContext, DisplayRoleIsInterBoldWithoutSymbolFallback)
{
    for (const auto& context : { StyleContext {}, mirelo::appstyle::context(), StyleContext::app ({}, {}) })
    {
        const auto font = context.font (FontRole::display, 30.0f);
        EXPECT_TRUE (typefaceOf (font).startsWith ("Inter")) << typefaceOf (font);
        EXPECT_TRUE (font.getPreferredFallbackFamilies().isEmpty());
        EXPECT_FALSE (font.getFallbackEnabled());
        EXPECT_FLOAT_EQ (font.getHeight(), 30.0f);
    }
}

TEST (StyleContext, TitleScaleOnlyForScaledCallsOutsideDark)
{
    // Lives to the end of the test, because the loop leaves the theme set to that of its last row.
    const ThemeGuard guard;
    struct Case
    {
        tokens::Theme theme;
        bool scaled;
        float height, horizontalScale;
    };
    // Themes 0 and 2 shrink a scaled title to 0.8 of the asked height, 40 to 32, and narrow it to
    // 0.979. Theme 1 ignores the flag and keeps 40 and 1.0.
    const Case cases[] = {
        { 0, true, 32.0f, 0.979f }, { 2, true, 32.0f, 0.979f }, { 1, true, 40.0f, 1.0f },
        { 0, false, 40.0f, 1.0f },  { 2, false, 40.0f, 1.0f },  { 1, false, 40.0f, 1.0f },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.theme) + (c.scaled ? " scaled" : " unscaled"));
        tokens::setTheme (c.theme);
        const auto font = pluginTitleFont (40.0f, c.scaled);
        EXPECT_NEAR (font.getHeight(), c.height, 1e-3f);
        EXPECT_NEAR (font.getHorizontalScale(), c.horizontalScale, 1e-3f);

        // The plug-in context's title role is always the unscaled role font.
        const auto role = StyleContext {}.font (FontRole::title, 40.0f);
        EXPECT_FLOAT_EQ (role.getHeight(), 40.0f);
        EXPECT_FLOAT_EQ (role.getHorizontalScale(), 1.0f);
        EXPECT_EQ (typefaceOf (role), typefaceOf (tokens::font ("plugin-title-font", 40.0f)));
    }
}

// An app context stays on layer 0 in all three themes. A plug-in context is on layer 1 for themes
// 0 and 2, the two for which themeIsDorvik is true, and on 0 for theme 1.
TEST (StyleContext, LayerFollowsContextAndTheme)
{
    const ThemeGuard guard;
    for (tokens::Theme theme : { 0, 1, 2 })
    {
        tokens::setTheme (theme);
        EXPECT_EQ (mirelo::appstyle::context().layer(), 0) << theme;
        EXPECT_EQ (StyleContext {}.layer(), theme == 1 ? 0 : 1) << theme;
        EXPECT_EQ (themeIsDorvik(), theme != 1) << theme;
    }
}

TEST (StyleContext, CaptionFontIsTheUiFontAtItsCaptionSize)
{
    const auto caption = captionFont();
    EXPECT_FLOAT_EQ (caption.getFont().getHeight(), 17.2f);
    // The sizes differ, 17.2 against 12, but typefaceOf leaves height out, so this compares only
    // the face.
    EXPECT_EQ (typefaceOf (caption), typefaceOf (pluginUiFont (12.0f, false)));
}

TEST (StyleContext, ApplicationFallbackSettings)
{
    // Both contexts list the same symbol families and pick the same typefaces. They differ in
    // general fallback: the kit's defaults leave it on, the shell's context turns it off.
    const auto defaults = StyleContext::app ({}, {});
    const auto shell = mirelo::appstyle::context();
    const juce::StringArray symbols { "Corvane App Symbols", "Corvane App Symbols2",
                                      "Corvane App Math Symbols" };

    for (auto role : { FontRole::ui, FontRole::uiMedium, FontRole::bold, FontRole::mono, FontRole::serif,
                       FontRole::title })
    {
        // The role's number is the index into appRoleNames, so reordering FontRole without the
        // name table would pair roles with the wrong names.
        const auto index = static_cast<std::size_t> (role);
        SCOPED_TRACE (std::string (appRoleNames[index]));
        const auto kitDefault = defaults.font (role, 13.0f);
        const auto fromShell = shell.font (role, 13.0f);
        EXPECT_TRUE (kitDefault.getFallbackEnabled());
        EXPECT_FALSE (fromShell.getFallbackEnabled());
        EXPECT_EQ (kitDefault.getPreferredFallbackFamilies(), symbols);
        EXPECT_EQ (fromShell.getPreferredFallbackFamilies(), symbols);
        EXPECT_EQ (typefaceOf (kitDefault), typefaceOf (tokens::font (appRoleNames[index], 13.0f)));
        EXPECT_EQ (typefaceOf (fromShell), typefaceOf (kitDefault));

        // Plug-in fonts keep the framework's defaults.
        const auto plugin = StyleContext {}.font (role, 13.0f);
        EXPECT_TRUE (plugin.getFallbackEnabled());
        EXPECT_TRUE (plugin.getPreferredFallbackFamilies().isEmpty());
    }

    const auto symbol = defaults.fontByName ("--app-symbol2-font", 11.0f);
    EXPECT_FALSE (symbol.getFallbackEnabled());
    EXPECT_FLOAT_EQ (symbol.getHeight(), 11.0f);
    EXPECT_EQ (typefaceOf (symbol), typefaceOf (tokens::font ("app-symbol2-font", 11.0f)));
}

TEST (StyleContext, ProgrammingErrorsThrowTheirTexts)
{
    const StyleContext plugin;
    const auto app = StyleContext::app ({}, {});
    // Each copy loses one resolver and keeps the other, so the call fails at the missing function.
    StyleContext noSymbolResolver = mirelo::appstyle::context();
    noSymbolResolver.namedFont = nullptr;
    StyleContext noRoleResolver = mirelo::appstyle::context();
    noRoleResolver.roleFont = nullptr;

    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* text;
    };
    // The lambdas capture the contexts by reference, so those locals must stay alive until the
    // loop has run them.
    const Case cases[] = {
        { "role outside the kit's", [&] { app.font (static_cast<FontRole> (9), 12.0f); },
          "Unknown kit font role" },
        { "named font in a plug-in", [&] { plugin.fontByName ("app-ui-font", 12.0f); },
          "Named app font requires app context" },
        { "symbol without resolver", [&] { noSymbolResolver.fontByName ("app-math-symbol-font", 12.0f); },
          "Symbol font resolver required" },
        { "unknown name", [&] { app.fontByName ("app-cursive-font", 12.0f); }, "Unknown app font role" },
        { "plug-in role resolution", [&] { plugin.resolveRoleFont (FontRole::ui, 12.0f); },
          "App font resolver required" },
        { "no role resolver", [&] { noRoleResolver.font (FontRole::serif, 12.0f); },
          "App font resolver required" },
    };
    for (auto& c : cases)
        EXPECT_EQ (errorOf (c.call), c.text) << c.what;

    // A negative role fails differently: the shell's context throws std::out_of_range, and only
    // the type is checked, not the text.
    EXPECT_THROW (mirelo::appstyle::context().font (static_cast<FontRole> (-1), 12.0f), std::out_of_range);
}

TEST (ComponentFont, PropertiesFallBackWhenOutOfRange)
{
    juce::Component component;
    struct Case
    {
        const char* property;
        juce::var value;
        float expected; ///< role index or size
    };
    // Roles 3 and 6 are taken as stored; 7 and -1 are out of range and give the caller's default,
    // bold, which is 2. Sizes 0, -4.5 and the text "big" all give the default 15.
    const Case cases[] = {
        { "kit.font-role", 7, 2 },      { "kit.font-role", -1, 2 },        { "kit.font-role", 3, 3 },
        { "kit.font-role", 6, 6 },      { "kit.font-size", 0, 15.0f },     { "kit.font-size", -4.5, 15.0f },
        { "kit.font-size", 9.5, 9.5f }, { "kit.font-size", "big", 15.0f },
    };
    for (auto& c : cases)
    {
        // Cleared for each row, otherwise a property from the row before would still be set.
        component.getProperties().clear();
        component.getProperties().set (c.property, c.value);
        const auto text = std::string (c.property) + " " + c.value.toString().toStdString();
        if (juce::String (c.property) == "kit.font-role")
            EXPECT_EQ (static_cast<int> (fontRoleFor (component, FontRole::bold)), (int) c.expected) << text;
        else
            EXPECT_FLOAT_EQ (fontSizeFor (component, 15.0f), c.expected) << text;
    }
    component.getProperties().clear();
    EXPECT_EQ (fontRoleFor (component, FontRole::mono), FontRole::mono);
    EXPECT_FLOAT_EQ (fontSizeFor (component, 15.0f), 15.0f);
}

TEST (ComponentFont, SizeZeroRemovesAnEarlierSize)
{
    juce::Component component;
    setComponentFont (component, "app-mono-font", 18.0f);
    EXPECT_EQ (component.getProperties()["kit.font-name"].toString(), "app-mono-font");
    EXPECT_FLOAT_EQ (fontSizeFor (component, 11.0f), 18.0f);

    // A size of 0 must delete the stored 18, not store 0; left in place, the 18 would go on
    // applying to the new font.
    setComponentFont (component, "app-serif-font", 0.0f);
    EXPECT_EQ (component.getProperties()["kit.font-name"].toString(), "app-serif-font");
    EXPECT_FALSE (component.getProperties().contains ("kit.font-size"));
}

/** Pixels with ink after drawing text in white. */
int inkOf (const Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 80, 40, true);
    {
        // The Graphics object goes out of scope before the pixels are read, so its drawing is
        // complete by then.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        drawTextLine (g, font, text, { 0.0f, 0.0f, 80.0f, 40.0f }, juce::Justification::centred);
    }
    int inked = 0;
    // Alpha above 128 counts as ink, which leaves out the faint pixels at antialiased edges.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            inked += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    return inked;
}

TEST (KitText, ApplicationTextTakesSymbolsFromTheSymbolFonts)
{
    const auto gear = juce::String::charToString (0x2699);
    // The pixel count serves as a fingerprint: the same glyph at the same size and place gives the
    // same count, so an equal count below points to the symbol font.
    const auto symbolOnly = inkOf (tokens::font ("app-symbol-font", 24.0f), gear);
    // Stops the test if the symbol font draws next to nothing, since two blank images would also
    // be equal.
    ASSERT_GT (symbolOnly, 20);
    EXPECT_EQ (inkOf (mirelo::appstyle::context().font (FontRole::ui, 24.0f), gear), symbolOnly);
    EXPECT_NE (inkOf (StyleContext {}.font (FontRole::ui, 24.0f), gear), symbolOnly);

    // Plain text stays in the role font.
    EXPECT_EQ (inkOf (mirelo::appstyle::context().font (FontRole::ui, 24.0f), "Kit"),
               inkOf (tokens::font ("app-ui-font", 24.0f), "Kit"));
}
} // namespace
} // namespace corvane::kit
