/*
 * Builds a rack page from a Description and keeps it in step with the processor's parameters. The
 * constructor checks the description, binds each id it names to one attachment and then builds the
 * spots; a fault throws before the page exists. Reads go through attachmentFor, so an id that was
 * left empty reads as 0 or an empty text. Writes go through setParameterWithGesture, and changes
 * reported by the attachments arrive in parameterChanged, which lays out again when the selected
 * stage has moved.
 */
#include "instrument/pages/FxRackPage.h"

#include "instrument/pages/ParameterAccess.h"

#include <stdexcept>

namespace corvane::plugin
{
namespace
{
// Being noreturn, it lets callers use a pointer right after the check that refused null.
[[noreturn]] void refuse (const juce::String& message)
{
    throw std::invalid_argument (("FxRack: " + message).toStdString());
}

juce::AudioParameterChoice* asChoice (juce::RangedAudioParameter* parameter)
{
    return dynamic_cast<juce::AudioParameterChoice*> (parameter);
}
} // namespace

// Fills the common fields; title, selector, subtitles and the callbacks stay empty for the caller
// to set on the result.
FxRackPage::Stage FxRackPage::makeStage (const juce::String& label, const juce::String& powerId,
                                         const juce::String& typeLabel, std::vector<Knob> knobs,
                                         const juce::String& typeId)
{
    Stage stage;
    stage.label = label;
    stage.powerId = powerId;
    stage.typeLabel = typeLabel;
    stage.knobs = std::move (knobs);
    stage.typeId = typeId;
    return stage;
}

// Runs in the initialiser list, so later code may divide by the body's width and count on at least
// one row.
FxRackPage::Description FxRackPage::checked (Description description)
{
    if (description.nativeBody.getWidth() <= 0 || description.nativeBody.getHeight() <= 0)
        refuse ("nativeBody is empty");
    if (description.rows.empty())
        refuse ("no rows");
    return description;
}

FxRackPage::FxRackPage (juce::AudioProcessorValueTreeState& parameterState, Description toShow)
    : state (parameterState)
    , description (checked (std::move (toShow)))
{
    // With 4 rows an initialStage of 9 becomes 3.
    localStage = juce::jlimit (0, (int) description.rows.size() - 1, description.initialStage);

    bind (description.rackPowerId, false);
    bind (description.stageParamId, true);
    const auto bindKnobs = [this] (const std::vector<Knob>& knobs)
    {
        for (const auto& k : knobs)
        {
            // bind passes over empty ids as unused options, so a knob lacking one has to be caught
            // here.
            if (k.id.isEmpty())
                refuse ("a knob without an id");
            bind (k.id, false);
        }
    };
    for (const auto& stage : description.rows)
    {
        bind (stage.powerId, false);
        bind (stage.typeId, true);
        bind (stage.selectorId, true);
        bindKnobs (stage.knobs);
    }
    bind (description.globalSelectorId, true);
    bindKnobs (description.globalKnobs);

    setOpaque (false);
    setWantsKeyboardFocus (false);
    // The page takes no focus itself; keyboard traversal moves among the spots inside it.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setTitle (description.title);
    // These steps come after the binding because an unbound id reads as 0, which would select the
    // wrong stage.
    buildSpots();
    relayout();
    refreshTitles();
}

FxRackPage::~FxRackPage()
{
    // A page closed in the middle of a drag must not leave the host's gesture open.
    if (auto* dragged = dragId.isNotEmpty() ? attachmentFor (dragId) : nullptr)
        dragged->getParameter().endChangeGesture();
    // The spots read the attachments while they go.
    for (auto& spot : spots)
        removeChildComponent (spot.get());
    spots.clear();
    attachments.clear();
}

// An empty id means the element is absent. An id used twice shares the first attachment, so one
// change gives one callback.
void FxRackPage::bind (const juce::String& id, bool mustBeChoice)
{
    if (id.isEmpty() || attachments.count (id) != 0)
        return;
    auto* parameter = state.getParameter (id);
    if (parameter == nullptr)
        refuse ("no parameter " + id);
    if (mustBeChoice && asChoice (parameter) == nullptr)
        refuse (id + " is not a choice");
    attachments[id] = std::make_unique<kit::PolledParameterAttachment> (
        *parameter, [this] (float) { parameterChanged(); }, state.undoManager);
}

void FxRackPage::parameterChanged()
{
    if (selectedStageIndex() != lastStage)
        relayout();
    repaint();
    refreshTitles();
}

kit::PolledParameterAttachment* FxRackPage::attachmentFor (const juce::String& id) const
{
    const auto found = attachments.find (id);
    return found == attachments.end() ? nullptr : found->second.get();
}

// The attachment check comes first so that parameterValue is asked for bound ids alone.
float FxRackPage::valueOf (const juce::String& id) const
{
    return attachmentFor (id) != nullptr ? parameterValue (state, id) : 0.0f;
}

float FxRackPage::normalisedOf (const juce::String& id) const
{
    const auto* attachment = attachmentFor (id);
    return attachment != nullptr ? attachment->getParameter().getValue() : 0.0f;
}

// An unbound id reads as off, so callers test for an empty power id first where a missing switch
// should count as on.
bool FxRackPage::isOn (const juce::String& id) const
{
    return valueOf (id) > 0.5f;
}

// The height plays no part: a body 600 wide shown at 900 pixels gives 1.5.
float FxRackPage::scale() const
{
    if (getWidth() < 1)
        return 1.0f;
    return (float) getWidth() / (float) description.nativeBody.getWidth();
}

// A stage parameter, when named, is the one source of the selection and localStage is ignored. The
// clamp covers a parameter with more choices than rows: choice 5 on 4 rows selects row 3.
int FxRackPage::selectedStageIndex() const
{
    if (description.stageParamId.isEmpty())
        return localStage;
    return juce::jlimit (0, (int) description.rows.size() - 1,
                         juce::roundToInt (valueOf (description.stageParamId)));
}

// A stacked page shows its rows together and has no selection. Choosing the current stage returns
// early, so the host sees no empty gesture.
void FxRackPage::selectStage (int stage)
{
    if (description.stacked || stage < 0 || stage >= (int) description.rows.size() ||
        stage == selectedStageIndex())
        return;
    if (description.stageParamId.isNotEmpty())
        setChoice (description.stageParamId, stage);
    else
        localStage = stage;
    relayout();
    refreshTitles();
    repaint();
}

void FxRackPage::setChoice (const juce::String& id, int index)
{
    auto* attachment = attachmentFor (id);
    if (attachment == nullptr)
        return;
    setParameterWithGesture (*attachment, (float) index);
    // The id may be the stage parameter itself, in which case other knobs and chips are now
    // showing.
    if (selectedStageIndex() != lastStage)
        relayout();
    refreshTitles();
    repaint();
}

void FxRackPage::togglePower (const juce::String& id)
{
    auto* attachment = attachmentFor (id);
    if (attachment == nullptr)
        return;
    setParameterWithGesture (*attachment, isOn (id) ? 0.0f : 1.0f);
    refreshTitles();
}

// In the list view the first maxStageKnobs spots belong to the selected stage and later ones to
// the global strip, so a global knob keeps its spot when the stage changes. With maxStageKnobs 6
// and a stage of 4 knobs, spot 3 gives entry 3, spot 5 gives -1 and spot 6 gives entry 4, the
// first global knob.
int FxRackPage::knobEntryForSpot (int index, const Layout& layout) const
{
    const int entries = (int) layout.knobRecords.size();
    if (index < 0)
        return -1;
    if (description.stacked)
        return index < entries ? index : -1;
    if (index < maxStageKnobs)
        return index < layout.firstGlobalKnob ? index : -1;
    const int entry = layout.firstGlobalKnob + index - maxStageKnobs;
    return entry < entries ? entry : -1;
}

const FxRackPage::Knob* FxRackPage::knobForSpot (int index) const
{
    const auto layout = computeLayout();
    const int entry = knobEntryForSpot (index, layout);
    // The layout dies here, but what is returned is the pointer it held, not a reference into its
    // vector.
    return entry < 0 ? nullptr : layout.knobRecords[(std::size_t) entry];
}

void FxRackPage::setKnobNormalised (int index, float value)
{
    const auto* k = knobForSpot (index);
    auto* attachment = k != nullptr ? attachmentFor (k->id) : nullptr;
    if (attachment == nullptr)
        return;
    // The setter takes a real value, hence the conversion from the clamped 0 to 1 range.
    setParameterWithGesture (*attachment,
                             attachment->getParameter().convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value)));
    refreshTitles();
}

