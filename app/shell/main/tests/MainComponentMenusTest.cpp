/*
 * Checks the main component's command table, default keys, application menu, header labels and
 * callbacks against a populated default project. The fixture turns a command id into its info, a
 * key into a run of the key mappings and a popup menu into lines of text, so most checks compare
 * plain values. Control goes in through the main component and results are read back from the
 * project tree, the engine's atomics, the status message or the recorded dialogs. Much of the
 * state is shared within a test, so the order of steps matters: a pattern must be selected before
 * PAT can be entered, and header rows build on the rows before them.
 */
#include "app/shell/main/CommandIds.h"
#include "app/shell/main/tests/MainComponentFixture.h"

#include "app/project/document/ProjectTree.h"
#include "app/views/patterns/PatternsView.h"

namespace mirelo::testing
{
namespace
{
struct MainMenus : public MainComponentFixture
{
    // The project is filled before the patterns view is refreshed, so the view reads the finished
    // tree and patterns() has a first child for the tests to select.
    MainMenus()
    {
        controller().populateDefaultProject();
        main->getPatternsView()->refreshFromProject();
    }

    // Asks the component directly rather than the command manager, so names and flags reflect the
    // state at the moment of the call. An id the component does not know leaves the result as
    // constructed, with an empty short name.
    juce::ApplicationCommandInfo info (int id)
    {
        juce::ApplicationCommandInfo result (id);
        main->getCommandInfo (id, result);
        return result;
    }
    bool ticked (int id) { return (info (id).flags & juce::ApplicationCommandInfo::isTicked) != 0; }
    // JUCE stores the opposite flag, isDisabled, so a command counts as active when that bit is
    // clear. An unknown id would therefore also read as active.
    bool active (int id) { return (info (id).flags & juce::ApplicationCommandInfo::isDisabled) == 0; }

    // Takes the route of a real key press: the mapping set finds the command, asks its target for
    // the current info and invokes it only if it is not disabled. The result is false for an
    // unmapped key and for a greyed command.
    bool press (const juce::KeyPress& key)
    {
        return main->getCommandManager().getKeyMappings()->keyPressed (key, main.get());
    }

    // Looked up on every call, so a test that replaces or edits the project never holds an old
    // branch.
    juce::ValueTree patterns() { return tree().getChildWithName (ids::PATTERNS); }

    /** The menu's rows as text: a command as its id and name, "---" for a separator, a plain
        item or sub-menu as its text; "[x]" marks a tick and "(off)" a greyed row. */
    static juce::StringArray rows (const juce::PopupMenu& menu)
    {
        juce::StringArray out;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // Separators are handled first because they carry neither a useful id nor text.
            if (item.isSeparator)
            {
                out.add ("---");
                continue;
            }
            // Only items added through a command manager get the id prefix, in lower-case hex
            // without "0x". A ticked metronome, id 0x2005, becomes "2005 Metronome [x]", while a
            // sub-menu shows only its name.
            auto row = item.commandManager != nullptr
                           ? juce::String::toHexString (item.itemID) + " " + item.text
                           : item.text;
            if (item.isTicked)
                row << " [x]";
            if (!item.isEnabled)
                row << " (off)";
            out.add (row);
        }
        return out;
    }

    // Searches the top level only and returns the first match. The menu still owns the returned
    // sub-menu, so the caller must keep the menu alive while using the pointer; a missing name, or
    // an item without a sub-menu, gives null.
    static const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == name)
                return it.getItem().subMenu.get();
        return nullptr;
    }
};

