#pragma once

#define CORVANE_FACE_NAMESPACE shimmer
#include "effects/face/FaceConstruction.h"
#include "effects/face/FaceControls.h"
#include "effects/face/SceneControls.h"
#include "effects/shimmer/ShimmerProcessor.h"
#include "effects/shimmer/editor/ShimmerPainter.h"
#include "plugin/drawing/StaticLayerCache.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/presets/ProductPresets.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::shimmer
{
/** The readout of a raw parameter value: "+12 semitones", "12 kHz", "35 %", "-3.25 dB". */
juce::String valueText (const juce::String& parameterId, double value);

/** A typed decay in seconds: the text's number clamped to 0.1 .. 8; nothing unless above 0. */
std::optional<float> typedDecay (const juce::String& text);

/** The Corvane Shimmer face on a 1536 × 1024 canvas scaled into the window: knobs, targets and
    sliders built from the face, a graph of level history or spectra, meters and typed decay.
    A 30 Hz timer repaints the whole canvas when a value, the preset or the view moved, and only
    the meters or the graph while their quantised content moves. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int designWidth = 1536, designHeight = 1024;
    static constexpr int bands = 128;

    explicit Editor (Processor& processor);
    ~Editor() override;

    void lookAndFeelChanged() override;
    void resized() override;

    void wire (DrawingTarget& target, const juce::String& label);
    void enterDecay (juce::Component& target);
    /** 1 resets every parameter but bypass and shows the first preset, 2 steps to the next
        preset, 3 toggles bypass; anything else does nothing. */
    void moreOptions (int choice);
    plugin::MenuWithAnswer moreMenu();
    plugin::MenuWithAnswer viewMenu();
    /** The view the "Graph view" menu or its "choose" asks for, clamped to 0 .. 1. */
    void chooseView (int newView);

    void paintCanvas (juce::Graphics& g);
    void paintSlot (juce::Graphics& g, const juce::String& name, const juce::var& layer);
    void paintGraph (juce::Graphics& g);
    drawing::LayerState layerState() const;
    float faceScale() const;

    DrawingCanvas& face() { return canvas; }
    presets::PresetLibrary& presetLibrary() { return *presetSet.library; }
    presets::CompareSlots& compareStore() { return *presetSet.compare; }
    const corvane::drawing::FaceControlSet<DrawingKnob, DrawingTarget>& controls() const
    {
        return controlSet;
    }
    DrawingTarget* findTarget (const juce::String& label) const { return controlSet.findTarget (label); }
    int currentView() const { return view; }
    const std::array<float, 2>& meterLevels() const { return meters; }
    /** Spectra and history as the timer would have kept them; tests and benchmarks set them. */
    std::array<std::array<float, bands>, 3>& shownSpectra() { return spectra; }
    std::vector<Processor::MeterRow>& shownHistory() { return history; }
    plugin::StaticLayerCache& layerCache() { return layers; }
    /** Bars the last graph paint drew. */
    int barsDrawn() const { return lastBars; }

    /** One timer tick; tests drive it instead of waiting. */
    void tick() { timerCallback(); }
    /** Told of every canvas area a tick repaints, design units. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;

private:
    void timerCallback() override;
    float rawValue (const juce::String& id) const;
    void setRaw (const juce::String& id, float value);
    void repaintArea (juce::Rectangle<int> area);
    std::uint64_t stateHash() const;
    std::uint64_t meterHash() const;
    std::uint64_t graphHash() const;

    Processor& processor;
    DrawingCanvas canvas;
    DrawingLook drawingLook;
    SliderLook sliderLook;
    juce::TooltipWindow tooltipWindow { this, 500 };
    corvane::drawing::FaceControlSet<DrawingKnob, DrawingTarget> controlSet;
    presets::ProductPresets presetSet;
    plugin::StaticLayerCache layers;
    corvane::drawing::FaceFrame frame { { (float) designWidth, (float) designHeight }, 1050.0f };
    std::array<float, 2> meters {};
    int view = 0;
    std::array<std::array<float, bands>, 3> spectra {};
    std::vector<Processor::MeterRow> history;
    double lastTickMs = 0.0;
    std::uint64_t shownState = 0, shownMeters = 0, shownGraph = 0;
    bool stateValid = false, graphValid = false;
    std::uint32_t meterTicks = 0, graphTicks = 0;
    int lastBars = 0;
    corvane::drawing::FaceWindow window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::shimmer