// The sum may leave the range; 0.98 plus 0.05 is clamped to 1 by setKnobNormalised.
void FxRackPage::nudgeKnob (int index, float step)
{
    const auto* k = knobForSpot (index);
    setKnobNormalised (index, (k != nullptr ? normalisedOf (k->id) : 0.0f) + step);
}

juce::StringArray FxRackPage::typeNames (int stageIndex) const
{
    const auto& stage = description.rows[(std::size_t) stageIndex];
    const auto* attachment = attachmentFor (stage.typeId);
    const auto* choice = attachment != nullptr ? asChoice (&attachment->getParameter()) : nullptr;
    if (choice == nullptr)
        return {};
    if (!stage.typeNames)
        return choice->choices;
    auto names = stage.typeNames();
    // Names beyond the parameter's choices are cut: 5 names for 3 choices leave 3. A shorter list
    // stays short, and typeDisplayName then falls back to the choice's own text.
    names.removeRange (choice->choices.size(), names.size());
    return names;
}

juce::String FxRackPage::typeDisplayName (int stageIndex) const
{
    const auto& stage = description.rows[(std::size_t) stageIndex];
    const auto names = typeNames (stageIndex);
    const int position = juce::roundToInt (valueOf (stage.typeId));
    if (juce::isPositiveAndBelow (position, names.size()))
        return names[position];
    return choiceText (stage.typeId);
}

