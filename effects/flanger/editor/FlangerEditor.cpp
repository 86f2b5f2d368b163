/*
 * Runs the flanger's window: builds the controls from a scene description, gives each button its
 * action by label, and repaints as the state changes. Clicks and menu answers go to the
 * processor's parameters through setFromUi or the face actions, or straight to the preset library.
 * A 30 Hz timer reads the parameters and peaks back, and repaints the whole canvas or just the
 * meters. The preset set must exist before the controls are wired and before the timer starts,
 * since both use it.
 */
#include "effects/flanger/editor/FlangerEditor.h"

#include "effects/face/FaceEntries.h"
#include "effects/face/FaceHash.h"
#include "effects/face/FaceSlots.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/FaceValue.h"
#include "effects/face/SceneControls.h"
#include "effects/flanger/FlangerParameters.h"
#include "effects/flanger/FlangerResources.h"
#include "effects/flanger/editor/FaceActions.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/editor/ChoiceMenus.h"
#include "plugin/editor/ThemeMenu.h"
#include "plugin/presets/PresetButtons.h"

namespace corvane::flanger
{
namespace
{
const corvane::drawing::FaceFrame frame { { Editor::designWidth, Editor::designHeight },
                                          (float) Editor::defaultWidth };

} // namespace

std::optional<float> typedFlangerTempo (const juce::String& text)
{
    // The shared entry makes a typed 0 the slowest tempo; here it changes nothing.
    if (!(text.getFloatValue() > 0.0f))
        return std::nullopt;
    return corvane::drawing::typedTempo (text);
}

Editor::Editor (Processor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse)
    , processor (processorToUse)
{
    lookScope.emplace (*this);
    size.emplace (*this, processor.parameterState(),
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, minimumWidth, minimumHeight,
                                               defaultWidth, defaultHeight, true });
    setLookAndFeel (&look);
    tooltips.setLookAndFeel (&look);
    // Must come before controls.build, because wire hands the library and compare pointers to the
    // preset buttons.
    presetSet = processor.buildPresets();
    // Must come before descriptionValue and faceValue below, which are given no resource finder of
    // their own.
    corvane::drawing::setFaceSource (&findResource, { "paint_json", "scene_json" });

    addAndMakeVisible (canvas);
    canvas.setComponentID ("flanger.face");
    // The canvas keeps its design size; resized fits it to the editor.
    canvas.setBounds (0, 0, (int) designWidth, (int) designHeight);
    canvas.paintCallback = [this] (juce::Graphics& g) { paintCanvas (g); };

    corvane::drawing::FaceConstructionSwitches switches;
    switches.skipDisabledKnobs = false;
    switches.verticalSliders = false;
    controls.build (
        processor, canvas, corvane::drawing::descriptionValue ("scene_json"), corvane::drawing::faceValue(),
        switches, sliderLook,
        [this] (DrawingTarget& target, const juce::String& label) { wire (target, label); }, nullptr);
    // A resized call during the size setup above would have come before the canvas had its bounds,
    // so it is fitted again here.
    resized();
    // Started last, as the callback reads the preset library and the knobs.
    startTimerHz (30);
}

Editor::~Editor()
{
    // The timer goes first, because its callback uses the library that is reset below.
    stopTimer();
    // Sliders, tooltips and the editor must let go of their look before it is destroyed.
    for (auto& slider : controls.sliders)
        slider->setLookAndFeel (nullptr);
    tooltips.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    size.reset();
    lookScope.reset();
    presetSet.compare.reset();
    presetSet.library.reset();
    controls.clear();
    canvas.paintCallback = nullptr;
}

float Editor::faceScale() const
{
    return frame.scale (*this);
}

void Editor::resized()
{
    frame.fit (*this, canvas);
}

void Editor::lookAndFeelChanged()
{
    // Cached layers were painted with the old look and would keep its colours.
    layers.clear();
    canvas.repaint();
}

