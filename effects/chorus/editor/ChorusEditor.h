#pragma once

#include "effects/chorus/ChorusProcessor.h"
#include "effects/face/FaceLayers.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#define CORVANE_FACE_NAMESPACE chorus
#include "effects/face/FaceControls.h"
#undef CORVANE_FACE_NAMESPACE

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::chorus
{
/** The readout text of a parameter's plain value: "6.8 kHz", "-1.5 dB", "90°", "12.5 ms". */
juce::String formatValue (const juce::String& id, double value);

/** A face text through the face library's glyph-fallback text, at its natural width. */
void paintSymbolGlyph (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       const juce::Font& font, juce::Justification justification);

/** The Chorus face: "paint_json" and "scene_json" painted on one canvas of 1411.5 × 941 units,
    scaled into the editor, with the scene's knobs, click targets and regions and the colour
    slider over it. A 30 Hz timer repaints the whole face when a parameter or the preset name
    moved, and only the meters when they alone did. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr float designWidth = 1411.5f, designHeight = 941.0f;
    static constexpr int defaultWidth = 1050, defaultHeight = 700, minimumWidth = 600, minimumHeight = 400;
    /** The id of "Save preset..." in the voices menu. */
    static constexpr int saveItem = 100;

    explicit Editor (Processor& processor);
    ~Editor() override;

    void resized() override;
    void lookAndFeelChanged() override;

    /** Gives a target its action by its label; a label no rule knows leaves it without one. */
    void wire (DrawingTarget& target, const juce::String& label);

    /** "Voices: 1" to "Voices: 8" (the current count ticked), then "Save preset...", which runs
        save. Answers arrive only while the editor is open. */
    plugin::MenuWithAnswer voicesMenu (std::function<void()> save);
    void chooseVoices (juce::Component& anchor, std::function<void()> save);
    /** The five divisions, the current one ticked; item r sets division r - 1. */
    plugin::MenuWithAnswer divisionMenu();
    void showDivisionMenu (juce::Component& anchor);

    /** The canvas's paint: layers with the variants, the colour slider, texts, meters. */
    void paintFace (juce::Graphics& g);
    /** What a scene text shows: the preset's name or the division with " ⌄", a readout's value,
        else its own text. */
    juce::String faceText (const juce::var& textEntry) const;
    /** "shape", "char", "sync", "byp" and "sb", in the order the painter tries them. */
    std::vector<drawing::VariantKey> variantState() const;

    /** A meter bar at a level in dB: empty at -48, full at 0, its top tenth the cap. */
    static void paintMeterBar (juce::Graphics& g, juce::Rectangle<float> bounds, float level);

    DrawingCanvas& face() { return canvas; }
    /** The target of that label, or null. */
    DrawingTarget* findTarget (const juce::String& label) const { return faceControls.findTarget (label); }
    kit::ControlSlider* findSlider (const juce::String& componentId) const
    {
        return faceControls.findSlider (componentId);
    }
    presets::PresetLibrary& presetLibrary() { return *presets.library; }
    presets::CompareSlots& compareSlots() { return *presets.compare; }
    const std::array<float, 3>& meters() const { return meterLevels; }
    /** The shared "Save preset" action that the voices menu's last item runs. */
    const std::function<void()>& saveAction() const { return savePreset; }

    /** One tick of the timer; tests drive it instead of waiting for it. */
    void tick() { timerCallback(); }
    /** Told of every canvas area a tick repaints, design units. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;

private:
    void timerCallback() override;
    void build();
    void setFromUi (const juce::String& id, float value);
    void repaintFace();
    void loadCharacterPreset (const juce::String& name);
    float rawValue (const juce::String& id) const;
    void paintTexts (juce::Graphics& g, const std::vector<drawing::VariantKey>& keys);
    void paintMeters (juce::Graphics& g);
    std::uint64_t parameterHash() const;
    std::uint64_t metersHash() const;

    Processor& processor;
    DrawingCanvas canvas;
    DrawingLook look;
    juce::TooltipWindow tooltips;
    SliderLook sliderLook { 8 };
    std::optional<plugin::LookAndFeelScope> lookScope;
    std::optional<plugin::EditorSize> size;
    FaceControlSet faceControls;
    presets::ProductPresets presets;
    std::function<void()> savePreset;
    std::array<float, 3> meterLevels { -120.0f, -120.0f, -120.0f };
    std::uint64_t paramHash = 0, meterHash = 0;
    bool hashesValid = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::chorus
