#pragma once

#include "instrument/faces/WheelControl.h"
#include "instrument/shell/KeyboardStrip.h"
#include "instruments/qsynth/SynthParameters.h"
#include "instruments/qsynth/editor/SynthLook.h"
#include "plugin/controls/DisabledHint.h"
#include "plugin/controls/PolledButtonAttachment.h"
#include "plugin/controls/PolledComboBoxAttachment.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/LookAndFeelScope.h"
#include "plugin/presets/CompareSlots.h"
#include "plugin/presets/History.h"
#include "plugin/presets/PresetLibrary.h"
#include "plugin/settings/PageStack.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace corvane::plugin
{
class EditorSize;
}

namespace corvane::synth
{
class Processor;

/** One knob of the instrument page, in design units. */
struct KnobSpec
{
    const char* parameter;
    float centreX, centreY, size, domeHeight, labelTop, valueTop;
    const char* label;
    bool narrow;
};

/** The fifteen knobs of the instrument page, in the order they are built and painted. */
extern const std::array<KnobSpec, 15> knobSpecs;

/** One knob of the FX popover: its parameter, label and centre x in card units. */
struct PopoverKnob
{
    const char* parameter;
    const char* label;
    float centreX;
};

/** The popover's knobs of Chorus, Delay and Reverb. */
const std::vector<PopoverKnob>& popoverKnobs (int effect);

/** A parameter's value text as the face prints it. */
juce::String formatValue (int parameterIndex, float value);

/** A preset with the hero line the face prints for it. */
struct FeaturedPreset
{
    const char* name;
    const char* description;
};
extern const std::array<FeaturedPreset, 6> featuredPresets;

/** The embedded Inter Bold at height, its typeface made once per process. */
juce::Font interBoldFont (float height);

/** The hero artwork (0) and the six card thumbnails (1..6), loaded once per process. */
const std::array<juce::Image, 7>& faceImages();

/** A wave thumbnail: 0 saw, 1 square, anything else sine. */
void drawWaveIcon (juce::Graphics& g, juce::Rectangle<float> area, int wave, bool enabled);
/** The pictogram of a sidebar row, 0 Library .. 9 User Presets. */
void drawCategoryIcon (juce::Graphics& g, int row, juce::Rectangle<float> box, juce::Colour colour);
/** A power symbol: a ring open at the top and a stem, thickness 2.6 × factor. */
void drawPowerGlyph (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float factor);

/** The hero's second line: a featured preset's description, else the category of the library's
    first preset of that name followed by " preset", else nothing. */
juce::String heroDescription (const juce::String& presetLabel, const presets::PresetLibrary& library);

/** Index of a parameter id in the table, or -1. */
int parameterIndex (const char* id);

/** The floating card above the FX section that holds one effect's switch and knobs. The editor
    owns its controls and adds them as hidden children. Message thread. */
class FxPopover : public juce::Component
{
public:
    FxPopover();
    ~FxPopover() override;

    bool isOpen() const noexcept { return selectedEffect >= 0; }
    int getSelectedEffect() const noexcept { return selectedEffect; }

    /** Shows effect 0..2; the editor lays it out afterwards. */
    void open (int chosen);
    /** Hides and calls onClose; nothing while closed. */
    void close();

    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& event) override;

    float arrowX = 252.0f;
    juce::TextButton closeButton;
    std::function<float (int)> valueOf;
    std::function<bool (juce::Component*)> keepOpen;
    std::function<void()> onClose;

private:
    int selectedEffect = -1;
};

