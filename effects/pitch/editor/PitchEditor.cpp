/*
 * Shows the pitch face on one canvas of fixed design size and connects it to the processor.
 * build() walks the scene description to create the controls, and wire() picks a target's click
 * action by its label or, for toggles, its ID. Those actions change parameters, step through the
 * preset library or move in the undo history. A 30 Hz timer runs tick(), which hashes parameters,
 * preset name and meters and repaints only when a hash differs from the last one drawn.
 */
#include "effects/pitch/editor/PitchEditor.h"

#include "effects/face/FaceEntries.h"
#include "effects/face/FaceHash.h"
#include "effects/face/FaceSlots.h"
#include "effects/face/FaceValue.h"
#include "effects/pitch/PitchParameters.h"
#include "effects/pitch/PitchResources.h"
#include "effects/shared/drawing/EditorKit.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/parameters/ParameterBuilders.h"
#include "plugin/presets/PresetBrowserModel.h"
#include "plugin/presets/PresetMenu.h"

#include <cmath>

namespace ids = corvane::pitch::ids;
namespace drawing = corvane::drawing;
namespace presets = corvane::presets;

namespace
{
constexpr int historyDepth = 100;
constexpr double historySettleMs = 300.0;
constexpr int entryLength = 8;

/** FNV-1a's offset basis: the hashes start from it rather than the face library's own seed. */
constexpr std::uint64_t fnvOffsetBasis = 14695981039346656037ull;

// The one clock for tick(), undo and redo, so the history compares times of the same origin.
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

juce::String choiceText (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto* parameter = state.getParameter (id);
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
}
} // namespace

// The position is the category index. "All" must stay first because visiblePresets() treats index
// 0 as no filter, and the other names must match the text after "Preset category " in the scene's
// labels.
const juce::StringArray& Editor::categoryNames()
{
    static const juce::StringArray names { "All",         "Lead Vocal", "Backing Vocals", "Bass",
                                           "Instruments", "Creative",   "Scales",         "User Presets" };
    return names;
}

Editor::Editor (PitchProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse)
    , processor (processorToUse)
    , tooltips (this, 500)
{
    tooltips.setLookAndFeel (&look);
    setLookAndFeel (&look);
    lookScope.emplace (*this);
    size.emplace (*this, processor.parameterState(),
                  corvane::plugin::EditorSize::Limits { defaultWidth, defaultHeight, minimumWidth,
                                                        minimumHeight, defaultWidth, defaultHeight, false });
    // The presets come before the history, which is built on the library's parameters, and both
    // before build(), whose click actions use them.
    presets = processor.buildPresets();
    undoHistory =
        std::make_unique<presets::History> (presets.library->parameters, historyDepth, historySettleMs);
    drawing::setFaceSource (&corvane::pitch::findResource, { "paint_json", "scene_json" });

    addAndMakeVisible (canvas);
    canvas.setComponentID ("pitch.face");
    // The canvas keeps the design size for good; resized() fits it to the window with a transform,
    // so bounds from the scene need no scaling.
    canvas.setBounds (0, 0, (int) designWidth, (int) designHeight);
    canvas.paintCallback = [this] (juce::Graphics& g) { paintFace (g); };
    build();
    resized();
    startTimerHz (30);
}

// Takes things down in the reverse of their dependence: the timer first, since tick() uses the
// history and the library, then the look while it still exists, then the history before the
// library whose parameters it was given.
Editor::~Editor()
{
    stopTimer();
    tooltips.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    size.reset();
    lookScope.reset();
    undoHistory.reset();
    presets.compare.reset();
    presets.library.reset();
    canvas.paintCallback = nullptr;
}

