/*
 * Builds the main window's content and ties the views, audio engine, project controller, plugin
 * hosting and library together through callbacks. The constructor makes the views first, then
 * starts audio, installs commands and keyboard typing, opens the starting document and finally
 * starts the periodic updates; the destructor undoes this with callbacks stopped first. A request
 * for a view runs from showWorkspaceView through setDockedView and showDockedView to resized and
 * applyLayout, unless the view floats in its own window, which is just raised. The views,
 * floatingViews and layout.views arrays share one index, the View value.
 */
#include "app/shell/main/MainComponent.h"

#include "app/engine/scan/PluginDenylist.h"
#include "app/engine/scan/PluginScanCoordinator.h"
#include "app/interchange/audio/AudioExportJob.h"
#include "app/library/settings/AppearanceSettings.h"
#include "app/library/settings/LibrarySettings.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/app/StartChoices.h"
#include "app/shell/automation/TouchAutomationWriting.h"
#include "app/shell/flows/AudioRecordingFlow.h"
#include "app/shell/flows/DawProjectFlows.h"
#include "app/shell/flows/MidiFileFlows.h"
#include "app/shell/flows/PatternBounceFlow.h"
#include "app/shell/flows/PluginActions.h"
#include "app/shell/flows/RecoveryFlow.h"
#include "app/shell/flows/ScoreRecorder.h"
#include "app/views/arrange/ArrangeView.h"
#include "app/views/browser/AppBrowser.h"
#include "app/views/lanes/AppLowerLanes.h"
#include "app/views/mixer/MixView.h"
#include "app/views/patterns/AppPatternRail.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/pianoroll/PianoRollPanel.h"
#include "app/views/pianoroll/PianoRollView.h"
#include "app/views/plugin/PluginEditorWindow.h"
#include "app/views/workspace/WorkspaceBackground.h"
#include "app/views/workspace/WorkspaceTitles.h"
#include "design/app/AppHeader.h"
#include "design/tokens/Palette.h"

