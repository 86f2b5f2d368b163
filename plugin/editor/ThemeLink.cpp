#include "plugin/editor/ThemeLink.h"

#include "design/tokens/Theme.h"
#include "plugin/editor/Appearance.h"

namespace corvane::plugin
{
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
    setTooltipsEnabled (appearance.tooltips);
    if (appearance.theme == lastApplied)
        return;

    lastApplied = appearance.theme;
    applyThemeFor (appearance.theme, callback);
    editor.sendLookAndFeelChange();
    editor.repaint();
}
} // namespace corvane::plugin
