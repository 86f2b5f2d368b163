/*
 * Builds the application's style context from two font lookups, one by role and one by token name,
 * both with font fallback switched off.
 */
#include "design/kit/StyleContext.h"

#include "design/tokens/FontRoles.h"

namespace mirelo::appstyle
{
corvane::kit::StyleContext context()
{
    using corvane::kit::Font;
    using corvane::kit::FontRole;
    // FontRole::display is 6, one past the last index of the six names, so asking for it throws.
    return corvane::kit::StyleContext::app (
        [] (FontRole role, float height)
        {
            // at() rejects roles outside the six application roles with std::out_of_range.
            Font font = corvane::tokens::font (corvane::kit::appRoleNames.at ((std::size_t) role), height, 0);
            font.setFallbackEnabled (false);
            return font;
        },
        [] (std::string_view name, float height)
        {
            Font font = corvane::tokens::font (name, height, 0);
            font.setFallbackEnabled (false);
            return font;
        });
}
} // namespace mirelo::appstyle
