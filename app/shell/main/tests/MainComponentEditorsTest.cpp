/*
 * These tests open, toggle, replace and close the editor windows that the main component keeps for
 * plug-in inserts and instruments. Requests start from a document node; a usable plug-in gives one
 * window per key, while one that cannot load gives a message box. Closing hides a window at once
 * but removes it only later through the message loop, so several tests pump messages before they
 * look again. The last two tests cover a project file handed to the running app and the list of
 * recent library items.
 */
#include "app/shell/main/CommandIds.h"
#include "app/shell/main/tests/MainComponentFixture.h"

#include "app/engine/hosting/HostedDevice.h"
#include "app/views/plugin/PluginEditorWindow.h"
#include "design/app/BrandImages.h"

namespace mirelo::testing
{
namespace
{
/** The browser scene of the embedded shell in the dark theme. */
juce::var shellBrowserScene()
{
    int size = 0;
    const auto* data = findBundledResource ("appshellprofiler1_json", size);
    // A missing resource gives an empty var. Otherwise the JSON must hold a browserScenes array
    // with at least one entry, because indexing a var by number expects a real array.
    if (data == nullptr)
        return {};
    return juce::JSON::parse (juce::String::fromUTF8 (data, size))["browserScenes"][0];
}

// Fixture for the editor tests. It does not fill in the default project, so each test adds the
// channels and inserts it needs; the master strip is already there.
struct MainEditors : public MainComponentFixture
{
    // Finds the master strip by its id among the mixer's children. If there were none, the result
    // would be an invalid tree and inserts added to it would fail.
    juce::ValueTree master()
    {
        return tree()
            .getChildWithName (ids::MIXER)
            .getChildWithProperty (ids::id, ProjectDocument::findMasterStripId (tree()));
    }

    /** The built Corvane Gain bundle as a known plug-in; its identifier is what an insert stores. */
    juce::String knowGain()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, CORVANE_GAIN_BUNDLE);
        // Exactly one description is expected. The failure is added by hand because gtest's ASSERT
        // macros only work in functions that return void; the caller sees an empty identifier.
        if (found.size() != 1)
        {
            ADD_FAILURE() << "Corvane Gain did not load";
            return {};
        }
        // The host has to know the plug-in before an insert that stores only the identifier can be
        // turned into a device.
        main->getPluginHost().getKnownPlugins().addType (*found[0]);
        return found[0]->createIdentifierString();
    }
};

TEST_F (MainEditors, ABuiltInInsertSaysThePluginIsUnavailable)
{
    // The id names a built-in effect, which has no plug-in window to show, so the request ends in
    // the message box.
    const auto insert = doc().addInsert (master(), "builtin:gain", "Gain");
    ASSERT_TRUE (insert.isValid());
    main->showInsertEditor (insert);
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (dialogs->boxes.front().title, "Plugin unavailable");
    EXPECT_EQ (dialogs->boxes.front().text,
               "This effect could not be loaded. Scan or rescan plugins, then try again.");
    EXPECT_TRUE (main->getPluginEditorWindows().empty());
}

TEST_F (MainEditors, APluginInstrumentThatDoesNotLoadSaysSo)
{
    auto channel = doc().addChannel ("ch-synth", "Synth", {}, 60, {});
    auto instrument = channel.getChildWithName (ids::INSTRUMENT);
    // Turns the channel's own instrument into a plug-in with an identifier that nothing
    // registered. The null undo manager keeps these changes out of the history.
    instrument.setProperty (ids::kind, "plugin", nullptr);
    instrument.setProperty (ids::uid, "VST3-Nowhere-00000000-00000001", nullptr);
    main->showInstrumentEditor (channel);
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (dialogs->boxes.front().title, "Plugin unavailable");
    EXPECT_EQ (dialogs->boxes.front().text,
               "This instrument could not be loaded. Scan or rescan plugins, then try again.");
    EXPECT_TRUE (main->getPluginEditorWindows().empty());
}

