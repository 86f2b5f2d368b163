#pragma once

#include "design/kit/LookAndFeel.h"
#include "instrument/controls/KitKnob.h"
#include "instruments/qbass/editor/Editor.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledButtonAttachment.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/ThemeLink.h"
#include "plugin/presets/CompareSlots.h"
#include "plugin/presets/History.h"
#include "plugin/settings/PageStack.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <bitset>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::plugin
{
class FxRackPage;
}

namespace corvane::qbass
{
/** The cabinet stage's choices: "No cab" and the library's cabinets, or "No cab installed". */
juce::StringArray cabChoiceNames (Processor& processor);
juce::String currentCabName (Processor& processor);

/** What a wired button does: its look family, tooltip, state and availability. */
struct ButtonBehaviour
{
    juce::String kind, description;
    std::function<void()> onClick;
    std::function<bool()> isOn, isAvailable;
};

/** The drawn face: every region, control, text and picture comes from the embedded layout
    description's set for the current theme. Message thread. */
class Editor::Face : public juce::Component, private juce::Timer
{
public:
    class DrawingKnob;
    class DrawingButton;
    class CharacterControl;
    class Fret;
    class Mixer;

    /** Where the source mixer shows: a dialog window, or what a test puts in its place. */
    struct MixerLauncher
    {
        virtual ~MixerLauncher() = default;
        virtual void open (std::unique_ptr<juce::Component> mixer, juce::Component& face) = 0;
        /** Closes what open showed, if it is still there. */
        virtual void close() = 0;
    };

    /** Where "Open bass pack" asks for a folder: a native chooser, or a test's answer. An empty
        file is a cancel. */
    struct FolderChooser
    {
        virtual ~FolderChooser() = default;
        virtual void choose (std::function<void (const juce::File&)> done) = 0;
    };

    static constexpr int timerHz = 20;

    explicit Face (Processor& processor);
    /** The same face on a layout of its own (tests give broken or reduced descriptions). */
    Face (Processor& processor, juce::var layoutDescription);
    ~Face() override;

    void rebuild();
    void placeInRegion (juce::Component& component, juce::Rectangle<float> design);
    void coverPageArea();
    void startPreviewNote (int note);
    void stopPreviewNote();
    void buildFretNotes();
    void wireButton (DrawingButton& button);
    /** Re-reads the presets the search box matches (any category, the text trimmed). */
    void filterPresetList();
    void openPresetRow (DrawingButton& button);
    void showLibrary();
    /** Page 4, the settings page, and page 3, the effect rack. */
    void registerPages();
    /** The source mixer: each source's gain and switch, in a dialog closed with the face. */
    void showMixer();
    std::unique_ptr<MixerLauncher> mixerLauncher;
    void browse();
    std::unique_ptr<FolderChooser> folderChooser;

    // Menus: each built with its answer, then shown at the face (or handed to menuShower).
    plugin::MenuWithAnswer libraryMenu();
    plugin::MenuWithAnswer rateMenu();
    plugin::MenuWithAnswer rhythmOptionsMenu();
    plugin::MenuWithAnswer selectorMenu();
    plugin::MenuWithAnswer presetOptionsMenu();
    void showMenu (plugin::MenuWithAnswer menu);
    void showPresetMenu (juce::Component& anchor);
    /** Tests answer menus here; empty shows them on screen. */
    std::function<void (plugin::MenuWithAnswer)> menuShower;

    presets::CompareSlots& getCompare() { return *compare; }
    presets::History& getHistory() { return *history; }
    /** The loaded pack's folder name, the pack favourites' key; empty without a pack. */
    juce::String packFolderName() const;
    float parameter (const char* id) const;
    const std::vector<int>& getVisibleRows() const { return visibleRows; }

    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;

    /** The theme's texts of one owner button (-1: the face's own), drawn with the origin (in face
        units) at the graphics' (0, 0); sample content of the mock-up shows the processor's. */
    void paintTexts (juce::Graphics& g, int owner, juce::Point<float> origin);
    /** The theme's icons whose centres lie in area (face units), drawn relative to its corner;
        selected, when given, replaces each icon's own state. */
    void paintIcons (juce::Graphics& g, juce::Rectangle<float> area, std::optional<bool> selected);

    Processor& processor;
    plugin::EditorSize* editorSize = nullptr;

    const juce::var& theme() const { return themeLayout; }
    const std::vector<std::unique_ptr<DrawingButton>>& getButtons() const { return buttons; }
    const std::vector<std::unique_ptr<DrawingKnob>>& getKnobs() const { return knobs; }
    const std::vector<std::unique_ptr<Fret>>& getFrets() const { return frets; }
    const std::vector<std::unique_ptr<juce::Component>>& getRegions() const { return regions; }
    CharacterControl* getCharacterControl() const { return character.get(); }
    const std::vector<juce::Rectangle<float>>& getMeterRects() const { return meterRects; }
    juce::Rectangle<int> getMeterArea() const { return meterArea; }
    const juce::Array<juce::var>& getTexts() const { return texts; }
    const juce::Array<juce::var>& getNotes() const { return notes; }
    int getRebuildCount() const { return rebuildCount; }
    int getPreviewNote() const { return previewNote; }
    int stringCountAtRebuild() const { return builtStrings; }
    plugin::PageStack& getPageStack() { return pageStack; }
    juce::TextEditor& getSearchBox() { return searchBox; }
    /** The button text colour of a look family: selected or not. */
    juce::Colour buttonTextColour (const juce::String& kind, bool selected) const;
    /** The look of a family's selected or unselected button: a layout entry, or void. */
    juce::var buttonLook (const juce::String& kind, bool selected) const;

    /** The design rectangle the pages cover. */
    static juce::Rectangle<int> pageArea() { return { 388, 99, 1048, 678 }; }

