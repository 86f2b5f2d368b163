#pragma once

#include "effects/face/FaceScene.h"
#include "effects/face/SceneControls.h"
#include "plugin/Base.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/Target.h"
#include "plugin/presets/ProductPresets.h"

#include <cstdint>
#include <functional>

namespace corvane::drawing
{
/** The frame of an editor that paints a design face on a canvas of its own, scaled into its window
    and painted by areas under a mask: it fits the canvas to the editor and sets the mask up for each
    paint pass. Message thread. */
class FramedFaceEditor : public juce::AudioProcessorEditor
{
public:
    /** faceCanvas is the editor's own, made after this: only resized and paint reach it. */
    FramedFaceEditor (juce::AudioProcessor& edited, FaceFrame faceFrame, juce::Component& faceCanvas);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The face's scale in the editor's current size. */
    float faceScale() const { return frame.scale (*this); }

protected:
    const FaceFrame frame;
    PaintMask mask;

private:
    juce::Component& framedCanvas;
};

/** The frame of an editor that paints a design face on a canvas scaled into its window: the
    canvas and its backdrop's pictures. It fits the canvas to the editor, paints the backdrop afresh
    when the look changes, and reads and sets the processor's parameters for the face; a product's
    editor adds what its own face shows. Message thread. */
class SceneEditor : public juce::AudioProcessorEditor
{
public:
    SceneEditor (plugin::Base& edited, FaceFrame faceFrame);

    void lookAndFeelChanged() override;
    void resized() override;

    /** The face's scale in the editor's current size. */
    float faceScale() const { return frame.scale (*this); }
    /** A parameter's raw value, 0 for an id that names none. */
    float raw (const juce::String& id) const;
    /** A face condition's value: "ab" the current snapshot, any other name the parameter's raw
        value to the nearest integer. */
    int whenValue (const juce::String& name) const;
    /** The A/B snapshot in force: the preset set's compare slot, 0 without one. */
    int currentSnapshot() const;
    /** Keeps the current values in the current snapshot and applies the other's; the current one
        does nothing. A snapshot holds every parameter, bypass included. */
    void selectSnapshot (int slot);

    Canvas& face() { return canvas; }
    presets::PresetLibrary& presetLibrary() { return *presetSet.library; }

    /** Told of every canvas area repaintArea repaints, design units. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;

protected:
    /** Sets the parameter to a value in its own units as one gesture, then repaints the canvas. */
    void setFromFace (const juce::String& id, float value);
    /** Gives a preset or snapshot target of that label its action over the preset set, repainting
        the canvas after it; false for any other label. */
    bool bindPresetTarget (Target& target, const juce::String& label);
    /** Binds a target every scene editor binds alike (wireSharedTarget's), over this editor's
        parameters, preset set and snapshots; false for any other. */
    bool bindSharedTarget (Target& target, const juce::String& id, const juce::String& label,
                           juce::Rectangle<float> bounds, juce::Rectangle<float>& tempoBounds);
    /** Repaints the whole face when what it shows (the conditions, every parameter and the preset
        name) moved since it last did, or before the first time; true when it did. */
    bool repaintWholeFaceIfMoved();
    /** Shows the canvas at the design size under that component id; it paints through paintFace
        under the mask and asks whenValue of its conditions. */
    void showFace (const juce::String& componentId, PaintMask& mask,
                   std::function<void (juce::Graphics&)> paintFace);
    /** The canvas stops painting and asking for conditions, before the editor's own parts go. */
    void stopFace();
    /** Repaints that area of the canvas and tells repaintWatch of it. */
    void repaintArea (juce::Rectangle<int> area);
    /** The theme's conditions become the ones the face and its canvas watch. */
    void watchConditions (const juce::var& theme);
    /** The watched conditions' values as text. */
    juce::String conditionText() const;

    Canvas canvas;
    juce::StringArray conditions;
    presets::ProductPresets presetSet;
    BackdropCache backdrop;

private:
    plugin::Base& effect;
    const FaceFrame frame;
    bool painted = false;
    std::uint64_t shownState = 0;
};
} // namespace corvane::drawing
