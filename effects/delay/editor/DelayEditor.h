#pragma once

#include "effects/delay/DelayProcessor.h"
#include "effects/delay/editor/DelayDisplays.h"
#include "effects/delay/editor/TapSlider.h"
#include "effects/face/OverlayPanel.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#include <memory>
#include <vector>

namespace corvane::delay
{
/** The face of Corvane Delay, parsed once from the embedded "scene_json". Any thread. */
const drawing::Scene& delayScene();

/** The editor of Corvane Delay: the scene's face on a canvas scaled into the window, its knobs,
    displays, tap sliders and click targets bound to the parameters, the additional-controls
    panel and the preset browser; polls parameters and meters 30 times a second. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    /** The size the editor opens at, before the user resizes it. */
    static constexpr int defaultWidth = 1050, defaultHeight = 700;
    explicit Editor (Processor& processor);
    ~Editor() override;

    void resized() override;
    void lookAndFeelChanged() override;

    /** The preset label: the library's current name. */
    juce::String presetLabel() const { return label; }
    /** The selected category row label; empty for all presets. */
    juce::String selectedCategory() const { return category; }

    /** Shows the menus this editor builds; tests replace it to answer them. */
    std::function<void (plugin::MenuWithAnswer, juce::Component&)> showMenu =
        [] (plugin::MenuWithAnswer menu, juce::Component& target)
    { plugin::showMenuAsync (std::move (menu), target); };

    /** The click targets, knobs and displays, for tests. */
    drawing::Target* findTarget (const juce::String& label) const;
    drawing::Knob* findKnob (const juce::String& parameterId) const;
    const std::vector<TapSlider*>& tapSliders() const noexcept { return taps; }
    MasterDisplay* masterDisplay() const noexcept { return master; }
    drawing::OverlayPanel& overlayPanel() noexcept { return *overlay; }
    drawing::Canvas& face() noexcept { return canvas; }
    Processor::Presets& presets() noexcept { return library; }
    int canvasPaints() const noexcept { return paints; }
    /** How often the whole face was asked to repaint. */
    int faceRepaints() const noexcept { return repaintRequests; }

    /** One timer tick, for tests. */
    void poll() { timerCallback(); }

private:
    void timerCallback() override;
    void paintScene (juce::Graphics& g);
    int choiceIndex (const juce::String& id) const;
    void buildKnobs();
    void buildDisplays();
    void buildTargets();
    void wireTarget (drawing::Target& target, const juce::String& targetLabel);
    void choose (const juce::String& parameterId, juce::Component& anchor);
    void chooseSteps (juce::Component& anchor);
    void moreMenu (juce::Component& anchor);
    void toggle (const juce::String& parameterId);
    void setValue (const juce::String& parameterId, float plainValue);
    void toggleOverlay();
    void refreshLabel();
    void repaintFace();
    juce::String backdropKey() const;
    std::vector<float> polledValues() const;

    Processor& delay;
    plugin::LookAndFeelScope lookScope;
    std::unique_ptr<plugin::EditorSize> sizing;
    kit::TooltipWindow tooltips { this, 500 };
    drawing::Canvas canvas;
    drawing::BackdropCache backdrop;
    Processor::Presets library;
    juce::String label, category;
    std::vector<std::unique_ptr<drawing::Knob>> knobs;
    std::vector<std::unique_ptr<drawing::Target>> targets;
    std::vector<std::unique_ptr<juce::Component>> displays, regions;
    std::vector<TapSlider*> taps;
    std::vector<float> tapCentres; // design x of each tap slider
    MasterDisplay* master = nullptr;
    drawing::OverlayPanel* overlay = nullptr; // owned; freed through deleteOverlayPanel
    juce::StringArray conditionIds;
    juce::String lastKey;
    std::vector<float> lastValues, lastOverlayValues;
    float lastPeaks[2] {};
    int paints = 0, repaintRequests = 0;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::delay