void Editor::build()
{
    const auto scene = drawing::descriptionValue ("scene_json");
    corvane::pitch::addLiveKnobs (canvas, processor, scene, knobs, &drawing::kitBounds);
    if (const auto* entries = scene["targets"].getArray())
        for (const auto& entry : *entries)
        {
            const auto label = entry["label"].toString();
            if (label == "Search presets")
            {
                searchBox = drawing::makeSearchField (entry, "pitch", scene["texts"]);
                searchBox->setTitle ("Search presets");
                searchBox->setDescription ("Search presets");
                searchBox->onTextChange = [this] { canvas.repaint(); };
                canvas.addAndMakeVisible (*searchBox);
                // The search field is kept in its own member and not in the targets, so
                // findTarget() does not return it.
                continue;
            }
            // Held by pointer because the click actions capture a reference to the target, which
            // must stay valid while the list grows.
            auto& target = *targets.emplace_back (std::make_unique<corvane::pitch::DrawingTarget> (entry));
            if ((bool) entry["disabled"])
            {
                // A disabled entry is drawn and placed like the others but never reaches wire(),
                // so it has no click action.
                target.setEnabled (false);
                target.setWantsKeyboardFocus (false);
                target.setTooltip ("Not connected yet");
            }
            else
            {
                target.setTooltip (label);
                wire (target, label, entry["id"].toString());
            }
            canvas.addAndMakeVisible (target);
            target.setBounds (drawing::kitBounds (entry["bounds"]));
        }
    if (const auto* entries = scene["regions"].getArray())
        for (const auto& entry : *entries)
            canvas.addAndMakeVisible (*regions.emplace_back (drawing::makeRegion (entry)));
    // The look was set in the constructor before the search field existed, so its colours are
    // applied here.
    lookAndFeelChanged();
}

void Editor::resized()
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    // The smaller ratio keeps the whole face visible in its proportions, and the third value stops
    // it growing past the default width. Space left over is split evenly on both sides by the
    // translation below.
    const float s =
        juce::jmin (width / designWidth, height / designHeight, (float) defaultWidth / designWidth);
    canvas.setTransform (juce::AffineTransform::scale (s).translated ((width - designWidth * s) / 2.0f,
                                                                      (height - designHeight * s) / 2.0f));
}

void Editor::lookAndFeelChanged()
{
    drawing::refreshSearchColours (searchBox.get(), canvas);
    canvas.repaint();
}

