/*
 * Theme index 1 alone gives false; any other index gives true.
 */
#include "design/kit/ThemeIsDorvik.h"

#include "design/tokens/Theme.h"

namespace corvane::kit
{
bool themeIsDorvik()
{
    return tokens::currentTheme() != 1;
}
} // namespace corvane::kit
