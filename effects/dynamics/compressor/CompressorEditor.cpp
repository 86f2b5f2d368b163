/*
 * Builds the compressor's face from the nodes of its scene and keeps it in step with the
 * processor. The constructor makes the knobs, displays, click targets and overlay panel, then
 * starts the timer. A click writes a parameter, opens a menu, toggles the overlay or calls the
 * preset objects. The timer compares parameters, condition values and meters with the copies of
 * its last tick and repaints where they differ, so a change made by the host reaches the picture
 * without a click. The scene's conditions, the backdrop's key and the timer's check read their
 * values through conditionValue.
 */
#include "effects/dynamics/compressor/CompressorEditor.h"

#include "effects/dynamics/compressor/CompressorFace.h"
#include "effects/dynamics/compressor/CompressorParameters.h"
#include "effects/dynamics/editor/SceneFace.h"
#include "effects/face/FaceTextHelpers.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/RepaintCellMask.h"
#include "plugin/drawing/TextCulling.h"
#include "plugin/editor/ChoiceMenus.h"

#include <cmath>

namespace corvane::compressor
{
namespace
{
// Polled into the member array polled, whose size of 14 is the count handed to pollValues: adding
// an id here means enlarging that array too.
constexpr const char* polledIds[] = { ids::threshold, ids::ratio,  ids::attack,      ids::release,
                                      ids::knee,      ids::makeup, ids::sidechainHP, ids::bypass,
                                      ids::mix,       ids::output, ids::slope,       ids::stereoLink,
                                      ids::midSide,   ids::listen };
// Goes with polledOverlay, 3 entries, under the same rule. These values are compared only while
// the overlay is visible.
constexpr const char* overlayIds[] = { ids::lookahead, ids::sidechainLP, ids::bandFrequency };

juce::var theme()
{
    return drawing::themeOf (compressorScene().root);
}

// The one clock for the history's tick, undo and redo, in milliseconds. Their times are only
// comparable if each call takes its time from here.
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// The peak is a linear gain: 0.5 gives 20 * log10 (0.5), about -6.0 dB. Zero has no logarithm, so
// it, a negative value and a NaN, which fails the comparison, become -120 and fall under the -100
// dB limit as "-inf dB".
juce::String levelText (float peak)
{
    const float db = peak > 0.0f ? 20.0f * std::log10 (peak) : -120.0f;
    return db <= -100.0f ? juce::String ("-inf dB") : drawing::formatNumber (db, 1) + " dB";
}
} // namespace

Editor::Editor (Processor& processorToEdit)
    : dynamics::FittedFaceEditor (processorToEdit, { faceWidth, faceHeight }, face)
    , compressor (processorToEdit)
    , presetObjects (buildPresets (processorToEdit.parameterState()))
    , lookAndFeelScope (*this)
    , size (*this, processorToEdit.parameterState(),
            { defaultWidth, defaultHeight, 600, 400, defaultWidth, defaultHeight })
{
    face.setComponentID ("compressor.face");
    face.setSize ((int) faceWidth, (int) faceHeight);
    face.painter = [this] (juce::Graphics& g) { paintFace (g); };
    // Has to be set before the overlay panel is made below, since the panel is given face.values
    // to judge its own conditions.
    face.values = [this] (const juce::String& name) { return conditionValue (name); };
    addAndMakeVisible (face);
    refreshPresetName();

    knobs = dynamics::addLiveKnobs (face, &compressorScene, compressor.parameterState(), "compressor",
                                    &unmappedParameterId);
    addDisplays();
    addTargets();

    // The panel reports a click by name. The mode control opens its menu beside the clicked
    // component, the bypass control flips at once, and other names do nothing here.
    overlayPanel = std::make_unique<drawing::OverlayPanel> (
        &compressorScene, compressor.parameterState(), face.values,
        [] (const juce::String& id, float value) { return readoutText (id, value); },
        [this] (const juce::String& name, juce::Component& target)
        {
            if (name.contains (".parameter.mode."))
                choose (ids::mode, target);
            else if (name.contains (".parameter.bypass."))
                toggle (ids::bypass);
        });
    face.addChildComponent (*overlayPanel);

    regions = dynamics::addRegions (face, theme());

    // The level texts are painted by the face itself, so their areas are kept for the timer to
    // repaint alone. Rounding outwards covers a text's partial pixels: a span from 10.4 to 50.2
    // becomes 10 to 51.
    if (const auto* list = theme()["texts"].getArray())
        for (const auto& text : *list)
            if (text["owner"].toString() == "compressor.region.levels")
                levelReadouts.push_back (drawing::textNodeBounds (text).getSmallestIntegerContainer());

    conditionParameters = dynamics::conditionNames (theme());

    resized();
    // Comes last because timerCallback uses the overlay panel, the displays and the condition
    // names without checking that they exist.
    startTimerHz (30);
}

Editor::~Editor()
{
    // No tick may run once the panel is gone, as timerCallback dereferences it.
    stopTimer();
    // release() gives up ownership, so the panel is not deleted a second time when the member is
    // destroyed.
    drawing::deleteOverlayPanel (&face, overlayPanel.release());
}

// Chooses the display class by the ending of the node's id. Anything that is neither "transfer"
// nor "reduction" becomes a meter, and the scene's order decides which: the first is the input,
// later ones the output.
void Editor::addDisplays()
{
    bool inputMade = false;
    if (const auto* list = theme()["displays"].getArray())
        for (const auto& node : *list)
        {
            const auto id = node["id"].toString();
            std::unique_ptr<FittedDisplay> display;
            if (id.endsWith ("transfer"))
                display = std::make_unique<CurveDisplay> (compressor, node);
            else if (id.endsWith ("reduction"))
                display = std::make_unique<DialDisplay> (compressor, node);
            else
            {
                display = std::make_unique<MeterDisplay> (compressor, node, !inputMade);
                inputMade = true;
            }
            display->setComponentID (id);
            display->setBounds (display->sceneBounds.toNearestInt());
            face.addAndMakeVisible (*display);
            // Taken before the move below, which leaves display null. The object itself stays
            // where it is, so the plain pointer holds for as long as ownedDisplays keeps it.
            displayList.push_back (display.get());
            ownedDisplays.push_back (std::move (display));
        }
}

// Wires the controls known by id here and leaves the rest to wireTarget, which goes by label.
void Editor::addTargets()
{
    if (const auto* list = theme()["targets"].getArray())
        for (const auto& node : *list)
        {
            auto target = std::make_unique<drawing::Target> (&compressorScene, node, juce::Point<float>());
            // Refers to the object on the heap, not to the local pointer, so the actions that
            // capture it stay valid after the target moves into faceTargets.
            auto& t = *target;
            const auto id = node["id"].toString();
            const juce::String label = node["label"].toString();
            if (id == "compressor.parameter.external.control")
                t.action = [this, &t] { choose (ids::external, t); };
            else if (id == "compressor.parameter.detector.control")
                t.action = [this] { setParameter (ids::detector, 0.0f); };
            else if (id == "compressor.parameter.detector.option.1")
                t.action = [this] { setParameter (ids::detector, 1.0f); };
            else if (id == "compressor.settings" || id == "compressor.more")
                t.action = [this]
                {
                    overlayPanel->setVisible (!overlayPanel->isVisible());
                    overlayPanel->toFront (false);
                    face.repaint();
                };
            else
                wireTarget (t, label);
            if (t.action)
                t.resetState();
            face.addAndMakeVisible (t);
            faceTargets.push_back (std::move (target));
        }
}

// Preset browsing gets the first try and ends the search if it takes the label. A label that
// matches nothing below either leaves the target without an action.
void Editor::wireTarget (drawing::Target& target, const juce::String& label)
{
    const auto refresh = [this]
    {
        refreshPresetName();
        face.repaint();
    };
    if (dynamics::bindPresetBrowsing (target, label, *presetObjects.library, category, presetCategories(),
                                      refresh))
        return;
    if (label == "Mid / Side")
        target.action = [this] { toggle (ids::midSide); };
    else if (label == "Sidechain listen")
        target.action = [this] { toggle (ids::listen); };
    else if (label.startsWith ("Model "))
    {
        // The text behind "Model " is looked up in the parameter's choices: "Model Glue" gives
        // "Glue", index 1, and a click sets 1.0. An unknown name gives -1 and no action, so
        // renaming a choice without the scene's label disconnects the target.
        const int index =
            plugin::choiceTexts (compressor.parameterState(), ids::model).indexOf (label.substring (6));
        if (index >= 0)
            target.action = [this, index] { setParameter (ids::model, (float) index); };
    }
    else if (label == "Snapshot A" || label == "Snapshot B")
        target.action = [this, refresh, slot = label == "Snapshot B" ? 1 : 0]
        {
            presetObjects.compare->choose (slot);
            refresh();
        };
    else if (label == "Undo" || label == "Redo")
        target.action = [this, refresh, undo = label == "Undo"]
        {
            // The face is refreshed only when the step reports success, so a click with nothing to
            // undo or redo costs no repaint.
            if (undo ? presetObjects.history->undo (nowMs()) : presetObjects.history->redo (nowMs()))
                refresh();
        };
    else if (label == "COMPRESSOR")
        target.action = [this]
        {
            if (overlayPanel->isVisible())
            {
                overlayPanel->setVisible (false);
                face.repaint();
            }
        };
}

// The two reserved names are tested before the parameters, so a parameter with either id could not
// be reached. A name that is neither reserved nor a parameter reads as 0. Rounding means a value
// of 49.6 counts as 50.
int Editor::conditionValue (const juce::String& name) const
{
    if (name == "snapshotB")
        return presetObjects.compare->activeSlot();
    if (name == "category")
        return dynamics::categoryCondition (presetCategories(), category);
    if (auto* value = compressor.parameterState().getRawParameterValue (name))
        return juce::roundToInt (value->load());
    return 0;
}

void Editor::setParameter (const juce::String& parameterId, float plainValue)
{
    drawing::setControlValue (compressor, parameterId, plainValue, face, overlayPanel.get());
}

void Editor::toggle (const juce::String& parameterId)
{
    dynamics::toggleSwitch (compressor, compressor.parameterState(), parameterId, face, overlayPanel.get());
}

plugin::MenuWithAnswer Editor::menuFor (const juce::String& parameterId)
{
    // Menu results start at 1 and a dismissed menu gives 0, so result 2 sets choice 1 and a
    // dismissal leaves the parameter alone.
    const auto set = [this, parameterId] (int result)
    {
        if (result >= 1)
            setParameter (parameterId, (float) (result - 1));
    };
    // The external key is a switch and has no choice texts of its own, so they are given here in
    // the order off, on.
    const auto items = parameterId == ids::external
                           ? juce::StringArray { "Internal", "External" }
                           : plugin::choiceTexts (compressor.parameterState(), parameterId);
    return plugin::choiceMenu (*this, compressor.parameterState(), parameterId, items, set);
}

void Editor::choose (const juce::String& parameterId, juce::Component& anchor)
{
    auto menu = menuFor (parameterId);
    // A parameter without choices yields an empty menu, which is not shown.
    if (menu.menu.getNumItems() > 0)
        plugin::showMenuAsync (std::move (menu), anchor);
}

void Editor::refreshPresetName()
{
    presetName = presetObjects.library->currentName();
}

// Later layers draw over earlier ones, so the backdrop has to come first. Its key is worked out
// afresh here rather than taken from stateKey, which is only as recent as the last tick.
void Editor::paintFace (juce::Graphics& g)
{
    faceBackdrop.paint (g, compressorScene(), face.values, currentStateKey(), &face);
    dynamics::paintStaticKnobs (g, face, theme(), &unmappedParameterId);
    paintReadouts (g);
}

void Editor::paintReadouts (juce::Graphics& g)
{
    const auto& meters = compressor.meters();
    const dynamics::KnobReadouts readouts { compressor.parameterState(), &unmappedParameterId, &readoutText,
                                            "compressor.parameter.threshold", "Mix Bus Glue" };
    dynamics::paintReadouts (
        g, face, theme(), readouts, presetName,
        [this, &g, &meters] (const juce::var& node)
        {
            const auto text = node["text"].toString();
            if (node["tag"].toString() == "SELECT")
            {
                drawing::drawTextNode (face, g, node, text, false, juce::Justification::centredLeft);
                const auto box = drawing::readRect (node["box"]);
                juce::Path chevron;
                // A small downward arrow at the right edge of the box. For a right edge of 200 and
                // a centre of 50 it runs from (182, 48) through (186, 52) to (190, 48).
                chevron.startNewSubPath (box.getRight() - 18.0f, box.getCentreY() - 2.0f);
                chevron.lineTo (box.getRight() - 14.0f, box.getCentreY() + 2.0f);
                chevron.lineTo (box.getRight() - 10.0f, box.getCentreY() - 2.0f);
                g.setColour (drawing::parseCssColour (node["colour"].toString()));
                g.strokePath (chevron, juce::PathStrokeType (1.6f));
            }
            else if (node["owner"].toString() == "compressor.region.levels")
            {
                // Both level texts belong to the same region, so their position tells them apart:
                // left of 1040 in the 1411 wide design is the input. Each shows the louder of its
                // two channels.
                const bool input = drawing::readFloat (node["x"]) < 1040.0f;
                const float peak =
                    input ? juce::jmax (meters.inputPeakLeft.load(), meters.inputPeakRight.load())
                          : juce::jmax (meters.outputPeakLeft.load(), meters.outputPeakRight.load());
                drawing::drawTextNode (face, g, node, levelText (peak), true, juce::Justification::centred);
            }
            else
                drawing::drawTextNode (face, g, node, text, false, juce::Justification::centredLeft);
        });
}

// Written as "snapshotB=0;category=6;" and so on, with the preset name last. A parameter that
// moves without changing its rounded value leaves the key as it was.
juce::String Editor::currentStateKey() const
{
    juce::String key;
    for (const auto& name : conditionParameters)
        key << name << "=" << conditionValue (name) << ";";
    return key + presetName;
}

void Editor::timerCallback()
{
    // Runs on each tick, whether or not a value has changed, so the history can follow the passing
    // of time.
    presetObjects.history->tick (nowMs());

    const auto key = currentStateKey();
    if (key != stateKey)
    {
        stateKey = key;
        face.repaint();
        if (overlayPanel->isVisible())
            overlayPanel->repaint();
    }

    // Catches changes too fine for the state key, such as a threshold moving from -18.0 to -18.2
    // dB, which the readouts must still show.
    if (dynamics::pollValues (compressor.parameterState(), polledIds, polled.data(), polled.size()))
    {
        refreshPresetName();
        face.repaint();
    }
    // The visibility test comes first, so a hidden panel is not polled and polledOverlay keeps its
    // old values. What changed meanwhile is found on the first tick after it opens.
    if (overlayPanel->isVisible() && dynamics::pollValues (compressor.parameterState(), overlayIds,
                                                           polledOverlay.data(), polledOverlay.size()))
        overlayPanel->repaint();

    const auto& meters = compressor.meters();
    const std::array<float, 5> now { meters.gainChangeDb.load(), meters.inputPeakLeft.load(),
                                     meters.inputPeakRight.load(), meters.outputPeakLeft.load(),
                                     meters.outputPeakRight.load() };
    // An exact comparison of all five values: silence with steady meters causes no repaint. The
    // curve does not follow the meters and is left out.
    if (now != polledMeters)
    {
        polledMeters = now;
        for (auto* display : displayList)
            if (display->followsMeters())
                display->repaint();
        // The level texts below the meters show the same peaks.
        for (const auto& area : levelReadouts)
            face.repaint (area);
    }
}
} // namespace corvane::compressor
