#pragma once

#include "design/kit/LookAndFeel.h"
#include "instrument/controls/KitKnob.h"
#include "instrument/faces/WheelControl.h"
#include "instrument/pages/FxRackPage.h"
#include "instruments/qkeys/editor/Editor.h"
#include "instruments/qkeys/editor/Looks.h"
#include "plugin/controls/PolledButtonAttachment.h"
#include "plugin/controls/PolledParameterAttachment.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/ThemeLink.h"
#include "plugin/presets/PresetLibrary.h"
#include "plugin/settings/PageStack.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace corvane::qkeys
{
/** The MIDI name of a note with sharps, middle C (60) being "C4". */
juce::String noteName (int note);

/** The 64-bit text hash of the state hash: t = t * 101 + code point, from 0. */
std::uint64_t textHash (const juce::String& text);

/** The painted face: its own controls, two overlay panels, the bottom row and the 88 keys over a
    picture painted from the design tokens. Polls the processor 20 times a second and repaints only
    when the hash of what it shows changes. Message thread. */
class Editor::Face : public juce::Component, private juce::Timer
{
public:
    class Key;
    class SidebarPart;
    class List;

    /** Paints a region into its own bounds. */
    using PaintFunction = std::function<void (juce::Graphics&, juce::Rectangle<float>)>;

    static constexpr int designWidth = 1448, designHeight = 1086;
    static constexpr int firstNote = 21, lastNote = 108;

    /** The visible design area, which the window shows. */
    static juce::Rectangle<int> visibleArea() { return { 24, 42, 1400, 988 }; }
    /** Where pages cover the face. */
    static juce::Rectangle<int> pageArea() { return { 298, 122, 1115, 676 }; }
    /** Bounds of the key for the note, from the white keys placed before it. */
    static juce::Rectangle<int> keyBounds (int note);

    explicit Face (Processor& processor);
    ~Face() override;

    /** Sets the parameter to the plain value as one whole host gesture (nothing when it already
        holds it, or for an id the face has no attachment for), then refreshes the controls. */
    void setParameter (const juce::String& id, float value);
    /** Brings visibility, toggles, texts and the range sliders in line with the parameters and
        the panel flags, lays out and repaints. */
    void refreshControls();
    /** Moves the split to key, keeping layer A at least its low key and B at most its high. */
    void applySplit (int key);
    bool splitAllowed() const;
    void onRangeSliderChanged (int index);
    /** Repaints the painted parts of the arpeggiator. */
    void repaintArpParts();

    /** A built-in arpeggiator pattern: direction index, octaves, gate percent and step levels. */
    struct ArpPattern
    {
        const char* name;
        int direction, octaves, gate;
        std::array<int, 16> levels;
    };
    static const std::array<ArpPattern, 5> arpPatterns;
    /** The arpeggiator's transport, rate, pattern buttons, step editor and swing knob. */
    void createArpControls();
    /** The level a press at the height fraction of a step column sets. */
    static int stepLevelAt (float fraction);
    /** The stored pattern name; "Evolving Piano" while none is. */
    juce::String arpPatternName() const;
    /** Pattern n, wrapped: its direction, octaves, gate and levels, and its name in the state. */
    void applyArpPattern (int n);

    /** Page 4, the FX rack, and the "Library" and "FX" tabs. */
    void registerPages();
    /** The face's children wholly inside the page area, pages excluded. */
    std::vector<juce::Component*> coveredComponents();
    /** While a page shows, hides the visible covered components and remembers them. */
    void hideCoveredComponents();
    /** The rack page's rows: Space, Delay, Motion and Comp. */
    plugin::FxRackPage::Description fxRackDescription();

    /** The pitch and modulation wheels, the zone markers and the signature. */
    void createWheels();
    /** Where a wheel's indicator sits, as a share of its height: 0 pitch, 1 modulation. */
    float wheelPosition (int wheel) const;

    /** The performance region: modes, six macros and the character scale. */
    void createPerformance();
    /** The sidebar: arpeggiator, FX rack and ensemble regions with their controls. */
    void createSidebar();
    /** The voice menu of the ensemble. */
    plugin::MenuWithAnswer voiceMenu (int ensemble);

    // The browser, its symbols and the preset controls.
    void createBrowser();
    void createBrowserSymbols();
    void createPresetControls();
    void createLayerParts();
    /** The presets the category and the trimmed search text keep; the scroll clamped to them. */
    void updatePresetFilter();
    void refreshPresetViews();
    void repaintFavourites();
    /** The layer's sound menu at its "Choose pack" button. */
    void choosePack (int layer);
    /** Load, replace or clear the layer's sound, or rescan the banks, at the anchor. */
    void showLayerMenu (int layer, juce::Component& anchor);
    plugin::MenuWithAnswer packMenu (int layer);
    plugin::MenuWithAnswer layerMenu (int layer);
    /** Where menus show: on screen unless a test answers them. */
    std::function<void (plugin::MenuWithAnswer, juce::Component&)> menuShower;

    /** The star glyph's outline in the font, centred at (8.5, 10); throws std::runtime_error
        when the font has no such glyph or it has no outline. */
    static juce::Path favouriteGlyphOutline (const juce::Font& font, int& glyphIndex);
    /** The symbol font the stars come from; tests stand in others. */
    static std::function<juce::Font()> symbolFont;

    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Painters every region uses; colours come from the current theme's tokens.
    /** The token colour, in the plug-in layer outside the dark theme. */
    static juce::Colour colourFor (std::string_view name);
    /** Layer 0 the band colour, layer 1 violet (a fixed purple in the light theme), else gold. */
    static juce::Colour layerColour (int layer);
    /** Layer A's knobs in the band colour; layer B's in its layer colour, "Shine" in gold. */
    static juce::Colour layerKnobColour (int layer, int knob);
    /** The performance macros' colours: band, violet and gold by index mod 3. */
    static juce::Colour macroColour (int knob);
    static void paintTile (juce::Graphics& g, juce::Rectangle<float> r, bool selected, juce::Colour accent,
                           float radius);
    static void drawChevron (juce::Graphics& g, juce::Point<float> centre, float size, int direction);
    static void drawKnob (juce::Graphics& g, juce::LookAndFeel& look, juce::Slider& slider,
                          juce::Point<float> centre, float size, float value, juce::Colour colour);
    /** A line icon of the 28-unit box as the filled outline of its stroke strokeWidth units wide. */
    static juce::Path iconOutline (const juce::String& name, float strokeWidth);
    static void drawIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> r,
                          juce::Colour colour, float strokeWidth);
    /** Text without ellipsis in the plug-in font; a transparent colour means "--text". */
    static void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                           float height, juce::Justification justification, bool medium, juce::Colour colour);

    /** The hash of everything the face shows, as the poll computes it. */
    std::uint64_t computeStateHash() const;
    /** The poll's work, for tests that do not wait for the timer. */
    void tick() { timerCallback(); }
    /** Counts repaints the poll asked for, so tests see an idle face stay idle. */
    int pollRepaints = 0;

    Processor& processor;

