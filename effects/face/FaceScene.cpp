/*
 * Joins a scene face to the plugin's state: wireSharedTarget gives a target its action, rawValueOf
 * and sceneValueOf read parameters, and paintSceneReadouts draws the texts marked as readouts.
 * Both value lookups answer 0 for an unknown name instead of failing.
 */
#include "effects/face/FaceScene.h"

#include "effects/face/FaceEntries.h"
#include "effects/face/FaceHash.h"
#include "effects/face/FacePainting.h"
#include "plugin/drawing/FaceSupport.h"
#include "plugin/drawing/Layers.h"
#include "plugin/editor/ThemeMenu.h"
#include "plugin/presets/PresetMenu.h"

#include <cmath>

namespace corvane::drawing
{
// Tries the preset actions first, then the labels, then the parameter id. False means that nothing
// was bound and the target still needs an action from the caller.
bool wireSharedTarget (Target& target, const juce::String& id, const juce::String& label,
                       juce::Rectangle<float> bounds, const SharedTargets& shared)
{
    const presets::PresetControls controls { shared.presets.library.get(), shared.presets.compare.get(),
                                             nullptr, shared.repaint };
    if (target.bindPresetAction (label, shared.editor, controls))
        return true;
    // The actions run after this call has returned, so they hold copies of the callbacks, and
    // pointers to the target, editor and state, which must outlive them.
    auto* t = &target;
    if (label == "Snapshot A" || label == "Snapshot B")
        target.action = [select = shared.selectSnapshot, slot = label == "Snapshot A" ? 0 : 1]
        { select (slot); };
    else if (label == "Appearance settings")
        target.action = [t, editor = &shared.editor] { plugin::addThemeMenu (*t, *editor); };
    else if (parameterIdOf (id) == "tempo")
    {
        shared.tempoBounds = bounds;
        target.action = [t, editor = &shared.editor, state = &shared.state, set = shared.set]
        {
            // The tempo is read when the action runs, not at wiring, so the entry starts from the
            // current value.
            enterTempo (*editor, *t, state->getRawParameterValue ("tempo")->load(),
                        [set] (float bpm) { set ("tempo", bpm); });
        };
    }
    else
        return false;
    return true;
}

float rawValueOf (const juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    const auto* value = state.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

// "ab" stands for the snapshot passed in, not a parameter. Other values are rounded, so 1.6 gives
// 2; a non-finite one gives 0.
int sceneValueOf (juce::AudioProcessorValueTreeState& state, const juce::String& name, int snapshot)
{
    if (name == "ab")
        return snapshot;
    const auto* value = state.getRawParameterValue (name);
    return value != nullptr && std::isfinite (value->load()) ? juce::roundToInt (value->load()) : 0;
}

std::uint64_t faceStateHash (const juce::String& conditions, const juce::AudioProcessor& processor,
                             const juce::String& presetName)
{
    FaceHash hash;
    hash.addFaceState (conditions, processor, presetName);
    return hash.value();
}

void paintSceneReadouts (juce::Graphics& g, const Canvas& canvas, const juce::var& texts,
                         const ReadoutText& readout, const juce::String& presetName)
{
    paintSceneReadouts (g, canvas.values, texts, readout, presetName);
}

void paintSceneReadouts (juce::Graphics& g, const ValueSource& values, const juce::var& texts,
                         const ReadoutText& readout, const juce::String& presetName)
{
    juce::StringArray drawnKnobs;
    bool presetDrawn = false;
    if (const auto* items = texts.getArray())
        for (const auto& text : *items)
        {
            if (!(bool) text["readout"])
                continue;
            const auto knob = text["knob"].toString();
            if (knob.contains (".parameter."))
            {
                if (drawnKnobs.contains (knob))
                    continue;
                // Claimed before the paint test: when a knob's first text lies outside the repaint
                // area, a later text of the same knob must not appear in its place.
                drawnKnobs.add (knob);
                if (textNeedsPainting (g, text))
                    paintSceneText (g, text, readout (parameterIdOf (knob)), true,
                                    juce::Justification::centred);
                continue;
            }
            // Knob texts never get this far, so their conditions are not consulted.
            if (!conditionHolds (text, values) || !textNeedsPainting (g, text))
                continue;
            if (text["class"].toString() == "preset-name")
            {
                if (!presetDrawn)
                    paintSceneText (g, text, presetName + juce::String::fromUTF8 (" ⌄"), true,
                                    juce::Justification::centred);
                // Of several texts of this class, only the first that holds and needs painting is
                // drawn.
                presetDrawn = true;
                continue;
            }
            paintSceneText (g, text, {}, false, juce::Justification::centredLeft);
        }
}
} // namespace corvane::drawing
