/*
 * Declares the component that turns clicks, drags, wheel turns, keys, drops and menu choices into
 * edits of the project's ValueTree. Layout records hold the rectangles that hit tests read, and
 * edits that add, remove or move something end in refresh(), which rebuilds those records. A press
 * first selects the strip under it, because several later hit tests use rectangles kept for the
 * selected strip alone. A volume or pan drag writes either to the project or to the automation
 * callbacks, decided once when the gesture starts. Menus are split into a show method and an apply
 * method, joined by the chosen item id.
 */
#pragma once

#include "app/views/plugin/PluginDescriptionCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace mirelo
{
class Engine;
class PluginHost;
class ProjectController;
class ProjectDocument;

/** 0: the view edits the project itself; 1: touch automation records the gesture; 2: refused,
    the reason already shown. */
using AutomationGestureResult = int;

/** The mixer page: one strip per mixer strip of the project, rebuilt from the tree on every
    refresh and resize. Message thread. */
class MixView : public juce::Component, public juce::DragAndDropTarget
{
public:
    // A layout snapshot of one strip. References and pointers to it end with the next rebuild, so
    // code that refreshes copies what it still needs first.
    struct Strip
    {
        // A shared handle to the project's node, not a copy of its data: a write through it, or
        // through a copy of it, changes the project.
        juce::ValueTree tree;
        juce::String id;
        juce::String name;
        juce::uint32 colour = 0;
        // Handed with the engine's meters to takeMeterLevel; -1 until a slot is set.
        int meterSlot = -1;
        juce::Rectangle<int> bounds, nameBox, muteButton, soloButton, header, insertArea, sendArea, panArea,
            fader, meter, valueBox, outputPlate, icon, sendKnobA, sendKnobB;
        // The bus ids behind the two send knobs. An empty id makes the knob ignore the mouse. A
        // set id does not promise that the send exists: a press on the knob adds it when missing.
        juce::String sendBusA, sendBusB;
        bool isMaster = false;
    };

    struct InsertSlot
    {
        juce::ValueTree strip;
        // Invalid for an empty slot, where a click opens the add menu instead of acting on an
        // insert.
        juce::ValueTree insert;
        int index = 0;
        // Can be empty; the wheel handler passes over such slots when it looks for the first one
        // on show.
        juce::Rectangle<int> slotBounds;
        juce::Rectangle<int> bypassBounds;
    };

    /** Renaming goes through the shell's shared inline editor: bounds, the text shown and the
        function that applies the edited text. */
    using NameEditing = std::function<void (juce::Rectangle<int>, const juce::String&,
                                            std::function<void (const juce::String&)>)>;

    // Receives the plugin's identifier string after a dropped effect was added; a refused drop
    // does not call it.
    std::function<void (juce::String)> onLibraryItemUsed;
    std::function<void()> onScanPlugins;
    std::function<void (juce::ValueTree)> onShowInsertEditor;
    // When unset, bus deletion counts as allowed.
    std::function<bool()> canEdit;
    std::function<void()> onEditRefused;
    std::function<bool (juce::String)> isSoloed;
    // The flag tells whether Ctrl was held. Clicks on the master's solo button do not reach it.
    std::function<void (juce::String, bool)> onToggleSolo;
    std::function<void (juce::String)> onStatus;
    // Takes the target, a label and the value at the start. Its answer decides who writes the
    // value for the whole gesture, so it is asked once and not on each drag step.
    std::function<AutomationGestureResult (juce::String, juce::String, double)> beginAutomationGesture;
    // Called only for a gesture that was answered with 1; otherwise the value goes to the project
    // tree.
    std::function<void (juce::String, double)> automationGestureValue;
    // Closes a gesture that was answered with 1 and passes its last value. One that began with 0
    // ends without this call.
    std::function<void (juce::String, double)> endAutomationGesture;
    std::function<std::optional<double> (juce::String)> liveAutomationValue;
    NameEditing beginNameEditing;

    // Index into the strips of the one under a dragged effect, -1 for none.
    int dropTargetIndex = -1;

    MixView (ProjectController& controller, Engine& engine);
    ~MixView() override;

    // May stay null: the add menu is then built from an empty plugin list, and drops are ignored.
    PluginHost* pluginHost = nullptr;

    void refresh();
    void resized() override { rebuildStrips(); }
    void rebuildStrips();
    // Can be invalid, so callers test it before they edit.
    juce::ValueTree selectedStrip() const;
    // Returns an index into the strips, negative when the point is on none of them.
    int stripIndexAt (juce::Point<int> point) const;
    juce::Rectangle<int> nameEditorBounds (const juce::ValueTree& strip, bool viaShortcut) const;
    // Invalid when the strip has no send to that bus. Sends are found by target id and not by
    // position, so a stale index cannot pick the wrong one.
    static juce::ValueTree findSend (const juce::ValueTree& strip, const juce::String& busId);
    static juce::String stripNameForId (ProjectDocument& document, const juce::String& id);
    static juce::String automationTargetFor (const juce::ValueTree& strip, const juce::String& param);
    double displayedMixValue (const juce::ValueTree& strip, const juce::String& param, double stored) const;
    static juce::uint32 stripColour (const juce::ValueTree& strip, int position);

    // Painting.
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    static void drawMixKnob (juce::Graphics& g, juce::Point<float> centre, float diameter, float value,
                             juce::Colour colour, bool showArc, bool active);
    static float faderPositionForDb (double db);
    /** The dB readout under the fader: "-∞" at -59.95 dB or less, else one decimal. */
    static juce::String readoutText (double db);
    static bool drawEffectGlyph (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& name,
                                 juce::Colour colour, bool bypassed);
    static void drawEffectCurve (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& name,
                                 juce::Colour colour, bool bypassed);
    bool isInsertAvailable (const juce::ValueTree& insert);
    juce::String insertDisplayName (const juce::ValueTree& insert);

    // Gestures, keys, drops and meters.
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    void updateMeters();
    // Both drag methods act on the selected strip and expect beginValueGesture to have run, since
    // the write depends on the touch state it set.
    void dragFaderTo (int y);
    void dragPanTo (int y);

    // Menus and edits.
    void showAddInsertMenu (const juce::ValueTree& strip);
    void showInsertMenu (const juce::ValueTree& insert);
    void showOutputMenu (const juce::ValueTree& strip);
    void showSendsMenu (const juce::ValueTree& strip);
    void showTrackMenu (const juce::ValueTree& strip, bool viaShortcut);
    void startRename (const juce::ValueTree& strip, bool viaShortcut);
    // Returns false without a change when the strip is not in the open document, editing is
    // refused or the strip already holds maxInserts inserts.
    bool addInsert (const juce::ValueTree& strip, const juce::String& uid, const juce::String& name);
    void moveInsert (const juce::ValueTree& insert, int delta);
    bool deleteBus (const juce::ValueTree& strip);
    bool canDeleteSelectedBus() const;
    bool deleteSelectedBus();

    // Menu results, by item id, for the menus above and for tests.
    void applyAddInsertResult (const juce::ValueTree& strip,
                               const juce::Array<juce::PluginDescription>& sorted, int result);
    void applyInsertResult (const juce::ValueTree& insert, int result);
    void applyOutputResult (const juce::ValueTree& strip, const juce::StringArray& ids, int result);
    void applySendsResult (const juce::ValueTree& strip, const juce::StringArray& sendTargets,
                           const juce::StringArray& candidates, int result);
    void applyTrackResult (const juce::ValueTree& strip, bool viaShortcut, int result);

    /** The last menu that was built, for tests: the menu and the result function it was shown with. */
    struct ShownMenu
    {
        juce::PopupMenu menu;
        // The guarded function, so a test that calls it passes the same checks as a real menu
        // choice.
        std::function<void (int)> onResult;
    };
    // Replaced each time a menu is built, even while the view is not on screen.
    std::optional<ShownMenu> lastMenu;

    const std::vector<Strip>& getStrips() const noexcept { return strips; }
    const std::vector<InsertSlot>& getInsertSlots() const noexcept { return insertSlots; }
    const std::vector<float>& getMeterLevels() const noexcept { return meterLevels; }
    juce::Rectangle<int> getAddBusButton() const noexcept { return addBusButton; }
    const juce::String& getSelectedStripId() const noexcept { return selectedStripId; }
    int getStripHeightSetting() const noexcept { return stripHeightSetting; }
    int getRackScroll (const juce::String& stripId) const;

    static constexpr int maxInserts = 100;
    static constexpr int minSlotHeight = 22;
    /** The least heights of the insert rack's and the fader's zones. */
    static constexpr int leastRackZone = 60, leastFaderZone = 72;

private:
    ProjectController& controller;
    Engine& engine;
    PluginDescriptionCache descriptions;

    juce::String selectedStripId;
    // The strip whose name is being edited; emptied when the edit is applied or a bus is deleted.
    juce::ValueTree renameStrip;
    bool renameViaShortcut = true;
    std::vector<Strip> strips;
    std::vector<InsertSlot> insertSlots;
    std::vector<float> meterLevels;
    juce::Rectangle<int> addBusButton;
    // The selected strip's control rectangles. They match selectedStripId only after a refresh,
    // which is why a press on another strip refreshes before testing them.
    juce::Rectangle<int> selectedNameBox, selectedFader, selectedPanArea, selectedMeter, selectedSendArea,
        selectedMuteButton, selectedSoloButton, selectedOutputPlate;
    bool faderDragging = false, panDragging = false;
    int panDragStartY = 0;
    double panDragStartValue = 0.0;
    int labelX = 0;
    // 0 for knob A, 1 for knob B, -1 while no send is dragged.
    int sendDragKnob = -1;
    int sendDragStartY = 0;
    double sendDragStartDb = -60.0;
    juce::String sendDragBus;
    // Holds 0 or 1 during a drag. A refusal (2) is put back to 0 at once and no drag starts.
    AutomationGestureResult touchState = 0;
    juce::String touchTarget;
    // The last value of the running gesture. It gives a pan drag its starting point and is what
    // the end of an automation gesture reports.
    double liveValue = 0.0;
    int stripHeightSetting = 96;
    // Keyed by strip id and not by index, so a position stays with its strip when the records are
    // rebuilt.
    std::vector<std::pair<juce::String, int>> rackScroll; // strip id, first slot shown

    void layoutInsertSlots (const Strip& strip);
    void setRackScroll (const juce::String& stripId, int first);
    ProjectDocument& document() const;
    bool belongsToDocument (const juce::ValueTree& node) const;
    // False means the edit must not go on. Callers ask before they open an undo transaction.
    bool allowEdit();
    void showMenu (juce::PopupMenu menu, std::function<void (int)> onResult);
    void status (const juce::String& text);
    void paintStrip (juce::Graphics& g, const Strip& strip, int position);
    void paintInsertSlot (juce::Graphics& g, const InsertSlot& slot);
    // May return null; callers test it before reading knob rectangles.
    const Strip* recordFor (const juce::ValueTree& tree) const;
    void beginValueGesture (const juce::ValueTree& strip, const juce::String& param,
                            const juce::String& label, const juce::String& transaction);
    void writeGestureValue (const juce::ValueTree& strip, const juce::String& param, double value);

    // Needed by the menu and rename callbacks, which can run after the view is gone and check a
    // weak reference first.
    JUCE_DECLARE_WEAK_REFERENCEABLE (MixView)
    JUCE_DECLARE_NON_COPYABLE (MixView)
};
} // namespace mirelo
