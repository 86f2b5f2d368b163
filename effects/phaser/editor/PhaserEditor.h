#pragma once

#include "effects/face/SceneControls.h"
#include "effects/face/SceneEditor.h"
#include "effects/phaser/PhaserProcessor.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/Target.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::phaser
{
/** The face "scene_json", parsed on first use; any thread after that. */
const drawing::Scene& phaserScene();

/** The Phaser face: the scene "phaser.face" on a canvas scaled into the editor, its knobs, click
    targets and regions, with the orbit, the meters and the readouts painted live. A 30 Hz timer
    follows the meters, repainting their box alone unless a parameter, a condition, the snapshot
    or the preset name moved. Message thread. */
class Editor : public drawing::SceneEditor, private juce::Timer
{
public:
    static constexpr int defaultWidth = 933, defaultHeight = 700;
    static constexpr int minimumWidth = 600, minimumHeight = 450;
    static constexpr float designWidth = 1448.0f, designHeight = 1086.0f;

    explicit Editor (Processor& processor);
    ~Editor() override;

    /** Binds a face target to what its label and id say it does. */
    void wire (drawing::Target& target, const juce::String& id, const juce::String& label,
               juce::Rectangle<float> bounds);

    /** The five divisions (item = index + 1, the current ticked), then "Bypass" (10). */
    plugin::MenuWithAnswer moreControlsMenu();
    void showMoreMenu();
    /** 10 toggles bypass; any other item n sets division n - 1. One gesture; repaints. */
    void onToggle (int item);

    drawing::Target* findTarget (const juce::String& label) const;
    const juce::StringArray& conditionNames() const { return conditions; }
    float meter (int which) const { return which == 0 ? inputMeter : outputMeter; }
    juce::Rectangle<float> tempoArea() const { return tempoBounds; }

    /** One tick of the timer; tests drive it instead of waiting for it. */
    void tick() { timerCallback(); }

private:
    void timerCallback() override;
    void buildKnobs (const juce::var& theme);
    void buildTargets (const juce::var& theme);
    void buildRegions (const juce::var& theme);
    void toggle (const juce::String& id);

    Processor& processor;
    std::optional<plugin::LookAndFeelScope> lookScope;
    std::optional<kit::TooltipWindow> tooltips;
    drawing::SceneControls controls;
    juce::Rectangle<float> tempoBounds;
    float inputMeter = 0.0f, outputMeter = 0.0f;
    bool fingerprintsValid = false;
    std::uint64_t stateFingerprint = 0, meterFingerprint = 0;
    std::optional<plugin::EditorSize> size;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::phaser
