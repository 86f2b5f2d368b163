/*
 * Lets the user pick one of three themes and marks the one in force. A click applies the theme,
 * then reads the current theme back to set the marks, so the buttons show the result and not the
 * request. The buttons are indexed by theme number throughout; only the layout puts them in
 * another order.
 */
#include "app/shell/panels/AppearanceSettingsComponent.h"

#include "app/library/settings/AppearanceSettings.h"
#include "app/shell/panels/SettingsPageText.h"
#include "design/tokens/Palette.h"
#include "design/tokens/Theme.h"

namespace mirelo
{
namespace
{
struct ThemeButton
{
    const char* text;
    const char* id;
};

// Each index is cast to corvane::tokens::Theme on a click, so the order here must follow that
// enum.
constexpr ThemeButton themeButtons[] = {
    { "Dorvik", "settings.theme.dorvik" },
    { "Dark", "settings.theme.dark" },
    { "Dorvik Dark", "settings.theme.dorvik-dark" },
};

// Left to right: Dark, Dorvik, Dorvik Dark.
constexpr int placeOfTheme[] = { 1, 0, 2 };
} // namespace

AppearanceSettingsComponent::AppearanceSettingsComponent()
{
    setComponentID ("settings.appearance");
    for (int theme = 0; theme < 3; ++theme)
    {
        auto& button = buttons[static_cast<size_t> (theme)];
        button.setButtonText (themeButtons[theme].text);
        button.setComponentID (themeButtons[theme].id);
        // The marks come from refreshThemeButtons alone, so a click on the current theme cannot
        // leave it unmarked.
        button.setClickingTogglesState (false);
        button.onClick = [this, theme]
        {
            applyTheme (static_cast<corvane::tokens::Theme> (theme));
            refreshThemeButtons();
        };
        addAndMakeVisible (button);
    }
    refreshThemeButtons();
}

void AppearanceSettingsComponent::refreshThemeButtons()
{
    const auto current = static_cast<int> (corvane::tokens::currentTheme());
    for (int theme = 0; theme < 3; ++theme)
        buttons[static_cast<size_t> (theme)].setToggleState (theme == current, juce::dontSendNotification);
    // The page's own text and background use palette colours, which a theme change can alter.
    repaint();
}

void AppearanceSettingsComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (palette::panel);
    drawPageText (g, "Appearance", palette::text, 15.0f, true, { 20, 16, w - 40, juce::jmin (h - 32, 24) });
    drawPageText (g, "Theme", palette::muted, 12.5f, false, { 20, 58, w - 40, 20 });
    drawPageText (g, "The theme applies straight away and is remembered between sessions.", palette::faint,
                  11.5f, false, { 20, 132, w - 40, 40 }, true);
}

void AppearanceSettingsComponent::resized()
{
    // The 60 covers two margins of 20 and two gaps of 10. A width of 300 gives buttons of 80, and
    // Dorvik, in place 1, starts at 20 + 90 = 110.
    const int buttonWidth = juce::jmax (0, juce::jmin ((getWidth() - 60) / 3, 120));
    for (int theme = 0; theme < 3; ++theme)
        buttons[static_cast<size_t> (theme)].setBounds (20 + placeOfTheme[theme] * (buttonWidth + 10), 84,
                                                        buttonWidth, 38);
}
} // namespace mirelo