juce::String FxRackPage::choiceText (const juce::String& id) const
{
    const auto* attachment = attachmentFor (id);
    const auto* choice = attachment != nullptr ? asChoice (&attachment->getParameter()) : nullptr;
    if (choice == nullptr || choice->choices.isEmpty())
        return {};
    return choice->choices[juce::jlimit (0, choice->choices.size() - 1, juce::roundToInt (valueOf (id)))];
}

// A formatter gets the real value; without one, 37.6 with the label "%" reads "38 %".
juce::String FxRackPage::valueText (const Knob& k) const
{
    const auto* attachment = attachmentFor (k.id);
    if (attachment == nullptr)
        return {};
    const auto value = valueOf (k.id);
    if (k.formatter)
        return k.formatter (value);
    const auto unit = attachment->getParameter().getLabel();
    return juce::String (juce::roundToInt (value)) + (unit.isNotEmpty() ? " " + unit : juce::String());
}

// The stage's own callback wins, then the selection words of a page with a stage parameter.
// Otherwise power and type are joined, as in "On | Hall", or just "Hall" when showPowerInSummary
// is off. A stage with neither part shows its value if it has exactly one knob.
juce::String FxRackPage::stageSummary (int stageIndex) const
{
    const auto& stage = description.rows[(std::size_t) stageIndex];
    if (stage.summary)
        return stage.summary();
    if (description.stageParamId.isNotEmpty())
        return stageIndex == selectedStageIndex() ? "Selected" : "Select";
    juce::StringArray parts;
    if (stage.powerId.isNotEmpty() && (description.showPowerInSummary || stage.typeId.isEmpty()))
        parts.add (isOn (stage.powerId) ? "On" : "Off");
    if (stage.typeId.isNotEmpty())
        parts.add (typeDisplayName (stageIndex));
    if (!parts.isEmpty() || stage.knobs.size() != 1)
        return parts.joinIntoString (" | ");
    return stage.summaryPrefix + " " + valueText (stage.knobs.front());
}
} // namespace corvane::plugin
