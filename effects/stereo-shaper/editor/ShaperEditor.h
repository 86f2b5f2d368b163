#pragma once

#include "effects/face/SceneControls.h"
#include "effects/stereo-shaper/ShaperProcessor.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"
#include "plugin/presets/ProductPresets.h"

#define CORVANE_FACE_NAMESPACE shaper
#include "effects/shared/editor/EffectEditor.h"
#undef CORVANE_FACE_NAMESPACE

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::shaper
{
/** The face "scene_json", parsed on first use. */
const drawing::Scene& shaperScene();

/** The value with one decimal, trailing zeros and point dropped, never "-0", then the unit. */
juce::String formatReadout (float value, const juce::String& unit);

/** The Stereo Shaper face: the 1050 × 700 scene, never scaled above 1, with the width knob and
    its handle, four invisible sliders over painted ones, sixteen click targets and the live
    field, meters and correlation bar. A 30 Hz timer repaints the whole face when a parameter,
    the preset or the view moved, and otherwise only the live displays, at most every fifth tick.
    Message thread. */
class Editor : public EffectEditor, private juce::Timer
{
public:
    /** The size the editor opens at, before the user resizes it. */
    static constexpr int defaultWidth = 1050, defaultHeight = 700;
    static constexpr float designWidth = 1050.0f, designHeight = 700.0f;
    enum View
    {
        vectorscope = 0,
        polar = 1
    };

    explicit Editor (Processor& processor);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    juce::Component& faceCanvas() override { return canvas; }
    presets::PresetLibrary& mainPresetLibrary() override { return *presetSet.library; }
    void applyPresetStep (int itemId) override { applyMenuChoice (itemId); }

    void wire (drawing::Target& target, const juce::String& id, const juce::String& label);
    void applyMenuChoice (int choice);
    int valueLookup (const juce::String& name) const;
    std::vector<juce::Rectangle<int>> displayDirtyRects() const;
    /** Level in dB of channel 0 (left) or 1 (right): the channel's own peak, at least -120. */
    float meterLevelDb (int channel) const;

    void paintScene (juce::Graphics& g);

    float faceScale() const;
    int view() const noexcept { return currentView; }
    drawing::Canvas& face() { return canvas; }
    drawing::Target* findTarget (const juce::String& label) const { return controls.findTarget (label); }
    juce::Slider* slider (int index) const { return sliders[(size_t) index].get(); }
    drawing::Knob* widthKnob() const
    {
        return controls.knobs.empty() ? nullptr : controls.knobs.front().get();
    }
    presets::PresetLibrary& presetLibrary() { return *presetSet.library; }
    /** Drops the dome and idle-cloud images, so the next paint draws them again. */
    void forgetPictures();
    /** How often the dome and the idle cloud were drawn into their images. */
    int domeRenders() const noexcept { return domeCache.renders; }
    int cloudRenders() const noexcept { return cloudCache.renders; }

    /** One tick of the timer; tests drive it instead of waiting for it. */
    void tick() { timerCallback(); }
    /** Told of every canvas area a tick repaints, design units. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;

private:
    struct HandleOverlay : juce::Component
    {
        std::function<void (juce::Graphics&)> painter;
        void paint (juce::Graphics& g) override
        {
            if (painter)
                painter (g);
        }
    };

    struct SliderLook : juce::LookAndFeel_V4
    {
        void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                               juce::Slider::SliderStyle, juce::Slider&) override
        {
        }
        int getSliderThumbRadius (juce::Slider&) override { return 6; }
    };

    struct PictureCache
    {
        juce::Image image;
        juce::String key;
        int renders = 0;
    };

    void timerCallback() override;
    void addSliders (const juce::var& theme);
    void repaintArea (juce::Rectangle<int> area);
    float raw (const juce::String& id) const;
    float normalised (const juce::String& id) const;
    juce::String conditionText() const;
    std::uint64_t stateHash() const;
    std::uint64_t displayHash() const;
    bool visible (juce::Rectangle<float> area) const;

    void paintFieldScope (juce::Graphics& g, juce::Rectangle<float> bounds);
    void paintScopeDots (juce::Graphics& g);
    void paintIdleCloud (juce::Graphics& g);
    void paintDome (juce::Graphics& g);
    void paintMeter (juce::Graphics& g, juce::Rectangle<float> bounds, int index);
    void paintCorrelation (juce::Graphics& g, juce::Rectangle<float> bounds);
    void paintVolumeSlider (juce::Graphics& g, int index);
    void paintHandle (juce::Graphics& g);
    void paintReadouts (juce::Graphics& g, const juce::var& theme);
    void drawPicture (juce::Graphics& g, PictureCache& cache, void (Editor::*painter) (juce::Graphics&),
                      const juce::AffineTransform& placement);

    Processor& processor;
    std::optional<plugin::LookAndFeelScope> lookScope;
    std::optional<kit::TooltipWindow> tooltips;
    drawing::Canvas canvas;
    HandleOverlay overlay;
    SliderLook sliderLook;
    drawing::BackdropCache backdrop;
    juce::StringArray watched, sliderIds;
    drawing::PaintMask paintMask;
    PictureCache domeCache, cloudCache;
    std::uint64_t shownState = 0, shownDisplay = 0;
    bool painted = false;
    unsigned ticks = 0;
    juce::Rectangle<float> ringBounds;
    std::vector<juce::Rectangle<float>> sliderBounds;
    drawing::SceneControls controls;
    std::vector<std::unique_ptr<kit::ControlSlider>> sliders;
    std::vector<std::unique_ptr<kit::PolledSliderAttachment>> attachments;
    presets::ProductPresets presetSet;
    int currentView = vectorscope;
    std::optional<plugin::EditorSize> size;
    Processor::ScopePoints points {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::shaper
