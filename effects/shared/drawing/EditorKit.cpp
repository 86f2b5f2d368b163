/*
 * Supplies what the drawing editors need around the painted face, from its placement to the preset
 * search field and the choice menus. Colours are looked up in the current theme when a function
 * runs, so a search field keeps its old ones until refreshSearchColours is called. A menu takes
 * two steps: kitChoiceMenu pairs the items with an answer function, and showKitMenu hands that
 * function to JUCE to call once the menu closes. An empty answer means there is no menu to show.
 */
#include "effects/shared/drawing/EditorKit.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/TokenLookup.h"
#include "effects/face/FaceConstruction.h"
#include "effects/face/FaceValue.h"
#include "plugin/Base.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/editor/ChoiceMenus.h"

namespace corvane::drawing
{
namespace
{
juce::Colour themeText()
{
    return tokens::colour ("--text", kit::themeIsDorvik());
}
} // namespace

FacePlacement kitPlacement (juce::Point<int> editorSize)
{
    return placeFace (editorSize, { kitFaceWidth, kitFaceHeight }, kitDefaultWidth);
}

juce::Colour kitFocusColour()
{
    return tokens::colour ("--value-arc", kit::themeIsDorvik());
}

juce::Rectangle<int> kitBounds (const juce::var& rect)
{
    // Position and size round separately, so the right edge can differ from the true edge rounded:
    // x 10.4 and width 20.4 give 10 and 20, ending at 30 rather than 31.
    return readRect (rect).toNearestInt();
}

std::unique_ptr<juce::Component> makeRegion (const juce::var& regionEntry)
{
    return makeRegionMarker (regionEntry);
}

std::unique_ptr<juce::TextEditor> makeSearchField (const juce::var& targetEntry, const juce::String& prefix,
                                                   const juce::var& texts)
{
    auto search = std::make_unique<juce::TextEditor>();
    search->setComponentID (prefix + ".search");
    search->setTitle ("Search presets");
    search->setTooltip ("Search presets");
    search->setMultiLine (false);
    // Without border and indents the text starts at the very edge of the bounds taken from the
    // face.
    search->setBorder ({});
    search->setIndents (0, 0);
    search->setJustification (juce::Justification::centredLeft);
    search->setTextToShowWhenEmpty ("Search presets...", themeText());

    juce::var style;
    if (const auto* list = texts.getArray())
        for (const auto& text : *list)
            if (text["owner"].toString() == prefix + ".unmapped.search" ||
                text["text"].toString() == "Search presets...")
                style = text;
    if (!style.isVoid())
        search->setFont (fontFromSpec (style));

    // The face paints the field's background.
    for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                           juce::TextEditor::focusedOutlineColourId })
        search->setColour (id, juce::Colours::transparentBlack);
    search->setBounds (kitBounds (targetEntry["bounds"]));
    return search;
}

void refreshSearchColours (juce::TextEditor* search, juce::Component& canvas)
{
    if (search != nullptr)
    {
        const auto colour = themeText();
        search->setTextToShowWhenEmpty ("Search presets...", colour);
        // The colour id serves text added later; text already in the field changes through
        // applyColourToAllText.
        search->setColour (juce::TextEditor::textColourId, colour);
        search->applyColourToAllText (colour);
    }
    canvas.repaint();
}

plugin::MenuWithAnswer kitChoiceMenu (juce::Component& editor, plugin::Base& processor,
                                      const juce::String& parameterId, std::function<void()> repaint)
{
    auto& tree = processor.parameterState();
    auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (parameterId));
    if (parameter == nullptr)
        return {};
    // The answer runs after this function has returned, so it holds its own parameter id and
    // repaint function, but it only refers to processor, which must still exist then. Item id 3
    // sets index 2; id 0, a dismissed menu, changes nothing.
    auto items = plugin::choiceMenu (editor, tree, parameterId, plugin::choiceTexts (tree, parameterId),
                                     [&processor, parameterId, repaint = std::move (repaint)] (int itemId)
                                     {
                                         if (itemId > 0)
                                             setParameterFromUi (processor, parameterId, (float) (itemId - 1),
                                                                 repaint);
                                     });
    // PopupMenu adds at its end, so the header goes into a new menu first and the items follow.
    plugin::MenuWithAnswer made;
    made.menu.addSectionHeader (parameter->getName (80));
    for (juce::PopupMenu::MenuItemIterator item (items.menu); item.next();)
        made.menu.addItem (item.getItem());
    made.answer = std::move (items.answer);
    return made;
}

void showKitMenu (plugin::MenuWithAnswer menu, juce::Component& target, juce::LookAndFeel& look,
                  int minimumWidth)
{
    if (!menu.answer)
        return;
    menu.menu.setLookAndFeel (&look);
    menu.menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&target).withMinimumWidth (minimumWidth),
        [answer = std::move (menu.answer)] (int itemId) { answer (itemId); });
}
} // namespace corvane::drawing