private:
    void timerCallback() override;
    void addHints();
    float value (const juce::String& id) const;
    int rounded (const juce::String& id) const;
    void storeOrRestore (juce::MemoryBlock& slot);
    void closePanels();
    void paintPanels (juce::Graphics& g);

    kit::LookAndFeel faceLook;
    PlateLook plateLook;
    TextOnlyLook textOnlyLook;

public:
    kit::Knob outputKnob { "OUT", "qkeys.parameter.output", true, false };

    std::vector<std::unique_ptr<juce::Component>> layerParts, sidebarParts, browserParts, browserSymbols,
        wheelParts, performanceParts, hints;
    /** Components that carry a look of their own, reset before the looks go. */
    std::vector<juce::Component*> lookUsers;

private:
    ThumbLook thumbLook;

public:
    int selectedFxStage = 0;
    std::array<std::vector<juce::Component*>, 4> fxStageKnobs;

    std::array<PowerButton, 2> powerButtons { PowerButton (0), PowerButton (1) };
    std::array<std::unique_ptr<kit::PolledButtonAttachment>, 2> powerAttachments;
    std::array<juce::TextButton, 2> packButtons, selectButtons, rangeButtons;
    juce::TextButton slotA { "A" }, slotB { "B" }, globalButton { "..." }, closeButton { "Close" };

private:
    std::map<juce::String, std::unique_ptr<kit::PolledParameterAttachment>> attachments;

public:
    std::array<juce::Slider, 2> rangeSliders;
    int rangeLayer = 0;
    bool globalPanelOpen = false, rangePanelOpen = false;

private:
    bool refreshing = false;
    juce::MemoryBlock snapshotA, snapshotB;

public:
    std::array<juce::TextButton, 3> modeButtons;
    juce::ToggleButton latchButton { "Latch" };

private:
    std::unique_ptr<kit::PolledButtonAttachment> latchAttachment;

