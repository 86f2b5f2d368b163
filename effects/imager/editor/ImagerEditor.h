#pragma once

#include "effects/face/SceneControls.h"
#include "effects/face/SceneEditor.h"
#include "effects/face/StereoFace.h"
#include "effects/imager/ImagerProcessor.h"
#include "effects/imager/editor/CurveEditor.h"
#include "effects/imager/editor/ImagerDisplays.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/Target.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"
#include "plugin/presets/ProductPresets.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::imager
{
/** The module's embedded files by name ("scene_json", "presets_json", "displays_json",
    "factorypresetsretired_json", logos and marks); null and size 0 for any other. */
const char* imagerResource (const char* name, int& size);

/** The face "scene_json", parsed on first use. */
const drawing::Scene& imagerScene();

/** The Imager face: the 1536 × 1024 scene scaled into the editor, five knobs, the curve with its
    draggable points and crossovers, click targets, the scope, correlation bar and meters. A 30 Hz
    timer links widths, follows Tilt and the scopes, and repaints the whole face only when a
    parameter or the preset name moved, otherwise the three meter areas at most every second tick.
    Message thread. */
class Editor : public drawing::SceneEditor, private juce::Timer
{
public:
    static constexpr float designWidth = 1536.0f, designHeight = 1024.0f;
    static constexpr int defaultWidth = 1050, defaultHeight = 700;

    explicit Editor (Processor& processor);
    ~Editor() override;

    void paint (juce::Graphics& g) override;

    /** The canvas paint callback: backdrop, displays, readouts. */
    void paintScene (juce::Graphics& g);

    void wire (drawing::Target& target, const juce::String& id, const juce::String& label);
    plugin::MenuWithAnswer scopeMenu();
    plugin::MenuWithAnswer moreMenu();
    void handleMoreChoice (int item);
    /** Writes the theme into the shared appearance file and re-themes the editor. */
    void applyTheme (const juce::String& themeId);

    void syncBandWidths();
    void buildScopeTrace();
    void dragCurve (CurveEditor::Drag drag, juce::Point<float> p);
    static juce::String dragParameterId (CurveEditor::Drag drag);

    CurveEditor& curve() { return curveEditor; }
    drawing::BackdropCache& backdropCache() { return backdrop; }
    drawing::Target* findTarget (const juce::String& label) const { return sceneControls.findTarget (label); }
    const std::array<ScopeTrace, 4>& scopeTraces() const { return traces; }
    const DisplayState& displayState() const { return shown; }
    bool isStalled() const { return scopeWatch.stale; }

    /** One tick of the timer; tests drive it instead of waiting for it. */
    void tick() { timerCallback(); }

private:
    void timerCallback() override;
    void buildCurve();
    std::uint64_t meterHash() const;

    Processor& processor;
    std::optional<plugin::LookAndFeelScope> lookScope;
    std::optional<kit::TooltipWindow> tooltips;
    drawing::PaintMask paintMask;
    drawing::SceneControls sceneControls;
    CurveEditor curveEditor;
    std::array<ScopeTrace, 4> traces;
    std::array<float, 4> lastWidths {};
    std::array<float, 2> tiltSaved {}, tiltWritten {};
    bool tiltWasSaved = false;
    int previousMode = 0;
    DisplayState shown;
    ScopeWatch scopeWatch;
    int ticks = 0, newestCount = 0;
    std::uint64_t shownMeters = 0;
    std::optional<plugin::EditorSize> size;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::imager
