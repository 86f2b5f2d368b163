#pragma once

#include "effects/face/SceneControls.h"
#include "effects/harmony/HarmonyProcessor.h"
#include "effects/harmony/editor/PlotEditor.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#define CORVANE_FACE_NAMESPACE harmony
#include "effects/shared/editor/EffectEditor.h"
#undef CORVANE_FACE_NAMESPACE

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::harmony
{
/** The face "scene_json", parsed on first use. */
const drawing::Scene& harmonyScene();

/** The Harmony face: the scene "harmony.face" scaled into the editor, its knobs and targets, the
    chord cells and arrows, the interval plot's handles and six invisible sliders over the drawn
    ones. A 30 Hz timer repaints the whole face when a parameter, a condition or the preset name
    moved, and otherwise only the plot, at most every third tick, as the onset delays move.
    Message thread. */
class Editor : public EffectEditor, private juce::Timer
{
public:
    static constexpr int defaultWidth = 1050, defaultHeight = 700;
    static constexpr int minimumWidth = 600, minimumHeight = 400;
    static constexpr float designWidth = 1536.0f, designHeight = 1024.0f;

    /** The sliders are drawn by the face, so they draw nothing themselves. */
    class SliderLook : public juce::LookAndFeel_V4
    {
    public:
        void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                               juce::Slider::SliderStyle, juce::Slider&) override
        {
        }
        int getSliderThumbRadius (juce::Slider&) override { return 14; }
    };

    explicit Editor (Processor& processor);
    ~Editor() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Component& faceCanvas() override { return canvas; }
    presets::PresetLibrary& mainPresetLibrary() override { return *presetSet.library; }

    /** Binds a scene target to what its label and id say it does. */
    void wire (drawing::Target& target, const juce::String& id, const juce::String& label);
    /** Enables the pan knobs, level sliders and voice steps the voice count allows. */
    void updateVoiceRows();
    /** "Bypass" (10), ticked while bypassed. */
    plugin::MenuWithAnswer moreControlsMenu();
    /** Item 10 toggles bypass. */
    void applyMoreControls (int itemId);

    /** "ab" the current snapshot, else the parameter's raw value to the nearest integer. */
    int valueOf (const juce::String& name) const;
    float faceScale() const;

    drawing::Canvas& face() { return canvas; }
    PlotEditor& plot() { return plotEditor; }
    drawing::Target* findTarget (const juce::String& label) const { return controls.findTarget (label); }
    drawing::Knob* findKnob (const juce::String& id) const;
    juce::Slider* slider (const juce::String& parameterId) const;
    presets::PresetLibrary& presetLibrary() { return *presetSet.library; }

    /** One tick of the timer; tests drive it instead of waiting for it. */
    void tick() { timerCallback(); }
    /** Told of every canvas area a tick repaints, design units. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;

private:
    void timerCallback() override;
    void buildChords();
    void buildSliders();
    void buildPlot();
    void addTarget (const juce::String& label, const juce::String& id, const juce::var& bounds,
                    std::function<void()> action);
    void set (const juce::String& id, float value);
    float raw (const juce::String& id) const;
    float handleX (int voice) const;
    void paintFace (juce::Graphics& g);
    void paintIntervals (juce::Graphics& g, const juce::var& texts);
    juce::String conditionText() const;
    std::uint64_t stateHash() const;
    std::uint64_t motionHash() const;

    Processor& processor;
    std::optional<plugin::LookAndFeelScope> lookScope;
    std::optional<kit::TooltipWindow> tooltips;
    drawing::Canvas canvas;
    const drawing::FaceFrame frame { { designWidth, designHeight }, (float) defaultWidth };
    drawing::BackdropCache backdrop;
    Processor::Presets presetSet;
    juce::StringArray conditions;
    drawing::PaintMask mask;
    drawing::SceneControls controls;
    SliderLook sliderLook;
    std::vector<std::unique_ptr<kit::ControlSlider>> sliders;
    std::vector<kit::PolledSliderAttachmentPtr> attachments;
    PlotEditor plotEditor;
    bool painted = false;
    std::uint64_t shownState = 0, shownMotion = 0;
    unsigned ticks = 0;
    std::optional<plugin::EditorSize> size;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::harmony
