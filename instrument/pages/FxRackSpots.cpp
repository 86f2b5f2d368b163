/*
 * Puts the rack's elements within reach of the keyboard and of screen readers through spots, child
 * components identified by a kind and an index. A spot stores no parameter value: its state and
 * actions are worked out from the page's description, layout and selected stage when asked for.
 * Key presses and accessibility presses meet in activate, which hands the edit to the page, while
 * knob values go through nudgeKnob and setKnobNormalised. A spot's title is the one stored text,
 * so refreshTitles has to run after values or the selection change.
 */
#include "instrument/pages/FxRackPage.h"

namespace corvane::plugin
{
namespace
{
// Stage rows and type chips fall to the default together with header buttons, so their selection
// is reported through the state in Handler and not through the role.
juce::AccessibilityRole roleOf (int kind)
{
    switch (kind)
    {
        case FxRackPage::power:
            return juce::AccessibilityRole::toggleButton;
        case FxRackPage::selector:
            return juce::AccessibilityRole::comboBox;
        case FxRackPage::knob:
            return juce::AccessibilityRole::slider;
        default:
            return juce::AccessibilityRole::button;
    }
}
} // namespace

bool FxRackPage::isSpotActive (const Spot& spot) const
{
    const int selected = selectedStageIndex();
    switch (spot.kind)
    {
        case power:
            // A negative index stands for the switch of the whole rack; from 0 up it is a stage.
            return isOn (spot.index < 0 ? description.rackPowerId
                                        : description.rows[(std::size_t) spot.index].powerId);
        case stageRow:
            return spot.index == selected;
        case typeChip:
        {
            // A chip spot carries no stage of its own: chip 2 is the third type of whichever stage
            // is selected. A stage without a type parameter has no active chip.
            const auto& typeId = description.rows[(std::size_t) selected].typeId;
            return typeId.isNotEmpty() && spot.index == juce::roundToInt (valueOf (typeId));
        }
        default:
            return false;
    }
}

juce::String FxRackPage::spotTitle (const Spot& spot) const
{
    const auto onOff = [this] (const juce::String& id) { return juce::String (isOn (id) ? "on" : "off"); };
    const int selected = selectedStageIndex();
    switch (spot.kind)
    {
        case power:
            if (spot.index < 0)
                return "Effects power, " + onOff (description.rackPowerId);
            return description.rows[(std::size_t) spot.index].label + " switch, " +
                   onOff (description.rows[(std::size_t) spot.index].powerId);
        case stageRow:
        {
            const auto& stage = description.rows[(std::size_t) spot.index];
            juce::StringArray parts { stage.label + " stage" };
            if (stage.powerId.isNotEmpty())
                parts.add (onOff (stage.powerId));
            // A stage with several knobs and neither a type nor a summary of its own adds nothing
            // here, as the switch has already been named.
            if (stage.typeId.isNotEmpty())
                parts.add (typeDisplayName (spot.index));
            else if (stage.summary || stage.knobs.size() == 1)
                parts.add (stageSummary (spot.index));
            if (spot.index == selected)
                parts.add ("selected");
            return parts.joinIntoString (", ");
        }
        case typeChip:
        {
            const auto& stage = description.rows[(std::size_t) selected];
            const auto names = typeNames (selected);
            // There can be more chip spots than the selected stage has types; a spare one gets an
            // empty title.
            if (spot.index >= names.size())
                return {};
            const auto caption = stage.typeLabel.isNotEmpty() ? stage.typeLabel
                                 : stage.typeId.isNotEmpty()  ? juce::String ("Type")
                                                              : juce::String();
            auto title = stage.label + " " + caption.toLowerCase() + " " + names[spot.index];
            if (stage.typeSubtitles[spot.index].isNotEmpty())
                title << ": " << stage.typeSubtitles[spot.index];
            if (spot.index == juce::roundToInt (valueOf (stage.typeId)))
                title << ", selected";
            return title;
        }
        case selector:
        {
            if (spot.index < 0)
                return description.globalSelectorLabel + ", " + choiceText (description.globalSelectorId);
            const auto& stage = description.rows[(std::size_t) spot.index];
            return stage.label + " " + stage.selectorLabel.toLowerCase() + ", " +
                   choiceText (stage.selectorId);
        }
        case headerButton:
        {
            const auto& button = description.headerButtons[(std::size_t) spot.index];
            return button.label + (button.text ? ", " + button.text() : juce::String());
        }
        case knob:
        {
            const auto layout = computeLayout();
            // The spot's index is mapped to an entry of the current layout. A negative result
            // means the spot has no knob now, as with spot 1 on a stage that has a single knob.
            const int entry = knobEntryForSpot (spot.index, layout);
            if (entry < 0)
                return {};
            const auto& k = *layout.knobRecords[(std::size_t) entry];
            const int stageIndex = layout.knobStage[(std::size_t) entry];
            auto name = k.label;
            // "Sustain" on the stage Comp becomes "Comp sustain", while a knob named like its
            // stage is not announced twice. A negative stage index marks a knob outside the
            // stages, which keeps its label alone.
            if (stageIndex >= 0 && description.rows[(std::size_t) stageIndex].label != k.label)
                name = description.rows[(std::size_t) stageIndex].label + " " + k.label.toLowerCase();
            return name + ", " + valueText (k);
        }
        default:
            return {};
    }
}

void FxRackPage::refreshTitles()
{
    for (auto& spot : spots)
    {
        const auto title = spotTitle (*spot);
        // Skipping equal titles keeps a repeated refresh from sending screen readers events about
        // nothing.
        if (title == spot->getTitle())
            continue;
        spot->setTitle (title);
        // Asking JUCE for the handler would create it, so handlerMade keeps a refresh from
        // building handlers nobody has requested. The result can still be null, for instance while
        // the component has no window.
        if (spot->handlerMade)
            if (auto* handler = spot->getAccessibilityHandler())
                handler->notifyAccessibilityEvent (juce::AccessibilityEvent::titleChanged);
    }
}

FxRackPage::Spot::Spot (FxRackPage& owner, int spotKind, int spotIndex)
    : page (owner)
    , kind (spotKind)
    , index (spotIndex)
{
    // The spot lies over its element, so clicks must fall through to the page, which does the hit
    // testing.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (true);
}

void FxRackPage::Spot::paint (juce::Graphics& g)
{
    if (!hasKeyboardFocus (false))
        return;
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (rackColours()[5]);
    // A 2-pixel stroke centred one pixel inside the bounds is not cut off at the edge. The lower
    // limit of 0 covers a spot less than 2 pixels wide or high.
    g.drawRoundedRectangle (bounds.getX() + 1.0f, bounds.getY() + 1.0f,
                            std::max (0.0f, bounds.getWidth() - 2.0f),
                            std::max (0.0f, bounds.getHeight() - 2.0f), 4.0f, 2.0f);
}

bool FxRackPage::Spot::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
    {
        // The key is consumed on a knob too, although activate does nothing there.
        activate();
        return true;
    }
    if (kind != knob)
        return false;
    // Steps are fractions of the normalised range: on a parameter from 0 to 100, page up adds 10
    // and an arrow key adds 1.
    const std::pair<int, float> steps[] = {
        { juce::KeyPress::pageUpKey, 0.1f }, { juce::KeyPress::pageDownKey, -0.1f },
        { juce::KeyPress::upKey, 0.01f },    { juce::KeyPress::rightKey, 0.01f },
        { juce::KeyPress::leftKey, -0.01f }, { juce::KeyPress::downKey, -0.01f }
    };
    for (const auto& [stepKey, step] : steps)
        if (code == stepKey)
        {
            page.nudgeKnob (index, step);
            return true;
        }
    if (code == juce::KeyPress::homeKey)
    {
        // Home restores the parameter's default. It counts as handled even when the spot has no
        // knob on the selected stage.
        if (const auto* k = page.knobForSpot (index))
            if (const auto* attachment = page.attachmentFor (k->id))
                page.setKnobNormalised (index, attachment->getParameter().getDefaultValue());
        return true;
    }
    return false;
}

