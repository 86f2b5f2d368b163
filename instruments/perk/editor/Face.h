#pragma once

#include "instrument/faces/PerkLook.h"
#include "instrument/faces/PictureCache.h"
#include "instrument/faces/StepGridControl.h"
#include "instrument/faces/WheelControl.h"
#include "instrument/melodic/Editor.h"
#include "instrument/shell/KeyboardStrip.h"
#include "instruments/perk/PerkProcessor.h"
#include "instruments/perk/editor/Editor.h"
#include "instruments/perk/editor/SoundBrowser.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/DisabledHint.h"
#include "plugin/controls/PolledComboBoxAttachment.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/presets/CompareSlots.h"
#include "plugin/presets/History.h"
#include "plugin/settings/PageStack.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace corvane::perk
{
/** A sound knob of the face: the parameter, its centre and diameter, dome and caption rows, in
    design units. */
struct KnobPlace
{
    Parameter parameter;
    const char* title;
    float centreX, centreY, diameter, dome, labelY, valueY;
};

/** reverb, width, tone, humanize, velocity, attack, decay, sustain, release, cutoff, resonance. */
const std::array<KnobPlace, 11>& knobPlaces();

/** The instrument page: every control over a face painted in design units, the sound browser's
    families, the step sequencer and the effect and settings pages. A 20 ms timer polls the
    processor and repaints only the areas whose values changed. Message thread. */
struct Editor::Face : public juce::Component, public juce::Timer
{
    /** An invisible tab label that acts on a release inside it. */
    struct TabHit : public juce::Component
    {
        TabHit (const juce::String& title, std::function<void()> onClick);
        ~TabHit() override;
        void mouseUp (const juce::MouseEvent& e) override;
        std::function<void()> clicked;
    };

    static constexpr int timerMs = 20;
    static juce::Rectangle<int> pageArea() { return { 201, 46, 844, 534 }; }
    /** Where the play-hit button sits: in the sound panel's title row, clear of every control. */
    static juce::Rectangle<int> playHitBounds() { return { 420, 329, 30, 24 }; }

    explicit Face (Processor& processor);
    ~Face() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    /** The timer's work, for tests and benchmarks that do not wait for it. */
    void tick() { timerCallback(); }

    void bindKeys();
    void addHints();
    void registerPages();
    void showMoreMenu();
    void showStepSizeMenu();
    void openPack();
    plugin::MenuWithAnswer moreMenu();
    plugin::MenuWithAnswer stepSizeMenu();

    void selectFamily (int index);
    void selectHit (int index);
    void refreshFamilyTiles();
    void refreshArticulations();
    void assignSequencerRows();
    void rebuildFromPack();
    void loadPatternPreset (int index);
    void refreshPresetName();
    void playSelectedHit();
    /** Whether the sequencer rows still hold the keys they start with. */
    bool rowsAreDefaults() const;
    /** The page hides every visible control whose centre lies on it. */
    void hideUnderPage();
    void paintKnobCaption (juce::Graphics& g, int knob);
    /** One whole host gesture to the real value; nothing for an unknown id. */
    void setParameter (const juce::String& id, float value);
    float rawValue (const juce::String& id) const;
    /** The library roots the pack list scans: the user's, then the processor's factory roots. */
    std::vector<juce::File> packRoots() const;
    /** The user library root, where the pack chooser opens. */
    static juce::File userLibraryRoot();

    // Menus go to menuShower when a test set it; else on screen at the anchor.
    std::function<void (plugin::MenuWithAnswer, juce::Component&)> menuShower;
    std::function<std::unique_ptr<melodic::PackFolderChooser>()> makeChooser =
        melodic::makeSystemFolderChooser;

    std::uint64_t changeHash = 0;
    bool changeHashValid = false;
    Processor& processor;
    PerkLook look;
    juce::Component keyboardArea;
    std::vector<std::unique_ptr<plugin::DisabledHint>> hints;
    shell::KeyboardStrip keyboard { false, 36, 95 };

    juce::TextButton instrumentButton { "Instrument" }, browseButton { "Browse" };
    std::array<juce::TextButton, 8> categoryButtons;
    juce::TextButton moreButton { "..." }, previousSounds, nextSounds, playHit;
    std::array<juce::TextButton, SoundBrowser::articulationSlots> articulationButtons;
    std::array<juce::TextButton, SoundBrowser::tilesPerPage> familyTiles;
    juce::ComboBox presetNameBox, sourceChoice;
    juce::TextButton previousPreset, nextPreset, choosePreset;
    std::unique_ptr<presets::CompareSlots> compare;
    std::unique_ptr<presets::History> history;
    juce::TextEditor searchField;
    std::array<juce::ToggleButton, SoundBrowser::tilesPerPage> powerToggles;

    kit::ControlSlider masterKnob;
    std::array<kit::ControlSlider, 11> knobs;
    std::array<kit::PolledSliderAttachmentPtr, 11> knobAttachments;
    kit::ControlSlider panKnob, pitchKnob;
    kit::PolledSliderAttachmentPtr panAttachment, pitchAttachment;
    juce::ComboBox roomBox, filterBox;
    std::unique_ptr<kit::PolledComboBoxAttachment> roomAttachment, filterAttachment;
    std::unique_ptr<kit::ControlSlider> volumeKnob;
    /** Not a child: the knob the sound panel shows while no hit is selected. */
    juce::Slider placeholderKnob;
    kit::PolledSliderAttachmentPtr volumeAttachment, masterAttachment;
    std::unique_ptr<melodic::PackFolderChooser> packChooser;

    SoundBrowser browser;
    juce::Array<juce::File> packFolders;
    std::array<float, 5> meterBars {};
    std::array<float, 13> knobValues {};
    std::vector<float> normalised;

    shell::StepGridControl stepGrid { Processor::sequencerRows, dsp::StepSequencer::steps };
    juce::TextButton playButton, previousPattern, nextPattern, clearPatternButton, followButton,
        stepSizeButton;
    juce::ComboBox patternBox;
    kit::ControlSlider swingKnob;
    kit::PolledSliderAttachmentPtr swingAttachment;
    int cachedStep = -2;
    bool suppressRows = true;

    shell::WheelControl pitchWheel { shell::WheelControl::pitch },
        modWheel { shell::WheelControl::modulation };
    std::int64_t cachedToken = -1;
    juce::String cachedStatusText;
    int category = 0;

    std::vector<std::unique_ptr<TabHit>> tabHits;
    std::vector<juce::Component::SafePointer<juce::Component>> hiddenUnderPage;
    plugin::EditorSize* editorSize = nullptr;
    /** Knobs and boxes the face set its look on, to clear before the look goes. */
    std::vector<juce::Component*> styled;
    /** The pictures scaled to their places, so a repaint copies them rather than resampling. */
    PictureCache<std::tuple<int, int, int>> artPictures { 64 };
    void drawArt (juce::Graphics& g, int image, juce::Rectangle<float> area);
    /** Counts paint calls, so tests see an idle face stay idle. */
    int paintCount = 0;
    plugin::PageStack pageStack { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Face)
};
} // namespace corvane::perk
