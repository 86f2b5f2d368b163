#pragma once

#include "design/tokens/TokenTable.h"

#include <functional>

namespace corvane::plugin
{
/** What the plug-ins read from the appearance settings file shared with the application. */
struct Appearance
{
    tokens::Theme theme = 1;
    bool tooltips = true;
};

/** Opens "Corvane-Appearance.settings" anew, reads "theme" and "tooltips" and closes it; a
    missing or unreadable file gives dark with tooltips. Message thread. */
Appearance loadAppearance();

/** Writes "theme" and saves at once; false when the file could not be saved. */
bool saveTheme (tokens::Theme theme);

/** Makes the stored tooltip flag and theme current. */
void applyStoredAppearance();

/** Switches the module to a theme, drops the soft images drawn in the old one and calls followUp
    when set. */
void applyThemeFor (tokens::Theme theme, const std::function<void()>& followUp);

/** The process-wide tooltip flag that kit tooltip windows obey. Message thread. */
void setTooltipsEnabled (bool enabled);
bool tooltipsEnabled();

/** Writes "tooltips" and saves at once; false when the file could not be saved. */
bool saveTooltips (bool enabled);
} // namespace corvane::plugin