// The value in the parameter's own unit, not 0 ... 1; an unknown ID reads as 0. Relaxed order is
// enough because a single value is read on its own.
float Editor::rawValue (const juce::String& id) const
{
    const auto* value = processor.parameterState().getRawParameterValue (id);
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

void Editor::setFromUi (const juce::String& id, float value)
{
    drawing::setParameterFromUi (processor, id, value, [this] { canvas.repaint(); });
}

// The library entries that pass both the search text and the category. The previous and next
// buttons and the preset menu share this list, so stepping stays within what the menu offers.
std::vector<int> Editor::visiblePresets() const
{
    const auto text = searchBox != nullptr ? searchBox->getText() : juce::String();
    const auto label = category > 0 ? presets::userCategoryLabel (categoryNames()[category]) : juce::String();
    return presets::PresetBrowserModel::entriesInCategory (*presets.library, text, label);
}

void Editor::selectCategory (int index)
{
    // A label missing from categoryNames() arrives as -1 and is held to 0, which shows all
    // categories.
    category = juce::jlimit (0, categoryNames().size() - 1, index);
    canvas.repaint();
}

// The label is tested first and the ID last, so a toggle whose label matches an earlier branch
// would get that branch's action. A target matching nothing stays without a click action.
void Editor::wire (corvane::pitch::DrawingTarget& target, const juce::String& label, const juce::String& id)
{
    auto& library = *presets.library;
    if (label == "More native settings")
    {
        const presets::PresetControls controls { &library, presets.compare.get(), undoHistory.get(),
                                                 [this] { canvas.repaint(); } };
        juce::var name;
        savePreset = presets::presetAction ("Save preset", target, *this, controls, &name);
        target.getProperties().set ("saveName", juce::String());
        target.onClick = [this, &target]
        { corvane::plugin::showMenuAsync (moreMenu (target), target, &look); };
    }
    else if (label == "Scale" || label == "Key")
    {
        const juce::String parameterId = label == "Scale" ? ids::scale : ids::key;
        target.onClick = [this, &target, parameterId]
        {
            drawing::showKitMenu (
                drawing::kitChoiceMenu (*this, processor, parameterId, [this] { canvas.repaint(); }), target,
                look);
        };
    }
    else if (label == "Previous preset" || label == "Next preset")
    {
        const int direction = label == "Next preset" ? 1 : -1;
        target.onClick = [this, &library, direction]
        {
            const auto order = visiblePresets();
            // With a filter that leaves no presets the click does nothing.
            if (!order.empty() && library.step (direction, order))
                canvas.repaint();
        };
    }
    else if (label == "Choose preset")
        target.onClick = [this, &target, &library]
        {
            presets::showPresetMenu (
                target, library, [this] { canvas.repaint(); }, visiblePresets());
        };
    else if (label.startsWith ("Preset category "))
    {
        const int index =
            categoryNames().indexOf (label.fromFirstOccurrenceOf ("Preset category ", false, false));
        target.onClick = [this, index] { selectCategory (index); };
    }
    else if (label == "Undo" || label == "Redo")
    {
        const bool undo = label == "Undo";
        target.onClick = [this, undo]
        {
            if (undo ? undoHistory->undo (nowMs()) : undoHistory->redo (nowMs()))
                canvas.repaint();
        };
    }
    else if (id.startsWith ("pitch.toggle."))
    {
        // The rest of the ID is the parameter's own ID: "pitch.toggle.x" switches "x". The value
        // is read at the click, not when wiring, so a change made by the host in between is
        // respected.
        const auto parameterId = id.fromFirstOccurrenceOf ("pitch.toggle.", false, false);
        target.onClick = [this, parameterId]
        { setFromUi (parameterId, corvane::plugin::isOn (rawValue (parameterId)) ? 0.0f : 1.0f); };
    }
}

// Builds the menu anew at each opening, so its texts and ticks show the present values. The answer
// comes later with the chosen item's number, in which the submenus encode base plus choice index.
corvane::plugin::MenuWithAnswer Editor::moreMenu (juce::Component& anchor)
{
    auto& state = processor.parameterState();
    const auto submenu = [&state] (const juce::String& id, int base)
    {
        juce::PopupMenu menu;
        // An ID that is not a choice parameter gives an empty submenu.
        auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
        if (parameter != nullptr)
            for (int i = 0; i < parameter->choices.size(); ++i)
                menu.addItem (base + i, parameter->choices[i], true, i == parameter->getIndex());
        return menu;
    };
    corvane::plugin::MenuWithAnswer made;
    made.menu.addSubMenu ("Mode: " + choiceText (state, ids::mode), submenu (ids::mode, modeBase));
    const int note = juce::roundToInt (rawValue (ids::note));
    made.menu.addItem (noteItem,
                       "Target Note: " + corvane::pitch::noteName (note) + " (" + juce::String (note) + ")");
    made.menu.addSubMenu ("Voice Range: " + choiceText (state, ids::range), submenu (ids::range, rangeBase));
    made.menu.addItem (referenceItem, "Reference: " + juce::String (rawValue (ids::reference), 1) + " Hz");
    made.menu.addItem (mixItem, "Mix: " + juce::String (rawValue (ids::mix), 1) + " %");
    made.menu.addSeparator();
    made.menu.addItem (saveItem, "Save preset...");
    // The menu is answered asynchronously, when the editor or the anchor may be gone, so both are
    // held by safe pointers. A result of 0 means the menu was closed without a choice.
    made.answer = [editor = juce::Component::SafePointer<Editor> (this),
                   target = juce::Component::SafePointer<juce::Component> (&anchor)] (int result)
    {
        if (editor == nullptr || result <= 0)
            return;
        // Tested from the highest base down, so rangeBase must lie above all mode items and
        // modeBase above the single items. For example, rangeBase + 4 sets the range to index 4.
        if (result >= rangeBase)
            editor->setFromUi (ids::range, (float) (result - rangeBase));
        else if (result >= modeBase)
            editor->setFromUi (ids::mode, (float) (result - modeBase));
        else if (result == saveItem)
        {
            if (editor->savePreset)
                editor->savePreset();
        }
        else if (target != nullptr)
        {
            // Indexed by the distance from noteItem, so the note, reference and mix items must
            // have consecutive numbers in this order.
            const char* entries[] = { ids::note, ids::reference, ids::mix };
            if (result >= noteItem && result <= mixItem)
                editor->showNumberEntry (entries[result - noteItem], *target);
        }
    };
    return made;
}

std::unique_ptr<juce::TextEditor> Editor::makeNumberEntry (const juce::String& parameterId)
{
    auto field = std::make_unique<juce::TextEditor>();
    field->setSize (120, 32);
    // Digits and a point only, so a minus sign cannot be typed.
    field->setInputRestrictions (entryLength, "0123456789.");
    const float value = rawValue (parameterId);
    // The note is shown as a whole number, the others with one decimal; false sets the text
    // without sending a change message.
    field->setText (
        parameterId == ids::note ? juce::String (juce::roundToInt (value)) : juce::String (value, 1), false);
    return field;
}

bool Editor::commitNumber (const juce::String& parameterId, const juce::String& text)
{
    // An empty or "." entry would read as 0 and clamp to the range's bottom.
    if (!text.containsAnyOf ("0123456789"))
        return false;
    auto* parameter = processor.parameterState().getParameter (parameterId);
    if (parameter == nullptr)
        return false;
    // Held to the parameter's range in its own unit, so a number beyond the top sets the top value
    // instead of being refused.
    const auto& range = parameter->getNormalisableRange();
    return drawing::setParameterFromUi (processor, parameterId,
                                        juce::jlimit (range.start, range.end, text.getFloatValue()),
                                        [this] { canvas.repaint(); });
}

void Editor::showNumberEntry (const juce::String& parameterId, juce::Component& anchor)
{
    auto field = makeNumberEntry (parameterId);
    // Taken before the move, because the call-out box then owns the field. The pointer serves the
    // Return handler, which lives inside that same field.
    auto* editorField = field.get();
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (field), anchor.getScreenBounds(), nullptr);
    editorField->onReturnKey =
        [this, parameterId, editorField, box = juce::Component::SafePointer<juce::CallOutBox> (&box)]
    {
        // The box closes even when the text is refused, leaving the parameter as it was.
        commitNumber (parameterId, editorField->getText());
        if (box != nullptr)
            box->dismiss();
    };
    // Comes after the launch, since a component can take the focus only once it is on screen.
    editorField->grabKeyboardFocus();
}

