#pragma once

#include "design/kit/FontRole.h"
#include "design/tokens/TokenTable.h"
#include "platform/FontRecord.h"

#include <array>
#include <functional>
#include <string_view>

namespace corvane::kit
{
/** A font of the kit: the font with its fallback settings. */
using Font = platform::FontRecord;

/** Where kit controls get their fonts and their token layer. Default-constructed, it is the
    plug-in context; app() makes the application context. Message thread. */
class StyleContext
{
public:
    using RoleFontFunction = std::function<Font (FontRole, float)>;
    using NamedFontFunction = std::function<Font (std::string_view, float)>;

    /** The application context; an empty function is replaced by the kit's default, which
        keeps font fallback on. */
    static StyleContext app (RoleFontFunction roleFont, NamedFontFunction namedFont);

    /** Layer 0 in the application context or the dark theme, else layer 1. */
    tokens::Layer layer() const;

    Font font (FontRole role, float height) const;
    Font fontByName (std::string_view name, float height) const;

    /** The application branches of font() and fontByName(); they throw std::logic_error in the
        plug-in context and for a missing resolver, std::invalid_argument for unknown names. */
    Font resolveRoleFont (FontRole role, float height) const;
    Font resolveNamedFont (std::string_view name, float height) const;

    bool isApp = false;
    RoleFontFunction roleFont;
    NamedFontFunction namedFont;
};

/** True outside the dark theme (index 1): the layer argument of the plug-in painters' token
    lookups. Any thread. */
bool themeIsDorvik();

/** The plug-ins' process-wide context, for plug-in code with no kit look-and-feel at hand. */
const StyleContext& defaultPluginContext();

/** Application role names by FontRole index 0 to 5. */
extern const std::array<std::string_view, 6> appRoleNames;

/** Plug-in role names by FontRole index 0 to 5. */
extern const std::array<std::string_view, 6> pluginRoleNames;

/** The symbol role names and their families, in fallback order. */
extern const std::array<std::string_view, 3> symbolRoleNames;
extern const std::array<std::string_view, 3> symbolFamilyNames;

/** The Inter Bold display font, fallback off. Throws std::runtime_error when the embedded font
    cannot be made. */
Font displayFont (float height);

/** The look-and-feel's caption font: "plugin-ui-font" at 17.2. */
Font captionFont();

/** "plugin-ui-font" or "plugin-ui-medium-font" at exactly height. */
Font pluginUiFont (float height, bool medium);

/** "plugin-title-font" at height; scaled outside the dark theme applies the title scale tokens
    (product titles of the plug-in editors). */
Font pluginTitleFont (float height, bool scaled);
} // namespace corvane::kit

namespace mirelo::appstyle
{
/** The application's kit context: application roles with font fallback off. */
corvane::kit::StyleContext context();
} // namespace mirelo::appstyle
