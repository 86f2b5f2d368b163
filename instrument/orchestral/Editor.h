#pragma once

#include "instrument/orchestral/Keyboard.h"
#include "instrument/orchestral/Player.h"
#include "instrument/orchestral/RackPage.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/Target.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"
#include "plugin/presets/CompareSlots.h"
#include "plugin/presets/History.h"
#include "plugin/settings/PageStack.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::orchestral
{
class Editor;

/** What a click on a scene target does. */
enum class TargetAction
{
    setChoice,      ///< the rule's parameter to the number at the end of the key
    toggle,         ///< flips the switch the key names up to its first "."
    choiceMenu,     ///< a menu of the rule's choice parameter
    stepChoice,     ///< the rule's choice parameter by the rule's value (-1 or +1)
    previousPreset, ///< within the visible presets
    nextPreset,
    presetList, ///< the visible presets as a menu
    panic,
    showPage,   ///< the rule's value is the page id
    presetMenu, ///< the preset actions menu
    focusSearch,
    category, ///< the rule's parameter text is the category; a second click clears it
    custom    ///< the product's own action (EditorConstants::customAction)
};

/** One row of a product's table of target rules: it matches the key (the id after the
    parameter prefix), the whole id or the label. */
struct TargetRule
{
    enum class Match
    {
        key,       ///< equals text
        keyPrefix, ///< the key starts with text
        id,        ///< the whole id equals text
        label      ///< the label equals text
    };

    Match match = Match::key;
    juce::String text;
    TargetAction action = TargetAction::toggle;
    juce::String parameter;
    int value = 0;
};

/** A product's widget for a scene display record (selector, id, bounds); null for none. */
using DisplayHook = std::function<std::unique_ptr<juce::Component> (Editor&, const juce::var& record)>;

/** The per-product constants of the orchestral editor. */
struct EditorConstants
{
    juce::String prefix;      ///< "brass": the start of every control id
    juce::String productName; ///< "qBrass", given to the settings page
    juce::String productWord; ///< "Brass", drawn after the brand's "q"
    drawing::SceneFunction scene = nullptr;
    int lowestKey = 21, highestKey = 108;
    juce::Rectangle<int> pageArea;
    plugin::EditorSize::Limits sizes;
    juce::StringArray tabIds;     ///< header tabs by page position
    juce::StringArray categories; ///< the preset categories, position 1 first
    std::vector<TargetRule> rules;
    /** A product's table whose rows match by patterns the plain rules cannot state: the rule for
        a target, or none to try `rules`. */
    std::function<std::optional<TargetRule> (const juce::String& key, const juce::String& id,
                                             const juce::String& label)>
        pickRule;
    /** The click action of a TargetAction::custom rule; empty leaves the target without one. */
    std::function<std::function<void()> (Editor&, drawing::Target&, const TargetRule&,
                                         const juce::String& label)>
        customAction;
    DisplayHook displays;
    /** The notes the keyboard shades (the focus instrument's range); empty shades none. */
    std::function<juce::Range<int>()> focusRange;
    RackSetup rack;
    juce::String dynamicsId = "dynamics";
    /** The page ids of the settings page and the effect rack. */
    int settingsPage = 4, rackPage = 2;
    /** Whether a canvas above the children paints the dynamics readout. */
    bool overlay = true;
    /** Painted over the backdrop and under the brand: the product's own art; may be empty. */
    std::function<void (Editor&, juce::Graphics&)> paintArt;
    /** The text of a readout that names neither a parameter nor the preset; empty draws none. */
    std::function<juce::String (const juce::var& text)> readoutText;
    /** Told every preset name the editor takes to show; may be empty. */
    std::function<void (const juce::String& name)> presetShown;
    int menuFloor = 120; ///< the narrowest a choice menu opens
    /** A product's own answer to a condition id ("category" ...); none asks the layer. */
    std::function<std::optional<int> (const Editor&, const juce::String& id)> condition;
    /** Paints what lies between the backdrop (and the product's art) and the header tabs in place
        of the layer's brand and readouts; empty: the layer's. */
    std::function<void (Editor&, juce::Graphics&)> paintOver;
    /** Completes the effect-rack page's description beyond what `rack` states (the choice its
        stages follow ...); may be empty. */
    std::function<void (plugin::FxRackPage::Description&)> finishRack;
    /** A product's wheel for a "pitch-wheel" or "mod-wheel" target id; null: the layer's. */
    std::function<std::unique_ptr<juce::Component> (Editor&, const juce::String& id)> wheels;

    juce::String faceId() const { return prefix + ".face"; }
    juce::String parameterPrefix() const { return prefix + ".parameter."; }
    juce::String searchId() const { return prefix + ".preset.search"; }
    juce::String keyboardId() const { return prefix + ".keyboard"; }
};

/** The editor of the orchestral instruments: one face painted from the product's scene and
    scaled to the window, with the scene's knobs, targets, displays and regions as real children,
    an effect-rack and a settings page over its page area, preset browsing by category and search,
    and a 30 Hz refresh that repaints only what moved. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    Editor (Player player, EditorConstants constants);
    ~Editor() override;

    void lookAndFeelChanged() override;
    void resized() override;

    /** Sets a parameter, in its own units, as one begin-set-end gesture, then repaints the face. */
    void setParameterFromUi (const juce::String& parameterId, float value);
    /** Steps a choice parameter by step, wrapping at both ends; nothing for another kind. */
    void setChoice (const juce::String& parameterId, int step);
    /** A menu of the choice parameter's texts at the anchor, the current one ticked. */
    void choose (const juce::String& parameterId, juce::Component& anchor);
    /** A menu of the labels at the anchor; the chosen entry's action runs. */
    void actions (juce::Component& anchor,
                  std::vector<std::pair<juce::String, std::function<void()>>> entries);
    /** The preset actions menu: choose, save, favourite (unless left out), compare, copy, undo,
        redo. */
    void presetMenu (juce::Component& anchor, bool withFavourite = true);
    /** The visible presets as a menu at the anchor. */
    void showPresetList (juce::Component& anchor);
    /** The Save dialog; the shown name follows a save. */
    void savePreset();
    /** Activates compare slot 0 (A) or 1 (B). */
    void chooseCompare (int slot);
    void copyCompareSlot();
    /** Marks or unmarks the current preset as a favourite. */
    void toggleFavourite();
    int compareSlot() const;
    /** The presets the category filter and the search text let through, in library order. */
    std::vector<int> visiblePresets() const;
    /** "id=value;" for every condition parameter: the face's cache key. */
    juce::String describeParameters() const;
    /** The value a scene condition or readout reads for an id. */
    int conditionValue (const juce::String& id) const;
    /** The ink of the theme's knob bound to the parameter, else the role "--kit-value-ink". */
    juce::Colour knobValueInk (const juce::String& parameterId) const;
    /** Sets or, when it is the current one, clears the category filter. */
    void selectCategory (const juce::String& category);
    /** Takes the library's current preset name to show, tells the player and repaints. */
    void refreshPresetName();

    /** One refresh step, as the timer runs it; true when the face was repainted. */
    bool refresh();

    /** Where menus go: shown at their anchor with a minimum width unless replaced (tests answer
        them here). */
    using MenuSink = std::function<void (plugin::MenuWithAnswer, juce::Component& anchor, int minimumWidth)>;
    MenuSink menus;
    /** Where the Save dialog opens: presets::showSaveDialog unless replaced. */
    using SaveSink = std::function<void (juce::Component& owner, presets::PresetLibrary& library,
                                         std::function<void()> afterSave)>;
    SaveSink saves;

    const EditorConstants& constants() const { return setup; }
    const Player& player() const { return link; }
    drawing::Canvas& face() { return faceCanvas; }
    drawing::Canvas& overlay() { return overlayCanvas; }
    plugin::PageStack& pages() { return pageStack; }
    juce::TextEditor& search() { return searchField; }
    const juce::String& categoryFilter() const { return category; }
    const juce::String& shownPresetName() const { return presetName; }
    const drawing::BackdropCache& backdrop() const { return backdropA; }
    const std::vector<std::unique_ptr<drawing::Knob>>& knobList() const { return knobs; }
    const std::vector<std::unique_ptr<drawing::Target>>& targetList() const { return targets; }
    const std::vector<std::unique_ptr<juce::Component>>& displayList() const { return displays; }
    const std::vector<std::unique_ptr<juce::Component>>& regionList() const { return regions; }
    Keyboard* keyboardDisplay() const { return keyboard; }
    /** The keys the last refresh found pressed or held. */
    const std::bitset<128>& highlightedKeys() const { return keySet; }
    float faceScale() const { return scale; }
    int facePaints() const { return paints; }

private:
    void timerCallback() override;
    void wireTarget (drawing::Target& target, const juce::String& id, const juce::String& label);
    std::function<void()> actionFor (const TargetRule& rule, drawing::Target& target, const juce::String& key,
                                     const juce::String& label);
    void buildSearch (const juce::var& record);
    void registerPages();
    void stepPreset (int direction);
    void takePresetName (const juce::String& name);
    void clearBackdrops();
    void paintFace (juce::Graphics& g);
    void paintOverlay (juce::Graphics& g);
    void paintBrand (juce::Graphics& g, const juce::var& display);
    void paintReadouts (juce::Graphics& g, const juce::var& theme);
    juce::RangedAudioParameter* parameter (const juce::String& id) const;
    std::vector<float> snapshotValues() const;

    Player link;
    const EditorConstants setup;
    plugin::LookAndFeelScope lookScope;
    kit::TooltipWindow tooltips;
    drawing::Canvas faceCanvas, overlayCanvas;
    drawing::BackdropCache backdropA, backdropB;
    drawing::ValueSource conditionValues;
    juce::StringArray conditionParameters;
    juce::String lastDescription, category, presetName;
    std::vector<float> snapshot;
    std::bitset<128> keySet;
    std::vector<int> brandDisplays;
    std::unique_ptr<presets::CompareSlots> compare;
    std::unique_ptr<presets::History> history;
    std::vector<std::unique_ptr<drawing::Knob>> knobs;
    std::vector<std::unique_ptr<drawing::Target>> targets;
    std::vector<std::unique_ptr<juce::Component>> displays;
    std::vector<std::unique_ptr<juce::Component>> regions;
    plugin::PageStack pageStack;
    juce::TextEditor searchField;
    Keyboard* keyboard = nullptr;
    std::optional<plugin::EditorSize> editorSize;
    juce::Point<float> design;
    float scale = 1.0f;
    int paints = 0;
};

/** Shows a menu asynchronously at the anchor, at least minimumWidth wide. */
void showMenuAt (plugin::MenuWithAnswer menu, juce::Component& anchor, int minimumWidth);
} // namespace corvane::orchestral