float Editor::rawValue (const char* id) const
{
    const auto* value = processor.parameterState().getRawParameterValue (id);
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

void Editor::setFromUi (const juce::String& id, float value)
{
    corvane::drawing::setParameterFromUi (processor, id, value, [this] { canvas.repaint(); });
}

void Editor::showAt (plugin::MenuWithAnswer menu, juce::Component& target)
{
    plugin::showMenuAsync (std::move (menu), target, &look);
}

void Editor::wire (DrawingTarget& target, const juce::String& label)
{
    const presets::PresetControls presetControls { presetSet.library.get(), presetSet.compare.get(), nullptr,
                                                   [this] { canvas.repaint(); } };
    // Preset buttons are tried first; a label taken there reaches none of the branches below.
    if (presets::wirePresetButton (target, label, *this, presetControls))
        return;

    // The raw pointer is captured by click handlers that the target itself holds, so it doesn't
    // outlive the target.
    auto* anchor = &target;
    // This call just asks whether the label is an option; its changes are dropped.
    if (!optionChanges (label, processor.parameterState()).empty())
        // What a toggle or sign button sets depends on the values at the click.
        target.onClick = [this, label]
        {
            applyChanges (processor, optionChanges (label, processor.parameterState()));
            canvas.repaint();
        };
    else if (label == "Stages")
    {
        // The hook takes a choice index, held to the five stage counts.
        corvane::drawing::hook (target, [this] (int index)
                                { setFromUi (ids::stages, (float) juce::jlimit (0, 4, index)); });
        target.onClick = [this, anchor] { showAt (stagesMenu(), *anchor); };
    }
    else if (label == "Tempo fallback")
        target.onClick = [this, anchor] { enterTempo (*anchor); };
    else if (label == "Cycle division")
    {
        // Marked not connected in the face, yet it works while synced.
        target.setTooltip (label);
        target.onClick = [this, anchor]
        {
            // With sync off, a click does nothing.
            if (rawValue (ids::sync) > 0.5f)
                showAt (divisionMenu(), *anchor);
        };
    }
    else if (label == "COMB RESPONSE" || label == "TIME VIEW")
        target.onClick = [this, chosen = label == "TIME VIEW" ? 1 : 0]
        {
            view = chosen;
            canvas.repaint();
        };
    else if (label == "More options")
    {
        // The hook and the menu use the same item numbers, both handled by onToggle.
        corvane::drawing::hook (target, [this] (int item) { onToggle (item); });
        target.onClick = [this, anchor] { showAt (moreOptionsMenu(), *anchor); };
    }
    else if (label == "Appearance settings")
        target.onClick = [this, anchor] { plugin::addThemeMenu (*anchor, *this); };
}

plugin::MenuWithAnswer Editor::stagesMenu()
{
    return choiceMenu (ids::stages);
}

plugin::MenuWithAnswer Editor::divisionMenu()
{
    return choiceMenu (ids::division);
}

// Menu results count from 1, with 0 for a dismissed menu, so result 3 sets choice 2. The id is
// captured as a bare pointer and must outlive the menu: pass a constant, not a temporary string.
plugin::MenuWithAnswer Editor::choiceMenu (const char* id)
{
    auto& tree = processor.parameterState();
    // The answer comes only while the editor is open.
    return plugin::choiceMenu (*this, tree, id, plugin::choiceTexts (tree, id),
                               [this, id] (int result)
                               {
                                   if (result > 0)
                                       setFromUi (id, (float) (result - 1));
                               });
}

plugin::MenuWithAnswer Editor::moreOptionsMenu()
{
    plugin::MenuWithAnswer made;
    made.menu.addItem (1, "Reset parameters");
    made.menu.addItem (2, "Bypass", true, rawValue (ids::bypass) > 0.5f);
    // The answer comes after this method has returned, when the editor may be closed; the
    // SafePointer is null by then.
    made.answer = [editor = SafePointer<Editor> (this)] (int result)
    {
        if (editor != nullptr && result > 0)
            editor->onToggle (result);
    };
    return made;
}

void Editor::onToggle (int item)
{
    if (item == 1)
    {
        resetParameters (processor);
        // Selected after the defaults are written, so whatever entry 0 sets is what stands.
        presetSet.library->select (0);
    }
    else if (item == 2)
        setFromUi (ids::bypass, rawValue (ids::bypass) > 0.5f ? 0.0f : 1.0f);
    canvas.repaint();
}

void Editor::enterTempo (juce::Component& target)
{
    corvane::drawing::enterText (
        *this, target, { 100, 8, "0123456789.", corvane::drawing::formatNumber (rawValue (ids::tempo), 1) },
        [this] (const juce::String& text)
        {
            // An empty result leaves the tempo as it was.
            if (const auto tempo = typedFlangerTempo (text))
                setFromUi (ids::tempo, *tempo);
        });
}

// This and the two finders below return the first match or null. The controls keep ownership, so a
// pointer is invalid once they are cleared.
DrawingTarget* Editor::findTarget (const juce::String& label) const
{
    for (const auto& target : controls.targets)
        if (target->getName() == label)
            return target.get();
    return nullptr;
}

DrawingKnob* Editor::findKnob (const juce::String& componentId) const
{
    for (const auto& knob : controls.knobs)
        if (knob->getComponentID() == componentId)
            return knob.get();
    return nullptr;
}

kit::ControlSlider* Editor::findSlider (const juce::String& componentId) const
{
    for (const auto& slider : controls.sliders)
        if (slider->getComponentID() == componentId)
            return slider.get();
    return nullptr;
}

drawing::LayerState Editor::layerState() const
{
    return drawing::layerStateOf (processor.parameterState(), view,
                                  presetSet.compare != nullptr ? presetSet.compare->activeSlot() : 0);
}

void Editor::timerCallback()
{
    // A louder peak shows at once; a quieter one lets the level fall by a tenth per tick. After a
    // second of silence 1.0 is down to about 0.04.
    for (int i = 0; i < 2; ++i)
        levels[(size_t) i] = juce::jmax ((float) processor.peak (i), levels[(size_t) i] * 0.9f);

    // While synced the tempo sets the rate, so the rate knob is disabled.
    const bool free = rawValue (ids::sync) <= 0.5f;
    for (auto& knob : controls.knobs)
        if (knob->connected && knob->getComponentID().endsWith (".rate"))
            knob->slider.setEnabled (free);

    // Whatever the face draws outside the meters must be in this hash or call for its own repaint,
    // or it would stay stale.
    corvane::drawing::FaceHash state;
    for (const auto* parameter : processor.getParameters())
        state.addBits (parameter->getValue());
    state.add ((std::uint64_t) presetSet.library->currentName().hashCode64());
    state.add ((std::uint64_t) view);
    corvane::drawing::FaceHash meter;
    // Levels count in quarter-decibel steps, so smaller flickers mostly cost no repaint.
    for (const float level : levels)
        meter.addRounded (corvane::drawing::meterDecibels (level) * 4.0);

    juce::Rectangle<int> area;
    if (!hashesValid || state.value() != stateHash)
    {
        hashesValid = true;
        stateHash = state.value();
        // The full repaint covers the meters too; without this line the next tick could paint them
        // again for the same level.
        meterHash = meter.value();
        area = canvas.getLocalBounds();
    }
    else if (meter.value() != meterHash)
    {
        meterHash = meter.value();
        area = corvane::drawing::meterBounds();
    }
    if (!area.isEmpty())
        corvane::drawing::repaintWatched (canvas, area, repaintWatch);
}
} // namespace corvane::flanger
