#pragma once

#include "effects/face/SceneControls.h"
#include "effects/face/SceneEditor.h"
#include "effects/filter/FilterProcessor.h"
#include "effects/filter/display/ResponseGraph.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#define CORVANE_FACE_NAMESPACE filter
#include "effects/face/FaceControls.h"
#undef CORVANE_FACE_NAMESPACE

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::filter
{
/** The face "filter.face" (paint.json) with its texts (scene.json), read for the current theme. */
void useFilterFace();

/** The selection the face's layers and text colours follow. */
struct FaceState
{
    int type = 0, mod = 0, ab = 0, routing = 0;
    double cutoffNormalised = 0.0;
};

/** The Filter face: the 1536 × 1024 scene scaled into the editor, its click targets, the depth
    and mix sliders and the cutoff handle over the graph. A 30 Hz timer repaints the whole face
    when a parameter or the preset changed, else at most every third tick the meters when their
    quarter-decibel readings changed. Message thread. */
class Editor : public drawing::FramedFaceEditor, private juce::Timer
{
public:
    static constexpr int defaultWidth = 1050, defaultHeight = 700, minimumWidth = 600, minimumHeight = 400;
    static constexpr float faceWidth = 1536.0f, faceHeight = 1024.0f;

    explicit Editor (Processor& processor);
    ~Editor() override;

    void lookAndFeelChanged() override;

    /** Binds one target's click to what its label says. */
    void wire (DrawingTarget& target, const juce::String& label);
    /** The choice parameter's choices as a menu at the component. */
    void choose (const juce::String& parameterId, juce::Component& component);
    /** The typed resonance at the component. */
    void enterResonance (juce::Component& component);
    /** Sets the resonance from typed text; text without a number keeps it. */
    void setResonanceFromText (const juce::String& text);
    /** A "More options" answer. */
    void applyMenuChoice (int result);
    /** 0 while "modEnabled" is off, else the "modulation" index. */
    int isModulationActive() const;
    FaceState faceState() const;

    /** One timer tick; tests drive it instead of waiting. */
    void tick() { timerCallback(); }
    /** Told of every canvas area a tick repaints. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;

    DrawingCanvas& face() { return canvas; }
    presets::PresetLibrary& presetLibrary() { return *presets.library; }
    DrawingTarget* findTarget (const juce::String& label) const;
    DrawingTarget& rate() { return *rateTarget; }
    juce::Slider& slider (int index) { return *sliders[(size_t) index]; }
    GraphHandle& graphHandle() { return handle; }

private:
    void timerCallback() override;
    void paintCanvas (juce::Graphics& g);
    void paintTexts (juce::Graphics& g, const FaceState& state);
    void buildTargets();
    void buildSliders();
    void buildRegions();
    void setParameter (const juce::String& id, float value);
    float raw (const juce::String& id) const;
    void repaintArea (juce::Rectangle<int> area);
    std::uint64_t parameterHash() const;
    std::uint64_t meterHash() const;

    Processor& processor;
    DrawingCanvas canvas;
    DrawingLook look;
    SliderLook sliderLook { 19 };
    std::optional<kit::TooltipWindow> tooltips;
    std::vector<std::unique_ptr<DrawingTarget>> targets;
    std::unique_ptr<DrawingTarget> rateTarget;
    std::array<std::unique_ptr<kit::ControlSlider>, 2> sliders;
    std::array<kit::PolledSliderAttachmentPtr, 2> sliderAttachments;
    std::vector<std::unique_ptr<juce::Component>> regions;
    GraphHandle handle;
    Processor::Presets presets;
    double inputMeter = 0.0, outputMeter = 0.0;
    std::uint64_t parameterSignature = 0, meterSignature = 0;
    unsigned tickCount = 0;
    bool paintedOnce = false;
    std::optional<plugin::LookAndFeelScope> lookScope;
    std::optional<plugin::EditorSize> size;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::filter
