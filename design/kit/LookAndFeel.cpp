/*
 * Supplies the look and feel's colours and fonts according to its StyleContext. The constructor
 * runs applyColours, which copies token colours into JUCE's colour table; those copies stay as
 * they are until it runs again, whereas accent, selectedInk and the font methods do their lookups
 * at each call. Only the app style consults font settings on single buttons and labels.
 */
#include "design/kit/LookAndFeel.h"

#include "design/kit/ComponentFont.h"
#include "design/kit/KitColours.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"

namespace corvane::kit
{
namespace
{
float metric (std::string_view name)
{
    return tokens::metric (name, {}, 0);
}

float controlTextHeight()
{
    return metric ("--type-md") + metric ("--line");
}
} // namespace

LookAndFeel::LookAndFeel (StyleContext styleToUse)
    : style (std::move (styleToUse))
{
    applyColours();
}

LookAndFeel::LookAndFeel()
    : LookAndFeel (StyleContext {})
{
}

void LookAndFeel::applyColours()
{
    const auto layer = style.layer();
    setColour (juce::Label::textColourId, tokens::colour ("--text", layer));
    setColour (juce::ComboBox::textColourId, tokens::colour ("--text", layer));
    setColour (juce::ComboBox::backgroundColourId, tokens::colour ("--surface", layer));
    setColour (juce::PopupMenu::backgroundColourId, tokens::colour ("--panel", layer));
    setColour (juce::PopupMenu::textColourId, tokens::colour ("--text", layer));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent());
    setColour (juce::PopupMenu::highlightedTextColourId, selectedInk());
}

juce::Colour LookAndFeel::accent() const
{
    return style.isApp ? tokens::colour ("--teal-light", 0) : accentInk();
}

juce::Colour LookAndFeel::selectedInk() const
{
    const auto theme = tokens::currentTheme();
    if (style.isApp)
        return tokens::colour (theme == 0 ? "--text" : "--bg", 0);
    if (theme == 0)
        return tokens::colour ("--selected-text", 1);
    // Theme 0 has already returned, so theme 1 reads layer 0 and any other theme layer 1.
    return tokens::colour ("--bg", theme == 1 ? 0 : 1);
}

bool LookAndFeel::usesDorvikMaterial() const
{
    // Depends on the style's layer alone, so isApp and the current theme are not asked here.
    return style.layer() == 1;
}

Font LookAndFeel::textButtonFont (const juce::TextButton& button) const
{
    if (!style.isApp)
        return style.font (FontRole::ui, controlTextHeight());

    // The size is settled first because both routes need it. A font name on the button then wins
    // over its role, and the default role is medium for "joined" buttons.
    const auto size = fontSizeFor (button, controlTextHeight());
    const auto name = fontNameFor (button);
    if (name.isNotEmpty())
        return style.fontByName (name.toStdString(), size);
    const auto fallback = kitRole (button) == "joined" ? FontRole::uiMedium : FontRole::ui;
    return style.font (fontRoleFor (button, fallback), size);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    // The button height passed by JUCE is ignored, so the text does not grow with the button.
    return textButtonFont (button);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return style.font (FontRole::ui, controlTextHeight());
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return style.font (FontRole::ui, controlTextHeight());
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    // Outside the app style a label keeps the font it was given.
    if (!style.isApp)
        return label.getFont();

    // The label's own font height serves as the default size.
    const auto size = fontSizeFor (label, label.getFont().getHeight());
    const auto name = fontNameFor (label);
    if (name.isNotEmpty())
        return style.fontByName (name.toStdString(), size);
    return style.font (fontRoleFor (label, FontRole::ui), size);
}

juce::String kitRole (const juce::Component& component)
{
    // A component without the property gives an empty string, which matches no role.
    return component.getProperties()["kit.role"].toString();
}
} // namespace corvane::kit
