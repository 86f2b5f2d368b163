#pragma once

#define CORVANE_FACE_NAMESPACE flanger
#include "effects/face/FaceConstruction.h"
#include "effects/face/FaceControls.h"
#undef CORVANE_FACE_NAMESPACE

// After the face controls, whose code names corvane::drawing as drawing.
#include "effects/flanger/FlangerProcessor.h"
#include "effects/flanger/editor/FaceState.h"
#include "effects/flanger/graph/CombGraph.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/StaticLayerCache.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace corvane::flanger
{
/** A typed tempo: clamped to 30 .. 300 BPM; nothing for a text without digits or that reads as 0
    or less, so a slip of the keyboard keeps the tempo. */
std::optional<float> typedFlangerTempo (const juce::String& text);

/** The Flanger face: "paint_json" and "scene_json" painted on a 1536 × 1024 canvas scaled into the
    editor, with its knobs, click targets, face sliders and regions over it and the comb or time
    graph painted live. A 30 Hz timer repaints the whole face when a parameter, the preset name or
    the view moved, and only the meters when their quarter-dB readings alone did. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr float designWidth = 1536.0f, designHeight = 1024.0f;
    static constexpr int defaultWidth = 1050, defaultHeight = 700, minimumWidth = 600, minimumHeight = 400;

    explicit Editor (Processor& processor);
    ~Editor() override;

    void resized() override;
    void lookAndFeelChanged() override;

    /** Gives a target its action by its label; a label no rule knows leaves it without one. */
    void wire (DrawingTarget& target, const juce::String& label);
    /** 1 resets every parameter but bypass and selects the first preset; 2 toggles bypass. */
    void onToggle (int item);

    /** "2", "3", "4", "6", "8" (the current ticked); item r sets stages r - 1. */
    plugin::MenuWithAnswer stagesMenu();
    /** The five divisions (the current ticked); item r sets division r - 1. */
    plugin::MenuWithAnswer divisionMenu();
    /** "Reset parameters" (1) and "Bypass" (2, ticked while on); an item goes to onToggle. */
    plugin::MenuWithAnswer moreOptionsMenu();

    void paintCanvas (juce::Graphics& g);
    void paintGraph (juce::Graphics& g);
    /** The layer to paint for index under the state: the first variant naming it, else layer. */
    juce::var variantLayer (const juce::var& layer, int index, const drawing::LayerState& state) const;
    drawing::LayerState layerState() const;
    float faceScale() const;

    DrawingCanvas& face() { return canvas; }
    DrawingTarget* findTarget (const juce::String& label) const;
    DrawingKnob* findKnob (const juce::String& componentId) const;
    kit::ControlSlider* findSlider (const juce::String& componentId) const;
    presets::PresetLibrary& presetLibrary() { return *presetSet.library; }
    presets::CompareSlots& compareSlots() { return *presetSet.compare; }
    const plugin::StaticLayerCache& layerCache() const { return layers; }
    const CombCache& combCache() const { return comb; }
    int graphView() const { return view; }
    const std::array<float, 2>& meters() const { return levels; }

    /** One tick of the timer; tests drive it instead of waiting for it. */
    void tick() { timerCallback(); }
    /** Told of every canvas area a tick repaints, design units. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;

private:
    void timerCallback() override;
    float rawValue (const char* id) const;
    void setFromUi (const juce::String& id, float value);
    void showAt (plugin::MenuWithAnswer menu, juce::Component& target);
    /** The parameter's choices, the current ticked; item r sets choice r - 1. */
    plugin::MenuWithAnswer choiceMenu (const char* id);
    void enterTempo (juce::Component& target);
    void paintSlot (juce::Graphics& g, const juce::String& name);
    void paintTexts (juce::Graphics& g, const drawing::LayerState& state);
    void paintCombView (juce::Graphics& g, const juce::var& styles);
    void paintTimeView (juce::Graphics& g, const juce::var& styles);

    Processor& processor;
    DrawingCanvas canvas;
    DrawingLook look;
    SliderLook sliderLook { 19 };
    kit::TooltipWindow tooltips { this, 500 };
    corvane::drawing::FaceControlSet<DrawingKnob, DrawingTarget> controls;
    presets::ProductPresets presetSet;
    plugin::StaticLayerCache layers;
    CombCache comb;
    int view = 0;
    bool hashesValid = false;
    std::uint64_t stateHash = 0, meterHash = 0;
    std::array<float, 2> levels {};
    std::optional<plugin::LookAndFeelScope> lookScope;
    std::optional<plugin::EditorSize> size;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::flanger
