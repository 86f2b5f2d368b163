/*
 * Checks what the main component shows and keeps when its timer runs: the status line, the
 * position and time readouts, record mode, solo, snap, loop and transport state, the drawn header
 * and status strips, and the MIDI light. The tests change state through main, the engine's
 * atomics, the document tree or MainComponentTestAccess. Tree edits are handed on with
 * deliverChanges, and the readouts are refreshed by a timer pass that the tests run by hand, so
 * the order is edit, deliver, tick, read. The last test paints an AppStatus with no main component
 * around it.
 */
#include "app/shell/main/CommandIds.h"
#include "app/shell/main/tests/MainComponentFixture.h"

#include "app/project/archive/ProjectArchive.h"
#include "app/shell/status/AppStatus.h"
#include "app/views/mixer/MixView.h"
#include "app/views/patterns/PatternsView.h"
#include "design/app/BrandImages.h"
#include "design/tokens/Palette.h"

namespace mirelo::testing
{
namespace
{
// Stands between the parts of the status line. The bytes C2 B7 are the UTF-8 form of the middle
// dot U+00B7, so the literal has to go through fromUTF8.
const juce::String sep = juce::String::fromUTF8 ("  \xc2\xb7  ");

/** A strip scene of the embedded shell in a theme (scenes are kept dark, dorvik, dorvik-dark). */
juce::var shellSceneOf (const char* list, corvane::tokens::Theme theme)
{
    int size = 0;
    const auto* data = findBundledResource ("appshellprofiler1_json", size);
    // The parse is bounded by size, so the resource bytes need no terminating zero.
    const auto all = data != nullptr ? juce::JSON::parse (juce::String::fromUTF8 (data, size)) : juce::var();
    // The scene order differs from the theme numbers: theme 1 picks scene 0 (dark), theme 0 picks
    // scene 1 (dorvik), and other values pick scene 2 (dorvik-dark).
    return all[list][theme == 1 ? 0 : theme == 0 ? 1 : 2];
}

// A default project plus two mixer strips, whose ids are kept in strips for the solo tests, and a
// channel "ch-bass" that the typing and piano roll tests refer to by id.
struct MainTimer : public MainComponentFixture
{
    MainTimer()
    {
        controller().populateDefaultProject();
        for (int i = 0; i < 2; ++i)
            strips.add (doc().addMixerBus()[ids::id].toString());
        // The null undo manager keeps this channel out of the undo history, so a test that undoes
        // its own edits cannot remove it.
        tree()
            .getChildWithName (ids::CHANNELS)
            .appendChild (juce::ValueTree (ids::CHANNEL)
                              .setProperty (ids::id, "ch-bass", nullptr)
                              .setProperty (ids::name, "Bass", nullptr),
                          nullptr);
        deliverChanges();
    }

    juce::StringArray strips;

    /** Installs the document as a file opened from disk would. */
    void reopen (const juce::ValueTree& project)
    {
        // Calls share one file name, so a second reopen in a test writes to the same path as the
        // first.
        const auto file =
            juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("reopened.krv");
        // A failed ASSERT here returns from reopen and not from the test that called it, which
        // then goes on with its later checks.
        ASSERT_TRUE (writeProjectArchive (project, file, {}, nullptr));
        juce::String error;
        ASSERT_TRUE (controller().loadFromFile (file, &error)) << error;
        deliverChanges();
    }

