/*
 * Shows the project's patterns as a scrolling column of cards under a title and a count, with two
 * buttons that ask for a new pattern. Card text and ids are not stored here: each call finds its
 * pattern in the document's tree by row number. Clicks, double clicks and drags then pass on that
 * pattern's id rather than the row. Nothing here listens to the tree, so layoutRows has to run
 * after patterns are added or removed.
 */
#include "app/views/patterns/AppPatternRail.h"

#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/common/PatternColour.h"
#include "app/views/common/ViewColours.h"
#include "design/kit/ComponentFont.h"
#include "design/tokens/Gradient.h"
#include "design/tokens/Theme.h"

#include <cmath>
#include <iomanip>
#include <optional>
#include <sstream>

namespace mirelo
{
namespace
{
/** A pattern card and the gap under it. */
constexpr int cardRowHeight = 68;

juce::Font roleFont (const char* role, float height)
{
    return corvane::tokens::font (role, height);
}

/** The general number format with six significant digits: 1, 1.5, 0.333333. */
juce::String barsText (double bars)
{
    // A stream in its default format drops trailing zeros, so 2.0 reads "2" and 1.50 reads "1.5".
    std::ostringstream out;
    out << std::setprecision (6) << bars;
    return out.str();
}
} // namespace

AppPatternRail::AppPatternRail (ProjectController& controllerToUse)
    : controller (controllerToUse)
    , lookAndFeel (appstyle::context())
{
    setComponentID ("app.arrange.patterns");
    setLookAndFeel (&lookAndFeel);
    list.setComponentID ("app.arrange.patterns.list");
    list.setModel (this);
    list.setRowHeight (98);
    list.getViewport()->setScrollBarsShown (false, false, true, true);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setOutlineThickness (0);
    addButton.setComponentID ("app.arrange.patterns.add");
    headerAddButton.setComponentID ("app.arrange.patterns.header-add");
    for (auto* b : { &addButton, &headerAddButton })
    {
        corvane::kit::setComponentFont (*b, "app-ui-font", 11.0f);
        // Both buttons share this handler. The callback is looked up at click time, so it may be
        // set after construction or left empty.
        b->onClick = [this]
        {
            if (onAddPattern)
                onAddPattern();
        };
        addAndMakeVisible (*b);
    }
    addAndMakeVisible (list);
    layoutRows();
}

AppPatternRail::~AppPatternRail()
{
    // The look-and-feel is a member, so the component has to let go of it before the members are
    // destroyed.
    setLookAndFeel (nullptr);
    list.setModel (nullptr);
}

// Finds the row-th PATTERN by walking the children from the start. An out-of-range row gives an
// invalid tree, whose properties read as empty.
juce::ValueTree AppPatternRail::patternAt (int row) const
{
    int index = 0;
    // The type test comes first, so index advances only on PATTERN children. It has to skip the
    // same children as getNumRows, or rows and patterns would no longer match.
    for (const auto& p : controller.getDocument().getTree().getChildWithName (ids::PATTERNS))
        if (p.hasType (ids::PATTERN) && index++ == row)
            return p;
    return {};
}

int AppPatternRail::getNumRows()
{
    int count = 0;
    for (const auto& p : controller.getDocument().getTree().getChildWithName (ids::PATTERNS))
        count += p.hasType (ids::PATTERN) ? 1 : 0;
    return count;
}

void AppPatternRail::resized()
{
    const auto w = getWidth(), h = getHeight();
    headerAddButton.setBounds (w - 39, 11, 27, 27);
    addButton.setBounds (8, h - 43, std::max (0, w - 16), 34);
    // The 101 pixels are the 49 above the list, the 43 the add button takes from the bottom and a
    // 9 pixel gap. At height 400 the list spans 49 to 348 and the button starts at 357.
    const auto listHeight = std::max (h - 101, 0);
    // A card keeps its own height however few patterns there are; many scroll.
    list.setRowHeight (cardRowHeight);
    list.setBounds (7, 49, std::max (0, w - 14), listHeight);
}

// Brings the list in line with the tree after the set of patterns or their contents changed.
void AppPatternRail::layoutRows()
{
    // The list box remembers its row count, so it has to ask again before the selection is read;
    // this also drops selected rows past the new end.
    list.updateContent();
    resized();
    const auto selected = list.getSelectedRows();
    // With nothing or just the first card selected, the view returns to the top; any other
    // selection keeps the scroll position.
    if (selected.isEmpty() || (selected.size() == 1 && selected[0] == 0))
        list.getViewport()->setViewPosition (0, 0);
    list.repaint();
    repaint();
}

// Highlights the card with this id, or clears the highlight when no pattern has it. Only mouse
// clicks on a card call onPatternSelected, so an owner can call this from that callback without a
// loop.
void AppPatternRail::selectPattern (const juce::String& patternId)
{
    for (int row = 0, n = getNumRows(); row < n; ++row)
        if (patternAt (row)[ids::id].toString() == patternId)
        {
            list.selectRow (row);
            return;
        }
    list.deselectAllRows();
}

void AppPatternRail::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (tokenColour ("--surface"));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (tokenColour ("--edge"));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);
    const bool dark = corvane::tokens::themeId (corvane::tokens::currentTheme()) == "dark";
    g.setColour (tokenColour ("--text"));
    g.setFont (roleFont (dark ? "app-ui-bold-font" : "app-title-font", 16.0f));
    g.drawText ("Patterns", juce::Rectangle<int> (12, 10, 110, 30), juce::Justification::centredLeft, true);
    g.setColour (tokenColour ("--muted"));
    g.setFont (roleFont ("app-ui-font", 11.0f));
    g.drawText (juce::String (getNumRows()), juce::Rectangle<int> (getWidth() - 74, 10, 25, 30),
                juce::Justification::centred, true);
}