namespace mirelo
{
// An empty file stands for a start without a named project, so both ways of starting run the same
// set-up.
MainComponent::MainComponent (PluginSearchPath folders, std::unique_ptr<ProjectDialogs> dialogs)
    : MainComponent (juce::File(), std::move (folders), std::move (dialogs))
{
}

MainComponent::MainComponent (const juce::File& projectFile, PluginSearchPath folders,
                              std::unique_ptr<ProjectDialogs> dialogs)
    : controller ("0.3.0", std::move (dialogs))
    , healthStore (pluginHealthFile())
    , pluginFolders (std::move (folders))
{
    setWantsKeyboardFocus (true);

    addAndMakeVisible (topBar);

    auto arrange = std::make_unique<ArrangeView> (controller, engine, nameEditor);
    arrange->setWantsKeyboardFocus (true);
    // The array takes ownership on the next line; this plain pointer is kept for calls that need
    // the concrete type. It stays good only while the view remains in its slot.
    arrangeView = arrange.get();
    views[(size_t) View::Arrange] = std::move (arrange);

    auto patterns = std::make_unique<PatternsView> (controller);
    patterns->nameEditor = &nameEditor;
    patterns->pluginHost = &pluginHost;
    // The empty clip means that the roll was not opened from the arrangement, so openPianoRoll
    // forgets the clip it held before.
    patterns->onOpenPianoRoll = [this] (juce::String patternId, juce::String channelId)
    { openPianoRoll (patternId, channelId, {}); };
    patterns->onOpenInstrumentEditor = [this] (juce::ValueTree channel) { showInstrumentEditor (channel); };
    patterns->onLibraryItemUsed = [this] (juce::String id) { rememberRecentLibraryItem (id); };
    // Keys may still be held when the target changes; their notes are released so that none hangs
    // on across the switch.
    patterns->onTypingTargetChanged = [this] { typing.releaseAllNotes(); };
    patternsView = patterns.get();
    views[(size_t) View::Patterns] = std::move (patterns);

    auto mix = std::make_unique<MixView> (controller, engine);
    mix->pluginHost = &pluginHost;
    mix->onShowInsertEditor = [this] (juce::ValueTree insert) { showInsertEditor (insert); };
    mix->onLibraryItemUsed = [this] (juce::String id) { rememberRecentLibraryItem (id); };
    mixView = mix.get();
    views[(size_t) View::Mix] = std::move (mix);

    auto panel = std::make_unique<PianoRollPanel> (controller);
    panel->openTarget = [this] (const juce::String& patternId, const juce::String& channelId)
    { openPianoRoll (patternId, channelId, {}); };
    panel->onFloat = [this] { toggleFloatView (View::PianoRoll); };
    panel->snapGetter = [this] { return snapDivision; };
    panel->snapSetter = [this] (SnapDivision division)
    {
        // The panel and the top bar show the same setting, so the shared member and the bar are
        // changed together, and the getter reads that member.
        snapDivision = division;
        topBar.setSnapDivision (division);
    };
    // The slot holds the panel, while this pointer goes to the roll inside it. It has to be
    // fetched before the panel is moved away.
    pianoRollView = &panel->getPianoRoll();
    views[(size_t) View::PianoRoll] = std::move (panel);

    //==============================================================================
    // Renames in the mixer go through the one shared editor.
    mixView->beginNameEditing = [this] (juce::Rectangle<int> bounds, const juce::String& text,
                                        std::function<void (const juce::String&)> apply)
    { nameEditor.beginEditing (*mixView, text, bounds, std::move (apply)); };
    wireViewCallbacks();
    wireFlows();

    for (auto& view : views)
        if (view != nullptr)
        {
            // Added without being made visible, since showDockedView decides which one shows.
            // Listening to nested children as well lets mouseDown find the view for a press on one
            // of its controls.
            addChildComponent (*view);
            view->addMouseListener (this, true);
        }

    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setColour (juce::Label::textColourId, palette::faint);
    statusLabel.setFont (juce::Font (12.0f));
    addAndMakeVisible (statusLabel);

    //==============================================================================
    // Engine, hosting and the first view
    {
        // The metronome starts from the still empty project; a loaded one follows on refresh.
        auto& document = controller.getDocument();
        const int numerator = document.getTimeSignatureNumerator();
        const int denominator = document.getTimeSignatureDenominator();
        // Both numbers travel in one atomic value, numerator in the upper 16 bits: 6/8 is stored
        // as 6 * 65536 + 8 = 393224. The range test keeps a large denominator from spilling into
        // the numerator. Outside it, the engine keeps the value it has.
        if (numerator >= 1 && numerator <= 0xffff && denominator >= 1 && denominator <= 0xffff)
            engine.timeSignature.store ((std::uint32_t) numerator << 16 | (std::uint32_t) denominator);
    }
    seenDocument = documentIdentity();

    // Read before audio starts, so a change counted during the start still differs from this
    // number when the two are compared later.
    seenDeviceChanges = engine.stateChangeCounter.load();
    engine.startAudio();
    seenLoopWraps = engine.loopWrapCount.load();
    devicePool.setHost (&pluginHost);
    // The pool is prepared with the engine's rate and block size, so this has to follow
    // startAudio. The start generation is noted afterwards and handed to publishing below as the
    // generation the pool was prepared for.
    devicePool.prepare (engine.deviceSampleRate, engine.deviceBlockSize);
    seenDevicePreparations = engine.startGeneration.load();
    engine.midiInput.setActive (true);
    wireSettingsAndLibrary();
    setupArrangePanels();

    pluginHost.loadKnownPlugins (knownPluginsFile());
    installDenylistCheck (pluginHost, healthStore);

    topBar.setMetronomeOn (engine.metronomeEnabled.load());
    refreshTopBarModes();
    topBar.setRecordMode (recordMode, true);

    dockedView = chooseInitialView (readIntSetting ("workspaceView", 1),
                                    juce::SystemStats::getEnvironmentVariable ("CORVANE_VIEW", {}));
    // dockedView may be empty, but activeView has to name some view, so Arrange stands in.
    activeView = dockedView.value_or (View::Arrange);
    topBar.setProjectTitle (controller.getProjectTitle(), controller.isDirty());
    // Called directly instead of through setDockedView, so starting up neither rewrites the saved
    // view nor fills the view history.
    showDockedView (dockedView);

    installCommands();

    // The computer keyboard plays the patterns view's selected instrument. Key listeners run
    // last added first: command key mappings go on before this, so typing sees each key first.
    typing.isEnabled = [this]
    { return patternsView != nullptr && patternsView->getSelectedInstrument().isValid(); };
    typing.attachTo (*this);
    setupDrawingShell();
    // Changing the size calls resized, so the views, the panels and the drawing shell have to be
    // set up before this.
    setSize (1774, 887);

    installServiceCallbacks();
    wireRecording();
    publishing.poolGeneration = seenDevicePreparations;
    publishing.hooks.postStatus = [this] (const juce::String& text, int ms) { postStatus (text, ms); };
    publishing.hooks.refreshArrange = [this] { arrangeView->refreshAndRepaint(); };
    publishing.hooks.setLaneRangeLabels = [this] (const std::vector<LaneRangeLabel>& labels)
    {
        // Labels of the previous set are cleared first, or a lane missing from the new list would
        // keep its old range.
        lowerLanes->clearRangeLabels();
        for (const auto& label : labels)
            lowerLanes->setRangeLabels (label.target, label.bottom, label.top);
        lowerLanes->repaint();
    };
    publishing.hooks.closeEditorWindowsOutside = [this] (const DevicePool& pool)
    {
        keepEditorsOnPlayingDevices();
        return closeWindowsOutsidePool (pluginEditorWindows, pool);
    };
    publishing.hooks.repaintPatterns = [this] { patternsView->repaint(); };

    openStartingDocument (projectFile);
    patternRail->layoutRows();
    // Two clocks run from here: a timer at 30 Hz and a callback for each display refresh. Both
    // call into this object, so the destructor stops them before anything else.
    startTimerHz (30);
    frameTicks = juce::VBlankAttachment (this, [this] { frameTick(); });
    if (pluginScanWantedAtStart (knownPluginsFile()))
        startPluginScan();
}

// Members are destroyed only after this body has run. Callbacks that capture this are cleared
// here, so a member that reports something while shutting down does not call into a half-destroyed
// component.
MainComponent::~MainComponent()
{
    //==============================================================================
    // Teardown: what runs or calls back stops first, audio before anything it reads goes.
    frameTicks = {};
    stopTimer();
    controller.onChanged = nullptr;
    bounceFlow.reset();
    audioExport.reset(); // cancels a running render
    if (pianoRollView != nullptr)
        pianoRollView->endPreview();
    engine.onStateChanged = nullptr;
    engine.midiInput.onDevicesChanged = nullptr;
    sampleLibrary.onLayoutChanged = nullptr;
    sampleLibrary.onPreviewError = nullptr;
    controller.onChanged = nullptr;
    controller.onStatus = nullptr;
    controller.captureRuntimeState = nullptr;
    controller.beforePrompt = nullptr;
    cancelRename();

    // The key listener is detached while the windows still exist, because detachFrom needs a
    // reference to each one. Clearing the lists must come after.
    for (auto& window : pluginEditorWindows)
        typing.detachFrom (*window);
    for (auto& floating : floatingViews)
        if (floating.window != nullptr)
            typing.detachFrom (*floating.window);
    typing.detachFrom (*this);
    // Windows are closed here and not left to the order in which the members are destroyed, so
    // plugin editors go while the device pool and the host still exist.
    pluginEditorWindows.clear();
    for (auto& floating : floatingViews)
        floating.window.reset();

    engine.shutdownAudio();
}

//==============================================================================
WorkspaceLayout MainComponent::currentLayout() const
{
    // Gathers the present state as plain values and leaves the arithmetic to
    // computeWorkspaceLayout. The drawing shell and the library side panel exclude each other.
    WorkspaceLayoutInput input;
    input.width = getWidth();
    input.height = getHeight();
    input.drawingShell = shellHeader != nullptr;
    input.libraryPanelPresent = !input.drawingShell;
    input.libraryPanelCollapsed = sampleLibrary.isCollapsed();
    input.libraryPanelPreferredWidth = sampleLibrary.getPreferredWidth();
    input.dockedView = dockedView;
    for (size_t i = 0; i < floatingViews.size(); ++i)
        input.floating[i] = floatingViews[i].window != nullptr;
    return computeWorkspaceLayout (input);
}

void MainComponent::resized()
{
    applyLayout (currentLayout());
}

void MainComponent::placeView (juce::Component* view, const std::optional<juce::Rectangle<int>>& bounds)
{
    // Without bounds the view keeps its old place instead of shrinking to nothing; whether it
    // shows is settled in showDockedView.
    if (view != nullptr && bounds.has_value())
        view->setBounds (*bounds);
}

void MainComponent::applyLayout (const WorkspaceLayout& layout)
{
    if (shellHeader != nullptr)
    {
        shellHeader->setBounds (layout.header);
        // The transform acts on top of the bounds, so layout.header is in unscaled units: a header
        // 1774 wide with a scale of 0.5 covers 887 on screen. Only the width is scaled.
        shellHeader->setTransform (juce::AffineTransform::scale (layout.headerScaleX, 1.0f));
    }
    if (shellBrowser != nullptr)
        shellBrowser->setBounds (layout.browser);
    if (shellStatus != nullptr)
        shellStatus->setBounds (layout.status);
    placeArrangePanels (layout);

    if (shellHeader == nullptr)
    {
        sampleLibrary.setBounds (layout.libraryPanel);
        sampleLibrary.setVisible (true);
    }
    else if (sampleLibrary.getParentComponent() == this)
    {
        sampleLibrary.setVisible (false);
    }

    topBar.setBounds (layout.topBar);
    topBar.setVisible (layout.topBarVisible);
    statusLabel.setBounds (layout.statusLabel);
    statusLabel.setVisible (layout.topBarVisible);

    // A floating view is sized by its own window, so docked bounds must not be applied to it.
    for (size_t i = 0; i < views.size(); ++i)
        if (floatingViews[i].window == nullptr)
            placeView (views[i].get(), layout.views[i]);
}

void MainComponent::paint (juce::Graphics& g)
{
    paintWorkspaceBackground (g, getWidth(), getHeight(), !dockedView.has_value());
}

void MainComponent::mouseDown (const juce::MouseEvent& e)
{
    // Presses inside the views arrive here through the listener added in the constructor. The
    // pressed component is matched to a view by ancestry, so this works for docked and floating
    // views alike. Only activeView changes, not what is docked, and commands are refreshed only if
    // it really changed.
    auto* pressed = e.originalComponent;
    for (size_t i = 0; i < views.size(); ++i)
    {
        auto* view = views[i].get();
        if (view == nullptr || (pressed != view && !view->isParentOf (pressed)))
            continue;
        if ((View) i != activeView)
        {
            activeView = (View) i;
            commandManager.commandStatusChanged();
        }
        return;
    }
}

void MainComponent::setDockedView (std::optional<View> view, bool makeActive)
{
    // Has to run while dockedView still holds the old value, since showDockedView overwrites it. A
    // sounding preview would otherwise outlast the roll that started it.
    if (dockedView == View::PianoRoll && view != View::PianoRoll && pianoRollView != nullptr)
        pianoRollView->endPreview();
    if (view.has_value())
    {
        // Docking the same view again leaves the history alone: Arrange, Mix, Mix ends with
        // currentView Mix and previousView Arrange. Passing no view keeps both as they are.
        if (currentView.has_value() && currentView != view)
            previousView = currentView;
        currentView = view;
        // The piano roll needs a target the next start cannot know.
        if (*view != View::PianoRoll)
            writeIntSetting ("workspaceView", (int) *view);
    }
    showDockedView (view);
    if (makeActive && view.has_value())
        makeViewActive (*view);
    commandManager.commandStatusChanged();
}

void MainComponent::showDockedView (std::optional<View> view)
{
    // Set before the call to resized below, which reads it through currentLayout.
    dockedView = view;
    for (size_t i = 0; i < views.size(); ++i)
        if (views[i] != nullptr && floatingViews[i].window == nullptr)
            views[i]->setVisible (view.has_value() && (size_t) *view == i);
    if (view.has_value())
        topBar.setActiveView (*view);
    else
        topBar.clearActiveView();
    if (shellHeader != nullptr && view.has_value())
        shellHeader->restyleButtons (*view == View::Arrange ? "arrange"
                                     : *view == View::Mix   ? "mix"
                                                            : "patterns");
    // The component's size has not changed, so JUCE will not call this by itself.
    resized();
    repaint();
}

bool MainComponent::showWorkspaceView (View view)
{
    // Refused before anything is touched, so a false result leaves the rename and the views as
    // they were.
    if (!isViewAvailable (view))
        return false;
    settleRename();
    // A floating view is activated and raised; the docked view stays where it is.
    if (auto& window = floatingViews[(size_t) view].window)
    {
        makeViewActive (view);
        window->toFront (true);
        return true;
    }
    setDockedView (view, true);
    return true;
}

void MainComponent::postStatus (const juce::String& text, int milliseconds)
{
    statusMessage = text;
    // The expiry is a moment on the millisecond counter, so 1800 means 1.8 seconds from now. A
    // newer message replaces both the text and its expiry.
    statusExpiry = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    statusLabel.setText (text, juce::dontSendNotification);
}

bool MainComponent::belongsToDocument (const juce::ValueTree& node) const
{
    // Compares the identity of the root tree, not its content. A clip removed from the project is
    // its own root, and one from a previously open project has another root, so both are refused.
    return node.isValid() &&
           node.getRoot() == const_cast<ProjectController&> (controller).getDocument().getTree();
}

//==============================================================================
void MainComponent::openPianoRoll (const juce::String& patternId, const juce::String& channelId,
                                   juce::ValueTree clip)
{
    if (pianoRollView == nullptr || patternsView == nullptr)
        return;

    static const juce::String unavailable = "That piano-roll target is no longer available.";
    // The patterns view selects the instrument first, so the roll and the computer keyboard work
    // on the same one. If that fails, the roll keeps its present target.
    if (!patternsView->selectPatternInstrument (patternId, channelId))
    {
        // Posting would replace the current status text, so nothing is posted while recording is
        // armed or running.
        if (!recordArmed && !engine.recordingActive.load())
            postStatus (unavailable, 1800);
        return;
    }

    // The clip is remembered only if it is a pattern item of this document and refers to this same
    // pattern. Otherwise the roll still opens, just without a clip.
    const bool clipOfPattern = clip.hasType (ids::ITEM) && belongsToDocument (clip) &&
                               clip[ids::itemType].toString() == "pattern" &&
                               clip[ids::ref].toString() == patternId;
    pianoRollView->setTarget (patternId, channelId);
    if (!pianoRollView->hasValidTarget())
    {
        pianoRollView->clearTarget();
        postStatus (unavailable, 1800);
        return;
    }

    pianoRollClip = clipOfPattern ? clip : juce::ValueTree();
    // The document's identity is stored beside the clip, so the clip can later be told apart from
    // items of another project; 0 goes with no clip.
    pianoRollClipDocument = clipOfPattern ? documentIdentity() : 0;
    topBar.setPianoRollAvailable (true);
    showWorkspaceView (View::PianoRoll);
    // Follows the showing of the view, which is what gives a docked roll its bounds.
    pianoRollView->fitToNotes();
    commandManager.commandStatusChanged();
}

void MainComponent::openProjectFile (const juce::File& file)
{
    // A folder or a missing path is ignored without a message. After this the rename, the armed
    // recording and the held notes are ended, as they belong to the project about to be replaced.
    if (!file.existsAsFile())
        return;
    cancelRename();
    if (recordArmed)
        toggleAudioRecord();
    typing.releaseAllNotes();
    controller.openProjectFromDesktop (this, file);
}

void MainComponent::rememberRecentLibraryItem (const juce::String& itemId)
{
    if (librarySettings == nullptr)
        return;
    // Added before the browser is updated, so the list it receives already contains this item.
    librarySettings->addRecent (itemId);
    if (shellBrowser != nullptr)
        shellBrowser->setFavouritesAndRecent (librarySettings->favourites, librarySettings->recent);
}
} // namespace mirelo
