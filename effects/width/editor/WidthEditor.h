#pragma once

#include "effects/face/SceneControls.h"
#include "effects/face/SceneEditor.h"
#include "effects/face/StereoFace.h"
#include "effects/width/WidthProcessor.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"
#include "plugin/presets/ProductPresets.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace corvane::width
{
/** The module's embedded files by name ("scene_json", "presets_json", "displays_json", logos and
    marks); null and size 0 for any other. */
const char* widthResource (const char* name, int& size);

/** The face "scene_json", parsed on first use. */
const drawing::Scene& widthScene();

/** Where a point pair lands on the field disc centred at (0, 0): mid up, a left-only signal up and
    to the right; nothing below 1e-5 in radius. */
std::optional<juce::Point<float>> fieldPoint (double left, double right);

/** A knob or slider readout: "bassFocus" whole with " Hz", "output" with one decimal and " dB",
    any other whole with " %". */
juce::String readoutText (const juce::String& parameterId, float value);

/** The Width face: the 1536 × 1024 scene scaled into the editor, three knobs, the choices, the
    output slider, the stereo field and the correlation bar. A 30 Hz timer repaints the whole face
    only when a parameter or the preset name moved, otherwise the field and correlation areas at
    most every second tick. Message thread. */
class Editor : public drawing::SceneEditor, private juce::Timer
{
public:
    static constexpr float designWidth = 1536.0f, designHeight = 1024.0f;
    static constexpr int defaultWidth = 1050, defaultHeight = 700;

    /** Reports a 42-pixel thumb. */
    struct SliderLook : juce::LookAndFeel_V4
    {
        int getSliderThumbRadius (juce::Slider&) override { return 21; }
    };

    explicit Editor (Processor& processor);
    ~Editor() override;

    void paint (juce::Graphics& g) override;

    /** The canvas paint callback: backdrop, field, correlation, output slider, readouts. */
    void paintScene (juce::Graphics& g);
    void drawField (juce::Graphics& g, const juce::var& palette);
    void paintCorrelation (juce::Graphics& g, const juce::var& palette) const;
    void paintOutput (juce::Graphics& g, const juce::var& palette) const;

    void wire (drawing::Target& target, const juce::String& id, const juce::String& label);
    plugin::MenuWithAnswer moreMenu();
    void handleMoreChoice (int item);
    /** Keeps the current values in the active slot and applies the other's, bypass included. */
    void selectSnapshot (int slot);

    juce::Slider& outputSlider() { return slider; }
    drawing::Target* findTarget (const juce::String& label) const { return sceneControls.findTarget (label); }
    bool isStale() const { return scopeWatch.stale; }
    double shownCorrelation() const { return correlation; }
    /** Static disc renders since construction, for tests. */
    int fieldRenders() const { return discRenders; }

    /** One tick of the timer; tests drive it instead of waiting for it. */
    void tick() { timerCallback(); }

private:
    void timerCallback() override;
    void paintDisc (juce::Graphics& g, juce::Rectangle<float> field, const juce::var& palette);
    std::uint64_t displayHash() const;

    Processor& processor;
    std::optional<plugin::LookAndFeelScope> lookScope;
    std::optional<kit::TooltipWindow> tooltips;
    drawing::BackdropCache disc;
    drawing::PaintMask paintMask;
    drawing::SceneControls sceneControls;
    SliderLook sliderLook;
    kit::ControlSlider slider;
    kit::PolledSliderAttachmentPtr sliderAttachment;
    std::optional<plugin::EditorSize> size;
    imager::ScopeWatch scopeWatch;
    int ticks = 0, discRenders = 0;
    double correlation = 0.0;
    std::uint64_t shownDisplay = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::width
