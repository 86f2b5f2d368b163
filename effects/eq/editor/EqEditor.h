#pragma once

#include "effects/eq/editor/EqCurveView.h"
#include "effects/eq/editor/EqLook.h"
#include "plugin/controls/PolledButtonAttachment.h"
#include "plugin/controls/PolledComboBoxAttachment.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"
#include "plugin/presets/History.h"
#include "plugin/presets/ProductPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::eq
{
class Processor;

/** The EQ's 41 preset ids: output, saturation, width, autoGain, analog, then each band's on,
    type, freq, gain, q and channel. Bypass and monitor stay out. */
std::vector<juce::String> presetParameterIds();

/** The main factory list, compiled into the module. */
const char* mainFactoryPresets();
/** The module's resources: only "factorypresetsextra_json". */
const char* findPresetResource (const char* name, int& size);

/** The preset categories in sidebar order, "User" last. */
const juce::StringArray& presetCategories();

/** The name of band index on the face from the current values: "Low Shelf", "High Cut", "Air",
    "Presence", "Bell 1" (numbered among the plain Bells up to it) and so on. */
juce::String bandLabel (const juce::AudioProcessorValueTreeState& state, int band);

/** The EQ's editor: a face drawn in code on a 1050 × 700 design scaled to the width, cached as
    one image keyed by what it shows, with live meters and a mini spectrum on top; the curve view,
    one set of band controls bound to the selected band, the preset sidebar and strip, A/B,
    history and clipboard. A 20 Hz timer repaints only the regions that changed. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    /** The size the editor opens at, before the user resizes it. */
    static constexpr int defaultWidth = 1050, defaultHeight = 700;
    static constexpr float designWidth = 1050.0f, designHeight = 700.0f;

    explicit Editor (Processor& processor);
    ~Editor() override;

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The static face in design units (painted into the cache). */
    void paintFace (juce::Graphics& g);
    /** What the cached face depends on, size and display scale aside. */
    juce::String backdropKey() const;
    /** Paints painter's drawing over area through the cached image, re-rendering on a new key. */
    void drawCachedBackdrop (juce::Graphics& g, const std::function<void (juce::Graphics&)>& painter,
                             juce::Rectangle<int> area);
    const juce::String& cachedKey() const noexcept { return backdropCache.alignedKey; }
    /** Faces rendered into the cache since construction. */
    int faceRenders() const noexcept { return backdropCache.renders; }

    void selectBand (int band);
    void bindSelectedBand();
    void refreshPresetRows();
    void pasteSettings();
    void copySettings();
    void resetSettings();
    void loadAnalyzerSettings();
    void saveAnalyzerSettings();
    /** The More menu: Undo, Redo and copying between the compare slots. */
    juce::PopupMenu moreMenu() const;
    void showMoreMenu (juce::Button& button);
    void applyMoreMenuChoice (int choice);

    /** One timer tick, as the 20 Hz timer runs it. */
    void tick() { timerCallback(); }

    /** The clipboard the copy and paste buttons use; the system clipboard unless replaced. */
    std::function<void (const juce::String&)> putOnClipboard;
    std::function<juce::String()> readClipboard;
    /** Told of every region the timer repaints, in editor pixels. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;

    CurveView& curve() noexcept { return curveView; }
    presets::PresetLibrary& presetLibrary() noexcept { return *presets.library; }
    presets::CompareSlots& compareSlots() noexcept { return *presets.compare; }
    presets::History& history() noexcept { return *undoHistory; }
    int selectedBandIndex() const noexcept { return selectedBand; }
    const std::vector<int>& entriesShown() const noexcept { return shownEntries; }
    int rowOffset() const noexcept { return rowScrollOffset; }
    const juce::String& categoryFilter() const noexcept { return category; }
    const juce::String& shownPresetName() const noexcept { return shownName; }
    std::array<bool, 3> analyserFlags() const noexcept { return flags; }
    float heldLevel (int channel) const noexcept { return heldLevels[(size_t) channel]; }
    /** A control by its accessibility title, for tests and hosts' accessibility. */
    juce::Component* controlTitled (const juce::String& title);
    juce::Slider& knob (int index) noexcept { return knobs[(size_t) index]; }
    juce::Slider& analyserKnob (int index) noexcept { return analyserKnobs[(size_t) index]; }
    juce::ComboBox& typeSelector() noexcept { return typeBox; }
    juce::TextEditor& searchBox() noexcept { return searchField; }

private:
    void timerCallback() override;
    void buildPresets();
    void presetsChanged();
    void applyAnalyserState();
    void setupKnob (juce::Slider& slider, const juce::String& title);
    void place (juce::Component& child, float x, float y, float w, float h);
    void repaintDesign (juce::Rectangle<float> design);
    juce::TextButton& stripButton (const juce::String& title);
    float parameterValue (const char* id) const;
    void colourSearchField();
    void paintMeters (juce::Graphics& g);
    void paintMiniSpectrum (juce::Graphics& g);
    void paintHeader (juce::Graphics& g);
    void paintSidebar (juce::Graphics& g);
    void paintDisplay (juce::Graphics& g);
    void paintBands (juce::Graphics& g);
    void paintSelectedPanel (juce::Graphics& g);
    void paintRightColumn (juce::Graphics& g);
    void paintBottom (juce::Graphics& g);
    void drawKnob (juce::Graphics& g, juce::Point<float> centre, float diameter, float dome, float value);

    Processor& processor;
    EqLook look;
    plugin::LookAndFeelScope lookScope;
    CurveView curveView;
    juce::ComboBox typeBox;
    std::array<juce::TextButton, 6> bandButtons;
    std::array<juce::ToggleButton, 6> bandSwitches;
    juce::TextButton bypassButton;
    std::array<juce::Slider, 4> knobs; // Frequency, Gain, Q, Output
    std::array<juce::Slider, 2> toneKnobs;
    std::array<juce::ToggleButton, 2> switches;
    std::array<juce::TextButton, 3> monitorButtons, analyserButtons;
    std::array<bool, 3> flags { true, false, false };
    std::array<juce::Slider, 2> analyserKnobs;

    presets::ProductPresets presets;
    std::unique_ptr<presets::History> undoHistory;
    std::vector<std::unique_ptr<juce::TextButton>> strip; // the six actions, then Copy, Paste, Reset, More
    std::array<juce::TextButton, 8> categoryButtons;
    std::array<juce::TextButton, 10> rowButtons;
    juce::TextEditor searchField;
    juce::String category;
    std::vector<int> shownEntries;
    int rowScrollOffset = 0;
    juce::String shownName;

    std::vector<std::unique_ptr<kit::PolledButtonAttachment>> buttonAttachments;
    std::vector<kit::PolledSliderAttachmentPtr> sliderAttachments;
    std::unique_ptr<kit::PolledComboBoxAttachment> typeAttachment;
    std::array<kit::PolledSliderAttachmentPtr, 3> bandAttachments;
    int selectedBand = 0;
    std::optional<plugin::EditorSize> sizeKeeper;

    std::array<float, 2> heldLevels { -96.0f, -96.0f };
    double lastValueSum = -1.0;
    int lastSelectedBand = -1;

    drawing::BackdropCache backdropCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::eq