void AppPatternRail::paintListBoxItem (int row, juce::Graphics& g, int w, int r, bool selected)
{
    const auto pattern = patternAt (row);
    // The list may still paint a row whose pattern has just left the tree.
    if (!pattern.isValid())
        return;
    const auto theme = corvane::tokens::themeId (corvane::tokens::currentTheme());
    const bool dorvik = theme != "dark";
    // The 8 pixels left free under the card are the gap between cards: a 68 pixel row holds a 60
    // pixel card.
    const auto card = juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) std::max (0, r - 8));
    const auto corner = dorvik ? 4.0f : 5.0f;
    if (selected)
    {
        g.setColour (tokenColour (!dorvik             ? "--view-active"
                                  : theme == "dorvik" ? "--dorvik-primary"
                                                      : "--dorvik-selected-fill"));
        g.fillRoundedRectangle (card, corner);
    }
    else if (dorvik)
    {
        // The token may hold a plain colour instead of a gradient: the card then takes it flat
        // rather than the grey of a failed gradient.
        std::optional<corvane::tokens::GradientRecipe> recipe;
        try
        {
            recipe = corvane::tokens::parseGradient ("--dorvik-raised-surface", {}, 0);
        }
        catch (const std::exception&)
        {
        }
        // Both ends of the gradient line need a stop, so a recipe with fewer than two is treated
        // like a failed parse.
        if (recipe.has_value() && recipe->stops.size() >= 2)
        {
            const auto a = juce::degreesToRadians (recipe->angle);
            // Half the length of the gradient line, chosen so that the line just covers the card
            // at any angle. An angle of 0 runs from bottom to top and 90 from left to right; at
            // 180 a card 60 high gives e = 30, from y = 0 down to y = 60.
            const auto e =
                (std::abs (std::cos (a)) * card.getHeight() + std::abs (std::sin (a)) * card.getWidth()) /
                2.0f;
            const auto cx = card.getCentreX(), cy = card.getCentreY();
            juce::ColourGradient fill (recipe->stops.front().colour, cx - e * std::sin (a),
                                       cy + e * std::cos (a), recipe->stops.back().colour,
                                       cx + e * std::sin (a), cy - e * std::cos (a), false);
            // The constructor has pinned the first and last colours to 0 and 1, so stops that
            // begin or end further in still fill the card to its edges. Positions outside 0 to 1
            // are clamped.
            for (const auto& stop : recipe->stops)
                fill.addColour (juce::jlimit (0.0, 1.0, (double) stop.position), stop.colour);
            g.setGradientFill (fill);
        }
        else
        {
            g.setColour (tokenColour ("--dorvik-raised-surface"));
        }
        g.fillRoundedRectangle (card, corner);
    }
    else
    {
        g.setColour (tokenColour ("--surface"));
        g.fillRoundedRectangle (card, corner);
    }
    g.setColour (tokenColour (!selected ? "--edge" : dorvik ? "--dorvik-primary" : "--teal-light"));
    g.drawRoundedRectangle (card.reduced (0.5f), corner, 1.0f);

    // Top of a 50 pixel block centred in the row. With r = 68, c is 9: the name starts at y = 11,
    // the details at 33 and the colour dot at 15.
    const auto c = (r - 50) / 2;
    const auto colourText = pattern[ids::color].toString();
    g.setColour (colourText.isEmpty() ? tokenColour ("--teal-light") : parsePatternColour (colourText));
    g.fillEllipse (11.0f, (float) (c + 6), 12.0f, 12.0f);

    g.setColour (tokenColour (selected && theme == "dorvik" ? "--dorvik-on-primary" : "--text"));
    g.setFont (roleFont ("app-ui-font", 13.0f));
    g.drawText (pattern[ids::name].toString(), juce::Rectangle<int> (33, c + 2, w - 39, 22),
                juce::Justification::centredLeft, true);

    const auto& doc = controller.getDocument();
    const auto den = std::max (1, doc.getTimeSignatureDenominator());
    // Quarter notes in one bar: 4/4 gives 4 and 6/8 gives 3. At 96 ticks per quarter, a pattern of
    // 576 ticks in 6/8 is 576 / 96 / 3 = 2 bars. The lower limits of 1 keep a zero denominator or
    // resolution from dividing by zero.
    const auto barBeats = doc.getTimeSignatureNumerator() * 4.0 / den;
    const auto bars = (double) (juce::int64) pattern[ids::length] / std::max (1, doc.getPpq()) / barBeats;
    int parts = 0;
    for (const auto& child : pattern)
        parts += child.hasType (ids::PART) ? 1 : 0;
    g.setColour (tokenColour (!selected                ? "--muted"
                              : theme == "dorvik"      ? "--dorvik-on-primary"
                              : theme == "dorvik-dark" ? "--dorvik-ink"
                                                       : "--muted"));
    g.setFont (roleFont ("app-ui-font", 11.0f));
    g.drawText (barsText (bars) + juce::String (juce::CharPointer_UTF8 (" bars \xc2\xb7 ")) +
                    juce::String (parts) + " instruments",
                juce::Rectangle<int> (33, c + 24, w - 39, 20), juce::Justification::centredLeft, true);
}

void AppPatternRail::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (onPatternSelected)
        onPatternSelected (patternAt (row)[ids::id].toString());
}

void AppPatternRail::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (onPatternOpened)
        onPatternOpened (patternAt (row)[ids::id].toString());
}

juce::var AppPatternRail::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // A void description tells the list box not to start a drag, so only a single card can be
    // dragged.
    if (rows.size() != 1)
        return {};
    return "pattern:" + patternAt (rows[0])[ids::id].toString();
}
} // namespace mirelo