void FxRackPage::Spot::focusGained (FocusChangeType)
{
    // The ring depends on the focus state alone, so both focus changes have to repaint.
    repaint();
}

void FxRackPage::Spot::focusLost (FocusChangeType)
{
    repaint();
}

void FxRackPage::Spot::activate()
{
    const auto layout = page.computeLayout();
    const auto& d = page.description;
    switch (kind)
    {
        case power:
            page.togglePower (index < 0 ? d.rackPowerId : d.rows[(std::size_t) index].powerId);
            break;
        case stageRow:
            page.selectStage (index);
            break;
        case typeChip:
            // Only as many chips as the layout shows can be chosen, so a hidden chip spot never
            // sets a type the selected stage lacks.
            if (index < (int) layout.chipBoxes.size())
                page.setChoice (d.rows[(std::size_t) page.selectedStageIndex()].typeId, index);
            break;
        case selector:
            if (index < 0)
                page.showSelector (d.globalSelectorId, layout.globalSelectorBox);
            else
                page.showSelector (d.rows[(std::size_t) index].selectorId,
                                   layout.selectorBoxes[(std::size_t) index]);
            break;
        case headerButton:
            page.pressHeaderButton (index, layout);
            break;
        default:
            break;
    }
}

// Looks the knob up on each call, because the same spot stands for another knob once another stage
// is selected. With no knob it reports 0 and an empty text.
class FxRackPage::Spot::Value : public juce::AccessibilityValueInterface
{
public:
    explicit Value (Spot& s)
        : spot (s)
    {
    }

