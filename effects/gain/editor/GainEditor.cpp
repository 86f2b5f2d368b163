/*
 * Builds the Gain plug-in's editor window from the parsed face scene and keeps it in step with the
 * processor. The constructor wires the scene's knobs, meters and click targets to parameters,
 * presets, compare slots and the edit history, then starts the timer. Clicks write parameters
 * through setFromFace or act on the preset set and call refresh. Each timer tick compares the
 * current state with what was last seen and repaints either the whole canvas or just the meters
 * and their readouts. Painting runs from the editor's own paint to the canvas painter, which lays
 * knob faces and then texts over a cached backdrop.
 */
#include "effects/gain/editor/GainEditor.h"

#include "effects/dynamics/editor/SceneFace.h"
#include "effects/face/StereoFace.h"
#include "effects/gain/GainParameters.h"
#include "effects/gain/editor/GainFace.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/drawing/TextCulling.h"
#include "plugin/presets/PresetBrowserModel.h"
#include "plugin/presets/PresetMenu.h"

#include <cmath>

namespace corvane::gain
{
namespace
{
// Both resized and paint pass this limit, so the fitted canvas and the scale used for painting
// agree. Change it for both or neither.
constexpr float largestWidth = (float) Editor::defaultWidth;
// The fall is per timer tick: at 30 Hz, 0.8 dB a tick is 24 dB a second, so a peak readout needs
// 150 ticks, or five seconds, to drop from 0 to -120.
constexpr float silenceDb = -120.0f, peakFallDb = 0.8f;
// These parameters can rest between integers, where sceneValue gives the same -99999 for every
// value, so the timer compares their raw values as well. The order and count must match the
// six-element arrays filled from this list.
constexpr const char* watchedIds[] = { ids::gain,       ids::pan,     ids::inputTrim,
                                       ids::outputTrim, ids::balance, ids::width };

juce::var theme()
{
    return drawing::themeOf (gainScene().root);
}

float decibels (float linear)
{
    // Zero never reaches the logarithm, and the floor keeps tiny levels finite: 0.5 gives about
    // -6.0, while 0.0000001 would be -140 and becomes -120.
    return linear > 0.0f ? juce::jmax (20.0f * std::log10 (linear), silenceDb) : silenceDb;
}

bool isMeterReadout (const juce::var& node)
{
    const auto owner = node["owner"].toString();
    return owner.contains (".region.input") || owner.contains (".region.output");
}
} // namespace

Editor::Editor (GainProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , processor (processorToEdit)
    , lookScope (*this)
{
    // The array has no initialiser in the class, and the first tick compares against it, so it has
    // to be filled here. Starting both arrays equal means a silent first tick repaints no
    // readouts.
    shownLevels.fill (silenceDb);
    drawnLevels = shownLevels;
    canvas.setComponentID ("gain.face");
    canvas.setSize ((int) faceWidth, (int) faceHeight);
    canvas.painter = [this] (juce::Graphics& g)
    {
        // The mask is in force only while paintFace runs, and the scope lifts it again on every
        // way out.
        const drawing::PaintMask::Scope masked (&paintMask);
        paintFace (g);
    };
    canvas.values = [this] (const juce::String& id) { return sceneValue (id); };
    addAndMakeVisible (canvas);
    size.emplace (*this, processor.parameterState(),
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, 600, 450, defaultWidth,
                                               defaultHeight, true });

    auto& state = processor.parameterState();
    // Must come before the first sceneValue call, since the "snapshotB" condition dereferences the
    // compare slots built here.
    presetSet = buildPresets (state);
    constexpr int historySteps = 100;
    constexpr double settleMs = 300.0;
    // The history covers the same ids as the presets, so a bypass click never becomes an undo
    // step.
    history = std::make_unique<presets::History> (presets::ParameterSet (state, presetIds()), historySteps,
                                                  settleMs);
    shownPreset = presetSet.library->currentName();

    sceneControls.knobs = dynamics::addLiveKnobs (canvas, &gainScene, state, "gain", &mappedParameterId);
    addMeters();
    sceneControls.addTargets (
        canvas, &gainScene, theme(),
        [this] (drawing::Target& target, const juce::var& node)
        {
            // The decibel value is read from the id itself: an id ending in "gain-shortcut.-6"
            // sets gain to -6. Targets that match neither id test are told apart by their label in
            // wireTarget.
            const auto id = node["id"].toString();
            if (id.contains ("gain-shortcut."))
                target.action =
                    [this, db = id.fromFirstOccurrenceOf ("gain-shortcut.", false, false).getFloatValue()]
                { setFromFace (ids::gain, db); };
            else if (id == "gain.parameter.bypass.control")
                target.action = [this] { toggle (ids::bypass); };
            else
                wireTarget (target, node["label"].toString());
        });
    sceneControls.addRegions (canvas, theme());
    conditions = drawing::whenParameters (theme());
    // Taking the state and the watched values now, after canvas.values is set, lets the first tick
    // find no difference and skip a needless full repaint.
    lastState = plugin::describeParameters (conditions, canvas.values);
    for (size_t i = 0; i < watched.size(); ++i)
        watched[i] = raw (watchedIds[i]);

    // Collects a padded box around each meter readout so a tick can repaint just those. The
    // padding is 6 units left, above and below and 14 on the right: a text at 100, 50 sized 60 x
    // 20 gives 94, 44 sized 80 x 32.
    if (const auto* texts = theme()["texts"].getArray())
        for (const auto& node : *texts)
            if ((bool) node["readout"] && !node["knob"].toString().contains (".parameter.") &&
                isMeterReadout (node))
                readoutAreas.push_back (juce::Rectangle<float> (drawing::readFloat (node["x"]) - 6.0f,
                                                                drawing::readFloat (node["y"]) - 6.0f,
                                                                drawing::readFloat (node["width"]) + 20.0f,
                                                                drawing::readFloat (node["height"]) + 12.0f)
                                            .getSmallestIntegerContainer());

    resized();
    // Started last, so no tick can meet a half-built editor.
    startTimerHz (30);
}

Editor::~Editor()
{
    // The timer goes first because a tick uses nearly every member. The canvas callbacks capture
    // this, and canvas is destroyed after members its painter reads, such as sceneControls and
    // backdrop, so they are cleared before any member goes.
    stopTimer();
    size.reset();
    canvas.painter = nullptr;
    canvas.values = nullptr;
}

void Editor::addMeters()
{
    if (const auto* displays = theme()["displays"].getArray())
        for (const auto& node : *displays)
        {
            // meters.empty() is evaluated before the new element is added, so the first display in
            // the scene becomes the input side and later ones show the output. Reordering the
            // displays in the scene would swap the sides.
            auto& meter =
                *meters.emplace_back (std::make_unique<MeterDisplay> (node, processor, meters.empty()));
            meter.setComponentID (node["id"].toString());
            meter.setBounds (meter.sceneBounds.toNearestInt());
            canvas.addAndMakeVisible (meter);
        }
}

// Gives a target its action by matching the label text exactly or by prefix, so renaming a label
// in the scene silently disconnects it. A label that matches nothing leaves the action as it was.
void Editor::wireTarget (drawing::Target& target, const juce::String& label)
{
    static const std::pair<const char*, const char*> switches[] = {
        { "Mono", ids::mono },
        { "Phase invert L", ids::invertL },
        { "Phase invert R", ids::invertR },
        { "Swap L/R", ids::swap },
    };
    for (const auto& [name, id] : switches)
        if (label == name)
            target.action = [this, parameterId = juce::String (id)] { toggle (parameterId); };

    // The last word of the label is the value, and a second click on an active shortcut returns
    // the trim to 0. With "Input trim -6", a trim of -6.003 is within 0.005 and goes to 0, while a
    // trim of -3 goes to -6.
    if (label.startsWith ("Input trim ") || label.startsWith ("Output trim "))
        target.action =
            [this, parameterId = juce::String (label.startsWith ("Input") ? ids::inputTrim : ids::outputTrim),
             db = label.fromLastOccurrenceOf (" ", false, false).getFloatValue()]
        { setFromFace (parameterId, std::abs (raw (parameterId) - db) <= 0.005f ? 0.0f : db); };
    else if (label == "Compare A" || label == "Compare B")
        target.action = [this, slot = label == "Compare A" ? 0 : 1]
        {
            presetSet.compare->choose (slot);
            refresh();
        };
    else if (label == "Undo compare" || label == "Redo compare")
        target.action = [this, undo = label == "Undo compare"]
        {
            // Undo and redo take their time from the same clock as the history's tick, so the
            // times it sees are comparable. Nothing is refreshed when there was no step to take.
            if (undo ? history->undo (clock()) : history->redo (clock()))
                refresh();
        };
    else if (label == "Previous preset" || label == "Next preset")
        target.action = [this, direction = label == "Next preset" ? 1 : -1]
        {
            const auto order = filteredPresets();
            // A filter that leaves nothing has nothing to step through, not everything.
            if ((category.isEmpty() || !order.empty()) && presetSet.library->step (direction, order))
                refresh();
        };
    else if (label == "Preset")
        target.action = [this, &target]
        {
            presets::showPresetMenu (
                target, *presetSet.library, [this] { refresh(); }, filteredPresets());
        };
    else if (label.startsWith ("Category "))
        target.action = [this, name = label.fromFirstOccurrenceOf ("Category ", false, false)]
        {
            // Clicking the active category clears the filter, and clicking another replaces it.
            category = category == name ? juce::String() : name;
            refresh();
        };
    else if (label == "Section GAIN")
        target.action = [] {};

    // Runs after the label matching, so it can tell whether an action was set. The empty action of
    // "Section GAIN" still counts as one, which is why that target also gets its state reset.
    if (label == "SETTINGS" || label == "Appearance settings")
    {
        target.setEnabled (false);
        target.setTooltip ("Not connected yet");
    }
    else if (target.action)
        target.resetState();
}

std::vector<int> Editor::filteredPresets() const
{
    // Worked out anew at each call, so stepping and the menu follow the library and filter as they
    // stand.
    return presets::PresetBrowserModel::entriesInCategory (*presetSet.library, "",
                                                           presets::userCategoryLabel (category));
}

void Editor::toggle (const juce::String& parameterId)
{
    setFromFace (parameterId, raw (parameterId) > 0.5f ? 0.0f : 1.0f);
}

void Editor::setFromFace (const juce::String& parameterId, float value)
{
    // Shortcuts, switches and bypass all write their parameter here, with a callback that repaints
    // the whole canvas rather than one area.
    drawing::setParameterFromUi (processor, parameterId, value, [this] { canvas.repaint(); });
}

void Editor::refresh()
{
    // The readouts draw this copy and not the library's current name, so code that changes the
    // preset has to end in refresh.
    shownPreset = presetSet.library->currentName();
    repaintArea ({ 0, 0, (int) faceWidth, (int) faceHeight });
}

float Editor::raw (const juce::String& parameterId) const
{
    const auto* value = processor.parameterState().getRawParameterValue (parameterId);
    // An unknown id reads as 0 instead of failing, and sceneValue then reports it as the integer
    // 0.
    return value != nullptr ? value->load() : 0.0f;
}

int Editor::sceneValue (const juce::String& id) const
{
    if (id == "snapshotB")
        return presetSet.compare->activeSlot();
    if (id == "category")
    {
        // An empty filter is not in the list, so it yields the list's size: "Stereo" gives 2 and
        // no filter gives 5.
        const int index = presetCategories().indexOf (category);
        return index < 0 ? presetCategories().size() : index;
    }
    const float v = raw (id);
    const float whole = std::round (v);
    // No condition lists this, so a value between integers matches none.
    return std::abs (v - whole) <= 0.0001f ? (int) whole : -99999;
}

void Editor::resized()
{
    drawing::fitFace (canvas, { getWidth(), getHeight() }, { faceWidth, faceHeight }, largestWidth);
}

void Editor::lookAndFeelChanged()
{
    // Clearing both keys keeps a backdrop drawn in the previous look from being reused at the next
    // paint.
    backdrop.key = {};
    backdrop.alignedKey = {};
    canvas.repaint();
}

void Editor::paint (juce::Graphics& g)
{
    // JUCE paints a component before its children, so this call has finished with paintMask by the
    // time the canvas painter puts the same mask in scope.
    drawing::beginFacePaint (
        g, *this, canvas,
        drawing::faceScale ({ getWidth(), getHeight() }, { faceWidth, faceHeight }, largestWidth), paintMask);
}

void Editor::paintFace (juce::Graphics& g)
{
    // The state text passed here is built the same way as the timer's lastState, so a change that
    // triggers the full repaint also reaches the backdrop.
    backdrop.paint (g, gainScene(), canvas.values, plugin::describeParameters (conditions, canvas.values),
                    nullptr);
    paintKnobFaces (g);
    paintReadouts (g);
}

void Editor::paintKnobFaces (juce::Graphics& g)
{
    for (const auto& knob : sceneControls.knobs)
    {
        const auto& node = knob->record;
        if (drawing::nodeContains (canvas, drawing::readRect (node["ringBounds"]).expanded (6.0f)))
            continue;
        // Turns the position into a 0 to 1 fraction of the range: 12 between -24 and 24 gives
        // 0.75. An empty range gives 0 rather than a division by zero.
        const float lo = drawing::readFloat (node["minimum"]), hi = drawing::readFloat (node["maximum"]);
        drawing::paintKnobFace (g, node,
                                hi > lo ? (drawing::readFloat (node["position"]) - lo) / (hi - lo) : 0.0f);
    }
}

void Editor::paintReadouts (juce::Graphics& g)
{
    const auto texts = theme()["texts"];
    juce::var gainReadout;
    // Finds the first text belonging to the gain knob, whose colour the mapped knobs' readouts
    // borrow below.
    for (int i = 0; i < texts.size() && !gainReadout.isObject(); ++i)
        if (texts[i]["knob"].toString().startsWith ("gain.parameter.gain"))
            gainReadout = texts[i];

    const auto centred = juce::Justification::centred, left = juce::Justification::centredLeft;
    juce::StringArray drawnParameters;
    for (int i = 0; i < texts.size(); ++i)
    {
        const auto node = texts[i];
        if (!(bool) node["readout"])
            continue;
        const auto knob = node["knob"].toString();
        if (knob.contains (".parameter."))
        {
            // Several texts may name the same parameter; only the first is drawn, so the value
            // does not appear twice.
            const auto id = drawing::parameterIdOf (knob);
            if (drawnParameters.contains (id))
                continue;
            drawnParameters.add (id);
            drawing::drawTextNode (canvas, g, node, formatGainValue (id, raw (id)), true, centred);
            continue;
        }
        if (!canvas.holds (node))
            continue;
        if (const auto mapped = mappedParameterId (knob); mapped.isNotEmpty())
        {
            // Copied before recolouring because a juce::var shares its object, and changing the
            // node directly would alter the one scene that gainScene keeps.
            auto coloured = node.clone();
            if (gainReadout.isObject())
                coloured.getDynamicObject()->setProperty ("colour", gainReadout["colour"]);
            drawing::drawTextNode (canvas, g, coloured, formatGainValue (mapped, raw (mapped)), true,
                                   centred);
        }
        else if (node["text"].toString().contains ("Clean Gain"))
            drawing::drawTextNode (canvas, g, node, shownPreset + juce::String::fromUTF8 (" ⌄"), false, left);
        else if (knob.isNotEmpty())
            drawing::drawTextNode (canvas, g, node, node["text"].toString(), true, centred);
        else if (isMeterReadout (node))
        {
            const bool input = node["owner"].toString().contains (".region.input");
            const bool rms = node["tag"].toString() == "SPAN";
            // Follows the order of shownLevels: peaks at 0 and 1, RMS at 2 and 3, input before
            // output. The output RMS is therefore 1 + 2 = 3.
            const float db = shownLevels[(size_t) ((input ? 0 : 1) + (rms ? 2 : 0))];
            drawing::drawTextNode (canvas, g, node, meterReadoutText (db) + (rms ? " dB RMS" : " dB"), false,
                                   left);
        }
        else
            drawing::drawTextNode (canvas, g, node, node["text"].toString(), false, left);
    }
}

void Editor::repaintArea (juce::Rectangle<int> area)
{
    canvas.repaint (area);
    if (repaintWatch)
        repaintWatch (area);
}

void Editor::timerCallback()
{
    history->tick (clock());

    const auto state = plugin::describeParameters (conditions, canvas.values);
    if (state != lastState)
    {
        lastState = state;
        repaintArea ({ 0, 0, (int) faceWidth, (int) faceHeight });
    }

    std::array<float, 6> now;
    for (size_t i = 0; i < now.size(); ++i)
        now[i] = raw (watchedIds[i]);
    // Catches moves the state text cannot show: a change from 0.3 to 0.4 leaves sceneValue at
    // -99999 both times.
    if (now != watched)
    {
        watched = now;
        refresh();
    }

    const auto& m = processor.meters();
    // Relaxed loads are enough because each level is used by itself and no other data depends on
    // its order.
    const auto load = [] (const std::atomic<float>& v) { return v.load (std::memory_order_relaxed); };
    const float peaks[] = { decibels (juce::jmax (load (m.inputPeakLeft), load (m.inputPeakRight))),
                            decibels (juce::jmax (load (m.outputPeakLeft), load (m.outputPeakRight))) };
    // A rise shows at once, and a fall is limited to one step but never passes below the current
    // peak. From -6 with a peak of -20 the readout goes to -6.8, and with a peak of -6.5 it stops
    // at -6.5.
    for (size_t side = 0; side < 2; ++side)
        shownLevels[side] = peaks[side] > shownLevels[side]
                                ? peaks[side]
                                : juce::jmax (shownLevels[side] - peakFallDb, peaks[side], silenceDb);
    // The root turns the mean square into RMS: 0.25 becomes 0.5, about -6.0 dB. Unlike the peaks,
    // these follow the processor directly with no slowed fall.
    shownLevels[2] = decibels (std::sqrt (load (m.inputMeanSquare)));
    shownLevels[3] = decibels (std::sqrt (load (m.outputMeanSquare)));

    // follow() has to stay on the left of the test, because it repaints the meter itself and must
    // run even when no watch is set.
    for (auto& meter : meters)
        if (meter->follow() && repaintWatch)
            repaintWatch (meter->sceneBounds.toNearestInt());

    if (shownLevels != drawnLevels)
    {
        drawnLevels = shownLevels;
        for (const auto& area : readoutAreas)
            repaintArea (area);
    }
}
} // namespace corvane::gain

juce::AudioProcessorEditor* GainProcessor::createEditor()
{
    // Ownership passes to the caller, which must delete the editor before this processor, since
    // the editor keeps a reference to it.
    return new corvane::gain::Editor (*this);
}

bool GainProcessor::hasEditor() const
{
    return true;
}
