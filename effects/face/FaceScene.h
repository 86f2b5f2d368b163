#pragma once

#include "effects/face/SceneControls.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/Target.h"
#include "plugin/presets/ProductPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace corvane::drawing
{
/** What the targets every scene editor binds alike act on. */
struct SharedTargets
{
    juce::Component& editor;
    juce::AudioProcessorValueTreeState& state;
    presets::ProductPresets& presets;
    std::function<void()> repaint;
    std::function<void (int)> selectSnapshot;
    /** Sets a parameter from the face in one gesture. */
    std::function<void (const juce::String&, float)> set;
    /** Where the tempo target lies, for its painter. */
    juce::Rectangle<float>& tempoBounds;
};

/** Binds a target every scene editor binds alike: the preset toolbar's labels, "Snapshot A" and
    "Snapshot B", "Appearance settings" and the typed tempo entry of the "tempo" parameter; false,
    and the target unchanged, for any other. */
bool wireSharedTarget (Target& target, const juce::String& id, const juce::String& label,
                       juce::Rectangle<float> bounds, const SharedTargets& shared);

/** The raw value of the parameter of that id; 0 for an id that names none. */
float rawValueOf (const juce::AudioProcessorValueTreeState& state, const juce::String& id);

/** A face condition's value: "ab" is the snapshot slot, any other name the raw value of that
    parameter to the nearest integer; 0 for no parameter or a value that is not finite. */
int sceneValueOf (juce::AudioProcessorValueTreeState& state, const juce::String& name, int snapshot);

/** The key of everything a whole-face repaint shows: the condition text, every parameter's
    normalised value in order and the preset name. */
std::uint64_t faceStateHash (const juce::String& conditions, const juce::AudioProcessor& processor,
                             const juce::String& presetName);

/** A knob readout's text by parameter id. */
using ReadoutText = std::function<juce::String (const juce::String& parameterId)>;

/** Draws the readout texts: each knob's once, in its box; the first preset name that passes its
    condition, with " ⌄"; any other readout text as the scene has it; each only where painting is
    needed. */
void paintSceneReadouts (juce::Graphics& g, const Canvas& canvas, const juce::var& texts,
                         const ReadoutText& readout, const juce::String& presetName);

/** The same, with the "when" conditions answered by values rather than a canvas's. */
void paintSceneReadouts (juce::Graphics& g, const ValueSource& values, const juce::var& texts,
                         const ReadoutText& readout, const juce::String& presetName);
} // namespace corvane::drawing
