#pragma once

#include "app/engine/callback/Engine.h"
#include "app/engine/hosting/PluginHost.h"
#include "app/engine/pool/DevicePool.h"
#include "app/engine/scan/PluginHealthStore.h"
#include "app/engine/scan/PluginSearchPath.h"
#include "app/interchange/PendingValue.h"
#include "app/interchange/audio/AudioExportJob.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/project/automation/AutomationTouch.h"
#include "app/shell/automation/TouchAutomationWriting.h"
#include "app/shell/commands/ShiftedKeys.h"
#include "app/shell/flows/RecordingHooks.h"
#include "app/shell/library/SampleLibraryPanel.h"
#include "app/shell/panels/MusicalTypingController.h"
#include "app/shell/panels/SettingsWindowSlot.h"
#include "app/shell/playback/PlaybackPublishing.h"
#include "app/shell/windows/DragImageSweep.h"
#include "app/views/common/InlineNameEditor.h"
#include "app/views/common/ViewTypes.h"
#include "app/views/topbar/TopBar.h"
#include "app/views/workspace/WorkspaceLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace mirelo
{
class AppBrowser;
class AppHeader;
class AppLowerLanes;
class AppPatternRail;
class ArrangeView;
class AudioExportFlow;
class DawProjectFlows;
class MidiFileFlows;
class PatternBounceFlow;
class PluginActions;
struct FlowHost;
class HostedDevice;
class LibrarySettings;
class MixView;
class AudioRecordingFlow;
class PatternsView;
class PianoRollPanel;
class PianoRollView;
class RecoveryFlow;
class ScoreRecorder;
class PluginEditorWindow;
class PluginScanCoordinator;
class TouchAutomationWriting;
struct TransportReadout;

/** The main window's content: it owns the project, the engine and every view, lays the views
    out, tracks the view the user works in and carries the application's commands out on it.
    Message thread. */
class MainComponent : public juce::Component,
                      public juce::ApplicationCommandTarget,
                      public juce::DragAndDropContainer,
                      public juce::FileDragAndDropTarget,
                      public TouchAutomationOperations,
                      private juce::Timer
{
public:
    /** Builds and starts everything, then opens projectFile (may be the empty file) or the
        start-up project. Its plug-in scans look where pluginFolders says (the application's own
        folders: applicationPluginSearchPath). dialogs may be null: the application's own boxes
        and choosers are used then. */
    MainComponent (const juce::File& projectFile, PluginSearchPath pluginFolders,
                   std::unique_ptr<ProjectDialogs> dialogs = nullptr);
    explicit MainComponent (PluginSearchPath pluginFolders,
                            std::unique_ptr<ProjectDialogs> dialogs = nullptr);
    ~MainComponent() override;

    //==============================================================================
    // Start-up, quit and window activity
    /** Settles the rename and the auditioned note, then quits once unsaved changes are settled. */
    void tryQuit();
    void windowActivityChanged (bool active);
    /** Writes the demo beat into the current project and refreshes the views. */
    void buildDemoProject();
    /** Starts a plug-in scan unless one runs; its result becomes the known list and is saved. */
    void startPluginScan();
    bool isScanRunning() const noexcept { return scanRunning; }
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    /** Imports the first MIDI file of a drop unless a file job, an export or recording runs. */
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    /** Has the windows beneath the drag image repainted once it has gone. */
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details) override;
    /** Where playing from the selection starts; none without a selection or loop region. */
    std::optional<juce::int64> selectionStartTick() const;
    /** The arrangement track on that mixer strip; invalid for an empty id or none. */
    juce::ValueTree findTrackByMixerId (const juce::String& mixerId) const;

    //==============================================================================
    // Workspace
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;

    /** The main window's title and each floating view window's. */
    void refreshWindowTitles() { updateWindowTitles(); }

    /** Every rectangle of the current size and state; resized applies it. */
    WorkspaceLayout currentLayout() const;

    /** Shows the view in the main window, or nothing; exactly the docked view is visible. The
        view docked last is remembered for the next start, except the Piano Roll. */
    void setDockedView (std::optional<View> view, bool makeActive = false);

    /** Settles an open rename and docks the view as the active one (a Piano Roll request
        without a valid piano-roll target does nothing); true when it is shown. */
    bool showWorkspaceView (View view);

    /** Floats a docked or hidden view in a window of its own, or docks a floating one; a Piano
        Roll without a valid target does nothing (false). */
    bool toggleFloatView (View view);

    void openPianoRoll (const juce::String& patternId, const juce::String& channelId, juce::ValueTree clip);
    void showInstrumentEditor (juce::ValueTree channel);
    void showInsertEditor (juce::ValueTree insert);
    /** Opens the device's editor window, or brings the window with that key forward. */
    void showPluginEditor (std::shared_ptr<HostedDevice> device, const juce::String& title,
                           const juce::String& key);
    void openProjectFile (const juce::File& file);
    void rememberRecentLibraryItem (const juce::String& itemId);

    /** statusMessage = text, shown until now + milliseconds. */
    void postStatus (const juce::String& text, int milliseconds);

    //==============================================================================
    // Transport
    void togglePlayback();
    void stopPlayback();
    void rewind();
    void toggleLoop();
    void toggleMetronome();
    /** False when refused, with the reason posted. */
    bool setPlaybackMode (PlaybackMode mode);
    bool hasSelectedPattern() const;
    juce::int64 selectedPatternLength() const;
    /** The engine's play position in ticks, floored and never negative. */
    juce::int64 enginePlayheadTick() const;

    //==============================================================================
    // Recording and notation; each answers true once handled.
    /** Starts or stops recording: an audio take in audio mode (refused with a status
        while the previous take is still being saved), score or automation recording otherwise. */
    bool toggleAudioRecord();
    /** Stops an audio take that is recording. */
    bool stopAudioRecord();
    /** Saves the project, then opens it in the notation program; says so when that is missing. */
    bool openInNotationView();

    //==============================================================================
    // Settings window and sample library
    /** Opens the settings window at a section (0 Audio .. 4 Credits), or switches the open one. */
    bool showSettings (int section);
    SettingsWindow* getSettingsWindow() const noexcept { return settingsWindows.getWindow(); }
    SampleLibraryPanel& getSampleLibrary() noexcept { return sampleLibrary; }

    /** The browser's section switch: "Samples" lends it the sample library, any other section
        takes it back and shows that section's catalogue. */
    void showBrowserTab (const juce::String& name);

    //==============================================================================
    // Recording: audio takes, score notes, touch automation and recovery at start
    void chooseAudioRecordDestination();
    void armAudioRecord (const juce::String& targetMixerId, const juce::String& targetTrackName);
    void finishAudioRecord (const AudioTake& take, std::shared_ptr<AudioTakePlacementContext> context);
    void showTransientStatus (const juce::String& text) { postStatus (text, 2400); }
    /** Quitting with a take armed or being saved first stops it and waits for its outcome. */
    bool deferQuitForAudioTake();
    /** 0 not automated, 1 a touch is written, 2 refused with a message. */
    int beginAutomationGesture (const juce::String& target, const juce::String& label, double value);
    void updateAutomationGesture (const juce::String& target, double value);
    void endAutomationGesture (const juce::String& target, double value);
    void finishActiveAutomationGesture();
    double ticksPerMillisecondAtPlayhead() const;
    juce::ValueTree findScoreRecordTarget();
    void drainRecordedNotes();
    void writeRecordedNote (std::int64_t startSample, std::int64_t endSample, int note, int velocity);
    /** The main timer's recording step, every tick: drains played notes while SCORE records. */
    void recordingTimerStep();
    void scanRecoveredProjects();
    void scanRecoveredTakes();
    juce::int64 snappedPlayheadTicks() const;
    AudioRecordingFlow& getAudioRecording() noexcept { return *audioRecording; }
    ScoreRecorder& getScoreRecorder() noexcept { return *scoreRecorder; }
    RecoveryFlow& getRecovery() noexcept { return *recovery; }
    bool isRecordArmed() const noexcept { return recordArmed; }
    RecordMode getRecordMode() const noexcept { return recordMode; }

    int beginTouchAutomation (const juce::String& target, const juce::String& label, double value) override
    {
        return beginAutomationGesture (target, label, value);
    }
    void writeTouchAutomationValue (const juce::String& target, double value) override
    {
        updateAutomationGesture (target, value);
    }
    void endTouchAutomation (const juce::String& target, double value) override
    {
        endAutomationGesture (target, value);
    }

    // Editor windows and the drawing shell
    /** Hides or shows the insert's editor window, or opens it. */
    void toggleInsertEditor (juce::ValueTree insert);
    /** The same for a plug-in instrument; samplers have no editor window. */
    void toggleInstrumentEditor (juce::ValueTree channel);
    /** Writes the hosted plug-ins' states into the project; a failure is logged with the reason. */
    void capturePluginStates (const juce::String& reason);
    /** Builds the shell once when the embedded scenes exist; the plain frame serves otherwise. */
    void setupDrawingShell();
    /** Header, status strip and browser for the current theme; false without the scenes. */
    bool buildDrawingShell();
    /** New header, status strip and browser for the current theme, keeping their callbacks. */
    void rebuildDrawingShell();
    void lookAndFeelChanged() override;
    AppHeader* getShellHeader() const noexcept { return shellHeader.get(); }
    juce::Component* getShellStatus() const noexcept { return shellStatus.get(); }

    // File flows, plug-ins from the shell and automation targets
    bool showDawProjectImportChooser();
    bool showMidiImportChooser();
    bool showMidiExportOptions();
    bool showExportOptions();
    bool showDawProjectExportChooser();
    /** Opens the export options for a pattern (empty: the selected one). */
    void showPatternExportOptions (const juce::String& patternId);
    juce::String addInsertEffect (const juce::String& effectId, const juce::String& stripId);
    juce::String assignDroppedPack (const juce::ValueTree& channel, const juce::File& packFolder);
    AudioExportFlow& getAudioExportFlow() noexcept { return *audioExport; }
    MidiFileFlows& getMidiFileFlows() noexcept { return *midiFlows; }
    DawProjectFlows& getDawProjectFlows() noexcept { return *dawFlows; }
    PatternBounceFlow& getPatternBounceFlow() noexcept { return *bounceFlow; }
    FlowHost& getFlowHost() noexcept { return *flowHost; }

    //==============================================================================
    // Commands
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override;
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform (const InvocationInfo& info) override;

    /** The view a view-dependent command acts on; without a starting component, the focused
        view. */
    View viewOfInvocation (juce::Component* originating) const;
    /** The note editor of a view, or null. */
    PianoRollView* noteEditorOf (View view) const;

    //==============================================================================
    // Commands, menus and service callbacks
    /** The view a command without an invocation applies to: the focused one, else the docked
        or active one. */
    View focusedView() const { return viewOfInvocation (nullptr); }
    View commandView (const InvocationInfo& info) const
    {
        return viewOfInvocation (info.originatingComponent);
    }
    PianoRollView* pianoRollFor (View view) const { return noteEditorOf (view); }
    /** The application menu as it would open now; showAppMenu shows it. */
    juce::PopupMenu buildAppMenu();
    void showAppMenu();
    /** Runs the header button with that label; unknown labels do nothing. */
    void handleHeaderAction (const juce::String& label);
    void playFromSelection();
    /** Asks for a new tempo, time signature or key ("Tempo", "Time signature", "Key"). */
    void showValueDialog (const juce::String& label);
    /** Applies a value dialog's text; a text that does not parse changes nothing. */
    void applyValueText (const juce::String& label, const juce::String& text);
    void addPattern();
    /** The device pool's plug-in states written into the project, marking it changed when they
        moved. */
    void checkRuntimeStateDirty();
    /** Reads the Standard MIDI File in the background and offers its import dialog; answers true. */
    bool startMidiImport (const juce::File& file);

    // Main timer, status, transport modes and project refresh
    /** One tick of the 30 Hz main timer: hand-over, counters, publishing, then every readout. */
    void timerCallback() override;
    /** A display frame: runs the main tick when its 30 Hz period is due. */
    void frameTick();
    /** The arrangement clip the piano roll was opened from, while it still is that clip of the
        current document and its pattern; otherwise invalid. */
    juce::ValueTree pianoRollSourceClip() const;
    /** The 2400 ms form of postStatus. */
    /** The message while it has not expired, else empty. */
    juce::String liveStatusMessage() const;
    void setRecordMode (RecordMode mode);
    void toggleFollowPlayhead();
    void toggleSolo (const juce::String& stripId, bool exclusive);
    void setSnapDivision (SnapDivision division);
    /** PAT: the selected pattern; SONG: the enabled loop region; none otherwise. */
    std::optional<std::pair<juce::int64, juce::int64>> currentLoopRange() const;
    juce::int64 playheadTicks() const;
    /** Handles every change the project controller reports. */
    void projectChanged();
    /** Clears the piano roll's target and leaves it; a non-empty message is shown. */
    void closePianoRoll (const juce::String& message);
    /** The sample rate of the open device; 0 without one. */
    double currentSampleRate() const;
    SnapDivision getSnapDivision() const noexcept { return snapDivision; }
    bool isFollowingPlayhead() const noexcept { return followPlayhead; }
    const juce::Label& getStatusLabel() const noexcept { return statusLabel; }

    //==============================================================================
    ProjectController& getController() noexcept { return controller; }
    Engine& getEngine() noexcept { return engine; }
    PluginHost& getPluginHost() noexcept { return pluginHost; }
    InlineNameEditor& getNameEditor() noexcept { return nameEditor; }
    TopBar& getTopBar() noexcept { return topBar; }
    juce::Component* getView (View view) const { return views[(size_t) view].get(); }
    PatternsView* getPatternsView() const noexcept { return patternsView; }
    MixView* getMixView() const noexcept { return mixView; }
    ArrangeView* getArrangeView() const noexcept { return arrangeView; }
    PianoRollView* getPianoRollView() const noexcept { return pianoRollView; }
    AppBrowser* getBrowser() const noexcept { return shellBrowser.get(); }
    std::optional<View> getDockedView() const noexcept { return dockedView; }
    View getActiveView() const noexcept { return activeView; }
    PlaybackMode getPlaybackMode() const noexcept { return playbackMode; }
    bool isLoopEnabled() const noexcept { return loopEnabled; }
    std::optional<std::pair<juce::int64, juce::int64>> loopRegion() const;
    const juce::String& getStatusMessage() const noexcept { return statusMessage; }
    double getStatusExpiry() const noexcept { return statusExpiry; }
    const juce::ValueTree& getPianoRollClip() const noexcept { return pianoRollClip; }
    const std::vector<std::unique_ptr<PluginEditorWindow>>& getPluginEditorWindows() const noexcept
    {
        return pluginEditorWindows;
    }
    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }
    MusicalTypingController& getTyping() noexcept { return typing; }

    //==============================================================================
    // View callbacks and floating views
    /** Closes the view's floating window, keeping its bounds, and docks the view as the active one. */
    void dockFloatingView (View view);
    /** Where to go when the piano roll closes: the view before it, or Patterns. */
    View returnViewAfterPianoRoll() const;
    void updateWindowTitles();
    juce::DocumentWindow* getFloatingWindow (View view) const
    {
        return floatingViews[(size_t) view].window.get();
    }
    juce::Rectangle<int> getFloatingBounds (View view) const
    {
        return floatingViews[(size_t) view].savedBounds;
    }
    std::optional<View> getPreviousView() const noexcept { return previousView; }

    /** Stores a dragged loop region and switches the loop on; an empty or negative range is
        ignored, and none is taken while AUDIO recording is armed. */
    void setLoopRegion (LoopRangeTicks range);
    /** Selects the row, switches to SCORE and arms into it shortly after; disarms when it is the
        row already armed. */
    void armPatternRow (const juce::String& instrumentId);
    void patternsChanged();
    /** The instrument that takes live MIDI follows the patterns view's selection, behind a MIDI
        flush when the audio side must let go of held notes first. */
    void instrumentSelectionChanged();
    /** The live-MIDI target is the selected instrument and no switch is waiting. */
    bool isTypingTargetSettled() const;
    const PendingValue& getTypingTarget() const noexcept { return typingTarget; }
    const juce::StringArray& getSoloedInstrumentIds() const noexcept { return soloedInstrumentIds; }
    const juce::StringArray& getMutedInstrumentIds() const noexcept { return mutedInstrumentIds; }
    const juce::StringArray& getSoloedStripIds() const noexcept { return soloedStripIds; }

    /** What the device pool knows the open document by: it changes whenever another document is
        installed. Every synchronisation of the pool uses it, or the pool would drop its devices. */
    juce::int64 documentIdentity() const { return controller.getGeneration(); }

    //==============================================================================
    // Arrange-side and piano-roll panels
    /** Closes an open rename without applying it. */
    void cancelInlineRename();
    AppPatternRail* getPatternRail() const noexcept { return patternRail.get(); }
    AppLowerLanes* getLowerLanes() const noexcept { return lowerLanes.get(); }
    PianoRollPanel* getPianoRollPanel() const noexcept;