    /** The timer's work, for tests that do not wait for it. */
    void tick() { timerCallback(); }

    /** Counts paint calls, so tests see an idle face stay idle. */
    int paintCount = 0;
    /** What the static face depends on: parameters, pack, preset, compare slot, search, favourites,
        source, fret view, input mode and strings. */
    std::uint64_t backdropKey() const;
    /** The static face, rendered pixel-aligned and kept while its key holds. */
    drawing::BackdropCache backdrop;

private:
    void timerCallback() override;
    /** Everything but the meters, which change far more often: what the backdrop caches. */
    void paintContent (juce::Graphics& g);
    void paintMeters (juce::Graphics& g);
    void paintStringArt (juce::Graphics& g);

    /** A text entry's words as the processor has them now, and how they are set. */
    struct LiveText
    {
        juce::String text;
        juce::String rateName; ///< not empty for the rate with its chevron
        bool skip = false;     ///< a preset row without a preset
        bool shrink = false;   ///< fitted to its box less 8 units
        bool value = false;    ///< the owner knob's value, centred under it
    };
    LiveText liveText (const juce::var& text, const DrawingButton* button, const DrawingKnob* knob) const;
    std::uint64_t meterKey() const;

    juce::Rectangle<int> meterArea;
    std::vector<juce::Rectangle<float>> meterRects;

    plugin::ThemeLink themeLink;
    kit::TooltipWindow tooltips;

    juce::var layout, themeLayout;
    juce::Image ampImage;
    std::unique_ptr<juce::Drawable> lightLogo, darkLogo;

    plugin::PageStack pageStack;

    std::vector<std::unique_ptr<DrawingButton>> buttons;
    std::vector<std::unique_ptr<DrawingKnob>> knobs;
    std::vector<std::unique_ptr<Fret>> frets;
    std::unique_ptr<CharacterControl> character;
    std::vector<std::unique_ptr<juce::Component>> regions;

    juce::Array<juce::var> texts, notes;
    /** Icons parsed once per path and colour. */
    std::map<juce::String, std::unique_ptr<juce::Drawable>> iconDrawables;

    int builtStrings = 4;
    float fiveStringTop = 0.0f, fiveStringRow = 0.0f;

    std::map<juce::String, std::pair<juce::Colour, juce::Colour>> buttonTextColours;
    std::map<juce::String, std::pair<juce::var, juce::var>> buttonLooks;

    std::unique_ptr<presets::CompareSlots> compare;
    std::unique_ptr<presets::History> history;
    juce::TextEditor searchBox;
    std::vector<int> visibleRows, refreshedRows;
    int listedPresets = -1;
    int presetRowCounter = 0;

    juce::Rectangle<float> characterTrack;
    /** Where the character thumb's centre sits on the track for the control's value. */
    float characterCentre() const;
    int previewNote = -1;
    int rebuildCount = 0;

    std::array<bool, 5> available {};
    std::uint64_t lastMeterKey = 0, lastBackdropKey = 0;
    std::bitset<128> lastHeld;
    bool firstPass = true;

    friend class Fret;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Face)
};

/** Gain knobs and switches of the five sources. */
class Editor::Face::Mixer : public juce::Component
{
public:
    explicit Mixer (Processor& processor);
    ~Mixer() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    kit::LookAndFeel look;
    std::vector<std::unique_ptr<kit::Knob>> knobs;
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
    std::vector<std::unique_ptr<kit::PolledButtonAttachment>> attachments;
};

/** A drawn knob: an invisible rotary slider over the knob's body, painted from its entry. */
class Editor::Face::DrawingKnob : public juce::Component
{
public:
    DrawingKnob (Face& face, const juce::var& entry);
    ~DrawingKnob() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    Face& face;
    const juce::var entry;
    kit::ControlSlider slider;
    SilentSliderLook look;
    kit::PolledSliderAttachmentPtr attachment;
    juce::String parameterId;
};

/** The character slider laid over its drawn track. */
class Editor::Face::CharacterControl : public juce::Component
{
public:
    explicit CharacterControl (Face& face);
    ~CharacterControl() override;

    void resized() override;

    Face& face;
    kit::ControlSlider slider;
    SilentSliderLook look;
    kit::PolledSliderAttachmentPtr attachment;
};

/** A drawn button of the layout: its look comes from its entry, its action from wiring. */
class Editor::Face::DrawingButton : public juce::Button
{
public:
    DrawingButton (Face& face, const juce::var& entry, int index);
    ~DrawingButton() override;

    bool isSelected() const;
    /** Preset rows, plain buttons, the preset field, "Favourites" and unselected category
        buttons draw no background of their own. */
    bool isFlat() const;
    void setBehaviour (ButtonBehaviour behaviour);
    void mouseDown (const juce::MouseEvent& event) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    /** The button's icons and texts, over its background. */
    void paintIconsAndTexts (juce::Graphics& g);

    juce::String kind, description;
    bool wired = false;
    int presetRow = -1;
    /** Where the last press was, so a row click knows whether it hit the star. */
    std::optional<float> pressX;
    std::function<bool()> isOn, isAvailable;
    Face& face;
    juce::var entry;
    const int index;
    std::unique_ptr<kit::PolledButtonAttachment> attachment;
};

/** One cell of the fretboard: lit while its note sounds, plays it while held. */
class Editor::Face::Fret : public juce::Button
{
public:
    Fret (Face& face, const juce::var& entry);
    ~Fret() override;

    int note() const { return (int) entry["note"]; }
    bool isLit() const;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool anyKeyDown) override;
    void focusLost (FocusChangeType cause) override;

    Face& face;
    const juce::var entry;
};
} // namespace corvane::qbass
