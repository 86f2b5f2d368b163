/*
 * Checks the colours and fonts the look-and-feel hands to the framework's widgets. The colour
 * tests compare it with the live palette through one table of pointers, so the same rows serve
 * whichever theme is current. Switching the theme and re-applying the colours are two separate
 * steps, and the expectations hold only after both. The font tests measure sizes against an
 * unmodified framework look-and-feel, then check which typeface a font resolves to.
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
using corvane::tokens::testing::argb;
namespace p = palette;

// One expected colour for one widget colour id. It points at the palette entry instead of copying
// it, because the entries change with the theme and a copy would keep the values from start-up.
struct Binding
{
    const char* name;
    int id;
    const juce::Colour* colour; // nullptr: transparent
};

// Each row is checked in every theme the test visits, so a new colour id needs only a row here. A
// nullptr row still demands a result: the colour must be transparent, not merely unlisted.
const Binding widgetColours[] = {
    { "window background", juce::ResizableWindow::backgroundColourId, &p::background },
    { "document window text", juce::DocumentWindow::textColourId, &p::text },
    { "button", juce::TextButton::buttonColourId, &p::buttonFace },
    { "button on", juce::TextButton::buttonOnColourId, &p::buttonOn },
    { "button text off", juce::TextButton::textColourOffId, &p::muted },
    { "button text on", juce::TextButton::textColourOnId, &p::valueText },
    { "label text", juce::Label::textColourId, &p::text },
    { "label text editing", juce::Label::textWhenEditingColourId, &p::text },
    { "label background editing", juce::Label::backgroundWhenEditingColourId, &p::field },
    { "label outline editing", juce::Label::outlineWhenEditingColourId, nullptr },
    { "combo background", juce::ComboBox::backgroundColourId, &p::surface },
    { "combo text", juce::ComboBox::textColourId, &p::text },
    { "combo arrow", juce::ComboBox::arrowColourId, &p::muted },
    { "combo outline", juce::ComboBox::outlineColourId, nullptr },
    { "combo focused outline", juce::ComboBox::focusedOutlineColourId, &p::accent },
    { "menu background", juce::PopupMenu::backgroundColourId, &p::surface },
    { "menu text", juce::PopupMenu::textColourId, &p::text },
    { "menu header", juce::PopupMenu::headerTextColourId, &p::faint },
    { "menu highlight", juce::PopupMenu::highlightedBackgroundColourId, &p::selected },
    { "menu highlighted text", juce::PopupMenu::highlightedTextColourId, &p::text },
    { "editor background", juce::TextEditor::backgroundColourId, &p::field },
    { "editor text", juce::TextEditor::textColourId, &p::text },
    { "editor highlight", juce::TextEditor::highlightColourId, &p::selected },
    { "editor highlighted text", juce::TextEditor::highlightedTextColourId, &p::text },
    { "editor outline", juce::TextEditor::outlineColourId, nullptr },
    { "editor focused outline", juce::TextEditor::focusedOutlineColourId, nullptr },
    { "caret", juce::CaretComponent::caretColourId, &p::valueText },
    { "scroll thumb", juce::ScrollBar::thumbColourId, &p::edgeDark },
    { "scroll track", juce::ScrollBar::trackColourId, &p::field },
    { "rotary fill", juce::Slider::rotarySliderFillColourId, &p::rotaryFill },
    { "rotary outline", juce::Slider::rotarySliderOutlineColourId, &p::edgeDark },
    { "slider thumb", juce::Slider::thumbColourId, &p::raised },
    { "slider track", juce::Slider::trackColourId, &p::accent },
    { "slider text", juce::Slider::textBoxTextColourId, &p::text },
    { "slider text background", juce::Slider::textBoxBackgroundColourId, nullptr },
    { "slider text outline", juce::Slider::textBoxOutlineColourId, nullptr },
    { "tooltip background", juce::TooltipWindow::backgroundColourId, &p::surface },
    { "tooltip text", juce::TooltipWindow::textColourId, &p::text },
    { "tooltip outline", juce::TooltipWindow::outlineColourId, nullptr },
    { "alert background", juce::AlertWindow::backgroundColourId, &p::surface },
    { "alert text", juce::AlertWindow::textColourId, &p::text },
    { "alert outline", juce::AlertWindow::outlineColourId, &p::edge },
    { "toggle text", juce::ToggleButton::textColourId, &p::text },
    { "toggle tick", juce::ToggleButton::tickColourId, &p::valueText },
    { "toggle tick disabled", juce::ToggleButton::tickDisabledColourId, &p::faint },
    { "progress background", juce::ProgressBar::backgroundColourId, &p::field },
    { "progress foreground", juce::ProgressBar::foregroundColourId, &p::accent },
};

// Expects the look-and-feel to match the palette as it stands now, so call it only after the
// colours have been applied for the current theme.
void expectWidgetColoursOfCurrentTheme (CorvaneLookAndFeel& lf)
{
    // A default juce::Colour is transparent black, which is what the nullptr rows are compared
    // with.
    for (auto& b : widgetColours)
        EXPECT_EQ (argb (lf.findColour (b.id)), argb (b.colour != nullptr ? *b.colour : juce::Colour()))
            << b.name << " in " << corvane::tokens::themeId (corvane::tokens::currentTheme());

    // The V4 base class also keeps a colour scheme of its own, separate from the ids above, and
    // some of its drawing reads that. Both have to follow the theme.
    auto& scheme = lf.getCurrentColourScheme();
    using UI = juce::LookAndFeel_V4::ColourScheme;
    EXPECT_EQ (scheme.getUIColour (UI::windowBackground), p::surface);
    EXPECT_EQ (scheme.getUIColour (UI::outline), p::edge);
    EXPECT_EQ (scheme.getUIColour (UI::defaultFill), p::accent);
    EXPECT_EQ (scheme.getUIColour (UI::highlightedFill), p::selected);
    EXPECT_EQ (scheme.getUIColour (UI::menuText), p::text);
}

TEST (CorvaneLookAndFeelColours, ApplyThemeColoursSetsTheNewPalette)
{
    corvane::tokens::testing::ThemeGuard guard;
    CorvaneLookAndFeel lf;
    // No applyThemeColours() call comes before this: the constructor alone must leave the colours
    // of the current theme in place.
    expectWidgetColoursOfCurrentTheme (lf);

    // Neighbouring entries differ, so each later step is a real switch, and the list returns to 0
    // to show that a theme can be restored after others were applied.
    for (corvane::tokens::Theme theme : { 0, 2, 1, 0 })
    {
        // Read before the switch, so the check below compares the look-and-feel with its own
        // earlier state and not with the palette.
        const auto before = lf.findColour (juce::ResizableWindow::backgroundColourId);
        corvane::tokens::setTheme (theme);
        // A theme switch alone leaves the widget colours where they were: the caller re-applies them.
        EXPECT_EQ (lf.findColour (juce::ResizableWindow::backgroundColourId), before);
        lf.applyThemeColours();
        expectWidgetColoursOfCurrentTheme (lf);
    }
}

TEST (CorvaneLookAndFeelColours, IdentityPicksTheTrackPaletteWrappingBothWays)
{
    juce::Component c;
    // A component without the identity property gets the fallback colour unchanged.
    EXPECT_EQ (CorvaneLookAndFeel::identityColour (c, juce::Colours::red), juce::Colours::red);

    // The palette repeats every six entries: 6 gives 0 and 13 gives 13 - 12 = 1. Negative values
    // count back from the end, so -1 gives 5 and -7 gives -7 + 12 = 5. The C++ remainder of -1 by
    // 6 is -1, which would index before the array, so the wrap has to correct the sign.
    const std::pair<int, int> cases[] = { { 0, 0 }, { 5, 5 }, { 6, 0 }, { -1, 5 }, { -7, 5 }, { 13, 1 } };
    for (auto [value, entry] : cases)
    {
        c.getProperties().set (properties::identity, value);
        EXPECT_EQ (CorvaneLookAndFeel::identityColour (c, juce::Colours::red), p::track[(std::size_t) entry])
            << value;
    }
}

TEST (CorvaneLookAndFeelFonts, TextIsSetAtOnePointOneTwoTimesTheFrameworkSizes)
{
    CorvaneLookAndFeel lf;
    // The baseline for the rows that scale a framework size. Asking it at run time keeps those
    // rows right whatever sizes the framework uses.
    juce::LookAndFeel_V4 framework;
    juce::TextButton button;
    juce::ComboBox box;
    // The framework derives a combo box's font from the box height, so the box needs a size before
    // either look-and-feel is asked.
    box.setSize (120, 30);
    juce::Label label;
    label.setFont (juce::Font (13.0f));

    // The button rows state their base sizes outright: a height of 40 gives 15 * 1.12 = 16.8 and a
    // height of 20 gives 10 * 1.12 = 11.2. The label keeps its own font's size as the base, 13 *
    // 1.12 = 14.56. The mono font is the exception and stays at the size asked for.
    const struct
    {
        const char* name;
        float height, expected;
    } cases[] = {
        { "scaledFont", CorvaneLookAndFeel::scaledFont (10.0f).getHeight(), 11.2f },
        { "button font, tall", lf.getTextButtonFont (button, 40).getHeight(), 15.0f * 1.12f },
        { "button font, short", lf.getTextButtonFont (button, 20).getHeight(), 10.0f * 1.12f },
        { "popup menu", lf.getPopupMenuFont().getHeight(), framework.getPopupMenuFont().getHeight() * 1.12f },
        { "combo box", lf.getComboBoxFont (box).getHeight(),
          framework.getComboBoxFont (box).getHeight() * 1.12f },
        { "label", lf.getLabelFont (label).getHeight(), 13.0f * 1.12f },
        { "alert title", lf.getAlertWindowTitleFont().getHeight(),
          framework.getAlertWindowTitleFont().getHeight() * 1.12f },
        { "alert message", lf.getAlertWindowMessageFont().getHeight(),
          framework.getAlertWindowMessageFont().getHeight() * 1.12f },
        { "alert", lf.getAlertWindowFont().getHeight(), framework.getAlertWindowFont().getHeight() * 1.12f },
        { "mono, unscaled", CorvaneLookAndFeel::monoFont (12.0f).getHeight(), 12.0f },
    };
    // The tolerance only absorbs float rounding in the multiplication.
    for (auto& c : cases)
        EXPECT_NEAR (c.height, c.expected, 0.001f) << c.name;

    EXPECT_TRUE (CorvaneLookAndFeel::scaledFont (10.0f, juce::Font::bold).isBold());
    // This is the name a mono font is requested by. The typeface it resolves to reports plain
    // "JetBrains Mono", as the next test expects, so the two strings are not interchangeable.
    EXPECT_EQ (CorvaneLookAndFeel::monoFontName(), "Corvane JetBrains Mono");
    EXPECT_EQ (CorvaneLookAndFeel::monoFont (12.0f).getTypefaceName(), "Corvane JetBrains Mono");
}

TEST (CorvaneLookAndFeelFonts, SansAndMonoComeFromTheEmbeddedTypefaces)
{
    CorvaneLookAndFeel lf;
    // A font built from a size alone carries the framework's default sans-serif name, and that
    // name must lead to Noto Sans. The mono rows go through monoFont() and its own name.
    const struct
    {
        juce::Font font;
        const char* family;
        bool bold;
    } cases[] = {
        { juce::Font (14.0f), "Noto Sans", false },
        { juce::Font (14.0f, juce::Font::bold), "Noto Sans", true },
        { CorvaneLookAndFeel::monoFont (12.0f), "JetBrains Mono", false },
        { CorvaneLookAndFeel::monoFont (12.0f, juce::Font::bold), "JetBrains Mono", true },
    };
    for (auto& c : cases)
    {
        const auto typeface = lf.getTypefaceForFont (c.font);
        ASSERT_NE (typeface, nullptr) << c.family;
        EXPECT_EQ (typeface->getName(), c.family);
        // The comparison works in both directions: a bold face returned for a plain font fails
        // just as a plain face for a bold one does.
        EXPECT_EQ (typeface->getStyle().contains ("Bold"), c.bold) << c.family << " " << typeface->getStyle();
    }

    // Other families are the framework's to find.
    const juce::Font serif (juce::Font::getDefaultSerifFontName(), 14.0f, juce::Font::plain);
    const auto typeface = lf.getTypefaceForFont (serif);
    ASSERT_NE (typeface, nullptr);
    // Typeface pointers are compared by identity, so these fail if an unknown family falls back to
    // one of the embedded faces.
    EXPECT_NE (typeface, lf.getTypefaceForFont (juce::Font (14.0f)));
    EXPECT_NE (typeface, lf.getTypefaceForFont (CorvaneLookAndFeel::monoFont (14.0f)));
}
} // namespace
} // namespace mirelo