// A linear search in which the first match wins; null when no target has the name.
corvane::pitch::DrawingTarget* Editor::findTarget (const juce::String& label) const
{
    for (const auto& target : targets)
        if (target->getName() == label)
            return target.get();
    return nullptr;
}

// Covers the parameters and the preset name only. The category and the search text are not in it,
// so their handlers repaint the canvas themselves.
std::uint64_t Editor::stateHash() const
{
    drawing::FaceHash hash (fnvOffsetBasis);
    for (auto* parameter : processor.getParameters())
        hash.addBits (parameter->getValue());
    hash.addText (presets.library->currentName());
    return hash.value();
}

std::uint64_t Editor::metersHash() const
{
    drawing::FaceHash hash (fnvOffsetBasis);
    // Scaled by 4 before rounding, so steps are a quarter of a dB: -12.0 and -12.1 give -48 and
    // -48.4, the same rounded value, and cause no repaint.
    for (const float level : meterLevels)
        hash.addRounded (4.0 * level);
    return hash.value();
}

void Editor::timerCallback()
{
    tick (nowMs());
}

void Editor::tick (double now)
{
    undoHistory->tick (now);
    const float left = processor.outputLevelDb[0].load (std::memory_order_relaxed);
    const float right = processor.outputLevelDb[1].load (std::memory_order_relaxed);
    // The middle meter is the mean of the two dB values: -10 and -20 give -15.
    const float shown[] = { left, (left + right) / 2.0f, right };
    // A meter rises at once and falls by at most 1.5 dB a tick, about 45 dB a second at 30 Hz, so
    // a drop from 0 to -120 takes 80 ticks.
    for (std::size_t i = 0; i < meterLevels.size(); ++i)
        meterLevels[i] = juce::jmax (meterLevels[i] - 1.5f, shown[i]);

    ++ticks;
    const auto state = stateHash(), levels = metersHash();
    juce::Rectangle<int> area;
    // The first tick paints whatever the hashes are. A full repaint draws the meters too, so their
    // hash is stored with it to spare a second repaint for the same levels.
    if (!painted || state != lastState)
    {
        painted = true;
        lastState = state;
        lastMeters = levels;
        area = canvas.getLocalBounds();
    }
    else if (ticks % 2 == 0 && levels != lastMeters)
    {
        lastMeters = levels;
        area = drawing::meterBounds();
    }
    if (area.isEmpty())
        return;
    canvas.repaint (area);
    // Told the area of each repaint requested here; repaints asked for directly by click actions
    // do not pass through it.
    if (repaintWatch)
        repaintWatch (area);
}
