#pragma once

namespace corvane::kit
{
/** True unless the current theme is the dark theme (index 1): the token layer the plug-in
    painters pass, so dark-theme lookups see the application rows. Any thread. */
bool themeIsDorvik();
} // namespace corvane::kit
