/*
 * Builds the limiter's face from a scene description and keeps it in step with the processor. The
 * constructor creates presets, knobs, displays and click targets, in that order, and then starts a
 * timer. Clicks change parameters or presets; the timer compares the current state, parameter
 * values and meters with those it saw last and repaints only what differs. The backdrop is cached
 * under a text made from the scene's conditions and the preset name, so a change to either has to
 * show up in that text.
 */
#include "effects/dynamics/limiter/editor/LimiterEditor.h"

#include "design/tokens/FontRoles.h"
#include "effects/dynamics/editor/SceneFace.h"
#include "effects/dynamics/limiter/LimiterParameters.h"
#include "effects/dynamics/limiter/editor/LimiterFace.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/OverlayPanel.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/drawing/RepaintCellMask.h"
#include "plugin/drawing/TextCulling.h"

#include <cmath>

namespace corvane::limiter
{
namespace
{
// These ten values fill the front of polledParameters, whose eleventh and last element holds the
// compare slot. Another id needs a longer array, or it would share that element.
constexpr const char* polledIds[] = { ids::drive,       ids::ceiling, ids::release,  ids::threshold,
                                      ids::outputTrim,  ids::knee,    ids::truePeak, ids::softClip,
                                      ids::autoRelease, ids::delta };

juce::var theme()
{
    return drawing::themeOf (limiterScene().root);
}
} // namespace

juce::String readoutText (const juce::String& parameterId, float value)
{
    const auto unit = parameterId == ids::ceiling ? " dBFS" : parameterId == ids::release ? " ms" : " dB";
    return drawing::formatNumber (value, 1) + unit;
}

Editor::Editor (Processor& processorToEdit)
    : dynamics::FittedFaceEditor (processorToEdit, { faceWidth, faceHeight }, face)
    , limiter (processorToEdit)
    , lookAndFeelScope (*this)
    , size (*this, processorToEdit.parameterState(),
            { defaultWidth, defaultHeight, 600, 400, defaultWidth, defaultHeight })
{
    face.setComponentID ("limiter.face");
    face.setSize ((int) faceWidth, (int) faceHeight);
    // Both callbacks read members that are set up further down. Painting waits for the message
    // thread, which the constructor holds until it is done.
    face.painter = [this] (juce::Graphics& g) { paintFace (g); };
    face.values = [this] (const juce::String& key) { return sceneState (key); };
    addAndMakeVisible (face);

    // The preset objects come before the name and the targets, since both dereference the library.
    presetObjects = buildPresets (limiter.parameterState());
    refreshPresetName();

    faceKnobs = dynamics::addLiveKnobs (face, &limiterScene, limiter.parameterState(), "limiter",
                                        &unmappedParameterId);
    // Later children lie in front of earlier ones, so a target gets the mouse before a display
    // beneath it.
    addDisplays();
    addTargets();
    regions = dynamics::addRegions (face, theme());
    stateKeys = dynamics::conditionNames (theme());

    resized();
    // Started last, when everything that timerCallback reads is in place.
    startTimerHz (30);
}

Editor::~Editor()
{
    // The juce::Timer base is destroyed only after the members that its callback uses, so the
    // timer is stopped here first.
    stopTimer();
}

void Editor::addDisplays()
{
    // getArray gives null when the entry is missing or no array, and the face then has no
    // displays.
    if (const auto* list = theme()["displays"].getArray())
        for (const auto& node : *list)
        {
            const auto id = node["id"].toString();
            // The curve is known by the end of its id and the gauge by its exact view box; any
            // other node becomes the levels display.
            std::unique_ptr<LimiterDisplay> display;
            if (id.endsWith (".display.transfer"))
                display = std::make_unique<CurveDisplay> (limiter, node);
            else if (drawing::readRect (node["viewBox"]) ==
                     juce::Rectangle<float> (0.0f, 0.0f, 240.0f, 205.0f))
                display = std::make_unique<GaugeDisplay> (limiter, node);
            else
                display = std::make_unique<LevelsDisplay> (limiter, node);
            display->setComponentID (id);
            display->setBounds (display->sceneBounds.toNearestInt());
            face.addAndMakeVisible (*display);
            // The vector owns the display, and the face holds it only as a child. Being declared
            // after the face, the vector is destroyed first, while the parent still exists.
            faceDisplays.push_back (std::move (display));
        }
}

void Editor::addTargets()
{
    if (const auto* list = theme()["targets"].getArray())
        for (const auto& node : *list)
        {
            auto target = std::make_unique<drawing::Target> (&limiterScene, node, juce::Point<float>());
            // The bypass switch is found by id, the other targets by their label.
            if (node["id"].toString() == "limiter.parameter.bypass.control")
            {
                target->action = [this] { toggle (ids::bypass); };
                target->resetState();
            }
            else
                wireTarget (*target, node["label"].toString());
            face.addAndMakeVisible (*target);
            faceTargets.push_back (std::move (target));
        }
}

void Editor::wireTarget (drawing::Target& target, const juce::String& label)
{
    // Captures only the editor and is copied into the actions, which run long after this function
    // has returned.
    const auto refresh = [this]
    {
        refreshPresetName();
        face.repaint();
    };
    static const std::pair<const char*, const char*> toggles[] = {
        { "True Peak", ids::truePeak }, { "Auto Release", ids::autoRelease },
        { "Soft Clip", ids::softClip }, { "Transfer knee", ids::knee },
        { "Delta", ids::delta },
    };
    // The id is copied into the action. A label matched here still goes through the chain below
    // and reaches bindPresetBrowsing, which has to leave such labels alone.
    for (const auto& [name, id] : toggles)
        if (label == name)
            target.action = [this, parameterId = juce::String (id)] { toggle (parameterId); };

    // Slots are 0 and 1, so 1 minus the active one picks the other. "CHARACTER" gets an empty
    // action: a click does nothing, but the target still counts as connected below.
    if (label == "Compare")
        target.action = [this, refresh]
        {
            presetObjects.compare->choose (1 - presetObjects.compare->activeSlot());
            refresh();
        };
    else if (label == "CHARACTER")
        target.action = [] {};
    else
        dynamics::bindPresetBrowsing (target, label, *presetObjects.library, category, presetCategories(),
                                      refresh);

    if (label == "Appearance settings")
    {
        target.setEnabled (false);
        target.setTooltip ("Not connected yet");
    }
    else if (target.action)
    {
        target.resetState();
        if (label == "Compare")
            target.setTooltip ("Compare A and B");
    }
}

void Editor::toggle (const juce::String& parameterId)
{
    dynamics::toggleSwitch (limiter, limiter.parameterState(), parameterId, face, nullptr);
}

void Editor::refreshPresetName()
{
    // A copy of the name, which the backdrop's key and the readouts use until the next refresh.
    currentPreset = presetObjects.library->currentName();
}

int Editor::sceneState (const juce::String& key) const
{
    const auto raw = [this] (const char* id)
    { return limiter.parameterState().getRawParameterValue (id)->load(); };
    // The four named conditions are inverted switches: with true peak at 1, "truePeakOff" is 0.
    if (key == "truePeakOff")
        return raw (ids::truePeak) > 0.5f ? 0 : 1;
    if (key == "autoReleaseOff")
        return raw (ids::autoRelease) > 0.5f ? 0 : 1;
    if (key == "softClipOff")
        return raw (ids::softClip) > 0.5f ? 0 : 1;
    if (key == "kneeHard")
        return raw (ids::knee) > 0.5f ? 0 : 1;
    if (key == "category")
        return dynamics::categoryCondition (presetCategories(), category);
    // A key that is no parameter id gives a null pointer and ends as 0.
    if (auto* value = limiter.parameterState().getRawParameterValue (key))
        return (int) std::nearbyint (value->load());
    return 0;
}

juce::String Editor::stateDescription() const
{
    // Reads through the same callback as the scene, so the key follows the values the backdrop is
    // drawn with. Parameters enter it rounded: a move from 6.2 to 6.4 leaves it unchanged.
    return plugin::describeParameters (stateKeys, face.values) + currentPreset;
}

void Editor::lookAndFeelChanged()
{
    dynamics::dropBackdrop (faceBackdrop, face);
}

void Editor::paintFace (juce::Graphics& g)
{
    // The backdrop goes first, as what follows is painted over it. The live knobs, displays and
    // targets are child components and come after this whole method.
    faceBackdrop.paint (g, limiterScene(), face.values, stateDescription(), &face);
    dynamics::paintStaticKnobs (g, face, theme(), &unmappedParameterId);
    paintReadouts (g);

    g.setColour (drawing::Scene::themeRole (limiterScene().root, "--muted"));
    drawing::drawAlignedText (g, presetObjects.compare->activeSlot() == 1 ? "B" : "A", 1358.0f, 892.0f,
                              tokens::font ("app-ui-font", 12.0f), drawing::TextAlignment::right);
}

void Editor::paintReadouts (juce::Graphics& g)
{
    const dynamics::KnobReadouts readouts { limiter.parameterState(), &unmappedParameterId, &readoutText,
                                            "limiter.parameter.drive", "Master Safe" };
    dynamics::paintReadouts (g, face, theme(), readouts, currentPreset,
                             [this, &g] (const juce::var& node) {
                                 drawing::drawTextNode (face, g, node, node["text"].toString(), false,
                                                        juce::Justification::centredLeft);
                             });
}

void Editor::timerCallback()
{
    const auto description = stateDescription();
    if (description != lastDescription)
    {
        lastDescription = description;
        face.repaint();
    }

    // Called on each tick, before the slot is compared, so the stored values stay current even
    // when something else has changed.
    bool changed = dynamics::pollValues (limiter.parameterState(), polledIds, polledParameters.data(),
                                         std::size (polledIds));
    const float slot = (float) presetObjects.compare->activeSlot();
    changed = changed || slot != polledParameters.back();
    polledParameters.back() = slot;
    if (changed)
    {
        refreshPresetName();
        // Repainting the face includes its children. The transfer curve relies on this, as the
        // meter pass below leaves it out.
        face.repaint();
    }

    const auto& meters = limiter.meters();
    const std::array<float, 3> now { meters.inputDb.load(), meters.outputDb.load(),
                                     meters.reductionDb.load() };
    // An exact comparison: held or resting meters cost no repaint, and a change redraws only the
    // gauge and the levels.
    if (now != polledMeters)
    {
        polledMeters = now;
        for (auto& display : faceDisplays)
            if (display->followsMeters())
                display->repaint();
    }
}
} // namespace corvane::limiter
