#pragma once

#include "instrument/faces/WheelControl.h"
#include "instrument/melodic/Editor.h"
#include "instrument/shell/KeyboardStrip.h"
#include "instruments/choir/ChoirProcessor.h"
#include "instruments/choir/editor/ChoirLook.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/DisabledHint.h"
#include "plugin/controls/PolledComboBoxAttachment.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"
#include "plugin/presets/CompareSlots.h"
#include "plugin/presets/History.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace corvane::choir
{
/** The qChoir window: one hand-drawn face of 933 x 700 design units, stretched to the window by
    its width and height ratios, between 700 x 525 and 1866 x 1400. Message thread. */
class Editor : public juce::AudioProcessorEditor
{
public:
    class Face;

    static constexpr int designWidth = 933, designHeight = 700;

    explicit Editor (Processor& processor);
    ~Editor() override;

    void resized() override;
    void lookAndFeelChanged() override;

    Face& getFace() { return *face; }

private:
    std::unique_ptr<plugin::LookAndFeelScope> scope;
    std::unique_ptr<Face> face;
    std::unique_ptr<kit::TooltipWindow> tooltips;
    std::unique_ptr<plugin::EditorSize> size;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

/** The face in design units: header with the preset bar, the sidebar of voices and vowel packs,
    the banner, nine cards, the five control sections, two wheels and the keyboard. The controls
    are framework components in the choir look over the face's own drawing; a 20 ms timer follows
    the processor and repaints only what moved. Message thread. */
class Editor::Face : public juce::Component, private juce::Timer
{
public:
    /** A sidebar row: kind 0 all presets, 1 the full choir, 2 a register (value 0..3), 3 a vowel
        pack (value: its index in the vowel pack list). */
    struct SidebarEntry
    {
        int kind = 0, value = 0;
        juce::String label;
    };

    static constexpr int cardCount = 9, sidebarRows = 12, knobCount = 8;
    static const std::array<const char*, cardCount> cardNames;

    explicit Face (Processor& processor);
    ~Face() override;

    void selectCard (int index);
    void selectSidebarEntry (int index);
    /** Switches on the sources of the register (every source for -1), the others off. */
    void applySolo (int reg);
    void loadVowelPack (const juce::String& packId);
    /** Sets every source of the register to the level in dB, one gesture each. */
    void setRegisterLevel (int reg, float levelDb);
    void rebuildSidebar();
    void refreshPackCards();
    void refreshPresetName();
    void syncLevelSliders();
    /** What the sections show: parameters, status text, pack generation and loaded pack. */
    std::uint64_t changeHash() const;

    plugin::MenuWithAnswer presetMenu();
    /** The library's preset list, answered by loading the chosen preset. */
    plugin::MenuWithAnswer choosePresetMenu();
    void choosePackFolder();
    /** Shows the menu at the anchor, or hands it to menuShower. */
    void showMenu (plugin::MenuWithAnswer menu, juce::Component& anchor);

    /** Tests answer menus here; empty shows them at the anchor. */
    std::function<void (plugin::MenuWithAnswer, juce::Component& anchor)> menuShower;
    /** The chooser "Open pack..." asks; the system dialog unless a test replaces it. */
    std::function<std::unique_ptr<melodic::PackFolderChooser>()> makeChooser =
        melodic::makeSystemFolderChooser;

    /** One timer step, for tests that do not wait for it. */
    void tick() { timerCallback(); }
    /** Told each area the face asks to repaint on its own account, in design units. */
    std::function<void (juce::Rectangle<int>)> repainted;

    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;

    Processor& processor;
    ChoirLook look;
    juce::Component keyboardBox;
    shell::KeyboardStrip keyboard { false, 36, 84 };
    std::array<juce::TextButton, cardCount> cards;
    juce::TextButton previousPreset, nextPreset, presetMenuButton, choosePreset;
    std::array<juce::TextButton, sidebarRows> sidebarButtons;
    std::array<juce::TextButton, 5> articulationButtons;
    juce::TextButton favourite;
    shell::WheelControl pitchWheel { shell::WheelControl::pitch };
    shell::WheelControl modWheel { shell::WheelControl::modulation };
    std::array<kit::ControlSlider, knobCount> knobs;
    std::array<kit::PolledSliderAttachmentPtr, knobCount> knobAttachments;
    juce::ComboBox spaceBox, presetBox;
    juce::TextEditor search;
    std::array<kit::ControlSlider, registerCount> levelSliders;
    kit::ControlSlider master;
    kit::PolledSliderAttachmentPtr masterAttachment;
    std::unique_ptr<kit::PolledComboBoxAttachment> spaceAttachment;
    std::unique_ptr<presets::CompareSlots> compare;
    std::unique_ptr<presets::History> history;
    const std::vector<Processor::VowelPack> vowelPacks;
    std::vector<SidebarEntry> entries;

    int filterKind = 0;
    int soloedRegister = -1;
    int currentVowel = 0;
    std::uint64_t rememberedGeneration = ~std::uint64_t { 0 };
    juce::String rememberedStatus;
    bool syncing = false;

    std::array<std::unique_ptr<plugin::DisabledHint>, 4> hints;
    std::uint64_t lastHash = 0;
    bool hashTaken = false;

    /** The pack cards' pack ids, card 5 on. */
    static juce::String cardPack (int card);
    bool isEntrySelected (const SidebarEntry& entry) const;
    bool isCardSelected (int card) const;

private:
    void timerCallback() override;
    void repaintDesign (juce::Rectangle<int> area);
    void setUpRotary (juce::Slider& slider, const juce::String& title, double domeRatio);
    void stepPreset (int direction);
    void toggleFavourite();
    bool currentIsFavourite() const;
    std::vector<juce::Component*> lookChildren();
    void paintHeader (juce::Graphics& g);
    void paintSidebar (juce::Graphics& g);
    void paintBannerAndCards (juce::Graphics& g);
    void paintSections (juce::Graphics& g);
    void paintWheels (juce::Graphics& g);

    std::unique_ptr<melodic::PackFolderChooser> chooser;
    bool constructed = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Face)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Face)
};

/** The sidebar's icon of a kind in area: a grid for 0, a person for 1 to 5. */
void drawSidebarIcon (juce::Graphics& g, int kind, juce::Rectangle<float> area, juce::Colour colour);

/** The face's panel with edge, power glyph and title over area. */
void paintSection (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title);
} // namespace corvane::choir
