/*
 * Builds the chorus editor on one canvas that is drawn in design units and scaled as a whole, so
 * controls and painting share coordinates. The constructor makes the presets and names the face
 * source first, because build() reads the scene and hands each target to wire(), which captures
 * the preset objects. Clicks and menu answers end in setFromUi() or in the preset library and then
 * ask for a repaint. Changes from elsewhere are found by the timer, which compares hashes of the
 * parameters, the preset name and the meter levels with those of the last repaint.
 */
#include "effects/chorus/editor/ChorusEditor.h"

#include "effects/chorus/ChorusParameters.h"
#include "effects/chorus/ChorusResources.h"
#include "effects/face/FaceHash.h"
#include "effects/face/FaceSlots.h"
#include "effects/face/FaceValue.h"
#include "effects/shared/drawing/EditorKit.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/presets/PresetButtons.h"

#include <cmath>

namespace corvane::chorus
{
namespace
{
// Halves go to the even neighbour under the default rounding mode, so 2.5 gives 2 and 3.5 gives 4.
// NaN and infinity give 0, since casting them to int is undefined.
int roundToEven (float value)
{
    return std::isfinite (value) ? (int) std::nearbyint (value) : 0;
}

/** The six character preset buttons of the sidebar, top to bottom. */
const juce::StringArray& characterPresetNames()
{
    // The order is part of the contract: variantState() reports a name's index as "sb", and
    // loadCharacterPreset() takes entry 0 as the one that falls back to the defaults.
    static const juce::StringArray names { "Classic", "Ensemble", "Dimension", "Tape", "Wide", "Dream" };
    return names;
}
} // namespace

Editor::Editor (Processor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse)
    , processor (processorToUse)
    , tooltips (this, 500)
{
    lookScope.emplace (*this);
    // The default size appears twice in the limits, after the minimum as well as at the start.
    size.emplace (*this, processor.parameterState(),
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, minimumWidth, minimumHeight,
                                               defaultWidth, defaultHeight, true });
    tooltips.setLookAndFeel (&look);
    setLookAndFeel (&look);
    presets = processor.buildPresets();
    // Must come before build(), which reads "scene_json" through this source.
    drawing::setFaceSource (&findResource, { "paint_json", "scene_json" });

    addAndMakeVisible (canvas);
    canvas.setComponentID ("chorus.face");
    // The design width of 1411.5 is rounded up to 1412 so the last half unit is not cut off.
    canvas.setBounds (0, 0, 1412, 941);
    canvas.paintCallback = [this] (juce::Graphics& g) { paintFace (g); };
    build();
    // Called directly so that the canvas has its transform even if no size change follows.
    resized();
    // Started last, so that the first tick finds the presets and controls in place.
    startTimerHz (30);
}

Editor::~Editor()
{
    // No tick may run once the presets are being reset, because parameterHash() dereferences the
    // library. The look is then detached from everything that uses it, as JUCE requires before a
    // LookAndFeel is destroyed.
    stopTimer();
    faceControls.releaseLooks();
    tooltips.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    size.reset();
    lookScope.reset();
    presets.compare.reset();
    presets.library.reset();
    faceControls.clear();
    canvas.paintCallback = nullptr;
}

void Editor::build()
{
    faceControls.build (
        canvas, processor, drawing::descriptionValue ("scene_json"),
        [] (const juce::var& entry) { return entry["type"].toString() == "range"; },
        [this] (DrawingTarget& target, const juce::String& label) { wire (target, label); });
    // The colour slider comes from the face's own "ranges" rows and not from the scene entries of
    // type "range" that the predicate above picks out.
    if (const auto* entries = drawing::faceValue()["ranges"].getArray())
        for (const auto& entry : *entries)
            faceControls.addSlider (canvas, processor, entry, sliderLook);
}

void Editor::resized()
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    // The smallest ratio wins, so the whole face fits, and the third term stops it growing beyond
    // its default scale. At 900 × 700 the width decides: 900 / 1411.5 is about 0.638, the face is
    // 600 high and y becomes (700 - 600) / 2 = 50. Offsets are whole pixels.
    const float s =
        juce::jmin (width / designWidth, height / designHeight, (float) defaultWidth / designWidth);
    const auto x = (float) roundToEven ((width - designWidth * s) / 2.0f);
    const auto y = (float) roundToEven ((height - designHeight * s) / 2.0f);
    canvas.setTransform (juce::AffineTransform::scale (s).translated (x, y));
}

void Editor::lookAndFeelChanged()
{
    canvas.repaint();
}

