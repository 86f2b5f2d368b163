/*
 * Computes where the rack page's controls lie, in design units, and keeps its child spots in step
 * with that. computeLayout picks the stacked or the list-and-detail form, and both finish with the
 * global strip. Knobs go into four parallel lists (centre, radius, stage, record), stage knobs
 * before global ones. buildSpots creates the spots with their indices; relayout then scales,
 * places, shows or hides them for the selected stage, so it has to follow a change of stage or
 * size.
 */
#include "instrument/pages/FxRackPage.h"

#include <cmath>

namespace corvane::plugin
{
namespace
{
using Box = juce::Rectangle<float>;

bool hasGlobalStrip (const FxRackPage::Description& d)
{
    return !d.globalKnobs.empty() || d.globalSelectorId.isNotEmpty();
}
} // namespace

// Built afresh on each call. Its knob records point into the description, so a layout must not be
// used after the description's knobs change.
FxRackPage::Layout FxRackPage::computeLayout() const
{
    Layout layout;
    for (const auto& button : description.headerButtons)
        layout.headerButtonBoxes.push_back (button.bounds);
    if (description.stacked)
        layoutStacked (layout);
    else
        layoutListDetail (layout);
    return layout;
}

// Needs at least one row, since the selected stage's record is read without a check.
void FxRackPage::layoutListDetail (Layout& layout) const
{
    const auto W = (float) description.nativeBody.getWidth();
    const auto H = (float) description.nativeBody.getHeight();
    const int stages = (int) description.rows.size();
    const float listWidth = W > 740.0f ? 218.0f : 185.0f;
    layout.rackPowerBox = { 280.0f, 10.0f, 55.0f, 27.0f };

    const bool global = hasGlobalStrip (description);
    const float reserve = global ? 110.0f : 22.0f;
    // The rows share the height left by the 58-unit top and the reserve, with 5 between them and
    // at most 54 each. For a body 494 high with a global strip, two stages give floor(326 / 2) - 5
    // = 158, cut to 54; eight give 40 - 5 = 35, which sets narrowList.
    const float rowH = std::min (std::floor ((H - 58.0f - reserve) / (float) stages) - 5.0f, 54.0f);
    layout.narrowList = rowH < 36.0f;
    for (int i = 0; i < stages; ++i)
    {
        const float y = 58.0f + (float) i * (rowH + 5.0f);
        layout.stageBoxes.push_back ({ 16.0f, y, listWidth, rowH });
        layout.powerBoxes.push_back ({ listWidth - 16.0f, y + 5.0f, 27.0f, 14.0f });
    }

    // Leaves 16 units between list and panel and 16 at the right edge of the body.
    const float panelX = listWidth + 32.0f;
    const float panelW = W - listWidth - 48.0f;
    const int s = selectedStageIndex();
    const auto& stage = description.rows[(std::size_t) s];
    const auto names = typeNames (s);
    const auto hasSubtitle = [&stage] (int j) { return stage.typeSubtitles[j].isNotEmpty(); };
    // The panel's content height. The steps of 49 and 34 are the chip heights 44 and 29 plus the
    // gap of 5, so they must change together with the chip loop below.
    float t = 64.0f;
    for (int j = 0; j < names.size(); ++j)
        t += hasSubtitle (j) ? 49.0f : 34.0f;
    // Without chips the height is fixed at 190, matching the lowest allowed knob centre line of
    // 186.
    if (stage.knobs.empty())
        t += 12.0f;
    else if (!names.isEmpty())
        t += 105.0f;
    else
        t = 190.0f;
    if (description.preview)
        t += 76.0f;
    // Keeps the panel clear of the strip. In a body 494 high with a strip, three subtitled chips,
    // knobs and a preview need 64 + 147 + 105 + 76 = 392; the bottom at 450 is cut to 384, leaving
    // a height of 326.
    const float limit = global ? H - 110.0f : H - 16.0f;
    layout.detailPanel = { panelX, 58.0f, panelW, std::min (t + 58.0f, limit) - 58.0f };

    float y = 122.0f;
    for (int j = 0; j < names.size(); ++j)
    {
        const float h = hasSubtitle (j) ? 44.0f : 29.0f;
        layout.chipBoxes.push_back ({ panelX + 14.0f, y, panelW - 28.0f, h });
        y += h + 5.0f;
    }

    const int k = (int) stage.knobs.size();
    for (int j = 0; j < k; ++j)
    {
        // Each knob sits in the middle of one of k equal columns: with a panel 566 wide and two
        // knobs, 141 and 424 from its left edge. The row follows the chips but starts no higher
        // than 186.
        layout.knobCentres.push_back (
            { panelX + std::floor (((float) j + 0.5f) * panelW / (float) k), std::max (186.0f, y + 43.0f) });
        layout.knobRadii.push_back (21.0f);
        layout.knobStage.push_back (s);
        layout.knobRecords.push_back (&stage.knobs[(std::size_t) j]);
    }
    // Set to the number of stage knobs, as layoutGlobalStrip appends the global ones from this
    // index on.
    layout.firstGlobalKnob = k;
    if (description.preview)
        layout.previewBox = { panelX + 17.0f, layout.detailPanel.getBottom() - 70.0f, panelW - 34.0f, 58.0f };
    layoutGlobalStrip (layout);
}

void FxRackPage::layoutStacked (Layout& layout) const
{
    const auto W = (float) description.nativeBody.getWidth();
    const float rowHeight = description.rowHeight;
    layout.rackPowerBox = { 280.0f, 8.0f, 55.0f, 26.0f };
    for (int i = 0; i < (int) description.rows.size(); ++i)
    {
        const auto& stage = description.rows[(std::size_t) i];
        const float top = 47.0f + (float) i * rowHeight;
        layout.stageBoxes.push_back ({ 16.0f, top, W - 32.0f, rowHeight - 7.0f });
        layout.powerBoxes.push_back ({ 30.0f, top + 39.0f, 54.0f, 25.0f });
        const int k = (int) stage.knobs.size();
        const bool withSelector = stage.selectorId.isNotEmpty();
        // A row without a selector still adds an empty box, so the list stays indexed by row.
        layout.selectorBoxes.push_back (withSelector ? Box (112.0f, top + 37.0f, 190.0f, 26.0f) : Box());
        // The max avoids a division by zero for a row without knobs.
        const float spacing = (W - 150.0f) / (float) std::max (k, 1);
        for (int j = 0; j < k; ++j)
        {
            // Beside a selector, which ends at 302, knobs start at 425 in steps of 140; otherwise
            // they spread evenly over the row.
            if (withSelector)
                layout.knobCentres.push_back ({ 425.0f + 140.0f * (float) j, top + 49.0f });
            else
                layout.knobCentres.push_back (
                    { 145.0f + std::floor (((float) j + 0.5f) * spacing), top + 46.0f });
            layout.knobRadii.push_back (withSelector ? 19.0f : 17.0f);
            layout.knobStage.push_back (i);
            layout.knobRecords.push_back (&stage.knobs[(std::size_t) j]);
        }
    }
    // Knobs of all rows are numbered in one run, so global knobs start after their total.
    layout.firstGlobalKnob = (int) layout.knobRecords.size();
    layoutGlobalStrip (layout);
}

void FxRackPage::layoutGlobalStrip (Layout& layout) const
{
    const auto H = (float) description.nativeBody.getHeight();
    layout.globalTop = H - 98.0f;
    if (description.globalSelectorId.isNotEmpty())
        layout.globalSelectorBox = { 16.0f, layout.globalTop + 47.0f, 174.0f, 28.0f };
    for (int j = 0; j < (int) description.globalKnobs.size(); ++j)
    {
        layout.knobCentres.push_back ({ 256.0f + 140.0f * (float) j, layout.globalTop + 45.0f });
        layout.knobRadii.push_back (19.0f);
        // Stage -1 marks a knob that belongs to no row.
        layout.knobStage.push_back (-1);
        layout.knobRecords.push_back (&description.globalKnobs[(std::size_t) j]);
    }
}

juce::Rectangle<float> FxRackPage::spotBounds (const Spot& spot, const Layout& layout) const
{
    // An index without a box gives an empty rectangle instead of reading past the list.
    const auto at = [] (const std::vector<Box>& boxes, int i)
    { return juce::isPositiveAndBelow (i, (int) boxes.size()) ? boxes[(std::size_t) i] : Box(); };
    switch (spot.kind)
    {
        // A negative index means the rack's own switch; the selector case uses the same convention
        // for the global selector.
        case power:
            if (spot.index < 0)
                return layout.rackPowerBox;
            return description.stacked ? at (layout.powerBoxes, spot.index)
                                       : at (layout.powerBoxes, spot.index).expanded (3.0f);
        case stageRow:
        {
            // Gives up 40 units on the right so the row and its switch do not overlap: with a list
            // 218 wide the row ends at 194, and the widened switch starts at 199.
            auto box = at (layout.stageBoxes, spot.index);
            if (description.rows[(std::size_t) spot.index].powerId.isNotEmpty())
                box.setWidth (std::max (0.0f, box.getWidth() - 40.0f));
            return box;
        }
        case typeChip:
            return at (layout.chipBoxes, spot.index);
        case selector:
            return spot.index < 0 ? layout.globalSelectorBox : at (layout.selectorBoxes, spot.index);
        case headerButton:
            return at (layout.headerButtonBoxes, spot.index);
        case knob:
        {
            // A knob spot's index is not a position in the layout's lists; it has to be mapped,
            // and a negative result means no such knob at present.
            const int entry = knobEntryForSpot (spot.index, layout);
            if (entry < 0)
                return {};
            const auto side = 2.0f * (layout.knobRadii[(std::size_t) entry] + 5.0f);
            return Box (side, side).withCentre (layout.knobCentres[(std::size_t) entry]);
        }
        default:
            return {};
    }
}

void FxRackPage::addSpot (int kind, int index)
{
    auto& spot = *spots.emplace_back (std::make_unique<Spot> (*this, kind, index));
    // The count after insertion starts at 1, as JUCE takes 0 for no explicit order. The order of
    // addSpot calls is thus the keyboard order.
    spot.setExplicitFocusOrder ((int) spots.size());
    addAndMakeVisible (spot);
}

// In the list form, chip and knob spots are made for the largest stage, so selecting another stage
// needs no new spots. With stages of 2 and 4 knobs, spots 0 to 3 serve the stages and the first
// global knob is 4.
void FxRackPage::buildSpots()
{
    if (description.rackPowerId.isNotEmpty())
        addSpot (power, -1);
    for (int b = 0; b < (int) description.headerButtons.size(); ++b)
        addSpot (headerButton, b);
    const int stages = (int) description.rows.size();
    int stageKnobSpots = 0;
    if (!description.stacked)
    {
        int chips = 0;
        for (int i = 0; i < stages; ++i)
        {
            const auto& stage = description.rows[(std::size_t) i];
            addSpot (stageRow, i);
            if (stage.powerId.isNotEmpty())
                addSpot (power, i);
            // A type that is not a choice parameter adds no chips.
            if (const auto* attachment = attachmentFor (stage.typeId))
                if (const auto* choice =
                        dynamic_cast<const juce::AudioParameterChoice*> (&attachment->getParameter()))
                    chips = std::max (chips, choice->choices.size());
            maxStageKnobs = std::max (maxStageKnobs, (int) stage.knobs.size());
        }
        for (int j = 0; j < chips; ++j)
            addSpot (typeChip, j);
        for (int j = 0; j < maxStageKnobs; ++j)
            addSpot (knob, j);
        stageKnobSpots = maxStageKnobs;
    }
    else
        for (int i = 0; i < stages; ++i)
        {
            const auto& stage = description.rows[(std::size_t) i];
            if (stage.powerId.isNotEmpty())
                addSpot (power, i);
            if (stage.selectorId.isNotEmpty())
                addSpot (selector, i);
            // The number runs on across the rows: rows with 2 and 3 knobs take 0 to 4, the same
            // order layoutStacked records them in.
            for (std::size_t j = 0; j < stage.knobs.size(); ++j)
                addSpot (knob, stageKnobSpots++);
        }
    if (description.globalSelectorId.isNotEmpty())
        addSpot (selector, -1);
    for (int j = 0; j < (int) description.globalKnobs.size(); ++j)
        addSpot (knob, stageKnobSpots + j);
}

void FxRackPage::relayout()
{
    const auto layout = computeLayout();
    const auto factor = scale();
    // Notes which stage these bounds were computed for.
    lastStage = selectedStageIndex();
    for (auto& spot : spots)
    {
        // Just chips and stage-dependent knobs can be missing; a hidden spot keeps its old bounds
        // until it is shown again.
        bool visible = true;
        if (spot->kind == typeChip)
            visible = spot->index < (int) layout.chipBoxes.size();
        else if (spot->kind == knob)
            visible = knobEntryForSpot (spot->index, layout) >= 0;
        spot->setVisible (visible);
        if (visible)
            spot->setBounds ((spotBounds (*spot, layout) * factor).getSmallestIntegerContainer());
    }
}

void FxRackPage::resized()
{
    relayout();
}
} // namespace corvane::plugin
