/*
 * Polls the stored appearance and re-themes one editor when the theme differs from the one last
 * applied. The first comparison is with the theme in force at construction.
 */
#include "plugin/editor/ThemeLink.h"

#include "design/tokens/Theme.h"
#include "plugin/editor/Appearance.h"

namespace corvane::plugin
{
void retheme (juce::Component& editor, tokens::Theme theme, const std::function<void()>& followUp)
{
    applyThemeFor (theme, followUp);
    editor.sendLookAndFeelChange();
    editor.repaint();
}

ThemeLink::ThemeLink (juce::Component& editorToTheme, std::function<void()> themeCallback)
    : editor (editorToTheme)
    , callback (std::move (themeCallback))
    , lastApplied (tokens::currentTheme())
{
    startTimer (2000);
}

ThemeLink::~ThemeLink()
{
    stopTimer();
}

void ThemeLink::timerCallback()
{
    const auto appearance = loadAppearance();
    // Set before the early return, so a change of tooltips alone still takes effect.
    setTooltipsEnabled (appearance.tooltips);
    if (appearance.theme == lastApplied)
        return;

    lastApplied = appearance.theme;
    retheme (editor, appearance.theme, callback);
}
} // namespace corvane::plugin