    // Runs one timer pass and reads the label it filled. A call streamed after an EXPECT runs only
    // if that check fails, and then reports the line of a fresh pass.
    juce::String statusLine()
    {
        main->timerCallback();
        return main->getStatusLabel().getText();
    }
};

TEST_F (MainTimer, WithoutAnAudioDeviceTheReadoutsShowTheStartAndNoRate)
{
    // The whole test rests on a rate of 0.0: the buffer length in milliseconds must then read 0.0
    // and not the result of a division by zero. The buffer size in samples is left open, as the
    // check starts at "smp buffer".
    ASSERT_EQ (main->currentSampleRate(), 0.0);
    const auto line = statusLine();
    EXPECT_EQ (main->getTopBar().readout().getPositionText(), "1.1.1");
    EXPECT_EQ (main->getTopBar().readout().getTimeText(), "00:00:00.000");
    EXPECT_TRUE (line.contains ("Engine running" + sep + "0 Hz" + sep)) << line;
    EXPECT_TRUE (line.contains ("smp buffer (0.0 ms)")) << line;
    EXPECT_TRUE (line.endsWith ("Patterns view")) << line;
    EXPECT_EQ (main->getStatusLabel().findColour (juce::Label::textColourId), palette::faint);
}

TEST_F (MainTimer, PlayWithoutAnAudioDeviceSaysWhyThePositionStays)
{
    ASSERT_FALSE (main->getEngine().hasOpenOutput());
    const juce::String why = "No audio output device: playback is off.";
    EXPECT_FALSE (statusLine().contains (why));
    // The command still reports success without a device; the reason appears at the front of the
    // status line while the position stays at the start.
    EXPECT_TRUE (perform (commands::playPause));
    EXPECT_TRUE (statusLine().startsWith (why + sep)) << statusLine();
    EXPECT_EQ (main->getTopBar().readout().getPositionText(), "1.1.1");

    // Ends the explanation first, so the check after the pause proves that pausing posts no new
    // one.
    main->postStatus ({}, -1);
    EXPECT_TRUE (perform (commands::playPause)); // pausing has nothing to explain
    EXPECT_FALSE (statusLine().contains (why));
}

TEST_F (MainTimer, TheStatusLineFollowsArmingMessagesWarningsAndDocking)
{
    // set brings main into a state, and starts is the text the next status line must open with.
    struct Case
    {
        const char* name;
        std::function<void()> set;
        juce::String starts;
    };
    // The mixer case has to stay last: the loop does not clear its message, and the colour check
    // after the loop relies on that leftover.
    const Case cases[] = {
        { "audio armed", [this] { MainComponentTestAccess::setRecordArmed (*main, true, RecordMode::AUDIO); },
          "AUDIO ARMED" + sep },
        { "auto armed", [this] { MainComponentTestAccess::setRecordArmed (*main, true, RecordMode::AUTO); },
          "AUTO ARMED" + sep },
        { "auto read while playing",
          [this]
          {
              // Armed for AUTO alone gives AUTO ARMED, as in the case before; with the transport
              // running the same arming reads AUTO READ.
              MainComponentTestAccess::setRecordArmed (*main, true, RecordMode::AUTO);
              main->getEngine().playing.store (true);
          },
          "AUTO READ" + sep },
        { "saving a take", [this] { MainComponentTestAccess::setTakeState (*main, 3); },
          "SAVING TAKE" + sep },
        { "a live message replaces typing", [this] { main->postStatus ("Snap 1/8", 2400); },
          "Snap 1/8" + sep },
        { "the mixer warning first",
          [this]
          {
              MainComponentTestAccess::setMixerOfflineMessage (*main, "Mixer offline: cycle");
              MainComponentTestAccess::setRecordArmed (*main, true, RecordMode::AUDIO);
          },
          "Mixer offline: cycle" + sep + "AUDIO ARMED" + sep },
    };
    for (const auto& c : cases)
    {
        c.set();
        EXPECT_TRUE (statusLine().startsWith (c.starts)) << c.name << ": " << statusLine();
        // Takes back arming, take state and playback, so that the next case starts from a stopped
        // and disarmed main.
        MainComponentTestAccess::setRecordArmed (*main, false, RecordMode::SCORE);
        MainComponentTestAccess::setTakeState (*main, 0);
        main->getEngine().playing.store (false);
    }
    EXPECT_EQ (main->getStatusLabel().findColour (juce::Label::textColourId), palette::danger);
    MainComponentTestAccess::setMixerOfflineMessage (*main, {});
    // Called for its side effect: the label gets its new colour in a timer pass.
    statusLine();
    EXPECT_EQ (main->getStatusLabel().findColour (juce::Label::textColourId), palette::faint);

    main->setDockedView (std::nullopt);
    EXPECT_TRUE (statusLine().endsWith ("All views floating"));
}

TEST_F (MainTimer, TypingShowsUntilALiveMessageAndReturnsWhenItExpires)
{
    // The hint shows the channel's name, so the id "ch-bass" has to come out as "Bass". The bytes
    // E2 86 92 in the expected text are the arrow U+2192.
    main->getPatternsView()->selectedChannelId = "ch-bass";
    const auto typing = juce::String::fromUTF8 ("Typing \xe2\x86\x92 Bass ");
    EXPECT_TRUE (statusLine().startsWith (typing));

    main->postStatus ("Follow playhead enabled.", 2400);
    EXPECT_TRUE (statusLine().startsWith ("Follow playhead enabled." + sep));
    EXPECT_FALSE (statusLine().contains ("Typing"));
    // A duration of -1 is already over at the next timer pass. The post also replaces the message
    // above, so the test need not wait for that one to run out.
    main->postStatus ("Snap 1/4", -1);
    EXPECT_TRUE (statusLine().startsWith (typing));
}

TEST_F (MainTimer, RecordModeFollowSoloAndSnapSayWhatTheyDid)
{
    MainComponentTestAccess::setRecordArmed (*main, true, RecordMode::SCORE);
    // Refused while armed: the mode stays SCORE, a message gives the reason, and the chip for the
    // other mode is disabled.
    main->setRecordMode (RecordMode::AUDIO);
    EXPECT_EQ (main->getRecordMode(), RecordMode::SCORE);
    EXPECT_EQ (main->getStatusMessage(), "Disarm recording before changing SCORE / AUDIO / AUTO mode.");
    EXPECT_FALSE (main->getTopBar().recordChip (RecordMode::AUDIO).isChipEnabled());
    MainComponentTestAccess::setRecordArmed (*main, false, RecordMode::SCORE);

    // The list starts away from SCORE and ends on it, so each step is a real change of mode.
    const std::pair<RecordMode, const char*> announcements[] = {
        { RecordMode::AUDIO, "AUDIO selected: Record asks for a destination track." },
        { RecordMode::AUTO, "AUTO selected: unarmed controls are in Read." },
        { RecordMode::SCORE, "SCORE selected: record captures notes." },
    };
    for (const auto& [mode, text] : announcements)
    {
        main->setRecordMode (mode);
        EXPECT_EQ (main->getRecordMode(), mode);
        EXPECT_EQ (main->getStatusMessage(), text);
    }

    main->toggleFollowPlayhead();
    EXPECT_FALSE (main->isFollowingPlayhead());
    EXPECT_EQ (main->getStatusMessage(), "Follow playhead disabled.");
    main->toggleFollowPlayhead();
    EXPECT_EQ (main->getStatusMessage(), "Follow playhead enabled.");

    ASSERT_GE (strips.size(), 2);
    // Plain toggles add up to two soloed strips. An exclusive toggle then leaves strips[1] alone,
    // a second one on the sole soloed strip clears the set, and an empty id leaves it clear.
    main->toggleSolo (strips[0], false);
    main->toggleSolo (strips[1], false);
    EXPECT_EQ (main->getStatusMessage(), "2 solo active.");
    main->toggleSolo (strips[1], true);
    EXPECT_EQ (main->getSoloedStripIds(), juce::StringArray (strips[1]));
    main->toggleSolo (strips[1], true);
    EXPECT_EQ (main->getStatusMessage(), "Solo cleared.");
    main->toggleSolo ({}, false);
    EXPECT_EQ (main->getStatusMessage(), "Solo cleared.");

    main->setSnapDivision (SnapDivision::Eighth);
    EXPECT_EQ (main->getStatusMessage(), "Snap 1/8");
    EXPECT_EQ (main->getTopBar().getSnapDivision(), SnapDivision::Eighth);
    // 5000 * 48000 / 1920 is sample 125000, which stands for tick 5000. An eighth is 480 ticks, so
    // the playhead snaps to 10 * 480 = 4800.
    main->getEngine().playheadSample.store (5000 * 48000 / 1920);
    EXPECT_EQ (main->snappedPlayheadTicks(), 4800);
}

TEST_F (MainTimer, TheLoopRangeIsThePatternInPatAndTheEnabledRegionInSong)
{
    EXPECT_FALSE (main->currentLoopRange().has_value());
    // Tick 5000 lies in the second bar, as a bar has 3840 ticks here. With no region stored,
    // switching the loop on takes that bar, 3840 to 7680.
    main->getEngine().playheadSample.store (5000 * 48000 / 1920);
    main->toggleLoop();
    EXPECT_EQ (main->currentLoopRange(),
               std::make_optional (std::make_pair (juce::int64 (3840), juce::int64 (7680))));
    main->toggleLoop();
    EXPECT_FALSE (main->currentLoopRange().has_value());

    ASSERT_TRUE (main->getPatternsView()->selectPattern ("pat-1"));
    ASSERT_TRUE (main->setPlaybackMode (PlaybackMode::PAT));
    // In PAT the range runs from 0 to the pattern's own length although the loop was switched off
    // above. The length is read from the tree, so the test holds for whatever length the default
    // pattern has.
    const auto length = (juce::int64) tree().getChildWithName (ids::PATTERNS).getChild (0)[ids::length];
    EXPECT_EQ (main->currentLoopRange(), std::make_optional (std::make_pair (juce::int64 (0), length)));
    EXPECT_EQ (main->playheadTicks(), 0);
}

TEST_F (MainTimer, AProjectSavedInPatReopensInPatOrFallsBackToSong)
{
    ASSERT_TRUE (main->getPatternsView()->selectPattern ("pat-1"));
    ASSERT_TRUE (main->setPlaybackMode (PlaybackMode::PAT));
    // Clears the message, so the empty text checked below shows that reopening in PAT posted
    // nothing.
    main->postStatus ({}, -1);
    reopen (tree());
    EXPECT_EQ (main->getPlaybackMode(), PlaybackMode::PAT);
    EXPECT_TRUE (main->getStatusMessage().isEmpty());

    // The same project without patterns.
    auto copy = tree().createCopy();
    // Works on a deep copy, so the open document keeps its patterns until the copy is loaded in
    // its place.
    copy.getChildWithName (ids::PATTERNS).removeAllChildren (nullptr);
    reopen (copy);
    EXPECT_EQ (main->getPlaybackMode(), PlaybackMode::SONG);
    EXPECT_EQ (main->getStatusMessage(), "PAT mode ended because the project has no patterns.");
}

TEST_F (MainTimer, ANewDocumentResetsTheTransportAndEditsKeepItInStep)
{
    main->toggleSolo (strips[0], false);
    main->toggleSolo (strips[1], false);
    main->getEngine().playing.store (true);
    main->getEngine().playheadSample.store (48000);

    // A change of time signature must reach the engine without stopping playback.
    doc().setTimeSignature (7, 8);
    deliverChanges();
    // Both numbers share one atomic: the upper 16 bits hold the numerator and the lower ones the
    // denominator, so 7/8 is 7 * 65536 + 8 = 458760.
    EXPECT_EQ (main->getEngine().timeSignature.load(), 8u | 7u << 16);
    EXPECT_TRUE (main->getEngine().playing.load());

    auto mixer = tree().getChildWithName (ids::MIXER);
    // Removing a soloed strip must drop its id from the solo set and leave the other one soloed.
    mixer.removeChild (mixer.getChildWithProperty (ids::id, strips[0]), doc().undo());
    deliverChanges();
    EXPECT_EQ (main->getSoloedStripIds(), juce::StringArray (strips[1]));

    main->toggleLoop();
    ASSERT_TRUE (main->isLoopEnabled());
    // Loading a document, even the same project, resets solo, playback, playhead and loop, which
    // were all set above so that the reset shows.
    reopen (tree());
    EXPECT_TRUE (main->getSoloedStripIds().isEmpty());
    EXPECT_FALSE (main->getEngine().playing.load());
    EXPECT_EQ (main->getEngine().playheadSample.load(), 0);
    EXPECT_FALSE (main->isLoopEnabled());
    EXPECT_FALSE (main->loopRegion().has_value());
}

TEST_F (MainTimer, WithTheDrawingShellTheHeaderAndStripCarryTheReadoutsAndTheLiveMessage)
{
    auto header = std::make_unique<AppHeader> (shellSceneOf ("scenes", 1), juce::File(), "app.header");
    // The strips move into main below. These raw pointers are for looking only and hold as long as
    // main keeps the strips.
    auto* headerStrip = header.get();
    auto status = std::make_unique<AppStatus> (shellSceneOf ("statusScenes", 1), juce::File());
    auto* statusStrip = status.get();
    MainComponentTestAccess::setShellStrips (*main, std::move (header), std::move (status));
    // Reads one text of a node in the header scene; a node that is not found gives an empty
    // string.
    const auto nodeText = [headerStrip] (int index, int number)
    {
        auto* node = headerStrip->findNode (index);
        return node != nullptr ? node->node["texts"][number]["text"].toString() : juce::String();
    };

    // Marks the project as changed, which the status strip must show as "Unsaved" after the pass.
    controller().markChanged();
    main->timerCallback();
    EXPECT_EQ (nodeText (26, 0), "1.1.1");
    EXPECT_EQ (nodeText (53, 0), "Audio off");
    // An empty string could also mean a missing node; the check before it shows that node 53 is
    // there.
    EXPECT_EQ (nodeText (53, 1), "");
    EXPECT_EQ (statusStrip->nodeText (1), "Project: " + controller().getProjectTitle());
    EXPECT_EQ (statusStrip->nodeText (8), "Unsaved");
    EXPECT_EQ (statusStrip->nodeText (2), "No audio output") << "the fixture opens no device";

    // With no pattern selected, the switch to PAT is refused, and the reason takes the project
    // title's slot.
    main->getPatternsView()->selectedPatternId = {};
    main->setPlaybackMode (PlaybackMode::PAT);
    main->timerCallback();
    EXPECT_EQ (statusStrip->nodeText (1), "Select a pattern before enabling PAT mode.");
    // Posting the text with -1 ends it, and the slot goes back to the project title.
    main->postStatus ("Select a pattern before enabling PAT mode.", -1);
    main->timerCallback();
    EXPECT_EQ (statusStrip->nodeText (1), "Project: " + controller().getProjectTitle());
}

TEST_F (MainTimer, UndoingThePianoRollsPatternClosesItAndASourceClipIsForgottenWithItsClip)
{
    auto& undo = doc().getUndoManager();
    undo.beginNewTransaction ("Add pattern");
    auto pattern = doc().addPattern ("p-new", "New", 3840, {});
    doc().findOrAddPart (pattern, "ch-bass");
    juce::ValueTree track (ids::ARRTRACK);
    // The track is added without an undo manager, so undoing the steps below does not take it
    // away.
    tree().getOrCreateChildWithName (ids::ARRANGEMENT, nullptr).appendChild (track, nullptr);
    auto clip = doc().addPatternClip (track, "p-new", 0, 3840, true);
    deliverChanges();
    main->getPatternsView()->refreshFromProject();

    // This is the view that must be docked again once the piano roll closes.
    main->setDockedView (View::Patterns);
    main->openPianoRoll ("p-new", "ch-bass", clip);
    ASSERT_EQ (main->getDockedView(), View::PianoRoll);
    EXPECT_EQ (main->pianoRollSourceClip(), clip);

    // Losing the clip clears the source clip but keeps the piano roll open, because the pattern
    // and channel it edits still exist.
    track.removeChild (clip, doc().undo());
    deliverChanges();
    EXPECT_FALSE (main->pianoRollSourceClip().isValid());
    EXPECT_FALSE (main->getPianoRollClip().isValid());
    EXPECT_EQ (main->getDockedView(), View::PianoRoll);

    // The two steps go back past the adding of the pattern, so the piano roll has lost its target
    // and must close with a message.
    undo.undo();
    undo.undo();
    deliverChanges();
    EXPECT_FALSE (main->getPianoRollView()->hasValidTarget());
    EXPECT_EQ (main->getStatusMessage(), "Piano roll closed because its pattern or instrument changed.");
    EXPECT_EQ (main->getDockedView(), View::Patterns);
}

TEST_F (MainTimer, TheMidiLightStaysLitFor150MillisecondsAfterTheLastEvent)
{
    auto& light = main->getTopBar().midiIndicator();
    MainComponentTestAccess::setMidiInputs (*main, { "Keys" });
    // A first pass with no new events sets the starting point: an input alone does not light the
    // indicator.
    main->timerCallback();
    EXPECT_FALSE (light.isActive());
    // Stands in for an incoming event, as the light follows changes of this counter.
    main->getEngine().midiInput.messageCount.fetch_add (1);
    main->timerCallback();
    EXPECT_TRUE (light.isActive());
    main->timerCallback();
    EXPECT_TRUE (light.isActive()) << "no new event, still lit";
    // 200 ms exceeds the 150 ms hold. The sleep blocks this thread, so the light goes out in the
    // explicit pass that follows.
    juce::Thread::sleep (200);
    main->timerCallback();
    EXPECT_FALSE (light.isActive());
}

TEST (StatusStrip, ShowsALiveMessageInTheProjectSlotInEachTheme)
{
    const auto folder = juce::File (CORVANE_SHELL_ARTIFACTS).getChildFile ("status");
    folder.createDirectory();
    for (const auto theme : corvane::testing::allThemes)
    {
        AppStatus status (shellSceneOf ("statusScenes", theme), juce::File());
        status.setBounds (0, 0, 1446, 34);
        status.setEngineReadout (44100.0, 512, 12.6, false);
        status.setProjectReadout ("Demo Beat", {});
        // Both pictures come from one strip with the same size and engine readout, so the message
        // is the one thing that differs between them.
        const auto plain = corvane::testing::paintInTheme (status, theme);
        status.setProjectReadout ("Demo Beat", "Select a pattern before enabling PAT mode.");
        const auto withMessage = corvane::testing::paintInTheme (status, theme);
        // Written before the comparison, so the picture is there to look at when the check fails.
        corvane::testing::writePng (withMessage,
                                    folder.getChildFile ("status-message-" + juce::String (theme) + ".png"));

        // The project slot sits at the strip's left; its pixels change with the message.
        int changed = 0;
        // Counts differing pixels in the leftmost 330 by 34 area, 11220 in all; more than 50 must
        // differ, which leaves out a few stray ones.
        for (int y = 0; y < 34; ++y)
            for (int x = 0; x < 330; ++x)
                changed += plain.getPixelAt (x, y) != withMessage.getPixelAt (x, y) ? 1 : 0;
        EXPECT_GT (changed, 50) << "theme " << theme;
    }
}
} // namespace
} // namespace mirelo::testing
