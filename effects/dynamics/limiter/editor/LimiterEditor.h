#pragma once

#include "effects/dynamics/editor/SceneFace.h"
#include "effects/dynamics/limiter/LimiterProcessor.h"
#include "effects/dynamics/limiter/editor/LimiterDisplays.h"
#include "effects/dynamics/limiter/editor/LimiterPresets.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/Target.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#include <array>
#include <memory>
#include <vector>

namespace corvane::limiter
{
/** A knob's readout: the value with one decimal at most and its unit, " dBFS" for "ceiling",
    " ms" for "release", else " dB". */
juce::String readoutText (const juce::String& parameterId, float value);

/** Corvane Limiter's face: the scene with live knobs, targets, the curve, gauge and levels, presets
    by style and A/B compare. Polls the parameters and the processor's meters at 30 Hz. Message
    thread. */
class Editor : public dynamics::FittedFaceEditor, private juce::Timer
{
public:
    explicit Editor (Processor& processor);
    ~Editor() override;
    /** A theme change: the backdrop is drawn afresh. */
    void lookAndFeelChanged() override;

    /** The scene's "when" values: "truePeakOff", "autoReleaseOff", "softClipOff" and "kneeHard" 1
        while that is so, "category" the style filter's index (6 for none), any other name that
        parameter's value rounded to the nearest integer, ties to even. */
    int sceneState (const juce::String& key) const;

    /** Each state key with its value, then the preset name shown: the backdrop's cache key. */
    juce::String stateDescription() const;

    drawing::Canvas& canvas() noexcept { return face; }
    presets::ProductPresets& presets() noexcept { return presetObjects; }
    const juce::String& categoryFilter() const noexcept { return category; }
    const juce::String& presetName() const noexcept { return currentPreset; }
    /** The targets in the scene's order. */
    const std::vector<std::unique_ptr<drawing::Target>>& targets() const noexcept { return faceTargets; }
    const std::vector<std::unique_ptr<LimiterDisplay>>& displays() const noexcept { return faceDisplays; }
    const std::vector<std::unique_ptr<drawing::Knob>>& knobs() const noexcept { return faceKnobs; }
    const drawing::BackdropCache& backdrop() const noexcept { return faceBackdrop; }

    /** The editor timer's work, callable from tests. */
    void timerCallback() override;

private:
    void addDisplays();
    void addTargets();
    void wireTarget (drawing::Target& target, const juce::String& label);
    void toggle (const juce::String& parameterId);
    void refreshPresetName();
    void paintFace (juce::Graphics& g);
    void paintReadouts (juce::Graphics& g);

    Processor& limiter;
    presets::ProductPresets presetObjects;
    juce::String category, currentPreset;
    plugin::LookAndFeelScope lookAndFeelScope;
    kit::TooltipWindow tooltips { this, 500 };
    drawing::Canvas face;
    drawing::BackdropCache faceBackdrop;
    juce::StringArray stateKeys;
    juce::String lastDescription;
    std::array<float, 11> polledParameters {};
    std::array<float, 3> polledMeters {};
    std::vector<std::unique_ptr<drawing::Knob>> faceKnobs;
    std::vector<std::unique_ptr<drawing::Target>> faceTargets;
    std::vector<std::unique_ptr<LimiterDisplay>> faceDisplays;
    std::vector<std::unique_ptr<juce::Component>> regions;
    plugin::EditorSize size;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::limiter
