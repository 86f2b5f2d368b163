/*
 * Draws popup menus, section headers and labels in the current theme's token colours and one
 * 15-unit font. Colours arrive by two routes: applyThemeColours copies tokens into the look's
 * colour table, while separators and section headers read their token at each paint. After a theme
 * change applyThemeColours must therefore run again, or the table keeps the old theme's colours
 * beside the new ones.
 */
#include "effects/utility/editor/UtilityLook.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/TokenLookup.h"
#include "effects/utility/editor/UtilityEditor.h"

namespace corvane::utility
{
namespace
{
// Asks for the theme on each call, so a result is right only for the theme current at that moment.
juce::Colour token (const char* name)
{
    return tokens::colour (name, kit::themeIsDorvik());
}

juce::Font interfaceFont (bool bold)
{
    const auto font = kit::pluginUiFont (15.0f, false).getFont();
    return bold ? font.boldened() : font;
}
} // namespace

LookPaints::LookPaints()
{
    applyThemeColours();
}

void LookPaints::applyThemeColours()
{
    const auto panel = token ("--panel"), text = token ("--text"), edge = token ("--edge-required"),
               highlight = token ("--selected-strong-bg"), ink = token ("--selected-strong-ink");
    // Label backgrounds are left out, so drawLabel fills with the label's own colour or the one
    // the base look provides.
    const std::pair<int, juce::Colour> themed[] = {
        { juce::PopupMenu::backgroundColourId, panel },
        { juce::PopupMenu::textColourId, text },
        { juce::PopupMenu::highlightedBackgroundColourId, highlight },
        { juce::PopupMenu::highlightedTextColourId, ink },
        { juce::TextEditor::backgroundColourId, panel },
        { juce::TextEditor::textColourId, text },
        { juce::TextEditor::outlineColourId, edge },
        { juce::TextEditor::highlightColourId, highlight },
        { juce::TextEditor::highlightedTextColourId, ink },
        { juce::Label::textColourId, text },
        { juce::Slider::textBoxBackgroundColourId, panel },
        { juce::Slider::textBoxTextColourId, text },
        { juce::Slider::textBoxOutlineColourId, edge },
        { juce::Slider::textBoxHighlightColourId, highlight },
    };
    for (const auto& [id, colour] : themed)
        setColour (id, colour);
}

void LookPaints::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                    bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                    const juce::String& text, const juce::String&, const juce::Drawable*,
                                    const juce::Colour* textColour)
{
    const auto r = area.toFloat();
    if (isSeparator)
    {
        g.setColour (token ("--edge-control"));
        // Rounding the centre down keeps the line on one pixel row: a 25-high row has its centre
        // at 12.5 and the line at 12.
        g.fillRect (r.getX() + 8.0f, std::floor (r.getCentreY()), r.getWidth() - 16.0f, 1.0f);
        return;
    }
    auto ink = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    // An inactive row gets no highlight even under the mouse; it takes the other branch and is
    // dimmed to half alpha. On a highlighted active row the highlight's ink replaces the caller's
    // textColour as well.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (area);
        ink = findColour (juce::PopupMenu::highlightedTextColourId);
    }
    else
    {
        ink = ink.withAlpha (isActive ? 1.0f : 0.5f);
    }
    g.setColour (ink);
    const float x = r.getX(), mid = r.getCentreY();
    if (isTicked)
    {
        juce::Path tick;
        tick.startNewSubPath (x + 10.0f, mid);
        tick.lineTo (x + 14.0f, mid + 4.0f);
        tick.lineTo (x + 21.0f, mid - 5.0f);
        g.strokePath (tick, juce::PathStrokeType (1.5f));
    }
    if (hasSubMenu)
    {
        // The arrow takes 8 to 13 in from the right edge. The text stops 20 in when there is a
        // submenu, which leaves a gap of 7.
        const float right = r.getRight() - 8.0f;
        juce::Path arrow;
        arrow.addTriangle (right - 5.0f, mid - 4.0f, right, mid, right - 5.0f, mid + 4.0f);
        g.fillPath (arrow);
    }
    // The tick column: 8 in, 20 wide.
    g.setFont (interfaceFont (false));
    g.drawFittedText (text, area.withTrimmedLeft (28).withTrimmedRight (hasSubMenu ? 20 : 8),
                      juce::Justification::centredLeft, 1);
}

void LookPaints::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                             const juce::String& sectionName)
{
    g.setColour (token ("--text"));
    g.setFont (interfaceFont (true));
    g.drawFittedText (sectionName, area.getX() + 8, area.getY() + 2, area.getWidth() - 16,
                      area.getHeight() - 4, juce::Justification::centredLeft, 1);
}

juce::Font LookPaints::getLabelFont (juce::Label& label)
{
    // The component ID picks the weight, so a label becomes a bold title by an ID ending in
    // ".title".
    return interfaceFont (label.getComponentID().endsWith (".title"));
}

void LookPaints::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The background is filled even during editing; only the text is skipped, because the label's
    // text editor shows it and it would otherwise appear twice.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    if (label.isBeingEdited())
        return;
    g.setColour (label.findColour (juce::Label::textColourId));
    paintSymbolGlyph (g, label.getText(), label.getLocalBounds().reduced (4).toFloat(), getLabelFont (label),
                      label.getJustificationType());
}

juce::Label* LookPaints::createSliderTextBox (juce::Slider& slider)
{
    auto* box = FaceMenuLook::createSliderTextBox (slider);
    // drawLabel takes its font from getLabelFont and not from the label. Setting the same font
    // here keeps the label's getFont in step with what is drawn.
    box->setFont (interfaceFont (false));
    // The ID must not end in ".title", which would turn the value bold. The editor's tests find
    // the box by it.
    box->setComponentID ("utility.entry.value");
    return box;
}
} // namespace corvane::utility
