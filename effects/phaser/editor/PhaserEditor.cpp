/*
 * Builds the face's controls on a canvas in design units, and turns clicks and menu answers into
 * parameter changes. The constructor sets the canvas callbacks, creates the knobs, presets,
 * targets and regions, and only then starts the timer. Each tick updates the falling meter levels
 * and hashes what the face shows, then repaints nothing, the meter box or the whole canvas.
 * Painting itself is left to paintCanvas, which receives the editor's current state in a
 * CanvasView. The destructor stops the timer and clears the callbacks that point back into the
 * editor.
 */
#include "effects/phaser/editor/PhaserEditor.h"

#include "effects/face/FaceEntries.h"
#include "effects/face/FaceHash.h"
#include "effects/face/FaceScene.h"
#include "effects/face/FaceValue.h"
#include "effects/phaser/PhaserParameters.h"
#include "effects/phaser/PhaserResources.h"
#include "effects/phaser/editor/PhaserPainter.h"
#include "plugin/drawing/FaceSupport.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/editor/BypassMenu.h"
#include "plugin/editor/ThemeMenu.h"
#include "plugin/presets/PresetMenu.h"

namespace corvane::phaser
{
const drawing::Scene& phaserScene()
{
    // The function-local static is initialised once even when threads race to the first call, and
    // the reference stays valid until the process shuts down.
    static const drawing::Scene scene = drawing::sceneFromResource (&findResource, true);
    return scene;
}

Editor::Editor (Processor& processorToUse)
    : drawing::SceneEditor (processorToUse, { { designWidth, designHeight }, (float) defaultWidth })
    , processor (processorToUse)
{
    lookScope.emplace (*this);
    tooltips.emplace (this, 500);
    size.emplace (*this, processor.parameterState(),
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, minimumWidth, minimumHeight,
                                               defaultWidth, defaultHeight, true });
    drawing::setFaceSource (&findResource, { "displays_json" });

    const auto theme = drawing::themeOf (phaserScene().root);
    addAndMakeVisible (canvas);
    canvas.setComponentID ("phaser.face");
    canvas.setBounds (0, 0, (int) designWidth, (int) designHeight);
    // The view is rebuilt for each paint, so it picks up the current preset name, conditions and
    // meter levels. It reads presetSet.library, which is filled further down, so no paint may run
    // before that.
    canvas.painter = [this] (juce::Graphics& g)
    {
        const CanvasView view { phaserScene(), canvas,          backdrop,
                                processor,     conditionText(), presetSet.library->currentName(),
                                tempoBounds,   inputMeter,      outputMeter };
        paintCanvas (g, view);
    };
    canvas.values = [this] (const juce::String& name) { return whenValue (name); };

    buildKnobs (theme);
    presetSet = processor.buildPresets();
    buildTargets (theme);
    buildRegions (theme);
    watchConditions (theme);

    resized();
    // The timer starts last because a tick reads the preset library and repaints the canvas, both
    // of which must be set up by then.
    startTimerHz (30);
}

Editor::~Editor()
{
    stopTimer();
    size.reset();
    // Both callbacks capture this, while the canvas belongs to the base class and outlives the
    // members declared here. Clearing them keeps the canvas from calling into a partly destroyed
    // editor.
    canvas.painter = nullptr;
    canvas.values = nullptr;
}

void Editor::buildKnobs (const juce::var& theme)
{
    controls.addKnobs (canvas, &phaserScene, processor.parameterState(), theme);
}

void Editor::buildTargets (const juce::var& theme)
{
    controls.addTargets (canvas, &phaserScene, theme,
                         [this] (drawing::Target& target, const juce::var& entry) {
                             wire (target, entry["id"].toString(), entry["label"].toString(),
                                   drawing::readRect (entry["bounds"]));
                         });
}

void Editor::buildRegions (const juce::var& theme)
{
    controls.addRegions (canvas, theme);
}

void Editor::toggle (const juce::String& id)
{
    setFromFace (id, raw (id) > 0.5f ? 0.0f : 1.0f);
}

void Editor::wire (drawing::Target& target, const juce::String& id, const juce::String& label,
                   juce::Rectangle<float> bounds)
{
    // Targets common to the faces are tried first; what follows sees only those the shared code
    // did not claim. An id that matches no branch keeps the action it had.
    if (bindSharedTarget (target, id, label, bounds, tempoBounds))
        return;
    const auto parameter = drawing::parameterIdOf (id);
    if (parameter == ids::sync && id.endsWith (".control"))
        target.action = [this] { toggle (ids::sync); };
    else if (parameter == ids::stages || parameter == ids::mode || parameter == ids::shape)
        target.action = [this, parameter, option = drawing::optionIndexOf (id)]
        { setFromFace (parameter, (float) option); };
    else if (label == "More controls")
    {
        drawing::hook (target, [this] (int item) { onToggle (item); });
        target.action = [this] { showMoreMenu(); };
    }
}

plugin::MenuWithAnswer Editor::moreControlsMenu()
{
    juce::PopupMenu menu;
    const int current = whenValue (ids::division);
    for (int i = 0; i < divisionNames().size(); ++i)
        menu.addItem (i + 1, "Cycle division: " + divisionNames()[i], true, i == current);
    menu.addSeparator();
    menu.addItem (plugin::bypassItem, "Bypass", true,
                  processor.parameterState().getRawParameterValue (ids::bypass)->load() > 0.5f);
    // The menu answers asynchronously, possibly after the editor has been closed, so the callback
    // holds a SafePointer that turns null when the editor is deleted.
    return { menu, [safe = SafePointer<Editor> (this)] (int result)
             {
                 if (safe != nullptr && result > 0)
                     safe->onToggle (result);
             } };
}

void Editor::showMoreMenu()
{
    if (auto* target = findTarget ("More controls"))
        plugin::showMenuAsync (moreControlsMenu(), *target);
}

void Editor::onToggle (int item)
{
    if (item == plugin::bypassItem)
        toggle (ids::bypass);
    else
        setFromFace (ids::division, (float) (item - 1));
}

drawing::Target* Editor::findTarget (const juce::String& label) const
{
    return controls.findTarget (label);
}

void Editor::timerCallback()
{
    // A higher peak is taken at once, while a lower one lets the meter fall by 12 % a tick. That
    // is about 1.1 dB, or some 33 dB a second at 30 Hz.
    inputMeter = juce::jmax ((float) processor.inputPeak(), inputMeter * 0.88f);
    outputMeter = juce::jmax ((float) processor.outputPeak(), outputMeter * 0.88f);
    const auto state = drawing::faceStateHash (conditionText(), processor, presetSet.library->currentName());
    drawing::FaceHash meters;
    // Multiplying by 4 before rounding makes one step a quarter of a decibel, so smaller movements
    // do not cause a repaint.
    meters.addRounded (drawing::meterDecibels (inputMeter) * 4.0);
    meters.addRounded (drawing::meterDecibels (outputMeter) * 4.0);
    // On the first tick the stored fingerprints are not yet valid, which forces a full repaint.
    // After that, a changed state repaints everything, meters included, and changed meters alone
    // repaint just their box.
    if (fingerprintsValid && state == stateFingerprint)
    {
        if (meters.value() == meterFingerprint)
            return;
        meterFingerprint = meters.value();
        repaintArea (meterRepaintArea (phaserScene()));
        return;
    }
    fingerprintsValid = true;
    stateFingerprint = state;
    meterFingerprint = meters.value();
    repaintArea ({ 0, 0, (int) designWidth, (int) designHeight });
}
} // namespace corvane::phaser
