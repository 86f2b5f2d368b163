/*
 * Builds the kit's fonts, the display font from embedded data and the others by role name through
 * the token lookup, each set to the height asked for.
 */
#include "design/kit/StyleContext.h"

#include "design/tokens/FontRoles.h"
#include "design/tokens/MetricParser.h"
#include "design/tokens/NamedResources.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"

#include <stdexcept>

namespace corvane::kit
{
namespace
{
juce::Typeface::Ptr makeDisplayTypeface()
{
    int size = 0;
    const auto* data = resources::getNamedResource ("InterBold_ttf", size);
    if (data == nullptr || size <= 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

Font displayFont (float height)
{
    static const juce::Typeface::Ptr typeface = makeDisplayTypeface();
    // The static keeps a failed load too, so after one null result every later call throws as
    // well.
    if (typeface == nullptr)
        throw std::runtime_error ("Embedded display font unavailable");
    Font font (juce::Font (typeface).withHeight (height));
    font.setFallbackEnabled (false);
    return font;
}

Font captionFont()
{
    return pluginUiFont (17.2f, false);
}

Font pluginUiFont (float height, bool medium)
{
    Font font = tokens::font (medium ? "plugin-ui-medium-font" : "plugin-ui-font", height, 0);
    font.setHeight (height);
    return font;
}

Font pluginTitleFont (float height, bool scaled)
{
    Font font = tokens::font ("plugin-title-font", height, 0);
    font.setHeight (height);
    if (!scaled || tokens::currentTheme() == 1)
        return font;

    const auto heightScale = tokens::metric ("--font-title-height-scale", {}, 1);
    const auto widthScale = tokens::metric ("--font-title-width-scale", {}, 1);
    // Horizontal scale works on top of the height, so dividing by heightScale cancels the widening
    // that the taller font brings. With a height scale of 1.25 and a width scale of 1, the
    // horizontal scale is 0.8 and the glyphs keep their width.
    font.setHeight (heightScale * height);
    font.setHorizontalScale (widthScale / heightScale);
    return font;
}
} // namespace corvane::kit
