#pragma once

#include "effects/face/SceneControls.h"
#include "effects/face/SceneEditor.h"
#include "effects/tremolo/TremoloProcessor.h"
#include "effects/tremolo/steps/StepEditor.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/Target.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::tremolo
{
/** The face "scene_json", parsed on first use; any thread after that. */
const drawing::Scene& tremoloScene();

/** The Tremolo face: the scene "tremolo.face" on a canvas scaled into the editor, its knobs and
    click targets, the step editor over the well, the pattern dots and the swing slider. A 30 Hz
    timer follows the meters and the playhead, repainting their boxes alone unless a parameter,
    a condition or the preset name moved. Message thread. */
class Editor : public drawing::SceneEditor, private juce::Timer
{
public:
    static constexpr int defaultWidth = 1050, defaultHeight = 632;
    static constexpr int minimumWidth = 700, minimumHeight = 421;

    /** The swing slider's look: the painter draws the slider, so the component draws nothing. */
    class SliderLook : public juce::LookAndFeel_V4
    {
    public:
        void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                               juce::Slider::SliderStyle, juce::Slider&) override
        {
        }
    };

    explicit Editor (Processor& processor);
    ~Editor() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;

    /** Binds a face target to what its label and id say it does. */
    void wire (drawing::Target& target, const juce::String& id, const juce::String& label,
               juce::Rectangle<float> bounds);

    plugin::MenuWithAnswer editStepsMenu();
    plugin::MenuWithAnswer divisionMenu();
    plugin::MenuWithAnswer moreControlsMenu();
    void showMoreControls (juce::Component& target);

    /** The face's scale in the editor. */

    StepEditor& steps() { return stepEditor; }
    juce::Slider& swingSlider() { return swing; }
    /** The target of that label, dots included; null when there is none. */
    drawing::Target* findTarget (const juce::String& label) const { return sceneControls.findTarget (label); }
    const juce::StringArray& conditionNames() const { return conditions; }
    double meter (int channel) const { return channel == 0 ? meterLeft : meterRight; }
    juce::Rectangle<float> tempoArea() const { return tempoBounds; }

    /** One tick of the timer; tests drive it instead of waiting for it. */
    void tick() { timerCallback(); }

private:
    void timerCallback() override;
    void buildDots();
    void buildSwing();
    void buildSteps();
    std::uint64_t fullHash() const;

    Processor& processor;
    std::optional<plugin::LookAndFeelScope> lookScope;
    std::optional<kit::TooltipWindow> tooltips;
    drawing::BackdropCache alignedBackdrop;
    drawing::PaintMask mask;
    drawing::SceneControls sceneControls;
    SliderLook sliderLook;
    kit::ControlSlider swing;
    kit::PolledSliderAttachmentPtr swingAttachment;
    StepGestures gestures;
    StepEditor stepEditor;
    juce::Rectangle<float> tempoBounds;
    double meterLeft = 0.0, meterRight = 0.0;
    int ticks = 0;
    bool initialised = false;
    std::uint64_t shownFullHash = 0, shownDisplayHash = 0;
    std::optional<plugin::EditorSize> size;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::tremolo
