#pragma once

#include "design/tokens/TokenLookup.h"

#include <juce_graphics/juce_graphics.h>

#include <string_view>

namespace mirelo
{
/** An application token ("--surface") in the current theme. */
inline juce::Colour tokenColour (std::string_view name)
{
    return corvane::tokens::colour (name, 0);
}
} // namespace mirelo

#include "design/tokens/FontRoles.h"

namespace mirelo
{
/** The interface font at a pixel height. */
inline juce::Font uiFont (float height, bool bold = false)
{
    return corvane::tokens::font (bold ? "app-ui-bold-font" : "app-ui-font", height);
}
} // namespace mirelo