private:
    friend struct MainComponentTestAccess;

    /** The project the application starts with: the file, or after a failure the default
        project and a later alert, or without a file the demo or the default project. */
    void openStartingDocument (const juce::File& projectFile);

    /** Commits the open rename, or cancels it when its text is empty. */
    void settleRename();
    void cancelRename();
    /** New and Open first end what would write into the old project. */
    void endWorkOnProject();
    bool undoOrRedo (bool undo);
    bool deleteInView (View view);
    bool duplicateInView (View view);
    bool noteCommand (juce::Component* originating, int steps, int semitones);
    bool quantizeInView (juce::Component* originating);
    void refreshTopBarModes();
    void refreshLoopButton();
    /** Exactly the docked view visible, its chip marked; stores nothing. */
    void showDockedView (std::optional<View> view);
    void applyLayout (const WorkspaceLayout& layout);
    void placeView (juce::Component* view, const std::optional<juce::Rectangle<int>>& bounds);
    bool belongsToDocument (const juce::ValueTree& node) const;
    /** Builds the file flows and plug-in actions and binds the views' requests to them. */
    void wireFlows();
    void warnPluginUnavailable (const juce::String& text);
    /** The settings window's and the sample library's callbacks. */
    void wireSettingsAndLibrary();

    // Commands, menus and service callbacks
    void installCommands();
    void installServiceCallbacks();
    RuntimeStateCaptureResult captureRuntimeState();
    bool hasDeletableSelection (View view) const;
    juce::StringArray midiInputNames;
    bool hasMidiInputs = false;

    // View callbacks and floating views
    void wireViewCallbacks();
    void wirePianoRoll (PianoRollView& roll, bool embedded);
    bool canEditNow() const;
    /** Whether the view may be docked or floated now: a Piano Roll needs a valid target. */
    bool isViewAvailable (View view) const;
    void makeViewActive (View view);
    void releaseHeldNotes();
    /** Commits a waiting live-MIDI switch once the audio side has flushed, checking again shortly
        until it has. */
    void settleTypingSwitch();

    // Editor windows and the drawing shell
    /** Hides or shows the window with that key; false when there is none. */
    bool toggleEditorWindow (const juce::String& key, const juce::String& captureReason);
    /** Moves each editor window whose device the pool has replaced onto the one that plays now,
        where it was; closes one whose channel or insert has gone or no longer loads. */
    void keepEditorsOnPlayingDevices();
    static std::unique_ptr<juce::Component> makeShellStatus (const juce::var& statusScene,
                                                             const juce::File& folder);
    void wireShellBrowser();
    /** A WAV file is auditioned; anything else can only be dragged. */
    void activateBrowserItem (const juce::String& path);

    //==============================================================================
    // Arrange-side and piano-roll panels
    /** Builds the pattern rail and the lower lanes once and answers their callbacks. */
    void setupArrangePanels();
    /** The plain frame has no panel rectangles: the panels take the room it leaves beside and
        under the docked arrangement. */
    void placeArrangePanels (const WorkspaceLayout& layout);
    // Main timer, status, transport modes and project refresh
    void publishPlaybackSnapshot();
    PoolDocument poolDocument() const;
    void refreshReadouts (double sampleRate, const TransportReadout& readout);
    void refreshPlayheads (double sampleRate, juce::int64 position, juce::int64 unwrapped);
    juce::String composeStatusText (double sampleRate) const;
    void resetForNewDocument();
    /** The snapshot and the views that show solos follow a change of the session's strip solos. */
    void stripSolosChanged();
    void pruneSessionSets();

    int shellTheme = 1;
    bool headerPlayFromSelection = true;
    /** What the timer last wrote into the drawing shell's header and status strip, so an idle
        tick writes nothing. The strip pointers tell a rebuilt shell from the one written. */
    struct ShellReadout
    {
        const void* header = nullptr;
        const void* status = nullptr;
        juce::String tempo, signature, key, position, time, rate, depth, project;
        double sampleRate = 0.0;
        int transport = -1, blockSize = 0, cpuPercent = 0;
        bool songMode = false, patternSelected = false, recording = false, metronome = false, ready = false;
        float peakLeft = 0.0f, peakRight = 0.0f;
        bool operator== (const ShellReadout&) const;
    };
    ShellReadout shownShellReadout;
    ProjectController controller;
    AutomationTouchController touchAutomation { controller.getDocument() };
    Engine engine;
    PluginHost pluginHost;
    DevicePool devicePool;
    InlineNameEditor nameEditor;
    TopBar topBar { nameEditor };
    juce::TooltipWindow tooltipWindow { this, 500 };
    SampleLibraryPanel sampleLibrary { engine };
    DragImageSweep dragImageSweep;
    SettingsWindowSlot settingsWindows { engine };

    std::unique_ptr<AppHeader> shellHeader;
    std::unique_ptr<juce::Component> shellStatus;
    std::unique_ptr<AppBrowser> shellBrowser;
    std::unique_ptr<LibrarySettings> librarySettings;
    std::unique_ptr<AppPatternRail> patternRail;
    std::unique_ptr<AppLowerLanes> lowerLanes;
    juce::String browserTab { "Sounds" };

    PatternsView* patternsView = nullptr;
    ArrangeView* arrangeView = nullptr;
    MixView* mixView = nullptr;
    PianoRollView* pianoRollView = nullptr;
    bool snapshotDirty = true;
    juce::int64 seenDocument = 0;
    std::int64_t seenDevicePreparations = 0, seenDeviceChanges = 0, seenLoopWraps = 0;

    std::array<std::unique_ptr<juce::Component>, 4> views;
    std::optional<View> dockedView = View::Patterns;
    std::optional<View> currentView = View::Patterns, previousView;
    View activeView = View::Patterns;
    PlaybackMode playbackMode = PlaybackMode::SONG;
    RecordMode recordMode = RecordMode::SCORE;
    SnapDivision snapDivision = SnapDivision::Sixteenth;
    juce::ValueTree pianoRollClip;
    juce::int64 pianoRollClipDocument = 0;
    juce::Label statusLabel;
    bool recordArmed = false, loopEnabled = false;
    juce::int64 loopStart = 0, loopEnd = 0;
    bool loopRangeSet = false;
    bool followPlayhead = true, followSuspended = false;
    bool scanRunning = false;

    juce::ApplicationCommandManager commandManager;
    ShiftedCommandKeys shiftedCommandKeys { commandManager };
    MusicalTypingController typing { engine.midiInput, commandManager };
    double statusExpiry = 0.0;
    juce::String statusMessage;

    // Main timer, status, transport modes and project refresh
    PlaybackPublishing publishing { engine, devicePool, touchAutomation };
    /** Made by the touch-recording operations once they exist; the timer runs it when set. */
    std::unique_ptr<TouchAutomationWriting> touchWriting;
    int takeState = 0; ///< 0 idle, 1 choosing a destination, 2 armed, 3 saving
    std::int64_t seenMidiStamp = 0;
    double midiActiveUntil = 0.0;
    bool midiActiveShown = false;
    juce::String mixerOfflineMessage;

    struct FloatingView
    {
        std::unique_ptr<juce::DocumentWindow> window;
        juce::Rectangle<int> savedBounds;
        std::uint64_t generation = 0;
    };
    std::array<FloatingView, 4> floatingViews;
    PluginHealthStore healthStore;
    PluginSearchPath pluginFolders;
    std::vector<std::unique_ptr<PluginEditorWindow>> pluginEditorWindows;
    std::unique_ptr<PluginScanCoordinator> scanCoordinator;
    // The flows hold references to the controller, the pool and the views, so they go first.
    std::unique_ptr<FlowHost> flowHost;
    std::unique_ptr<PluginActions> pluginActions;
    std::unique_ptr<AudioExportFlow> audioExport;
    std::unique_ptr<MidiFileFlows> midiFlows;
    std::unique_ptr<DawProjectFlows> dawFlows;
    std::unique_ptr<PatternBounceFlow> bounceFlow;

    // View callbacks
    PendingValue typingTarget;
    juce::StringArray soloedStripIds, mutedInstrumentIds, soloedInstrumentIds;
    // Recording: last, so the flows go before what they use.
    void wireRecording();
    void toggleScoreOrAutoRecord();
    RecordingHooks recordingHooks;
    std::unique_ptr<AudioRecordingFlow> audioRecording;
    std::unique_ptr<ScoreRecorder> scoreRecorder;
    std::unique_ptr<RecoveryFlow> recovery;

    // While the window is on screen the display's frames pace the main tick, so an idle window
    // wakes once per frame rather than once for the frame and again for a timer of its own.
    double nextFrameTickMs = 0.0;
    juce::VBlankAttachment frameTicks;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainComponent)
    JUCE_DECLARE_NON_COPYABLE (MainComponent)
};
} // namespace mirelo
