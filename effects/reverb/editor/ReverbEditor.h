#pragma once

#include "effects/reverb/MeasurementWorker.h"
#include "effects/reverb/ReverbProcessor.h"
#include "effects/reverb/editor/ReverbLook.h"
#include "plugin/controls/PolledButtonAttachment.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace corvane::reverb
{
/** The Reverb face: painted whole in a 1050 × 700 reference frame scaled by width / 1050, with
    transparent child controls over the painted shapes. A 15 Hz timer follows the meters, the
    spectrum, the measurement and the parameters, repainting only what changed. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    /** The size the editor opens at, before the user resizes it. */
    static constexpr int defaultWidth = 1050, defaultHeight = 700;
    static constexpr float referenceWidth = 1050.0f, referenceHeight = 700.0f;
    static inline const juce::Rectangle<float> displayArea { 178.0f, 46.0f, 667.0f, 320.0f };
    static inline const juce::Rectangle<float> meterArea { 990.0f, 80.0f, 50.0f, 110.0f };
    static inline const juce::Rectangle<float> sidebarArea { 0.0f, 160.0f, 175.0f, 280.0f };
    /** Decay, Spectrum, Space and Impulse: the tabs' buttons and their painted boxes. */
    static inline const std::array<juce::Rectangle<float>, 4> viewTabAreas {
        { { 509.0f, 66.0f, 53.0f, 22.0f },
          { 563.0f, 66.0f, 66.0f, 22.0f },
          { 629.0f, 66.0f, 58.0f, 22.0f },
          { 682.0f, 66.0f, 58.0f, 22.0f } }
    };

    explicit Editor (Processor& processor);
    ~Editor() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** Sets a parameter in its own units as one gesture and repaints; an equal value does nothing. */
    void setParameterValue (const juce::String& id, float value);
    /** Steps a choice by delta, wrapping, and switches its section on. */
    void stepChoice (const juce::String& id, const juce::StringArray& items, int delta);
    /** The answer of a choice menu: item r sets index r - 1 and switches the section on; 0 nothing. */
    void applyChoiceFromMenu (const juce::String& id, int result);
    /** The menu a chooser shows, its answer going to applyChoiceFromMenu while the editor exists. */
    plugin::MenuWithAnswer choiceMenu (const juce::String& id, const juce::StringArray& items);

    /** The face's painting alone, children left out (the benchmark and the screenshots use it). */
    void paintFace (juce::Graphics& g);
    /** The central display in reference units. */
    void paintDisplay (juce::Graphics& g);

    float scale() const { return (float) getWidth() / referenceWidth; }
    /** A reference rectangle in editor pixels, each value rounded on its own. */
    juce::Rectangle<int> toEditor (juce::Rectangle<float> reference) const;

    int view() const { return viewIndex; }
    float meterLevel (int meter) const { return meterLevels[(size_t) meter]; }
    /** The elapsed time the last spectrum update was given, in seconds. */
    double lastSpectrumSeconds() const { return spectrumSeconds; }
    const juce::String& shownPreset() const { return shownPresetName; }
    const juce::String& currentCategory() const { return category; }
    MeasurementWorker& measurement() { return worker; }
    presets::PresetLibrary& presetLibrary() { return *library; }
    /** The preset indexes that previous, next and the menu offer now. */
    std::vector<int> filteredPresets() const;

    /** Told of every area the editor asks to repaint, in editor pixels; tests watch the policy. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;

private:
    void buildLiveControls();
    void buildPresets();
    void layoutChooser (std::array<juce::TextButton, 3>& buttons, float x, float width);
    void placeAt (juce::Component& child, float x, float y, float width, float height);
    void repaintReference (juce::Rectangle<float> reference);
    void repaintAll();
    void presetChanged();
    void colourSearchField();
    void chooseFrom (const juce::String& id, const juce::StringArray& items, juce::Component& anchor);
    float parameterValue (const juce::String& id) const;
    juce::String signature() const;

    // Face painting, in reference units.
    void paintHeader (juce::Graphics& g);
    void paintSidebar (juce::Graphics& g);
    void paintEngineStrip (juce::Graphics& g);
    void paintRightColumn (juce::Graphics& g);
    void paintBottomRow (juce::Graphics& g);
    void paintChooser (juce::Graphics& g, float x, float width, const juce::String& text);
    void paintStereoField (juce::Graphics& g, juce::Point<float> centre, float radius);
    void paintViewTabs (juce::Graphics& g);

    std::array<juce::Slider, 16> liveSliders;
    std::array<kit::PolledSliderAttachmentPtr, 16> liveAttachments;
    juce::ToggleButton freezeToggle { "Freeze" };
    std::unique_ptr<kit::PolledButtonAttachment> freezeAttachment;
    std::array<juce::TextButton, 3> sectionToggles;
    std::array<juce::TextButton, 4> viewButtons;
    std::array<juce::TextButton, 2> mixPointButtons;
    std::array<juce::TextButton, 3> roomChooser, modeChooser;
    std::array<juce::TextButton, 9> categoryButtons;
    std::array<juce::TextButton, 4> presetButtons;
    juce::TextEditor searchField;
    std::unique_ptr<presets::PresetLibrary> library;
    std::unique_ptr<presets::CompareSlots> compare;
    juce::String category, shownPresetName;
    int viewIndex = 0;
    std::array<float, 3> meterLevels { -96.0f, -96.0f, -96.0f };
    std::vector<float> spectrumLevels;
    juce::uint32 lastSpectrumTick = 0;
    double spectrumSeconds = 0.0;
    juce::String stateSignature;
    std::uint64_t shownGeneration = 0;
    int shownScopeIndex = -1;
    Processor& processor;
    ReverbLook look;
    // Started before the main sliders exist; stopped before the processor reference can go.
    MeasurementWorker worker;
    const bool workerStarted;
    std::array<juce::Slider, 6> mainSliders;
    std::array<kit::PolledSliderAttachmentPtr, 6> mainAttachments;
    juce::Slider tailDecaySlider;
    kit::PolledSliderAttachmentPtr tailDecayAttachment;
    juce::ToggleButton bypassToggle { "Bypass" };
    std::unique_ptr<kit::PolledButtonAttachment> bypassAttachment;
    std::optional<plugin::LookAndFeelScope> lookScope;
    std::optional<plugin::EditorSize> sizeKeeper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::reverb
