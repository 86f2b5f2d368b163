/*
 * Turns kit font roles and names into fonts and picks the token layer. A plug-in context goes
 * straight to the shared plug-in font functions or the token table, while an application context
 * goes through the two resolver functions it holds, which app() fills with token-based defaults
 * when given empty ones. Display requests branch off to displayFont() before a resolver is needed,
 * in both contexts. Application role fonts leave with the requested height set again and the
 * symbol families attached as fallback. The theme is read at each layer() call and not stored.
 */
#include "design/kit/StyleContext.h"

#include "design/tokens/FontRoles.h"
#include "design/tokens/Theme.h"

#include <stdexcept>

namespace corvane::kit
{
// The position in the array is the FontRole value: font resolution casts in both directions, so
// the order must follow the enum.
const std::array<std::string_view, 6> appRoleNames { "app-ui-font",      "app-ui-medium-font",
                                                     "app-ui-bold-font", "app-mono-font",
                                                     "app-serif-font",   "app-title-font" };

// font() reads this table just for bold, mono and serif, whose names equal the application's; the
// other roles have functions of their own.
const std::array<std::string_view, 6> pluginRoleNames { "plugin-ui-font",   "plugin-ui-medium-font",
                                                        "app-ui-bold-font", "app-mono-font",
                                                        "app-serif-font",   "plugin-title-font" };

const std::array<std::string_view, 3> symbolRoleNames { "app-symbol-font", "app-symbol2-font",
                                                        "app-math-symbol-font" };

const std::array<std::string_view, 3> symbolFamilyNames { "Corvane App Symbols", "Corvane App Symbols2",
                                                          "Corvane App Math Symbols" };

namespace
{
int roleIndex (FontRole role)
{
    return static_cast<int> (role);
}

// Sets the height on its own copy, so a resolver that returns another size still yields exactly
// the requested one.
Font atHeight (Font font, float height)
{
    font.setHeight (height);
    return font;
}

// "--app-ui-font" becomes "app-ui-font", and a name without the prefix passes unchanged. The
// result views the caller's characters and must not outlive them.
std::string_view withoutDashes (std::string_view name)
{
    if (name.size() > 1 && name.substr (0, 2) == "--")
        name.remove_prefix (2);
    return name;
}
} // namespace

StyleContext StyleContext::app (RoleFontFunction roleFontFunction, NamedFontFunction namedFontFunction)
{
    StyleContext context;
    context.isApp = true;
    context.roleFont = std::move (roleFontFunction);
    context.namedFont = std::move (namedFontFunction);
    if (!context.roleFont)
        context.roleFont = [] (FontRole role, float height) -> Font
        {
            const auto index = roleIndex (role);
            // Checked before the cast to size_t, since an index outside 0 to 5 has no name in the
            // table.
            if (index < 0 || index > 5)
                throw std::invalid_argument ("Unknown kit font role");
            return tokens::font (appRoleNames[(std::size_t) index], height, 0);
        };
    if (!context.namedFont)
        context.namedFont = [] (std::string_view name, float height) -> Font
        { return tokens::font (name, height, 0); };
    return context;
}

bool themeIsDorvik()
{
    return tokens::currentTheme() != 1;
}

tokens::Layer StyleContext::layer() const
{
    // The && binds before the ?:, so layer 1 needs both a plug-in context and a theme other than
    // 1: theme 0 gives 1 there, but 0 in the application.
    return !isApp && themeIsDorvik() ? 1 : 0;
}

Font StyleContext::font (FontRole role, float height) const
{
    if (role == FontRole::display)
        return displayFont (height);
    if (isApp)
        return resolveRoleFont (role, height);

    switch (role)
    {
        case FontRole::ui:
            return pluginUiFont (height, false);
        case FontRole::uiMedium:
            return pluginUiFont (height, true);
        case FontRole::title:
            return pluginTitleFont (height, false);
        case FontRole::bold:
        case FontRole::mono:
        case FontRole::serif:
            return atHeight (tokens::font (pluginRoleNames[(std::size_t) roleIndex (role)], height, 0),
                             height);
        // Already returned above; a role value outside the enum also ends at the throw below.
        case FontRole::display:
            break;
    }
    throw std::invalid_argument ("Unknown kit font role");
}

Font StyleContext::fontByName (std::string_view name, float height) const
{
    if (withoutDashes (name) == "display-font")
        return displayFont (height);
    return resolveNamedFont (name, height);
}

Font StyleContext::resolveNamedFont (std::string_view name, float height) const
{
    name = withoutDashes (name);
    if (name == "display-font")
        return displayFont (height);
    if (!isApp)
        throw std::logic_error ("Named app font requires app context");

    // The index found is the role: "app-mono-font" stands at index 3, so it resolves exactly as
    // role 3 does through font().
    for (std::size_t i = 0; i < appRoleNames.size(); ++i)
        if (name == appRoleNames[i])
            return resolveRoleFont (static_cast<FontRole> (i), height);

    for (auto symbolRole : symbolRoleNames)
    {
        if (name != symbolRole)
            continue;
        // app() always fills this function, but the members are public, so a context set up by
        // hand can arrive without it.
        if (!namedFont)
            throw std::logic_error ("Symbol font resolver required");
        auto symbolFont = atHeight (namedFont (name, height), height);
        symbolFont.setFallbackEnabled (false);
        return symbolFont;
    }
    throw std::invalid_argument ("Unknown app font role");
}

Font StyleContext::resolveRoleFont (FontRole role, float height) const
{
    if (role == FontRole::display)
        return displayFont (height);
    if (!isApp || !roleFont)
        throw std::logic_error ("App font resolver required");

    auto result = atHeight (roleFont (role, height), height);
    for (auto symbolRole : symbolRoleNames)
        tokens::font (symbolRole, height, 0); // loads the symbol typefaces the fallback draws from

    juce::StringArray families;
    for (auto family : symbolFamilyNames)
        families.add (juce::String (family.data(), family.size()));
    result.setPreferredFallbackFamilies (families);
    return result;
}

const StyleContext& defaultPluginContext()
{
    // Built on the first call and then shared; default construction leaves isApp false and both
    // resolvers empty.
    static const StyleContext context;
    return context;
}
} // namespace corvane::kit