TEST_F (MainEditors, RequestsOutsideTheDocumentOrForABuiltInInstrumentDoNothing)
{
    controller().populateDefaultProject();
    auto channel = doc().addChannel ("ch-test", "Test", {}, 60, {});
    ASSERT_TRUE (channel.isValid());
    // The channel still has its built-in instrument, so the request is passed over silently
    // instead of reporting a plug-in that failed to load.
    main->showInstrumentEditor (channel);

    // This insert has the same uid that raises a box in the first test, but it has no parent in
    // the project. The empty box list therefore shows that the place in the document is checked
    // first.
    juce::ValueTree strayInsert (ids::INSERT);
    strayInsert.setProperty (ids::uid, "builtin:gain", nullptr);
    main->showInsertEditor (strayInsert);
    main->showInsertEditor (master()); // not an INSERT
    main->showInstrumentEditor (juce::ValueTree (ids::CHANNEL));

    EXPECT_TRUE (dialogs->boxes.empty());
    EXPECT_TRUE (main->getPluginEditorWindows().empty());
}

TEST_F (MainEditors, AHostedInsertOpensOneWindowThatASecondRequestBringsForward)
{
    ignoreXErrors();
    const auto uid = knowGain();
    ASSERT_TRUE (uid.isNotEmpty());
    // The insert gets no name, which makes the window fall back to the plug-in's own name.
    const auto insert = doc().addInsert (master(), uid, {});
    ASSERT_TRUE (insert.isValid());
    juce::String error;

    main->showInsertEditor (insert);
    EXPECT_TRUE (dialogs->boxes.empty());
    ASSERT_EQ (main->getPluginEditorWindows().size(), 1u);
    auto* window = main->getPluginEditorWindows().front().get();
    EXPECT_EQ (window->getWindowKey(), "insert:" + insert[ids::id].toString());
    EXPECT_EQ (window->getName(), "Corvane Gain") << "an unnamed insert shows the plug-in's name";
    EXPECT_TRUE (window->isVisible());

    // Hidden directly and not through a close, so the window object remains and the second request
    // has to show that same object again.
    window->setVisible (false);
    main->showInsertEditor (insert);
    ASSERT_EQ (main->getPluginEditorWindows().size(), 1u);
    EXPECT_EQ (main->getPluginEditorWindows().front().get(), window);
    EXPECT_TRUE (window->isVisible());

    // After the pool made a new device for the insert, its key opens a window on that one.
    std::shared_ptr<HostedDevice> replacement = main->getPluginHost().create (uid, 48000.0, 512, 1, error);
    ASSERT_NE (replacement, nullptr) << error;
    main->showPluginEditor (replacement, "Replaced", "insert:" + insert[ids::id].toString());
    ASSERT_EQ (main->getPluginEditorWindows().size(), 1u);
    // The pointer is fetched again because the former window may be gone after the replacement.
    window = main->getPluginEditorWindows().front().get();
    EXPECT_EQ (window->getDevice(), replacement);
    EXPECT_EQ (window->getName(), "Replaced");

    // Closing hides the window at once and lets it go once the close has returned.
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());
    EXPECT_TRUE (runMessagesUntil ([this] { return main->getPluginEditorWindows().empty(); }));
}

TEST_F (MainEditors, ASecondOpenOfTheSameDeviceBringsItsWindowForwardUnderTheNewTitle)
{
    ignoreXErrors();
    const auto insert = doc().addInsert (master(), knowGain(), {});
    main->showInsertEditor (insert);
    ASSERT_EQ (main->getPluginEditorWindows().size(), 1u);
    auto* window = main->getPluginEditorWindows().front().get();
    const auto device = window->getDevice();
    window->setVisible (false);
    // Hidden and disabled on purpose: opening the same device again must undo both, and also apply
    // the new title.
    window->setEnabled (false);

    main->showPluginEditor (device, "Renamed", window->getWindowKey());
    ASSERT_EQ (main->getPluginEditorWindows().size(), 1u);
    EXPECT_EQ (main->getPluginEditorWindows().front().get(), window);
    // The expected name comes from the same title function the window uses, so the test does not
    // depend on how the title is put together.
    EXPECT_EQ (window->getName(), PluginEditorWindow::windowTitle (device.get(), "Renamed"));
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isEnabled());
}

