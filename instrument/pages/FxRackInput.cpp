/*
 * Turns mouse events on the rack page into parameter changes, stage selection and menus. Event
 * positions are divided by the scale, so hits are tested in the design units of computeLayout.
 * clickAt carries out a click on a switch, button, row, chip or selector itself and returns an
 * index just for a knob, which mouseDown then turns into a drag. dragId links mouseDown, mouseDrag
 * and mouseUp: while it is empty, the last two change nothing.
 */
#include "instrument/pages/FxRackPage.h"

#include "instrument/pages/ParameterAccess.h"

namespace corvane::plugin
{
namespace
{
// The reach is a disc 6 units larger than the knob: radius 21 accepts points up to 27 from the
// centre.
bool withinKnob (const FxRackPage::Layout& layout, std::size_t entry, juce::Point<float> point)
{
    return point.getDistanceFrom (layout.knobCentres[entry]) <= layout.knobRadii[entry] + 6.0f;
}
} // namespace

int FxRackPage::clickAt (juce::Point<float> point)
{
    const auto layout = computeLayout();
    // Knobs come first, so where a knob's reach overlaps another control the knob gets the click.
    for (std::size_t e = 0; e < layout.knobRecords.size(); ++e)
        if (withinKnob (layout, e, point))
            return (int) e;

    // The layout places this box even without a rack switch, so the id must be checked too.
    if (description.rackPowerId.isNotEmpty() && layout.rackPowerBox.contains (point))
    {
        togglePower (description.rackPowerId);
        return -1;
    }
    for (int b = 0; b < (int) layout.headerButtonBoxes.size(); ++b)
        if (layout.headerButtonBoxes[(std::size_t) b].contains (point))
        {
            pressHeaderButton (b, layout);
            return -1;
        }

    for (int i = 0; i < (int) description.rows.size(); ++i)
    {
        const auto& stage = description.rows[(std::size_t) i];
        const auto powerBox = layout.powerBoxes[(std::size_t) i];
        // A stacked row reacts just on its switch and selector; elsewhere the search goes on. In
        // the list form a hit anywhere in the row ends it.
        if (description.stacked)
        {
            if (stage.powerId.isNotEmpty() && powerBox.contains (point))
            {
                togglePower (stage.powerId);
                return -1;
            }
            if (stage.selectorId.isNotEmpty() && layout.selectorBoxes[(std::size_t) i].contains (point))
            {
                showSelector (stage.selectorId, layout.selectorBoxes[(std::size_t) i]);
                return -1;
            }
        }
        else if (layout.stageBoxes[(std::size_t) i].contains (point))
        {
            // The pill takes clicks a little beyond its edge, so a small switch is easy to hit.
            if (stage.powerId.isNotEmpty() && powerBox.expanded (4.0f).contains (point))
                togglePower (stage.powerId);
            else
                selectStage (i);
            return -1;
        }
    }
    // Chips belong to the selected stage, and a chip's position is its choice index: the third
    // chip sets choice 2.
    if (!description.stacked)
        for (int j = 0; j < (int) layout.chipBoxes.size(); ++j)
            if (layout.chipBoxes[(std::size_t) j].contains (point))
            {
                setChoice (description.rows[(std::size_t) selectedStageIndex()].typeId, j);
                return -1;
            }

    if (description.globalSelectorId.isNotEmpty() && layout.globalSelectorBox.contains (point))
        showSelector (description.globalSelectorId, layout.globalSelectorBox);
    return -1;
}

void FxRackPage::mouseDown (const juce::MouseEvent& event)
{
    // Cleared first, so a press that misses the knobs cannot continue an earlier drag.
    dragId.clear();
    // Computed before clickAt, which may select another stage. The entry still fits this layout,
    // because clickAt changes nothing when it returns a knob.
    const auto layout = computeLayout();
    const int entry = clickAt (event.position / scale());
    if (entry < 0)
        return;
    const auto& id = layout.knobRecords[(std::size_t) entry]->id;
    auto* attachment = attachmentFor (id);
    if (attachment == nullptr)
        return;
    // The new undo transaction keeps this drag apart from earlier edits. The gesture opened last
    // stays open until mouseUp.
    dragId = id;
    dragStart = normalisedOf (id);
    if (auto* undo = attachment->getUndoManager())
        undo->beginNewTransaction();
    attachment->getParameter().beginChangeGesture();
}

void FxRackPage::mouseDrag (const juce::MouseEvent& event)
{
    auto* attachment = dragId.isNotEmpty() ? attachmentFor (dragId) : nullptr;
    if (attachment == nullptr)
        return;
    // 200 design units cover the whole range, upwards increasing.
    const auto distance = event.position.y - event.mouseDownPosition.y;
    // Counted from the press point, not the last event, so steps do not add up rounding. At scale
    // 1, moving up 50 pixels from 0.5 gives 0.5 + 50 / 200 = 0.75; at scale 2 that takes 100
    // pixels.
    const auto value = juce::jlimit (0.0f, 1.0f, dragStart - distance / (scale() * 200.0f));
    setParameterIfChanged (*attachment, attachment->getParameter().convertFrom0to1 (value));
}

void FxRackPage::mouseUp (const juce::MouseEvent&)
{
    // Closes the gesture mouseDown opened; an empty dragId means there is none to close.
    if (auto* attachment = dragId.isNotEmpty() ? attachmentFor (dragId) : nullptr)
        attachment->getParameter().endChangeGesture();
    dragId.clear();
}

void FxRackPage::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto point = event.position / scale();
    const auto layout = computeLayout();
    for (std::size_t e = 0; e < layout.knobRecords.size(); ++e)
        if (withinKnob (layout, e, point))
            if (auto* attachment = attachmentFor (layout.knobRecords[e]->id))
            {
                // The default is normalised and is converted to a plain value first. JUCE calls
                // this after the second release, so the drag's gesture is already closed.
                auto& parameter = attachment->getParameter();
                setParameterWithGesture (*attachment,
                                         parameter.convertFrom0to1 (parameter.getDefaultValue()));
            }
}

