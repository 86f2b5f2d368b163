#pragma once

#include "effects/face/SceneControls.h"
#include "effects/gain/GainProcessor.h"
#include "effects/gain/editor/MeterDisplay.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"
#include "plugin/presets/History.h"
#include "plugin/presets/ProductPresets.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::gain
{
/** Corvane Gain's face: the 1448 x 1086 scene scaled into the editor with six knobs, the input
    and output meters, gain shortcuts, utility switches, live readouts, a preset bar with a
    category filter, A/B compare with undo and a bypass button. A 30 Hz timer repaints the whole
    face when a parameter, the preset name or the view state moved, otherwise only the meters and
    their readouts that changed. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int defaultWidth = 933, defaultHeight = 700;

    explicit Editor (GainProcessor& processor);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    /** The face at s = min (width / 1448, height / 1086, 933 / 1448), centred. */
    void resized() override;
    void lookAndFeelChanged() override;

    /** The scene's "when" values: "snapshotB" the active compare slot, "category" the filter's
        index (5 for none), any other id that parameter's raw value when it is within 0.0001 of an
        integer, else -99999. */
    int sceneValue (const juce::String& id) const;

    /** The four readouts in dB: input peak, output peak, input RMS, output RMS. */
    const std::array<float, 4>& readouts() const noexcept { return shownLevels; }

    drawing::Canvas& face() noexcept { return canvas; }
    presets::PresetLibrary& presetLibrary() noexcept { return *presetSet.library; }
    presets::CompareSlots& compareSlots() noexcept { return *presetSet.compare; }
    const juce::String& categoryFilter() const noexcept { return category; }
    const juce::String& presetName() const noexcept { return shownPreset; }
    const drawing::BackdropCache& backdropCache() const noexcept { return backdrop; }
    const std::vector<std::unique_ptr<MeterDisplay>>& meterDisplays() const noexcept { return meters; }
    const drawing::SceneControls& controls() const noexcept { return sceneControls; }
    drawing::Target* findTarget (const juce::String& label) const { return sceneControls.findTarget (label); }

    /** One tick of the timer; tests drive it instead of waiting for it. */
    void tick() { timerCallback(); }
    /** The history's clock in ms; tests set their own. */
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };
    /** Told of every canvas area a tick repaints, design units. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;

private:
    void timerCallback() override;
    void addMeters();
    void wireTarget (drawing::Target& target, const juce::String& label);
    void toggle (const juce::String& parameterId);
    void setFromFace (const juce::String& parameterId, float value);
    void refresh();
    std::vector<int> filteredPresets() const;
    float raw (const juce::String& parameterId) const;
    void repaintArea (juce::Rectangle<int> area);
    void paintFace (juce::Graphics& g);
    void paintKnobFaces (juce::Graphics& g);
    void paintReadouts (juce::Graphics& g);

    GainProcessor& processor;
    presets::ProductPresets presetSet;
    std::unique_ptr<presets::History> history;
    juce::String category, shownPreset;
    plugin::LookAndFeelScope lookScope;
    kit::TooltipWindow tooltips { this, 500 };
    drawing::Canvas canvas;
    drawing::BackdropCache backdrop;
    drawing::PaintMask paintMask;
    juce::StringArray conditions;
    juce::String lastState;
    std::array<float, 6> watched {};
    std::array<float, 4> shownLevels, drawnLevels;
    std::vector<juce::Rectangle<int>> readoutAreas;
    drawing::SceneControls sceneControls;
    std::vector<std::unique_ptr<MeterDisplay>> meters;
    std::optional<plugin::EditorSize> size;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::gain