TEST_F (MainMenus, CommandsAreRegisteredInTheirListedOrder)
{
    juce::Array<juce::CommandID> listed;
    main->getAllCommands (listed);
    ASSERT_EQ (listed.size(), 37);
    // List order is not id order: the export has id 0x2024 in the File menu yet follows the
    // import, id 0x2010, directly. Likewise duplicate, 0x2019, precedes deleteSelection, 0x2018.
    EXPECT_EQ (listed[17], commands::exportDawProject);
    EXPECT_EQ (listed[16], commands::importDawProject);
    EXPECT_LT (listed.indexOf (commands::duplicate), listed.indexOf (commands::deleteSelection));
    // Walks the whole id range, so an id added between first and last must be both listed and
    // registered with the manager, with a name.
    for (int id = commands::first; id <= commands::last; ++id)
    {
        EXPECT_TRUE (listed.contains (id)) << juce::String::toHexString (id);
        const auto* registered = main->getCommandManager().getCommandForID (id);
        // Fatal, because the next check dereferences the pointer.
        ASSERT_NE (registered, nullptr) << juce::String::toHexString (id);
        EXPECT_TRUE (registered->shortName.isNotEmpty());
    }
    // One below 0x2000, the id of Play / Pause, so no command answers and the name stays empty.
    auto outside = info (0x1FFF);
    EXPECT_TRUE (outside.shortName.isEmpty());
    // The ellipsis is given as UTF-8 bytes through fromUTF8, since juce::String's plain char
    // constructor expects ASCII.
    EXPECT_EQ (info (commands::openProject).shortName, juce::String::fromUTF8 ("Open\xe2\x80\xa6"));
    EXPECT_EQ (info (commands::settings).categoryName, "Application");
}

TEST_F (MainMenus, DefaultKeysMapToTheirCommands)
{
    // commandModifier is Ctrl on Windows and Linux but Cmd on macOS, so the same table holds on
    // each platform.
    constexpr auto ctrl = juce::ModifierKeys::commandModifier;
    constexpr auto shift = juce::ModifierKeys::shiftModifier;
    // One key per row, and a command may appear twice: quantize answers to Q both with and without
    // the modifier. Modifiers are part of the match, so Ctrl+S and Ctrl+Shift+S lead to different
    // commands.
    const struct
    {
        juce::KeyPress key;
        int command;
    } rows[] = {
        { juce::KeyPress (juce::KeyPress::spaceKey), commands::playPause },
        { juce::KeyPress (juce::KeyPress::homeKey), commands::rewind },
        { juce::KeyPress ('1'), commands::showArrange },
        { juce::KeyPress ('4'), commands::showPianoRoll },
        { juce::KeyPress ('F'), commands::floatActiveView },
        { juce::KeyPress ('2', ctrl | shift, 0), commands::floatPatterns },
        { juce::KeyPress ('S', ctrl, 0), commands::saveProject },
        { juce::KeyPress ('S', ctrl | shift, 0), commands::saveProjectAs },
        { juce::KeyPress (',', ctrl, 0), commands::settings },
        { juce::KeyPress ('Z', ctrl | shift, 0), commands::redo },
        { juce::KeyPress ('D', ctrl, 0), commands::duplicate },
        { juce::KeyPress (juce::KeyPress::deleteKey), commands::deleteSelection },
        { juce::KeyPress ('L'), commands::togglePlaybackMode },
        { juce::KeyPress (juce::KeyPress::upKey, shift, 0), commands::octaveUp },
        { juce::KeyPress (juce::KeyPress::leftKey), commands::nudgeLeft },
        { juce::KeyPress ('Q', ctrl, 0), commands::quantize },
        { juce::KeyPress ('Q'), commands::quantize },
    };
    auto* mappings = main->getCommandManager().getKeyMappings();
    for (const auto& row : rows)
        EXPECT_EQ (mappings->findCommandForKeyPress (row.key), row.command) << row.key.getTextDescription();
    // The lookup returns 0 when no command owns the key.
    EXPECT_EQ (mappings->findCommandForKeyPress (juce::KeyPress ('E')), 0) << "Export Audio needs Ctrl";
}