    bool isReadOnly() const override { return false; }

    double getCurrentValue() const override
    {
        const auto* k = spot.page.knobForSpot (spot.index);
        return k != nullptr ? spot.page.normalisedOf (k->id) : 0.0;
    }

    juce::String getCurrentValueAsString() const override
    {
        const auto* k = spot.page.knobForSpot (spot.index);
        return k != nullptr ? spot.page.valueText (*k) : juce::String();
    }

    void setValue (double value) override { spot.page.setKnobNormalised (spot.index, (float) value); }
    // The text is read as a normalised number, not in the units shown: "0.75" means three quarters
    // of the range.
    void setValueAsString (const juce::String& text) override { setValue (text.getDoubleValue()); }
    AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, 0.01 }; }

private:
    Spot& spot;
};

class FxRackPage::Spot::Handler : public juce::AccessibilityHandler
{
public:
    // Only knobs get a value interface. The press action keeps a reference to the spot, which
    // relies on the spot outliving its handler, as it does when the component owns it.
    explicit Handler (Spot& s)
        : juce::AccessibilityHandler (
              s, roleOf (s.kind),
              juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                      [&s] { s.activate(); }),
              s.kind == knob ? Interfaces { std::make_unique<Value> (s) } : Interfaces {})
        , spot (s)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        // Worked out at each query, so the state follows the parameters without waiting for
        // refreshTitles.
        auto current = juce::AccessibilityHandler::getCurrentState();
        if (spot.kind == power)
        {
            current = current.withCheckable();
            if (spot.page.isSpotActive (spot))
                current = current.withChecked();
        }
        else if (spot.kind == stageRow || spot.kind == typeChip)
        {
            current = current.withSelectable();
            if (spot.page.isSpotActive (spot))
                current = current.withSelected();
        }
        return current;
    }

private:
    Spot& spot;
};

std::unique_ptr<juce::AccessibilityHandler> FxRackPage::Spot::createAccessibilityHandler()
{
    handlerMade = true;
    return std::make_unique<Handler> (*this);
}
} // namespace corvane::plugin