TEST_F (MainEditors, ThreeTogglesOpenHideCapturingTheStateAndShowTheSameWindowWhereItWas)
{
    ignoreXErrors();
    auto insert = doc().addInsert (master(), knowGain(), {});
    ASSERT_TRUE (insert.isValid());

    main->toggleInsertEditor (insert);
    ASSERT_EQ (main->getPluginEditorWindows().size(), 1u);
    auto* window = main->getPluginEditorWindows().front().get();
    EXPECT_TRUE (window->isVisible());
    // Moved away from where it opened, so that equal bounds after hiding and showing prove the
    // place was kept.
    window->setTopLeftPosition (140, 120);
    const auto placed = window->getBounds();

    main->toggleInsertEditor (insert);
    EXPECT_FALSE (window->isVisible());
    // The insert had no state written by this test, so any text here comes from the capture made
    // while hiding.
    EXPECT_TRUE (insert[ids::state].toString().isNotEmpty()) << "hiding writes the plug-in's state";

    main->toggleInsertEditor (insert);
    ASSERT_EQ (main->getPluginEditorWindows().size(), 1u);
    EXPECT_EQ (main->getPluginEditorWindows().front().get(), window);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getBounds(), placed);

    // Closing captures too: a state written over meanwhile is written again.
    insert.setProperty (ids::state, juce::var(), nullptr);
    window->closeButtonPressed();
    EXPECT_TRUE (insert[ids::state].toString().isNotEmpty());
    EXPECT_TRUE (runMessagesUntil ([this] { return main->getPluginEditorWindows().empty(); }));
}

TEST_F (MainEditors, ClosingOrHidingAnEditorWindowGivesTheMainWindowTheKeysBack)
{
    ignoreXErrors();
    juce::DocumentWindow host ("Corvane", juce::Colours::black, juce::DocumentWindow::allButtons);
    // The fixture owns the main component, so the local host window only borrows it. The host
    // gives the keyboard a real window to return to.
    host.setContentNonOwned (main.get(), true);
    host.setVisible (true);
    auto insert = doc().addInsert (master(), knowGain(), {});
    const auto saveRequests = [this] { return dialogs->requests.size(); };

    // Closing comes first, then toggling off; both ways of losing the window must give back the
    // focus.
    for (const bool byClose : { true, false })
    {
        SCOPED_TRACE (byClose ? "window-manager close" : "toggled off");
        main->toggleInsertEditor (insert);
        ASSERT_EQ (main->getPluginEditorWindows().size(), 1u);
        auto* window = main->getPluginEditorWindows().front().get();
        auto* editor = window->getContentComponent();
        ASSERT_NE (editor, nullptr);
        editor->setWantsKeyboardFocus (true);
        editor->grabKeyboardFocus();
        // The test needs the focus inside the editor first. Without that, finding it on the main
        // component later would prove nothing.
        ASSERT_TRUE (runMessagesUntil ([&] { return editor->hasKeyboardFocus (true); }));

        if (byClose)
            window->closeButtonPressed();
        else
            main->toggleInsertEditor (insert);
        EXPECT_TRUE (runMessagesUntil ([this] { return main->hasKeyboardFocus (true); }))
            << "the keys stay with the gone window";

        // Ctrl+S now reaches the main window's commands: the untitled song asks where to go.
        const auto before = saveRequests();
        ASSERT_NE (host.getPeer(), nullptr);
        host.getPeer()->handleKeyPress (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
        EXPECT_TRUE (runMessagesUntil ([&] { return saveRequests() > before; })) << "Ctrl+S did nothing";
        dialogs->choosers.clear();
        if (byClose)
        {
            // The closed window must be gone before the next round. A toggle that came earlier
            // would bring back the closing window instead of opening a new one.
            ASSERT_TRUE (runMessagesUntil ([this] { return main->getPluginEditorWindows().empty(); }));
        }
    }
    // Detaches the borrowed component before the host goes out of scope.
    host.clearContentComponent();
}

TEST_F (MainEditors, AWindowOpenedAgainBeforeItsCloseWasCarriedOutStays)
{
    ignoreXErrors();
    const auto insert = doc().addInsert (master(), knowGain(), {});
    main->showInsertEditor (insert);
    ASSERT_EQ (main->getPluginEditorWindows().size(), 1u);
    // A SafePointer turns null when its component is deleted, so the check below can report a
    // removed window instead of reading freed memory.
    juce::Component::SafePointer<PluginEditorWindow> window (main->getPluginEditorWindows().front().get());

    window->closeButtonPressed();
    // The typing keyboard is detached as soon as the close is requested, not when the window is
    // removed, so reopening has to attach it again.
    EXPECT_FALSE (main->getTyping().isAttachedTo (*window));
    main->toggleInsertEditor (insert);
    // Gives the pending close time to run. It must notice that the window was opened again and
    // leave it alone.
    corvane::testing::runMessages (60);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (main->getPluginEditorWindows().size(), 1u);
    EXPECT_TRUE (main->getTyping().isAttachedTo (*window)) << "the keyboard plays it again";
}

TEST_F (MainEditors, TogglingASamplerOrSomethingOutsideTheProjectDoesNothing)
{
    auto sampler = doc().addChannel ("ch-sampler", "Sampler", {}, 60, {});
    ASSERT_TRUE (sampler.isValid());
    // Guards the test's premise: a plug-in instrument here would exercise a different path.
    ASSERT_NE (sampler.getChildWithName (ids::INSTRUMENT)[ids::kind].toString(), "plugin");
    main->toggleInstrumentEditor (sampler);
    main->toggleInstrumentEditor (juce::ValueTree (ids::CHANNEL));
    main->toggleInsertEditor (juce::ValueTree (ids::INSERT));
    // A valid node of the wrong type: a channel is in the project but is not an insert, so it has
    // to be ignored too.
    main->toggleInsertEditor (sampler);
    EXPECT_TRUE (dialogs->boxes.empty());
    EXPECT_TRUE (main->getPluginEditorWindows().empty());
}

TEST_F (MainEditors, AHandedOverFileCancelsAnOpenRename)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("handed.krv");
    // A file left by an earlier run would defeat the first step, which needs a path that does not
    // exist.
    file.deleteFile();
    juce::StringArray committed;
    auto rename = [&] (const juce::String& typed)
    {
        main->getNameEditor().beginEditing (*main, "Old", { 0, 0, 100, 20 },
                                            [&] (const juce::String& name) { committed.add (name); });
        main->getNameEditor().setText (typed, juce::dontSendNotification);
    };

    rename ("Missing");
    main->openProjectFile (file);
    EXPECT_TRUE (main->getNameEditor().isEditing()) << "a file that does not exist is ignored";
    main->getNameEditor().cancel();

    // Saving creates the file at the chosen path, so the second handover meets a real project.
    ASSERT_TRUE (perform (commands::saveProject));
    dialogs->choose (file);
    ASSERT_TRUE (runMessagesUntil ([&] { return file.existsAsFile(); }));

    rename ("New name");
    main->openProjectFile (file);
    // The rename belongs to the project being left, so it is cancelled when the file opens and its
    // callback never runs.
    EXPECT_FALSE (main->getNameEditor().isEditing());
    EXPECT_TRUE (committed.isEmpty()) << "the new name is not applied";
}

