#pragma once

#include "design/tokens/TokenTable.h"
#include "instrument/faces/StepGridControl.h"
#include "instruments/qdrums/Processor.h"
#include "instruments/qdrums/editor/DrumsLook.h"
#include "instruments/qdrums/editor/EffectsPage.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/DisabledHint.h"
#include "plugin/controls/PolledButtonAttachment.h"
#include "plugin/controls/PolledComboBoxAttachment.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace corvane::drums
{
/** The nine kit-piece buttons' names, and the pad each one selects. */
extern const std::array<const char*, 9> kitPieceNames;
extern const std::array<int, 9> kitPiecePads;

/** The groove menu's three ready-made patterns, eight rows of sixteen steps, "x" a hit. */
struct GrooveTemplate
{
    const char* name;
    std::array<const char*, 8> rows;
};
extern const std::array<GrooveTemplate, 3> grooveTemplates;

/** The velocity the editor writes for a step it switches on: the pattern text's "d", so a saved
    and restored pattern plays as it did. */
constexpr int stepOnVelocity = 104;

/** The face's pictures, decoded once per process: 0 the kit photograph, 1 the browser column's
    corner, 2 the room thumbnail, 3 to 11 the kit pieces in the order of kitPieceNames. */
struct FaceImages
{
    static constexpr size_t count = 12;
    static const std::array<juce::Image, count>& all();
};

/** One kit as the kit list sees it. */
struct KitListing
{
    juce::String name, key, folder;
};

/** A groove lane's icon (0 kick, 1 drum, 2 hat, 3 clap) stroked in area. */
void drawLaneIcon (juce::Graphics& g, int type, juce::Rectangle<float> area, juce::Colour colour);

/** A kit category's icon (0..7) stroked in area. */
void drawCategoryIcon (juce::Graphics& g, int type, juce::Rectangle<float> area, juce::Colour colour);

/** A kit's browser category from its key: 0 for an empty key or an unlisted factory key. */
int kitCategoryOf (const juce::String& key);

/** The qDrums editor: a 1050 × 700 design canvas scaled by width / 1050, painted by the editor
    with transparent controls and knobs over it. Kits, Mixer and Effects pages under one browser
    column, right column and performance strip. A 20 Hz timer polls the processor and repaints only
    what changed. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int designWidth = 1050, designHeight = 700;

    /** A "not connected yet" placeholder at its design rectangle. */
    struct Hint
    {
        std::unique_ptr<plugin::DisabledHint> hint;
        float x, y, width, height;
        bool kitsPageOnly;
    };

    explicit Editor (Processor& owner);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** The design rectangle times scale, each value rounded to nearest, halves to even. */
    static void placeScaled (float scale, juce::Component& component, float x, float y, float width,
                             float height);
    static juce::Rectangle<int> scaledRectangle (float scale, juce::Rectangle<float> design);

    /** The names shown in the kit selector: equal names with different keys made unique by the
        distinguishing part of their folder names. */
    static juce::StringArray kitDisplayNames (const std::vector<KitListing>& list);
    /** The indexes of the entries that pass the category and every search word. */
    static std::vector<int> filterKits (const std::vector<KitListing>& entries, const juce::String& text,
                                        int category);

    void refreshKits (const KitDescription& description);
    void refreshKitState();
    void migrateFavouriteKeys (const std::vector<KitListing>& list);
    void listKits();
    void scrollKitListTo (float y);
    void selectPad (int index);
    void selectPad (int index, const KitDescription& description);

    plugin::MenuWithAnswer grooveMenu();
    plugin::MenuWithAnswer stepSizeMenu();
    void showGrooveMenu();
    void showStepSizeMenu();
    void syncTempoSelector();
    void applyGrooveChoice (int itemId);
    /** One gesture to the plain value; nothing for an unknown id. */
    void setParameter (const juce::String& id, float value);

    /** The step-size, copy and paste buttons, then the eight pattern slots. */
    std::vector<juce::Component*> sequencerButtons();

    /** One timer step, for tests that do not wait for it. */
    void tick() { timerCallback(); }
    /** Told each area the editor repaints on its own account, in pixels; tests record them. */
    std::function<void (juce::Rectangle<int>)> repainted;

private:
    friend struct EditorAccess;

    struct Strip
    {
        std::array<kit::ControlSlider, 5> knobs;
        juce::ToggleButton mute { "Mute" };
        std::array<kit::PolledSliderAttachmentPtr, 5> attachments;
        std::unique_ptr<kit::PolledButtonAttachment> muteAttachment;
    };

    void timerCallback() override;
    void addHints();
    void setUpKnob (kit::ControlSlider& knob, const juce::String& title, float domeRatio);
    void kitChosen();
    void stepKit (int direction);
    float scale() const { return (float) getWidth() / (float) designWidth; }
    void repaintDesign (juce::Rectangle<float> design);
    float plainValue (const juce::String& id) const;
    juce::String padId (int pad, const char* suffix) const;
    std::vector<juce::Component*> lookChildren();
    /** The groove panel's children drawn from a cached image of themselves. */
    std::array<juce::Component*, 4> grooveCachedChildren();
    /** The favourites key of a kit selector item: "builtin" for the built-in voices. */
    juce::String rowKey (int item) const;
    float thumbTop() const;

    void paintTabs (juce::Graphics& g);
    void paintKitPage (juce::Graphics& g);
    void paintGroovePanel (juce::Graphics& g);
    /** The groove panel's parts that no step, value or slot changes. */
    void paintGrooveBackdrop (juce::Graphics& g);
    void paintGrooveState (juce::Graphics& g);
    /** A repaint inside the groove panel drawn over the cached backdrop; false when the clip
        reaches outside it or the device scale would resample the cached image. */
    bool repaintGrooveFromCache (juce::Graphics& g);
    juce::StringArray grooveLaneNames() const;
    void paintMixerPage (juce::Graphics& g);
    void paintRightColumn (juce::Graphics& g);
    void paintBottomStrip (juce::Graphics& g);
    void paintBrowser (juce::Graphics& g);

    Processor& processor;
    DrumsLook look;
    EffectsPage effectsPage { processor, look };

    juce::ComboBox kitSelector;
    juce::TextButton previousKit, nextKit;
    juce::TextEditor searchField;
    std::array<juce::TextButton, 3> tabs { juce::TextButton { "Kits" }, juce::TextButton { "Mixer" },
                                           juce::TextButton { "Effects" } };
    int page = 0;
    std::array<juce::TextButton, 9> kitPieces;
    int selectedPad = 0;
    juce::ComboBox padSelector;

    std::vector<KitListing> kitEntries;
    juce::StringArray favouriteKeys;
    std::vector<int> visibleRows;
    int category = 0, firstRow = 0;
    bool draggingScroll = false;
    int kitGeneration = -1;
    KitDescription kitSnapshot;

    kit::ControlSlider outputKnob, roomKnob, overheadsKnob, widthKnob;
    juce::ComboBox roomTypeBox;
    juce::TextButton nextRoom;
    std::array<kit::ControlSlider, 7> padKnobs;
    std::array<Strip, padCount> strips;

    shell::StepGridControl stepGrid { 8, 16 };
    juce::TextButton playButton, stopButton, grooveButton, stepSizeButton, copyButton, pasteButton;
    juce::ComboBox tempoSelector;
    kit::ControlSlider swingKnob, velocityKnob, humaniseKnob;
    std::array<juce::TextButton, 8> slotButtons;
    int lastPlayingStep = -2;
    /** The groove panel over the face background at device pixels, and what it was drawn for. */
    juce::Image grooveBackdrop;
    juce::String grooveBackdropKey;
    /** Off only where a repaint is compared with one drawn whole. */
    bool grooveBackdropCached = true;

    std::array<float, 14> polledValues {};
    std::array<float, 3> meterValues {};
    std::vector<Hint> hints;

    kit::PolledSliderAttachmentPtr outputAttachment, roomAttachment, overheadsAttachment, widthAttachment,
        swingAttachment, velocityAttachment, humaniseAttachment;
    std::array<kit::PolledSliderAttachmentPtr, 7> padAttachments;
    std::unique_ptr<kit::PolledComboBoxAttachment> roomTypeAttachment;

    std::unique_ptr<plugin::LookAndFeelScope> lookAndFeelScope;
    std::unique_ptr<plugin::EditorSize> editorSize;
    std::unique_ptr<kit::TooltipWindow> tooltipWindow;
    bool constructed = false;
    /** The theme of the last paint: the cached children are drawn again when it changes. */
    tokens::Theme paintedTheme = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Editor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::drums
