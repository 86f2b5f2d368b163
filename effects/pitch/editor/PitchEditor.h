#pragma once

#include "effects/pitch/PitchProcessor.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"
#include "plugin/presets/History.h"

#define CORVANE_FACE_NAMESPACE pitch
#include "effects/face/FaceControls.h"
#undef CORVANE_FACE_NAMESPACE

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

/** The Pitch face "pitch.face": the embedded surface and text scenes painted on one canvas of
    1536 × 1024 units, scaled and centred in the editor, with the live knobs, the click targets,
    regions and the preset search box over it. A 30 Hz timer feeds the undo history, lets the
    meters fall and repaints the whole face when the parameters or the preset moved, and only the
    meters, every second tick, when they alone did. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr float designWidth = 1536.0f, designHeight = 1024.0f;
    static constexpr int defaultWidth = 1050, defaultHeight = 700, minimumWidth = 600, minimumHeight = 400;
    /** The More menu's items; the Mode and Voice Range submenus use 100 + and 200 + the choice. */
    static constexpr int noteItem = 1, referenceItem = 2, mixItem = 3, saveItem = 4, modeBase = 100,
                         rangeBase = 200;

    explicit Editor (PitchProcessor& processor);
    ~Editor() override;

    void resized() override;
    void lookAndFeelChanged() override;

    /** The More menu with the current values; its answer sets them, opens the number entry at
        anchor or saves a preset. */
    corvane::plugin::MenuWithAnswer moreMenu (juce::Component& anchor);
    /** The call-out's field for a number of "note", "reference" or "mix", prefilled. */
    std::unique_ptr<juce::TextEditor> makeNumberEntry (const juce::String& parameterId);
    /** Return in the number entry: the text's number clamped into the parameter's range, in one
        gesture; a text without a digit changes nothing. True when it set the parameter. */
    bool commitNumber (const juce::String& parameterId, const juce::String& text);

    /** The presets the arrows and the preset menu step through: the selected category's that
        match the search text. */
    std::vector<int> visiblePresets() const;
    void selectCategory (int index);
    int selectedCategory() const noexcept { return category; }

    void paintFace (juce::Graphics& g);
    /** What a scene text shows: the preset's name, Scale's or Key's choice, a readout's value,
        else its own text. */
    juce::String faceText (const juce::var& textEntry) const;

    corvane::pitch::DrawingCanvas& face() { return canvas; }
    corvane::pitch::DrawingTarget* findTarget (const juce::String& label) const;
    juce::TextEditor& search() { return *searchBox; }
    corvane::presets::PresetLibrary& presetLibrary() { return *presets.library; }
    corvane::presets::History& history() { return *undoHistory; }
    const std::array<float, 3>& meters() const noexcept { return meterLevels; }

    /** One tick of the timer at a time in milliseconds; tests drive it instead of waiting. */
    void tick (double nowMs);
    /** Told of every canvas area a tick repaints, design units. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;

    /** The categories of the list, "All" first. */
    static const juce::StringArray& categoryNames();

private:
    void timerCallback() override;
    void build();
    void wire (corvane::pitch::DrawingTarget& target, const juce::String& label, const juce::String& id);
    void setFromUi (const juce::String& id, float value);
    void showNumberEntry (const juce::String& parameterId, juce::Component& anchor);
    float rawValue (const juce::String& id) const;
    void paintToggles (juce::Graphics& g, const juce::var& face);
    void paintTexts (juce::Graphics& g, const juce::var& face);
    void paintMeters (juce::Graphics& g, const juce::var& face);
    std::uint64_t stateHash() const;
    std::uint64_t metersHash() const;

    PitchProcessor& processor;
    corvane::pitch::DrawingCanvas canvas;
    corvane::pitch::DrawingLook look;
    juce::TooltipWindow tooltips;
    std::optional<corvane::plugin::LookAndFeelScope> lookScope;
    std::optional<corvane::plugin::EditorSize> size;
    std::vector<std::unique_ptr<corvane::pitch::DrawingKnob>> knobs;
    std::vector<std::unique_ptr<corvane::pitch::DrawingTarget>> targets;
    std::vector<std::unique_ptr<juce::Component>> regions;
    std::unique_ptr<juce::TextEditor> searchBox;
    corvane::presets::ProductPresets presets;
    std::unique_ptr<corvane::presets::History> undoHistory;
    std::function<void()> savePreset;
    int category = 0;
    std::array<float, 3> meterLevels { -120.0f, -120.0f, -120.0f };
    std::uint64_t lastState = 0, lastMeters = 0;
    long ticks = 0;
    bool painted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