void FxRackPage::pressHeaderButton (int button, const Layout& layout)
{
    const auto& header = description.headerButtons[(std::size_t) button];
    if (header.action)
    {
        const auto area =
            (layout.headerButtonBoxes[(std::size_t) button] * scale()).getSmallestIntegerContainer();
        // The action receives the page and may cause its deletion; the safe pointer then turns
        // null and the refresh is skipped.
        juce::Component::SafePointer<FxRackPage> page (this);
        header.action (*this, localAreaToGlobal (area));
        if (page == nullptr)
            return;
    }
    refreshTitles();
    repaint();
}

MenuWithAnswer FxRackPage::selectorMenu (const juce::String& id)
{
    MenuWithAnswer result;
    const auto* attachment = attachmentFor (id);
    if (const auto* choice = attachment != nullptr ? dynamic_cast<const juce::AudioParameterChoice*> (
                                                         &attachment->getParameter())
                                                   : nullptr)
    {
        // Menu ids start at 1 because JUCE reports 0 for a dismissed menu: choice 0 is item 1, and
        // the answer subtracts 1 again. A parameter that is not a choice leaves the menu empty.
        const int current = juce::roundToInt (valueOf (id));
        for (int i = 0; i < choice->choices.size(); ++i)
            result.menu.addItem (i + 1, choice->choices[i], true, i == current);
    }
    // The answer may come after the page has gone, so it holds a safe pointer and its own copy of
    // the id.
    result.answer = [page = juce::Component::SafePointer<FxRackPage> (this), id] (int item)
    {
        if (page != nullptr && item > 0)
            page->setChoice (id, item - 1);
    };
    return result;
}

void FxRackPage::showSelector (const juce::String& id, juce::Rectangle<float> box)
{
    auto shown = selectorMenu (id);
    const auto area = localAreaToGlobal ((box * scale()).getSmallestIntegerContainer());
    // Placed on the box itself and at least as wide, as a combo box opens its list.
    shown.menu.setLookAndFeel (&getLookAndFeel());
    // Returns before the user picks, so the answer is moved into the callback; the local object it
    // came from ends with this method.
    shown.menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea (area).withMinimumWidth (area.getWidth()),
        [answer = std::move (shown.answer)] (int item) { answer (item); });
}
} // namespace corvane::plugin