TEST_F (MainMenus, TicksAndGreyedRowsFollowTheState)
{
    // Cleared by hand so the greyed mode toggle does not depend on what the refresh in the
    // constructor selected.
    main->getPatternsView()->selectedPatternId = {};
    EXPECT_FALSE (active (commands::togglePlaybackMode)) << "SONG without a selected pattern";
    EXPECT_FALSE (active (commands::undo)) << "nothing to undo";
    EXPECT_FALSE (active (commands::showPianoRoll)) << "no piano-roll target";
    EXPECT_TRUE (active (commands::loop));
    EXPECT_FALSE (ticked (commands::loop));
    EXPECT_FALSE (active (commands::nudgeLeft)) << "Patterns docked, its piano roll without the focus";
    EXPECT_EQ (info (commands::quantize).shortName, "Quantize Notes");

    // PAT needs a selected pattern, so the selection comes before the switch, and the switch is
    // fatal because the next four checks describe PAT.
    main->getPatternsView()->selectPattern (patterns().getChild (0)[ids::id].toString());
    ASSERT_TRUE (main->setPlaybackMode (PlaybackMode::PAT));
    EXPECT_FALSE (active (commands::loop)) << "PAT loops by itself";
    // Tick and grey are separate flags: in PAT the loop row is shown as on while it cannot be
    // changed.
    EXPECT_TRUE (ticked (commands::loop));
    EXPECT_TRUE (ticked (commands::togglePlaybackMode));
    EXPECT_FALSE (active (commands::record)) << "records only in SONG";

    main->toggleMetronome();
    EXPECT_TRUE (ticked (commands::metronome));
    // Leaves the patterns view, so the tick must move from one view command to the other.
    main->showWorkspaceView (View::Mix);
    EXPECT_TRUE (ticked (commands::showMix));
    EXPECT_FALSE (ticked (commands::showPatterns));

    const struct
    {
        RecordMode mode;
        const char* name;
    } recordNames[] = { { RecordMode::SCORE, "Record Score" },
                        { RecordMode::AUDIO, "Record Audio" },
                        { RecordMode::AUTO, "Record Automation" } };
    // The loop starts in PAT, where an unarmed record command was greyed above. Arming makes the
    // same command active and ticked, and its name follows the mode, while MIDI import and the
    // mode toggle are blocked in all three modes.
    for (const auto& row : recordNames)
    {
        MainComponentTestAccess::setRecordArmed (*main, true, row.mode);
        EXPECT_EQ (info (commands::record).shortName, row.name);
        EXPECT_TRUE (ticked (commands::record));
        EXPECT_TRUE (active (commands::record)) << "disarming stays possible";
        EXPECT_FALSE (active (commands::importMidi)) << row.name;
        EXPECT_FALSE (active (commands::togglePlaybackMode)) << row.name;
    }
    // Disarmed before the export checks, so that what greys exportAudio below is the running take
    // and not the arming.
    MainComponentTestAccess::setRecordArmed (*main, false, RecordMode::SCORE);
    EXPECT_TRUE (active (commands::exportDawProject));

    // Sets the engine's flag directly, which imitates a running take without starting one, and
    // clears it again so the rename checks start from an idle engine.
    main->getEngine().recordingActive.store (true);
    EXPECT_FALSE (active (commands::exportAudio));
    main->getEngine().recordingActive.store (false);

    // The editor is opened without a commit callback, as only its effect on the command states
    // matters. Undo was greyed earlier for lack of history; an open rename makes it active because
    // it then acts on the text.
    main->getNameEditor().beginEditing (*main->getPatternsView(), "Pattern 1", { 0, 0, 120, 20 }, nullptr);
    EXPECT_TRUE (active (commands::undo)) << "undo inside the rename text";
    EXPECT_EQ (info (commands::duplicate).shortName, "Duplicate as New Pattern");
    // Cancelled so the open rename does not reach past the checks that need it.
    main->getNameEditor().cancel();
}