TEST_F (MainEditors, TheRecentListKeepsTwelveDistinctIdsMostRecentFirst)
{
    // Called while there is no library state yet, so it must do nothing; the entry must not turn
    // up later either.
    main->rememberRecentLibraryItem ("ignored without the library state");

    MainComponentTestAccess::setLibrarySettings (
        *main, std::make_unique<LibrarySettings> (librarySettingsOptions()));
    MainComponentTestAccess::setBrowser (*main, std::make_unique<AppBrowser> (shellBrowserScene()));
    // Fifteen ids go in, but only 14 down to 3 remain. Remembering 7 again then moves it to the
    // front: 7, 14, 13 and so on down to 3, still twelve entries.
    for (int i = 0; i < 15; ++i)
        main->rememberRecentLibraryItem ("library:pack:" + juce::String (i));
    main->rememberRecentLibraryItem ("library:pack:7");
    // An empty id is ignored and must not push out an entry.
    main->rememberRecentLibraryItem ({});

    // A second settings object with the same options reads back what was stored, so the check
    // covers the saved list and not just the one in memory.
    LibrarySettings reread (librarySettingsOptions());
    const auto& recent = reread.recent;
    EXPECT_EQ (recent.size(), 12);
    EXPECT_EQ (recent[0], "library:pack:7");
    EXPECT_EQ (recent[1], "library:pack:14");
    EXPECT_FALSE (recent.contains ("ignored without the library state"));
    EXPECT_FALSE (recent.contains ({}));
    ASSERT_NE (main->getBrowser(), nullptr);
    EXPECT_EQ (main->getBrowser()->recents, recent) << "the browser lists what was stored";
    juce::StringArray unique (recent);
    // The false argument makes the comparison case-sensitive. An unchanged size means that no id
    // was listed twice.
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), recent.size());
}
} // namespace
} // namespace mirelo::testing