public:
    juce::TextButton octaveDown { "-" }, octaveUp { "+" };
    shell::WheelControl pitchWheel { shell::WheelControl::pitch },
        modulationWheel { shell::WheelControl::modulation };
    std::vector<std::unique_ptr<Key>> keys;

    juce::TextEditor searchField;
    juce::String selectedCategory { "Grand" };
    std::vector<int> filteredPresets;
    int presetScroll = 0;
    /** The last sound-choice message of each layer, empty for none. */
    std::array<juce::String, 2> layerMessage;
    std::vector<std::unique_ptr<juce::Component>> presetControls;
    std::unique_ptr<juce::Component> presetList;

    /** The FX tabs, knobs and stage switch, then the ensemble tiles and voice boxes. */
    std::vector<std::unique_ptr<juce::Component>> sidebarControls;
    std::vector<juce::Component*> ensembleButtons, categoryTiles, layerMenuBoxes, layerKnobs;
    std::vector<kit::PolledSliderAttachmentPtr> sliderAttachments;
    /** Carry each macro's fill colour into the knob painter; never shown. */
    std::vector<std::unique_ptr<juce::Slider>> carriers;
    std::vector<juce::Component*> performanceModeButtons;
    juce::Slider* characterSlider = nullptr;
    std::vector<juce::Component*> arpControls;
    juce::Component* arpStepEditor = nullptr;
    juce::Slider* swingKnob = nullptr;

    /** Light set first: layer A, layer B; then the four FX stages of each set. */
    std::array<juce::Image, 4> layerArt;
    std::array<juce::Image, 8> fxArt;
    /** The FX picture of the stage for the current theme. */
    const juce::Image& fxImage (int stage) const;

private:
    plugin::ThemeLink themeLink;

public:
    std::vector<std::unique_ptr<juce::Component>> tabHits;
    std::vector<juce::Component::SafePointer<juce::Component>> coveredByPage;
    plugin::PageStack pageStack;

private:
    std::uint64_t stateHash = 0;
    bool hashComputed = false;
    int lastStepPosition = -2;
    int lastPresetCount = 0;
    bool presetsSeen = false;
    juce::Component *categoriesPart = nullptr, *presetsPart = nullptr, *searchPart = nullptr;
    juce::Component* presetBarPart = nullptr;

    void addBrowserPart (const juce::String& name, const juce::String& text, juce::Rectangle<int> bounds,
                         PaintFunction paintFunction);
    void addSymbol (const juce::String& name, const juce::String& text, juce::Rectangle<int> bounds,
                    juce::Path path, const juce::String& fontRole, int glyphIndex);
    juce::Component& addPresetButton (const juce::String& name, const juce::String& text,
                                      juce::Rectangle<int> bounds, std::function<void()> click);
    presets::PresetLibrary& library() const;
    bool isCurrentFavourite() const;
    void paintSymbol (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> bounds,
                      const juce::Path& outline) const;
    void paintPresetBar (juce::Graphics& g) const;
    void loadArt();
    void paintRegionTitle (juce::Graphics& g, juce::Rectangle<float> b, const juce::String& title,
                           bool on) const;
    void paintFxParts (juce::Graphics& g, const juce::String& part, juce::Rectangle<float> b);
    void paintEnsembles (juce::Graphics& g) const;
    void paintLayerHead (juce::Graphics& g, int layer) const;
    int litPerformanceCard() const;
    void paintWheel (juce::Graphics& g, juce::Rectangle<float> b, int wheel) const;
    void repaintWheels();
    /** One whole gesture on the parameter; nothing for an id the processor lacks. */
    void setArpParameter (const juce::String& id, float plainValue);
    /** A painted part added visible and kept in the list. */
    juce::Component& addPart (std::vector<std::unique_ptr<juce::Component>>& list, const juce::String& id,
                              const juce::String& title, juce::Rectangle<int> bounds,
                              PaintFunction paintFunction);
    /** An invisible button over a painted shape, added visible and owned by owner. */
    juce::Button& addHitButton (std::vector<std::unique_ptr<juce::Component>>& owner,
                                const juce::String& buttonText, const juce::String& id,
                                const juce::String& title, const juce::String& tooltip,
                                juce::Rectangle<int> bounds, std::function<void()> click);
    /** An invisible rotary knob bound to the parameter, dragged 220 pixels over its range. */
    juce::Slider& addHitKnob (const juce::String& parameterId, const juce::String& title,
                              juce::Rectangle<int> bounds);
    void paintArpPart (juce::Graphics& g, const juce::String& part, juce::Rectangle<float> b);
    void showMenu (plugin::MenuWithAnswer menu, juce::Component& anchor);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Face)
};

/** One key of the on-screen keyboard: queues a note-on when pressed and a note-off when let go,
    and paints lit while the processor holds its note. */
class Editor::Face::Key : public juce::Button
{
public:
    Key (Face& face, int note);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool keyWentDown) override;
    void focusLost (FocusChangeType cause) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    Face& face;
    const int note;
    const bool black;
};

/** A painted region: disabled and deaf to the mouse, it only calls its paint function. */
class Editor::Face::SidebarPart : public juce::Component
{
public:
    SidebarPart (const juce::String& shortId, const juce::String& title, PaintFunction paintFunction);

    void paint (juce::Graphics& g) override;

    PaintFunction painter;
};
} // namespace corvane::qkeys
