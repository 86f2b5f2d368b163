#pragma once

#include "app/views/common/SnapDivision.h"
#include "app/views/patterns/RackSprites.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace mirelo
{
class AppPatternClipPanel;
class AppPianoTabs;
class InlineNameEditor;
class PianoRollView;
class PluginHost;
class ProjectController;
struct AudioPeakPyramid;

/** The pattern creator (step rack): pattern tabs, bar tabs, instrument rows and their step cells,
    rebuilt from the project tree on every layout pass. Message thread. */
class PatternsView : public juce::Component, public juce::DragAndDropTarget
{
public:
    struct PatternTab
    {
        juce::ValueTree tree;
        juce::String id, name;
        juce::Colour colour;
        int instrumentCount = 0;
        juce::Rectangle<int> bounds, nameBounds;
    };

    struct InstrumentRow
    {
        juce::ValueTree part, channel;
        juce::String channelId, displayName, routeLabel, rackView;
        juce::Colour colour;
        int stepNote = 60;
        int stepCount = 16;
        juce::Rectangle<int> header, nameLabel, icon, muteButton, soloButton, levelControl, panKnob,
            routeChip, armButton, grip, menuButton, pianoRollButton, deleteButton;
    };

    struct StepCell
    {
        int row = 0;
        int step = 0;
        bool on = false;
        /** A step at or past the pattern's end: drawn off and inert. */
        bool beyondEnd = false;
        int velocity = 100;
        juce::Rectangle<int> bounds;
    };

    /** The peaks of an audio row's asset, given its CHANNEL; none while they are not built. */
    std::function<std::shared_ptr<const AudioPeakPyramid> (juce::ValueTree)> getAudioPeaks;
    std::function<bool()> canEdit;
    std::function<void()> onEditRefused;
    std::function<void()> onImportMidi;
    std::function<void()> onExportMidi;
    std::function<void (juce::ValueTree)> onToggleInstrumentEditor;
    std::function<bool (juce::ValueTree)> isInstrumentEditorShown;
    std::function<bool (juce::String)> isMuted;
    std::function<bool (juce::String)> isSoloed;
    std::function<void()> onPatternSelected;
    std::function<void()> onTypingTargetChanged;
    std::function<bool()> capturePluginStates;
    std::function<void (juce::String)> onToggleMute;
    std::function<void (juce::String, bool)> onToggleSolo;
    std::function<void (juce::String)> onLibraryItemUsed;
    std::function<void()> onScanPlugins;
    std::function<void (juce::String)> onBounceToFile;
    std::function<void (juce::String)> onBounceToPlaylist;
    std::function<bool()> canBounce;
    std::function<void (juce::String, juce::String)> onOpenPianoRoll;
    std::function<void (juce::ValueTree)> onOpenInstrumentEditor;
    std::function<void (juce::String)> onRecordInstrument;
    std::function<bool (juce::String)> isRecordingInto;
    /** Loads a pack into the instrument; empty on success, else the reason. */
    std::function<juce::String (juce::ValueTree, juce::File)> onApplyPack;
    /** The identifier of the known plug-in that plays the pack, or empty. */
    std::function<juce::String (juce::File)> findPackPlugin;

    /** Draws the eight hexadecimal digits of a new id; random unless a test replaces it. */
    std::function<juce::String()> drawIdDigits;

    PluginHost* pluginHost = nullptr;
    /** The application's shared rename editor; renaming does nothing without it. */
    InlineNameEditor* nameEditor = nullptr;
    juce::ValueTree renamingItem;
    int renamingSurface = 1;
    int dropRow = -1;
    bool dropOnEmpty = false;

    explicit PatternsView (ProjectController& controller);
    PatternsView (ProjectController& controller, InlineNameEditor& editor);
    ~PatternsView() override;

    /** The pattern editors' snap; the main component reads it too. */
    SnapDivision snapDivision = SnapDivision::Sixteenth;

    void refreshFromProject();
    void layoutRack();
    void resized() override { layoutRack(); }
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;

    /** Places the embedded piano roll, its tabs and the clip panel, and retargets the roll. */
    void syncEmbeddedEditors();
    PianoRollView& getPianoRoll() noexcept { return *pianoRoll; }
    AppPatternClipPanel& getClipPanel() noexcept { return *clipPanel; }
    AppPianoTabs& getPianoTabs() noexcept { return *pianoTabs; }

    bool selectPattern (const juce::String& patternId);
    bool selectPatternInstrument (const juce::String& patternId, const juce::String& channelId);

    juce::ValueTree getSelectedInstrument() const;
    juce::ValueTree currentPattern() const;
    juce::ValueTree selectedPattern() const;
    juce::String selectedInstrumentName() const;
    void setPlayheadTick (juce::int64 tick);

    /** Surface 0 pattern tab, 1 pattern title, 2 instrument name. */
    juce::Rectangle<int> renameBounds (int surface, const juce::ValueTree& item) const;
    void startRename (const juce::ValueTree& item, int surface);
    int rowAt (juce::Point<int> point) const;
    int rowResizeHandleAt (juce::Point<int> point) const;
    int rowHeight (const juce::String& channelId) const;
    juce::int64 barLengthTicks() const;
    int barCount() const;
    juce::int64 stepTick (int step) const;
    static juce::StringArray instrumentIdsOf (const juce::ValueTree& pattern);
    static double instrumentLevel (const juce::ValueTree& channel);
    static double instrumentPan (const juce::ValueTree& channel);
    int rememberedVelocity (const juce::ValueTree& part) const;
    static juce::String velocityKey (const juce::ValueTree& part);

    // Edits: each is one named undoable transaction, refused while canEdit says no.
    void createPattern();
    juce::ValueTree addPluginInstrument (const juce::ValueTree& pattern,
                                         const juce::PluginDescription& description);
    void addPatternToArrange (const juce::String& patternId);
    void addSamplerInstrument (const juce::ValueTree& pattern);
    bool deleteItem (const juce::ValueTree& item);
    bool canDeleteFocusedItem() const;
    bool deleteFocusedItem() { return deleteItem (focusedItem); }
    void setPatternLengthBars (int bars);
    void setPatternSwing (double percent);
    void selectAdjacentInstrument (int direction);
    void toggleStep (int row, int step);
    void beginStepVelocityDrag (int row, int step, int y);
    void dragStepVelocity (int y);
    void finishVelocityDrag();

    /** A device chooser and the plug-ins it offers, sorted; item 100 + i is sorted[i]. */
    struct DeviceMenu
    {
        juce::PopupMenu menu;
        juce::Array<juce::PluginDescription> sorted;
        int surface = 1;
    };
    /** Mode 1 lists instruments, any other mode effects. */
    static DeviceMenu buildDeviceMenu (const juce::Array<juce::PluginDescription>& descriptions, int mode);

    /** What a menu was opened for; its answer applies only while all of it still holds. */
    struct MenuContext
    {
        juce::ValueTree item;
        juce::String patternId;
        juce::int64 generation = 0;
        juce::Array<juce::PluginDescription> sorted;
        int surface = 1;
        /** The mixer strips a route menu offered, item k being ids[k - 1]. */
        juce::StringArray ids;
    };
    MenuContext menuContextFor (const juce::ValueTree& item) const;
    juce::PopupMenu buildPatternMenu (const juce::ValueTree& pattern);
    void handlePatternMenu (int itemId, const MenuContext& context);
    juce::PopupMenu buildInstrumentMenu (const juce::ValueTree& channel);
    void handleInstrumentMenu (int itemId, const MenuContext& context);
    DeviceMenu buildAddInstrumentMenu() const;
    void handleAddInstrumentMenu (int itemId, const MenuContext& context);
    void showPatternMenu (const juce::ValueTree& pattern, int surface);
    void showInstrumentMenu (const juce::ValueTree& channel);
    void showAddInstrumentMenu();
    juce::PopupMenu buildRouteMenu (const juce::ValueTree& channel, juce::StringArray& stripIds) const;
    void handleRouteMenu (int itemId, const MenuContext& context);
    void showRouteMenu (const juce::ValueTree& channel);
    juce::PopupMenu buildClipTabList() const;
    void handleClipTabList (int itemId, const MenuContext& context);
    void showClipTabList();
    /** Chooses a WAV for a Sampler instrument through the project's dialogs. */
    void setSample (const juce::ValueTree& channel);

    /** "A Minor" for "Am", "C Major" for "C". */
    static juce::String scaleText (const juce::String& key);
    /** "L25", "PAN" or "R100". */
    static juce::String panCaption (double pan);
    static juce::String percentText (double level);
    /** What a pattern tab dragged out of the rack looks like under the pointer. */
    static juce::Image patternDragImage (const juce::String& name);

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override { itemDragMove (details); }
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    const std::vector<PatternTab>& getPatternTabs() const noexcept { return patternTabs; }
    const std::vector<InstrumentRow>& getRows() const noexcept { return rows; }
    const std::vector<StepCell>& getStepCells() const noexcept { return stepCells; }
    const std::vector<juce::Rectangle<int>>& getBarTabs() const noexcept { return barTabs; }

    bool drawingShell = false;
    juce::String selectedPatternId, selectedChannelId;
    juce::ValueTree focusedItem;
    int focusedSurface = 0;
    int barPage = 0;
    std::map<juce::String, int> rowHeights;
    std::map<juce::String, int> lastStepVelocity;
    juce::Slider swingSlider;
    bool swingDragging = false;

    juce::ValueTree velocityPart;
    std::vector<juce::ValueTree> velocityNotes;
    int velocityStep = -1;
    int velocityDownY = 0, velocityStart = 100, velocityLast = 100;
    bool velocityNoteCreated = false;

    int levelPanKind = 0; // 0 none, 1 level, 2 pan
    juce::String levelPanRowId;
    juce::ValueTree levelPanChannel;
    int levelPanDownCoord = 0;
    double levelPanStartValue = 1.0;

    int dragKind = 0; // 0 none, 1 pattern tab, 2 instrument row
    juce::ValueTree dragItem;
    int insertIndex = -1;
    bool reorderActive = false;

    bool resizeActive = false;
    juce::String resizeRowId;
    int resizeDownY = 0, resizeStartHeight = 0;

    /** The target selector's previous, next, list and close buttons, as last painted. */
    juce::Rectangle<int> previousButton, nextButton, listButton, closeButton;
    juce::String dragPatternId;
    bool externalDragStarted = false;

    juce::Rectangle<int> patternColumn, mainArea, addPatternButton, patternTitle, swingBounds, addBarButton,
        rowsRemainder, addInstrumentButton, pianoRollArea;
    int barStripHeight = 0;

private:
    juce::ValueTree patternsNode() const;
    juce::Colour cycleColour (int index) const;
    void deselectInstrument();
    void layoutRows (int x, int top, int width, int available);
    void layoutStepCells (int rowIndex);
    bool editAllowed();
    bool ownsTree (const juce::ValueTree& tree) const;
    bool contextHolds (const MenuContext& context) const;
    void showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                   void (PatternsView::*handler) (int, const MenuContext&), MenuContext context);
    juce::String unusedId (const juce::String& prefix, const juce::Identifier& listType) const;
    bool addStepNoteIfMissing (int row, int step);
    void selectInstrument (const juce::String& channelId);
    bool pressRowControls (const InstrumentRow& row, const juce::MouseEvent& e);
    void dragLevelPan (const juce::MouseEvent& e);
    void dragReorder (const juce::MouseEvent& e);
    void finishReorder();
    void handleSampleDrop (const juce::String& path, juce::Point<int> at);
    void handleLibraryDrop (const juce::String& description, juce::Point<int> at);
    void clearDropHover();
    void warn (const juce::String& title, const juce::String& text);
    void setSelectedChannel (const juce::String& channelId);
    bool pressRowButtons (const InstrumentRow& row, const juce::MouseEvent& e);
    void startPatternDrag();
    juce::Rectangle<int> iconHitArea (const InstrumentRow& row) const { return row.icon.expanded (4, 2); }
    void paintPatternColumn (juce::Graphics& g) const;
    void paintHeader (juce::Graphics& g) const;
    void paintShellRow (juce::Graphics& g, const InstrumentRow& row) const;
    void paintClassicRow (juce::Graphics& g, const InstrumentRow& row, int index) const;
    void paintRowBand (juce::Graphics& g, const InstrumentRow& row) const;
    void paintStepCells (juce::Graphics& g) const;
    void paintOverlays (juce::Graphics& g) const;
    void paintNotePreview (juce::Graphics& g) const;
    void paintPianoHeader (juce::Graphics& g);

    ProjectController& controller;
    std::unique_ptr<PianoRollView> pianoRoll;
    std::unique_ptr<AppPianoTabs> pianoTabs;
    std::unique_ptr<AppPatternClipPanel> clipPanel;
    std::vector<PatternTab> patternTabs;
    std::vector<InstrumentRow> rows;
    std::vector<StepCell> stepCells;
    std::vector<juce::Rectangle<int>> barTabs;
    juce::int64 recordedGeneration = 0;
    juce::int64 playheadTick = -1;
    bool swingUpdating = false;
    mutable RackSprites sprites;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternsView)
};
} // namespace mirelo
