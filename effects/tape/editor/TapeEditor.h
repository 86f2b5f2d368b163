#pragma once

#include "effects/tape/TapeProcessor.h"
#include "effects/tape/editor/TapeFaceLayers.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"
#include "plugin/presets/History.h"
#include "plugin/presets/ProductPresets.h"

#define CORVANE_FACE_NAMESPACE tape
#include "effects/face/FaceControls.h"
#include "effects/shared/editor/EffectEditor.h"
#undef CORVANE_FACE_NAMESPACE

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::tape
{
/** A text style's font: the interface font below weight 700 (medium from 500), the bold
    application font from 700, the embedded display face for "Tape Display", at "size" with
    "spacing" as kerning. */
juce::Font fontFromSpec (const juce::var& style);

/** A readout of a parameter's plain value: "0.0 dB" (output, inputGain), "-60 dB" (noise), "0.0"
    (bias), "100 %" (mix), else the value × 100 rounded and " %". */
juce::String readoutText (const juce::String& parameterId, float value);

/** A meter readout: "-inf dB" below -99 dB, else one decimal and " dB". */
juce::String levelText (float levelDb);

/** The Tape face: "paint_json" and "scene_json" painted on one canvas of 1536 × 1024 units,
    scaled into the editor and never drawn larger than at 1050 × 700, with the face's knobs, click
    targets, regions and the quality slider over it. A 30 Hz timer repaints the whole face when a
    parameter or the preset name moved, and only the meters, at most every third tick, when they
    alone moved by a quarter decibel. Message thread. */
class Editor : public EffectEditor, private juce::Timer
{
public:
    static constexpr float faceWidth = 1536.0f, faceHeight = 1024.0f;
    static constexpr int defaultWidth = 1050, defaultHeight = 700, minimumWidth = 600, minimumHeight = 400;
    /** The face's scale at the default size, 1050 / 1536: it is never drawn larger. */
    static constexpr float largestScale = 0.68359375f;

    /** The editor over the module's face, or over the face that faceSource serves. */
    explicit Editor (Processor& processor, drawing::Scene::ResourceLookup faceSource = {});
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    juce::Component& faceCanvas() override { return canvas; }
    presets::PresetLibrary& mainPresetLibrary() override { return *presets.library; }
    /** The "More options" menu's items go to applyMenuChoice. */
    void applyPresetStep (int itemId) override { applyMenuChoice (itemId); }

    /** The preset library "Tape" (main, extra and retired lists, "Init" selected), the compare
        slots and the undo history over every parameter but bypass. */
    void buildPresets();
    /** Gives a target its action by its label; a label no rule knows leaves it as the face made it. */
    void wire (DrawingTarget& target, const juce::String& label);
    /** 1 steps to the next preset, 2 sets every parameter to its default and selects "Init"; then,
        for any item, the face repaints. */
    void applyMenuChoice (int itemId);
    /** The choice menu of parameter id listing items, the current one ticked: an answer r > 0
        sets the choice r - 1 in one gesture while the editor is open. */
    plugin::MenuWithAnswer listMenu (const juce::String& id, const juce::StringArray& items);
    /** The canvas's paint: the layers in the parameters' modes, the disabled knobs, the texts
        and the meter bars. */
    void paintFace (juce::Graphics& g);
    /** What a face text shows: the preset name, tape type or bump frequency with " ⌄", a readout's
        value, a meter readout's level, else its own text. */
    juce::String faceText (const juce::var& textEntry) const;
    /** Text index's colour: its variant's under the current modes, Wet's other colour while the
        mix is not fully wet and Dry's while it is fully dry, else its own. */
    juce::Colour textColour (int index) const;
    /** The meters' repaint areas: each bar and each meter readout's box grown by 4. */
    std::vector<juce::Rectangle<int>> meterRegions() const;
    /** A bar filled from the bottom at a level in dB: empty at -60, full at +6. */
    static void paintMeterBar (juce::Graphics& g, juce::Rectangle<float> bounds, float levelDb,
                               juce::Colour colour);

    /** The modes the face shows for the current parameter values. */
    FaceModes faceModes() const;
    /** 1 while the mix is fully wet, -1 while fully dry, else 0. */
    int mixState() const;

    /** The face's scale in the editor and the canvas's top-left. */
    float faceScale() const { return scale; }
    juce::Point<int> faceOrigin() const { return origin; }

    DrawingCanvas& face() { return canvas; }
    const std::vector<std::unique_ptr<DrawingKnob>>& knobControls() const { return controls.knobs; }
    const std::vector<std::unique_ptr<DrawingTarget>>& targetControls() const { return controls.targets; }
    const std::vector<std::unique_ptr<juce::Component>>& regionControls() const { return controls.regions; }
    const std::vector<std::unique_ptr<kit::ControlSlider>>& sliderControls() const
    {
        return controls.sliders;
    }
    /** The target of that label, or null. */
    DrawingTarget* findTarget (const juce::String& label) const { return controls.findTarget (label); }
    presets::PresetLibrary& presetLibrary() { return *presets.library; }
    presets::History& history() { return *undoHistory; }
    const std::array<float, 4>& meters() const { return levels; }
    const drawing::PaintMask& paintMask() const { return mask; }

    /** One tick of the timer; tests drive it instead of waiting for it. */
    void tick() { timerCallback(); }
    /** Told of every canvas area a tick repaints, face units. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;
    /** How many type notes the last paint drew. */
    int notesPainted() const { return notesDrawn; }

private:
    void timerCallback() override;
    void setParameter (const juce::String& id, float value);
    float rawValue (const juce::String& id) const;
    void exposeChoice (juce::Component& target, const juce::String& id, const juce::String& property);
    std::uint64_t stateHash() const;
    std::uint64_t meterHash() const;
    void repaintFaceArea (juce::Rectangle<int> area);
    void paintDisabledKnobs (juce::Graphics& g);
    void paintTexts (juce::Graphics& g);
    void paintNote (juce::Graphics& g, const juce::var& entry, juce::Colour colour);
    void paintMeters (juce::Graphics& g);

    Processor& processor;
    DrawingCanvas canvas;
    DrawingLook look;
    kit::TooltipWindow tooltips;
    drawing::PaintMask mask;
    SliderLook sliderLook { 9 };
    std::optional<plugin::LookAndFeelScope> lookScope;
    std::optional<plugin::EditorSize> size;
    FaceControlSet controls;
    presets::ProductPresets presets;
    std::unique_ptr<presets::History> undoHistory;
    std::array<float, 4> levels { -120.0f, -120.0f, -120.0f, -120.0f };
    float scale = largestScale;
    juce::Point<int> origin;
    std::uint64_t shownState = 0, shownMeters = 0;
    bool stateShown = false;
    std::uint64_t ticks = 0;
    int notesDrawn = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::tape