TEST_F (MainMenus, KeysRunTheirCommandsThroughTheKeyMappings)
{
    // The window starts on Patterns, as the ticked row in the View menu test shows, so it moves to
    // Arrange first; otherwise pressing 2 below would prove nothing.
    main->showWorkspaceView (View::Arrange);
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (main->getEngine().playing.load());
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (main->getEngine().playing.load());

    EXPECT_TRUE (press (juce::KeyPress ('2')));
    EXPECT_EQ (main->getDockedView(), View::Patterns);

    // Counts are compared rather than fixed numbers, since the default project decides how many
    // patterns exist. One undo must take back the whole addition.
    const auto before = patterns().getNumChildren();
    main->addPattern();
    ASSERT_EQ (patterns().getNumChildren(), before + 1);
    EXPECT_TRUE (press (juce::KeyPress ('Z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (patterns().getNumChildren(), before);

    // Without a selected pattern the mode key is greyed: neither switched nor refused aloud.
    main->getPatternsView()->selectedPatternId = {};
    // The message is kept and compared afterwards, because a refused switch would show up as a new
    // status text even when the mode stays the same.
    const auto status = main->getStatusMessage();
    press (juce::KeyPress ('P'));
    press (juce::KeyPress ('L'));
    EXPECT_EQ (main->getPlaybackMode(), PlaybackMode::SONG);
    EXPECT_EQ (main->getStatusMessage(), status);

    // With a pattern selected the same key now works, which shows that the missing selection was
    // what held it back.
    main->getPatternsView()->selectPattern (patterns().getChild (0)[ids::id].toString());
    EXPECT_TRUE (press (juce::KeyPress ('P')));
    EXPECT_EQ (main->getPlaybackMode(), PlaybackMode::PAT);
}

TEST_F (MainMenus, TheApplicationMenuListsCommandsWithTheirState)
{
    // Toggled before the menu is built, because command items take their tick and enabled state
    // when they are added and do not follow later changes.
    main->toggleMetronome();
    const auto menu = main->buildAppMenu();
    // Rows are joined with "|" into one string, so a missing, extra or moved row fails a single
    // check that prints the whole menu.
    EXPECT_EQ (rows (menu).joinIntoString ("|"),
               (juce::StringArray { "Transport", "File", "Edit", "View", "---",
                                    juce::String::fromUTF8 ("2015 Settings\xe2\x80\xa6") })
                   .joinIntoString ("|"));

    const auto* transport = subMenu (menu, "Transport");
    ASSERT_NE (transport, nullptr);
    // Rows without a hex id are plain items with their own actions; the rest are run by the
    // command manager.
    EXPECT_EQ (rows (*transport).joinIntoString ("|"),
               (juce::StringArray { "2000 Play / Pause", "2001 Stop", "2002 Rewind", "---",
                                    "201a Toggle PAT / SONG", "2004 Loop", "2005 Metronome [x]", "---",
                                    "Record notes", "Record audio", "Record automation", "Follow playhead" })
                   .joinIntoString ("|"));

    const auto ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");
    const auto* file = subMenu (menu, "File");
    ASSERT_NE (file, nullptr);
    EXPECT_EQ (
        rows (*file).joinIntoString ("|"),
        (juce::StringArray { "200c New", "200d Open" + ellipsis, "200e Save", "200f Save As" + ellipsis,
                             "---", "2010 Import DAWproject" + ellipsis, "2024 Export DAWproject" + ellipsis,
                             "2011 Import MIDI" + ellipsis, "2012 Export MIDI" + ellipsis, "---",
                             "2013 Open in Notation View", "---", "2014 Export Audio" + ellipsis })
            .joinIntoString ("|"));

    const auto* edit = subMenu (menu, "Edit");
    ASSERT_NE (edit, nullptr);
    // Undo and Redo are greyed because nothing has been edited yet. Duplicate and Quantize are
    // greyed too, while Delete stays enabled.
    EXPECT_EQ (rows (*edit).joinIntoString ("|"),
               (juce::StringArray { "2016 Undo (off)", "2017 Redo (off)", "---",
                                    "2019 Duplicate as New Pattern (off)", "2018 Delete", "---",
                                    "2023 Quantize Notes (off)" })
                   .joinIntoString ("|"));

    const auto* view = subMenu (menu, "View");
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (
        rows (*view).joinIntoString ("|"),
        (juce::StringArray { "2006 Arrange", "2007 Patterns [x]", "2008 Mix", "---",
                             "2009 Float / Dock Active View", "200a Float Patterns", "200b Float Mix" })
            .joinIntoString ("|"));
}

TEST_F (MainMenus, PlainTransportItemsSetTheRecordModeAndFollow)
{
    const auto menu = main->buildAppMenu();
    const auto* transport = subMenu (menu, "Transport");
    ASSERT_NE (transport, nullptr);
    // Runs the action of a plain item found by its exact text. An unknown text runs nothing, and
    // the name check after the call then fails because the mode has not moved.
    const auto run = [transport] (const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (*transport); it.next();)
            if (it.getItem().text == text && it.getItem().action != nullptr)
                it.getItem().action();
    };
    run ("Record audio");
    EXPECT_EQ (info (commands::record).shortName, "Record Audio");
    run ("Record automation");
    EXPECT_EQ (info (commands::record).shortName, "Record Automation");
    // Notes come last, so this check starts from automation and has to see a real change back to
    // "Record Score".
    run ("Record notes");
    EXPECT_EQ (info (commands::record).shortName, "Record Score");
}

TEST_F (MainMenus, OpeningTheMenuSettlesTheRename)
{
    putOnDesktop();
    // Declared before the lambda and captured by reference, so it outlives the commit callbacks
    // that run inside runMessages.
    juce::StringArray committed;
    // Types a name without notifying listeners, opens the menu over the open editor and dismisses
    // it again. Messages are then pumped so that queued work is done before the caller checks the
    // outcome.
    const auto rename = [&] (const juce::String& typed)
    {
        main->getNameEditor().beginEditing (*main->getPatternsView(), "Pattern 1", { 0, 0, 120, 20 },
                                            [&committed] (const juce::String& name)
                                            { committed.add (name); });
        main->getNameEditor().setText (typed, juce::dontSendNotification);
        main->showAppMenu();
        juce::PopupMenu::dismissAllActiveMenus();
        corvane::testing::runMessages();
    };
    // An empty name closes the editor without a commit, whereas "Drums" is committed exactly once.
    rename ("");
    EXPECT_FALSE (main->getNameEditor().isEditing());
    EXPECT_TRUE (committed.isEmpty());
    rename ("Drums");
    EXPECT_EQ (committed, juce::StringArray { "Drums" });
}

TEST_F (MainMenus, HeaderLabelsRunTheirActions)
{
    auto& engine = main->getEngine();
    // Starting on Mix makes the first row, "arrange", a visible change, and the selected pattern
    // is what lets "Pattern mode" succeed later.
    main->showWorkspaceView (View::Mix);
    const auto patternId = patterns().getChild (0)[ids::id].toString();
    main->getPatternsView()->selectPattern (patternId);

    // The rows form a sequence: "Return to start" expects the transport still running from "Play",
    // and the dialog counts rise 1, 2, 3 because no dialog is answered in between.
    const struct
    {
        const char* label;
        std::function<bool()> happened;
    } rows[] = {
        { "arrange", [&] { return main->getDockedView() == View::Arrange; } },
        { "patterns", [&] { return main->getDockedView() == View::Patterns; } },
        { "mix", [&] { return main->getDockedView() == View::Mix; } },
        { "Play", [&] { return engine.playing.load(); } },
        { "Return to start", [&] { return engine.playing.load() && engine.playheadSample.load() == 0; } },
        { "Stop", [&] { return !engine.playing.load(); } },
        { "Metronome", [&] { return engine.metronomeEnabled.load(); } },
        { "Pattern mode", [&] { return main->getPlaybackMode() == PlaybackMode::PAT; } },
        { "Song mode", [&] { return main->getPlaybackMode() == PlaybackMode::SONG; } },
        { "Tempo", [&]
          { return dialogs->textBoxes.size() == 1 && dialogs->textBoxes.back().title == "Project Tempo"; } },
        { "Time signature",
          [&] { return dialogs->textBoxes.size() == 2 && dialogs->textBoxes.back().initialText == "4/4"; } },
        { "Key", [&]
          { return dialogs->textBoxes.size() == 3 && dialogs->textBoxes.back().title == "Project Key"; } },
    };
    for (const auto& row : rows)
    {
        // Moves the playhead away from zero first, so finding it at 0 afterwards proves the jump.
        if (juce::String (row.label) == "Return to start")
            engine.playheadSample.store (96000);
        main->handleHeaderAction (row.label);
        EXPECT_TRUE (row.happened()) << row.label;
    }
    // Still the tempo dialog, the first one opened, as nothing has been taken off the queue.
    EXPECT_EQ (dialogs->textBoxes.front().initialText, "120.00");

    // Labels match exactly; the value dialogs wait while a take records.
    engine.recordingActive.store (true);
    for (const auto* label : { "Tempo", "tempo", "Mix", "Unknown" })
        main->handleHeaderAction (label);
    engine.recordingActive.store (false);
    EXPECT_EQ (dialogs->textBoxes.size(), 3u);
    EXPECT_EQ (main->getDockedView(), View::Mix);
}

TEST_F (MainMenus, ValueDialogsApplyOnlyWhatParses)
{
    // Opens the dialog for a label, takes it off the queue and then presses a button with the
    // given text; button 0 applies and 1 cancels. The box is moved out before its callback runs,
    // so the queue is ready for the next call. A failed assertion here leaves only the lambda, not
    // the test.
    const auto answer = [this] (const char* label, const juce::String& text, int button = 0)
    {
        main->handleHeaderAction (label);
        ASSERT_FALSE (dialogs->textBoxes.empty());
        auto box = std::move (dialogs->textBoxes.front());
        dialogs->textBoxes.pop_front();
        box.onButton (button, text);
    };
    const auto signature = [this] { return std::make_pair (doc().numeratorAt (0), doc().denominatorAt (0)); };

    // Each text breaks the form of two whole numbers around one slash: one number, no number,
    // three parts, a letter, a fraction, nothing. The signature must stay 4/4 after each one.
    for (const auto* text : { "7", "abc", "7/8/4", "x/8", "7.5/8", "" })
    {
        answer ("Time signature", text);
        EXPECT_EQ (signature(), std::make_pair (4, 4)) << text;
    }
    answer ("Time signature", "7/8", 1);
    EXPECT_EQ (signature(), std::make_pair (4, 4)) << "Cancel";
    // Spaces around the numbers are accepted.
    answer ("Time signature", " 7 / 8 ");
    EXPECT_EQ (signature(), std::make_pair (7, 8));

    // "12x" shows that a leading number is not enough, and "nan" that text naming a non-number is
    // refused.
    for (const auto* text : { "abc", "", "12x", "nan" })
    {
        answer ("Tempo", text);
        EXPECT_DOUBLE_EQ (doc().bpmAt (0), 120.0) << text;
    }
    answer ("Tempo", "135.5");
    EXPECT_DOUBLE_EQ (doc().bpmAt (0), 135.5);

    // Picks index 3, or 4 when 3 is already the project's key, so the answer must change
    // something.
    const auto key = keyNames()[keyNames()[3] == doc().getKey() ? 4 : 3];
    answer ("Key", key);
    EXPECT_EQ (doc().getKey(), key);
    EXPECT_TRUE (corvane::testing::undoTransactionNames (doc().getUndoManager()).contains ("Edit Tempo"));

    // A dialog answered after the main component went away does nothing.
    main->handleHeaderAction ("Tempo");
    // The box is moved to a local so its callback survives the component, then answered once the
    // component is gone. A new component follows, so main is not left null when the test ends.
    auto late = std::move (dialogs->textBoxes.front());
    main.reset();
    late.onButton (0, "90");
    main = std::make_unique<MainComponent> (noPluginFolders());
}

TEST_F (MainMenus, AddPatternNumbersByCountWithABarOfTheSignature)
{
    doc().setTimeSignature (7, 8);
    // Tops the project up to three patterns, all given the name that comes next. The new one is
    // still called "Pattern 4", since the name is the count plus one (3 + 1) and duplicates are
    // allowed.
    while (patterns().getNumChildren() < 3)
        doc().addPattern (juce::Uuid().toString(), "Pattern 4", 3840, {});
    main->addPattern();
    ASSERT_EQ (patterns().getNumChildren(), 4);
    const auto added = patterns().getChild (3);
    EXPECT_EQ (added[ids::name].toString(), "Pattern 4");
    // A quarter note is 960 ticks, so a 7/8 bar is 960 * 7 * 4 / 8 = 3360. Dividing last matters:
    // 7 * 4 / 8 alone truncates to 3.
    EXPECT_EQ ((juce::int64) added[ids::length], 960 * 7 * 4 / 8);
    // juce::Uuid::toString gives 32 hex digits without dashes.
    EXPECT_EQ (added[ids::id].toString().length(), 32);
    EXPECT_FALSE (added.hasProperty (ids::color));
    EXPECT_EQ (main->getPatternsView()->selectedPatternId, added[ids::id].toString());
    EXPECT_TRUE (corvane::testing::undoTransactionNames (doc().getUndoManager()).contains ("Add pattern"));
}

TEST_F (MainMenus, TopBarAndControllerCallbacksReachTheProject)
{
    auto& bar = main->getTopBar();
    // 96000 samples at 48000 Hz are 2 seconds, or 4 beats at 120 bpm, so the song position lies
    // well past tick 0 and the zero expected in PAT below is no accident.
    main->getEngine().deviceSampleRate = 48000.0;
    main->getEngine().playheadSample.store (96000);
    const auto key = keyNames()[keyNames()[7] == doc().getKey() ? 8 : 7];
    // The edit is announced before the value arrives, and the undo step then carries the announced
    // name.
    bar.onBeginEdit ("Edit Key");
    bar.onKey (key);
    EXPECT_EQ (doc().getKey(), key);
    EXPECT_TRUE (corvane::testing::undoTransactionNames (doc().getUndoManager()).contains ("Edit Key"));
    bar.onRenameProject ("Night Drive");
    EXPECT_EQ (doc().getTitle(), "Night Drive");

    main->getPatternsView()->selectPattern (patterns().getChild (0)[ids::id].toString());
    ASSERT_TRUE (main->setPlaybackMode (PlaybackMode::PAT));
    EXPECT_EQ (main->playheadTicks(), 0) << "PAT edits land at tick 0";
    // The playhead is still at sample 96000, yet the tempo must change at tick 0 because PAT is
    // on.
    bar.onTempo (90.0);
    EXPECT_DOUBLE_EQ (doc().bpmAt (0), 90.0);

    // Stop leaves a SCORE arming on.
    MainComponentTestAccess::setRecordArmed (*main, true, RecordMode::SCORE);
    main->getEngine().playing.store (true);
    bar.onStop();
    EXPECT_FALSE (main->getEngine().playing.load());
    EXPECT_EQ (main->getEngine().playheadSample.load(), 0);
    EXPECT_TRUE (ticked (commands::record));

    const auto capture = controller().captureRuntimeState();
    EXPECT_TRUE (capture.ok);
    EXPECT_FALSE (capture.changed) << "no plug-in devices";

    // Fatal, since calling an empty std::function throws.
    ASSERT_NE (controller().onStatus, nullptr);
    controller().onStatus ("Saved.");
    EXPECT_EQ (main->getStatusMessage(), "Saved.");
    // The message should expire about 2400 ms after it was set; the 200 ms margin covers the time
    // between setting and reading.
    EXPECT_NEAR (main->getStatusExpiry() - juce::Time::getMillisecondCounterHiRes(), 2400.0, 200.0);
}

TEST_F (MainMenus, NotationAsksToSaveFirstThenReportsAMissingProgram)
{
    EXPECT_TRUE (perform (commands::openInNotation));
    // The project has no file yet, so the command asks to save before it looks for the other
    // program.
    ASSERT_EQ (dialogs->answer (0), "Save first");
    const auto target =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Notation.krv");
    dialogs->choose (target);
    // The next box appears only after messages have run, so the test pumps them until it does. The
    // wait is fatal because front() on an empty queue is undefined.
    ASSERT_TRUE (runMessagesUntil ([this] { return !dialogs->boxes.empty(); }));
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (dialogs->boxes.front().text,
               "Open in Notation View needs the Corvane Notation app. Open the download page?");
    EXPECT_EQ (dialogs->answer (1), "Corvane Notation is not installed");
}
} // namespace
} // namespace mirelo::testing