float Editor::rawValue (const juce::String& id) const
{
    // The value is in plain units, not 0 to 1, and an unknown id reads as 0. Relaxed order is
    // enough because each value is read on its own.
    const auto* value = processor.parameterState().getRawParameterValue (id);
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

void Editor::repaintFace()
{
    canvas.repaint();
}

void Editor::setFromUi (const juce::String& id, float value)
{
    drawing::setParameterFromUi (processor, id, value, [this] { repaintFace(); });
}

void Editor::wire (DrawingTarget& target, const juce::String& label)
{
    const presets::PresetControls controls { presets.library.get(), presets.compare.get(), nullptr,
                                             [this] { repaintFace(); } };
    // The shared preset buttons get first claim on a label; the rules below see only what is left.
    if (presets::wirePresetButton (target, label, *this, controls))
        return;

    // Run only by a rule that matched, so a target without an action keeps the disabled state and
    // tooltip it was built with.
    const auto enable = [&target, &label]
    {
        target.setEnabled (true);
        target.setWantsKeyboardFocus (true);
        target.setTooltip (label);
    };
    const auto setIndex = [this, &target, &enable] (const char* id, int index)
    {
        enable();
        target.onClick = [this, id, index] { setFromUi (id, (float) index); };
    };
    const auto toggle = [this, &target, &enable] (const char* id)
    {
        enable();
        // The state is read at the click, not at wiring, so the toggle is right after a host or
        // preset change too.
        target.onClick = [this, id] { setFromUi (id, rawValue (id) > 0.5f ? 0.0f : 1.0f); };
    };

    if (label == "More native settings")
    {
        enable();
        juce::var name;
        // presetAction() also fills name, which is published as "saveName"; the action itself is
        // kept for the voices menu and saveAction().
        savePreset = presets::presetAction ("Save preset", target, *this, controls, &name);
        target.getProperties().set ("saveName", name);
        target.onClick = [this, &target] { chooseVoices (target, savePreset); };
    }
    else if (label.startsWith ("Character preset "))
    {
        // This prefix has to be tested before the plain "Character " below, which would match
        // these labels as well.
        enable();
        target.onClick = [this, name = label.fromFirstOccurrenceOf ("Character preset ", false, false)]
        { loadCharacterPreset (name); };
    }
    else if (label.startsWith ("LFO Shape "))
    {
        // The prefix is 10 characters long. A name that is not in the list gives -1 and the target
        // stays without an action.
        if (const int index = shapeNames().indexOf (label.substring (10)); index >= 0)
            setIndex (ids::shape, index);
    }
    else if (label.startsWith ("Character ") && label != "Character colour")
    {
        if (const int index = characterNames().indexOf (label.substring (10)); index >= 0)
            setIndex (ids::character, index);
    }
    else if (label == "Sync")
        toggle (ids::sync);
    else if (label == "Bypass")
        toggle (ids::bypass);
    else if (label == "Compare")
    {
        enable();
        target.onClick = [this]
        {
            presets.compare->choose (presets.compare->activeSlot() == 0 ? 1 : 0);
            repaintFace();
        };
    }
    else if (label == "Tempo")
    {
        enable();
        // Lets a caller choose by index without opening the menu. The index counts from 0 here,
        // while the menu's item ids count from 1.
        target.getProperties().set (
            "menuChoice",
            drawing::menuChoiceObject ([this] (int index)
                                       { setFromUi (ids::division, (float) juce::jlimit (0, 4, index)); }));
        target.onClick = [this, &target] { showDivisionMenu (target); };
    }
}

void Editor::loadCharacterPreset (const juce::String& name)
{
    auto& library = *presets.library;
    bool found = false;
    // The search stops at the first factory entry of that name that loads. A user preset of the
    // same name is passed over, and a failed load lets the search go on.
    for (int i = 0; i < (int) library.entries.size() && !found; ++i)
        if (library.entries[(size_t) i].isFactory && library.entries[(size_t) i].name == name)
            found = library.load (i);
    // No factory preset is called "Classic": its button stands for the plain defaults.
    if (!found && name == characterPresetNames()[0])
    {
        // The captured set supplies the ids to write. Defaults are stored as 0 to 1 and converted
        // to plain values first; an id without a parameter keeps its captured value.
        auto values = library.parameters.capture();
        for (auto& [id, value] : values)
            if (auto* parameter = processor.parameterState().getParameter (id))
                value = parameter->convertFrom0to1 (parameter->getDefaultValue());
        library.parameters.apply (values);
    }
    repaintFace();
}

plugin::MenuWithAnswer Editor::voicesMenu (std::function<void()> save)
{
    plugin::MenuWithAnswer made;
    const int current = juce::roundToInt (rawValue (ids::voices));
    // The item id is the voice count itself, so saveItem must stay above maxVoices.
    for (int n = 1; n <= dsp::TempoModulator::maxVoices; ++n)
        made.menu.addItem (n, "Voices: " + juce::String (n), true, n == current);
    made.menu.addSeparator();
    made.menu.addItem (saveItem, "Save preset...");
    // The answer can come after the editor has closed, hence the SafePointer; 0 means the menu was
    // dismissed.
    made.answer = [editor = juce::Component::SafePointer<Editor> (this), save = std::move (save)] (int result)
    {
        if (editor == nullptr || result <= 0)
            return;
        if (result == saveItem)
        {
            if (save)
                save();
        }
        else
            editor->setFromUi (ids::voices, (float) result);
    };
    return made;
}

void Editor::chooseVoices (juce::Component& anchor, std::function<void()> save)
{
    plugin::showMenuAsync (voicesMenu (std::move (save)), anchor, &look);
}

plugin::MenuWithAnswer Editor::divisionMenu()
{
    plugin::MenuWithAnswer made;
    const int current = juce::roundToInt (rawValue (ids::division));
    const auto& names = divisionNames();
    // Ids start at 1 because a popup menu returns 0 when nothing is chosen.
    for (int i = 0; i < names.size(); ++i)
        made.menu.addItem (i + 1, names[i], true, i == current);
    made.answer = [editor = juce::Component::SafePointer<Editor> (this)] (int result)
    {
        if (editor != nullptr && result > 0)
            editor->setFromUi (ids::division, (float) (result - 1));
    };
    return made;
}

void Editor::showDivisionMenu (juce::Component& anchor)
{
    plugin::showMenuAsync (divisionMenu(), anchor, &look);
}

std::vector<drawing::VariantKey> Editor::variantState() const
{
    // Stays -1, lighting no button, unless an unedited factory preset is current; "Ensemble" then
    // gives 1. The index is checked against the entries before it is used.
    int selected = -1;
    const auto& library = *presets.library;
    if (library.current >= 0 && library.current < (int) library.entries.size() &&
        library.entries[(size_t) library.current].isFactory && !library.isEdited())
        selected = characterPresetNames().indexOf (library.selectedName());
    return { { "shape", roundToEven (rawValue (ids::shape)) },
             { "char", roundToEven (rawValue (ids::character)) },
             { "sync", rawValue (ids::sync) > 0.5f ? 1 : 0 },
             { "byp", rawValue (ids::bypass) > 0.5f ? 1 : 0 },
             { "sb", selected } };
}

std::uint64_t Editor::parameterHash() const
{
    drawing::FaceHash hash;
    for (auto* parameter : processor.getParameters())
        hash.addBits (parameter->getValue());
    // The name can change while every parameter keeps its value, so it is hashed as well.
    hash.add ((std::uint64_t) presets.library->currentName().hashCode64());
    return hash.value();
}

std::uint64_t Editor::metersHash() const
{
    drawing::FaceHash hash;
    // The factor makes one unit of the hashed number a quarter of a dB: -1.5 goes in as -6.
    for (const float level : meterLevels)
        hash.addRounded (4.0 * level);
    return hash.value();
}

void Editor::timerCallback()
{
    const float left = processor.meterLeft(), right = processor.meterRight();
    // The middle bar shows the mean of the two dB values. A rise shows at once, while a fall is
    // limited to 1.5 dB a tick, or 45 dB a second at 30 Hz.
    const float shown[] = { left, (left + right) / 2.0f, right };
    for (size_t i = 0; i < meterLevels.size(); ++i)
        meterLevels[i] = juce::jmax (shown[i], meterLevels[i] - 1.5f);

    const auto parameters = parameterHash(), levels = metersHash();
    juce::Rectangle<int> area;
    // The first tick repaints everything because no hashes are stored yet. The meter hash is
    // stored here too, or the next tick would repaint the meters for levels already drawn.
    if (!hashesValid || parameters != paramHash)
    {
        paramHash = parameters;
        meterHash = levels;
        hashesValid = true;
        area = canvas.getLocalBounds();
    }
    else if (levels != meterHash)
    {
        meterHash = levels;
        area = drawing::meterBounds();
    }
    if (area.isEmpty())
        return;
    canvas.repaint (area);
    if (repaintWatch)
        repaintWatch (area);
}
} // namespace corvane::chorus
