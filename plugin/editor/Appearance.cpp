/*
 * Loads and saves the theme and the tooltip flag through the shared settings file, and makes them
 * current in this module. Saving only writes the file; the running state changes through
 * applyStoredAppearance, applyThemeFor or setTooltipsEnabled.
 */
#include "plugin/editor/Appearance.h"

#include "design/app/SoftCache.h"
#include "design/tokens/Theme.h"
#include "platform/UserDataFolder.h"

namespace corvane::plugin
{
namespace
{
// Holds until applyStoredAppearance or setTooltipsEnabled replaces it.
bool tooltipFlag = true;
} // namespace

Appearance loadAppearance()
{
    const auto file = platform::openSettingsFile (platform::appearanceFileOptions());
    Appearance appearance;
    appearance.theme = tokens::parseTheme (file->getValue ("theme", "dark").toStdString());
    appearance.tooltips = file->getBoolValue ("tooltips", true);
    return appearance;
}

bool saveTheme (tokens::Theme theme)
{
    return platform::writeSettingsValue (platform::appearanceFileOptions(), "theme",
                                         juce::String (tokens::themeId (theme)));
}

void applyStoredAppearance()
{
    const auto appearance = loadAppearance();
    setTooltipsEnabled (appearance.tooltips);
    tokens::setTheme (appearance.theme);
}

void applyThemeFor (tokens::Theme theme, const std::function<void()>& followUp)
{
    tokens::setTheme (theme);
    // Cleared after the theme is set, so that images drawn from now on use the new one, and before
    // followUp, which may repaint.
    mirelo::soft::clearCache();
    if (followUp)
        followUp();
}

void setTooltipsEnabled (bool enabled)
{
    tooltipFlag = enabled;
}

bool tooltipsEnabled()
{
    return tooltipFlag;
}

bool saveTooltips (bool enabled)
{
    return platform::writeSettingsValue (platform::appearanceFileOptions(), "tooltips", enabled);
}
} // namespace corvane::plugin