/** The qSynth window: a 1536 × 1024 design canvas painted by the editor and scaled to its width,
    with knobs, switches, selectors and invisible hit areas over it; the FX and settings pages
    cover the page area. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int designWidth = 1536, designHeight = 1024;

    /** An invisible tab area: a mouse-up inside it shows its page. */
    class TabHit : public juce::Component
    {
    public:
        TabHit (const juce::String& name, std::function<void()> clicked);
        void mouseUp (const juce::MouseEvent& event) override;
        std::function<void()> onClick;
    };

    explicit Editor (Processor& processor);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    void refreshPresetList();
    void selectPreset (int index);
    void showMoreMenu();
    /** The More menu, its answer holding the editor weakly. */
    plugin::MenuWithAnswer moreMenu();
    void layoutPopover();
    void openPopover (int effect);
    double scale() const { return (double) getWidth() / designWidth; }

    /** Where menus go: shown at the More button unless replaced (tests answer them). */
    std::function<void (plugin::MenuWithAnswer, juce::Component&)> menus;
    /** What the timer's clock reads: milliseconds (tests stand in their own). */
    std::function<double()> clock;

    Processor& processor;
    SynthLook look;
    shell::KeyboardStrip keyboard { false, 36, 93 };
    juce::Component keyboardPanel;
    shell::WheelControl pitchWheel { shell::WheelControl::pitch },
        modWheel { shell::WheelControl::modulation };

    juce::TextEditor searchField;
    juce::ComboBox presetSelector;
    juce::TextButton previousButton, nextButton, moreButton { "..." };
    std::array<juce::TextButton, 6> cards;
    std::array<juce::TextButton, 10> categoryRows;

    std::unique_ptr<presets::CompareSlots> compare;
    std::unique_ptr<presets::History> history;
    std::unique_ptr<kit::TooltipWindow> tooltips;

    juce::ToggleButton fxPower;
    std::array<juce::ToggleButton, 3> effectSwitches;
    juce::ComboBox hallSelector;
    std::array<juce::TextButton, 3> settingsButtons;

    FxPopover popover;
    std::array<juce::ToggleButton, 3> popoverSwitches;
    juce::ComboBox popoverHall;
    /** By effect, in the order of popoverKnobs. */
    std::array<std::vector<std::unique_ptr<juce::Slider>>, 3> popoverSliders;

    std::array<juce::ToggleButton, 4> sectionSwitches;
    std::array<juce::ComboBox, 4> choiceSelectors;
    /** By parameter index; null for parameters without a knob. */
    std::array<std::unique_ptr<juce::Slider>, parameterCount> knobs;
    std::array<juce::Slider, 3> modulationSliders;

    std::vector<std::unique_ptr<kit::PolledButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<kit::PolledComboBoxAttachment>> comboAttachments;
    std::vector<kit::PolledSliderAttachmentPtr> sliderAttachments;

    juce::String categoryFilter, presetLabel;
    std::vector<int> filteredOrder;
    std::array<int, 6> cardPreset { -1, -1, -1, -1, -1, -1 };
    std::array<float, parameterCount> polledValues {};

    struct Hint
    {
        std::unique_ptr<plugin::DisabledHint> hint;
        juce::Rectangle<float> area;
    };
    std::vector<Hint> hints;
    std::vector<std::pair<std::unique_ptr<TabHit>, juce::Rectangle<float>>> tabHits;

    std::unique_ptr<plugin::LookAndFeelScope> scope;
    std::unique_ptr<plugin::PageStack> pageStack;
    std::unique_ptr<plugin::EditorSize> editorSize;
    bool built = false;
    juce::Image stillLayer;
    juce::String stillKey;

    /** The page area in pixels for the current width. */
    juce::Rectangle<int> pageArea() const;
    /** One step of the 20 Hz poll. */
    void tick() { timerCallback(); }
    /** Told of every repaint the editor asks of its face or the popover (tests watch it). */
    std::function<void (juce::Component&)> repaintWatch;

private:
    void timerCallback() override;
    /** The still part of the face (still) or what changes over it, in design units. */
    void paintFace (juce::Graphics& g, bool still);
    /** Repaints the face, telling repaintWatch. */
    void repaintFace();
    void buildBrowsing();
    void buildInstrumentPage();
    void buildEffects();
    void registerPages();
    void addDisabledHints();
    void addTabHit (const juce::String& name, int page, juce::Rectangle<float> area);
    void syncAfterPresetAction();
    void stepPreset (int direction);
    std::unique_ptr<juce::Component> settingsPageFactory();
    std::unique_ptr<juce::Component> fxRackPageFactory();
    void makeButtonAttachment (const char* id, juce::Button& button);
    void makeComboAttachment (const char* id, juce::ComboBox& box);
    void setUpKnob (juce::Slider& knob, const char* id);
    /** Every child drawn with SynthLook. */
    std::vector<juce::Component*> lookedChildren();

    JUCE_DECLARE_WEAK_REFERENCEABLE (Editor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::synth
