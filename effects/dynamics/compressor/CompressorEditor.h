#pragma once

#include "effects/dynamics/compressor/CompressorDisplays.h"
#include "effects/dynamics/compressor/CompressorPresets.h"
#include "effects/dynamics/compressor/CompressorProcessor.h"
#include "effects/dynamics/editor/SceneFace.h"
#include "effects/face/OverlayPanel.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/Target.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#include <array>
#include <memory>
#include <vector>

namespace corvane::compressor
{
/** Corvane Compressor's face: the scene with live knobs, targets, the curve, dial and meters, the
    overlay of further controls, presets by category, A/B and undo. Reaches the processor through
    its parameters and published meters, polled at 30 Hz. Message thread. */
class Editor : public dynamics::FittedFaceEditor, private juce::Timer
{
public:
    explicit Editor (Processor& processor);
    ~Editor() override;

    /** The scene's "when" values: "snapshotB" the active compare slot, "category" the filter's
        index (6 for none), any other name that parameter's value rounded. */
    int conditionValue (const juce::String& name) const;

    /** Sets a parameter to a plain value as one host gesture and repaints. */
    void setParameter (const juce::String& parameterId, float plainValue);
    /** The choice menu of "mode", "detector", "model" or "external" at the component; item n sets
        n - 1, dismissing it does nothing. Tests answer it through menuFor. */
    void choose (const juce::String& parameterId, juce::Component& anchor);
    plugin::MenuWithAnswer menuFor (const juce::String& parameterId);

    drawing::Canvas& canvas() noexcept { return face; }
    drawing::OverlayPanel& overlay() noexcept { return *overlayPanel; }
    Presets& presets() noexcept { return presetObjects; }
    const juce::String& categoryFilter() const noexcept { return category; }
    /** The targets by label, in the scene's order. */
    const std::vector<std::unique_ptr<drawing::Target>>& targets() const noexcept { return faceTargets; }
    const std::vector<FittedDisplay*>& displays() const noexcept { return displayList; }
    /** The face's static picture, rendered again only for a new state key, theme or size. */
    const drawing::BackdropCache& backdrop() const noexcept { return faceBackdrop; }

    /** The editor timer's work, callable from tests. */
    void timerCallback() override;

private:
    void addDisplays();
    void addTargets();
    void wireTarget (drawing::Target& target, const juce::String& label);
    void toggle (const juce::String& parameterId);
    void refreshPresetName();
    /** Each condition parameter's value, then the displayed preset name. */
    juce::String currentStateKey() const;
    void paintFace (juce::Graphics& g);
    void paintReadouts (juce::Graphics& g);

    Processor& compressor;
    Presets presetObjects;
    juce::String category, presetName;
    plugin::LookAndFeelScope lookAndFeelScope;
    kit::TooltipWindow tooltips { this, 500 };
    drawing::Canvas face;
    juce::StringArray conditionParameters;
    juce::String stateKey;
    drawing::BackdropCache faceBackdrop;
    std::vector<std::unique_ptr<drawing::Knob>> knobs;
    std::vector<std::unique_ptr<drawing::Target>> faceTargets;
    std::vector<std::unique_ptr<FittedDisplay>> ownedDisplays;
    std::vector<FittedDisplay*> displayList;
    std::vector<std::unique_ptr<juce::Component>> regions;
    std::vector<juce::Rectangle<int>> levelReadouts; // what the level texts dirty, design pixels
    std::unique_ptr<drawing::OverlayPanel> overlayPanel;
    std::array<float, 14> polled {};
    std::array<float, 3> polledOverlay {};
    std::array<float, 5> polledMeters {};
    plugin::EditorSize size;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::compressor
