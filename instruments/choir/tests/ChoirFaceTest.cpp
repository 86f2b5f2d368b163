/*
 * Drives the choir face with clicks, drags, menu answers and wheel moves and checks what reaches
 * the parameters, the loaded pack and the preset library; it also changes the processor and checks
 * that the face follows. Pack loads finish later than the call that asks for them, so tests wait
 * for the loaded pack's id and then call settle, which ticks the face. Changes that arrive through
 * timers or messages are awaited by running the message loop. The last test plays audio on a
 * second thread while editors open and close.
 */
#include "instruments/choir/tests/ChoirFaceFixtures.h"
#include "platform/TextInputWindowMark.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace corvane::choir
{
namespace
{
using fixtures::FaceRig;
namespace testing = corvane::testing;

// Gives one flag for each source of the loaded pack, in pack order. The switch is a float
// parameter, and a value over 0.5 counts as on.
std::vector<bool> enabledSwitches (FaceRig& rig)
{
    std::vector<bool> on;
    for (std::size_t s = 0; s < rig.sourceNames().size(); ++s)
        on.push_back (rig.plain (melodic::sourceEnabledId (s)) > 0.5f);
    return on;
}

TEST (ChoirFace, CardsSoloARegisterOrTheWholeChoir)
{
    // Sources: Soprano-1, Soprano-2, Alto, Tenor, Bass, Breath (no register).
    struct Case
    {
        int card;
        std::vector<bool> on;
    };
    // Card 0 is the whole choir and cards 1 to 4 are Soprano, Alto, Tenor and Bass, so card 1
    // keeps two sources and card 2 one. Breath belongs to no register and sounds only with card 0.
    // The cases share one rig, so each click also has to undo the solo before it.
    const Case cases[] = {
        { 2, { false, false, true, false, false, false } }, { 1, { true, true, false, false, false, false } },
        { 4, { false, false, false, false, true, false } }, { 0, { true, true, true, true, true, true } },
        { 3, { false, false, false, true, false, false } },
    };
    FaceRig rig;
    ASSERT_EQ (rig.sourceNames().size(), 6u);
    for (const auto& c : cases)
    {
        testing::click (rig.face().cards[(std::size_t) c.card],
                        rig.face().cards[(std::size_t) c.card].getLocalBounds().getCentre().toFloat());
        EXPECT_EQ (enabledSwitches (rig), c.on) << Editor::Face::cardNames[(std::size_t) c.card];
        EXPECT_TRUE (rig.face().isCardSelected (c.card));
        // Registers count from 0, one below their card: card 2, Alto, is register 1, and the whole
        // choir is -1.
        EXPECT_EQ (rig.face().soloedRegister, c.card - 1);
    }
}

TEST (ChoirFace, VowelCardsOfMissingPacksAreDisabledAndSaySo)
{
    FaceRig rig ({ "ah", "mm" });
    // Cards 5 to 8 are Ah, Oo, Mm and Pad. An empty tooltip stands for an installed pack, and the
    // loop expects just those cards to be enabled.
    const std::pair<int, const char*> cases[] = {
        { 5, "" }, { 6, "No Oo pack is installed" }, { 7, "" }, { 8, "No Pad pack is installed" }
    };
    for (const auto& [card, tooltip] : cases)
    {
        EXPECT_EQ (rig.face().cards[(std::size_t) card].isEnabled(), juce::String (tooltip).isEmpty())
            << card;
        EXPECT_EQ (rig.face().cards[(std::size_t) card].getTooltip(), tooltip);
    }
    // A missing pack loads nothing; an installed one is asked for and selected.
    rig.face().selectCard (6);
    // The card was selected by a direct call, because a disabled card takes no click; the face
    // itself has to turn the request down.
    EXPECT_EQ (rig.choir->loadedPackId(), Processor::packPrefix + "ah");
    rig.face().selectCard (7);
    ASSERT_TRUE (
        fixtures::waitFor ([&] { return rig.choir->loadedPackId() == Processor::packPrefix + "mm"; }));
    // The pack's id can change before the face has looked at it, so the selection is read only
    // after this tick.
    rig.settle();
    EXPECT_EQ (rig.face().filterKind, 3);
    EXPECT_TRUE (rig.face().isCardSelected (7));
    EXPECT_FALSE (rig.face().isCardSelected (5));
}

// Lists the titles of the visible sidebar buttons in button order; hidden buttons are passed over,
// so a search that matches nothing gives an empty list.
juce::StringArray shownRows (Editor::Face& face)
{
    juce::StringArray rows;
    for (auto& button : face.sidebarButtons)
        if (button.isVisible())
            rows.add (button.getTitle());
    return rows;
}

TEST (ChoirFace, SidebarSearchKeepsMatchingRowsAndAtMostTwelve)
{
    struct Case
    {
        std::vector<const char*> packs;
        const char* text;
        juce::StringArray rows;
    };
    // The search ignores case and outer spaces and matches anywhere in a row's name: "o" finds
    // Alto and Tenor but not Bass. Six fixed rows and nine packs would come to 15 rows, so the
    // fourth case has to stop at the twelfth, Mm.
    const Case cases[] = {
        { { "ah", "eh", "ee", "oh", "oo", "mm" },
          "o",
          { "Full Choir", "Soprano", "Alto", "Tenor", "Oh", "Oo" } },
        { { "ah", "mm", "pad" },
          "",
          { "All Presets", "Full Choir", "Soprano", "Alto", "Tenor", "Bass", "Ah", "Mm", "Pad" } },
        { { "ah", "mm" }, "  BASS ", { "Bass" } },
        { { "ah", "eh", "ee", "oh", "oo", "mm", "pad", "zz", "zy" },
          "",
          { "All Presets", "Full Choir", "Soprano", "Alto", "Tenor", "Bass", "Ah", "Eh", "Ee", "Oh", "Oo",
            "Mm" } },
        { { "ah" }, "nothing like it", {} },
    };
    for (const auto& c : cases)
    {
        FaceRig rig (c.packs);
        // The field announces its change through the message loop.
        rig.face().search.setText (c.text, true);
        // The wait ends early on a match, and after two seconds without one it leaves the
        // expectation below to print the rows that differ.
        testing::runMessagesUntil ([&] { return shownRows (rig.face()) == c.rows; }, 2000);
        EXPECT_EQ (shownRows (rig.face()), c.rows) << "search \"" << c.text << "\"";
    }
}

TEST (ChoirFace, SidebarRowsSelectAndSoloAndBeyondTheRowsNothing)
{
    FaceRig rig ({ "ah", "mm" });
    auto& face = rig.face();
    // Entries follow the sidebar's order: 0 All Presets, 1 Full Choir, 2 to 5 the registers, then
    // the installed vowels. With "ah" and "mm" installed, Ah is 6 and Mm is 7.
    face.selectSidebarEntry (3); // Alto
    EXPECT_EQ (enabledSwitches (rig), (std::vector<bool> { false, false, true, false, false, false }));
    EXPECT_TRUE (face.isEntrySelected (face.entries[3]));
    EXPECT_FALSE (face.isEntrySelected (face.entries[0]));
    face.selectSidebarEntry (0);
    EXPECT_EQ (enabledSwitches (rig), (std::vector<bool> (6, true)));
    EXPECT_TRUE (face.isEntrySelected (face.entries[0]));
    // This index is one past the last entry, so the call has to change nothing and the filter
    // stays as entry 0 left it.
    face.selectSidebarEntry ((int) face.entries.size());
    EXPECT_EQ (face.filterKind, 0);
    face.selectSidebarEntry (7); // Mm
    ASSERT_TRUE (
        fixtures::waitFor ([&] { return rig.choir->loadedPackId() == Processor::packPrefix + "mm"; }));
    rig.settle();
    // The vowel index counts installed packs only: Ah is 0 and Mm is 1.
    EXPECT_EQ (face.currentVowel, 1);
    EXPECT_TRUE (face.isEntrySelected (face.entries[7]));
}

TEST (ChoirFace, ARegisterSliderSetsEachOfItsSourcesInAGestureOfItsOwn)
{
    // "Tenor 1" and "tenor 2" both belong to the Tenor register, whatever the number or the case,
    // and they are not neighbours. Gain parameters count from 1, so the two are source1gain and
    // source3gain.
    FaceRig rig ({ "ah" }, { "Tenor 1", "Soprano", "tenor 2", "Bass" });
    fixtures::Gestures gestures (*rig.choir);
    // Slider 2 is Tenor. The synchronous notification runs the slider's listeners before setValue
    // returns, so the gains can be read at once.
    rig.face().levelSliders[2].setValue (-7.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rig.plain ("source1gain"), -7.5f);
    EXPECT_FLOAT_EQ (rig.plain ("source3gain"), -7.5f);
    EXPECT_FLOAT_EQ (rig.plain ("source2gain"), 0.0f);
    EXPECT_EQ (gestures.of ("source1gain"), 1);
    EXPECT_EQ (gestures.of ("source3gain"), 1);
    // Two gestures in all, so no source of another register was touched.
    EXPECT_EQ (gestures.begun.size(), 2u);
}

TEST (ChoirFace, AutomatedGainsMoveTheSlidersWithoutWritingBack)
{
    FaceRig rig ({ "ah" }, { "Tenor 1", "Soprano", "Tenor 2", "Bass" });
    fixtures::Gestures gestures (*rig.choir);
    fixtures::set (*rig.choir, "source3gain", 4.0f);
    fixtures::set (*rig.choir, "source4gain", -20.0f);
    // The timer runs every 20 ms; one step is what the slider waits for.
    rig.face().tick();
    // Only the second of the two Tenor sources moved. The slider has to go to 4 while source1gain,
    // checked below, stays at 0: a slider that passed its new value on would have set both.
    EXPECT_NEAR (rig.face().levelSliders[2].getValue(), 4.0, 1e-4);
    EXPECT_NEAR (rig.face().levelSliders[3].getValue(), -20.0, 1e-4);
    EXPECT_FLOAT_EQ (rig.plain ("source1gain"), 0.0f);
    EXPECT_TRUE (gestures.begun.empty());
}

TEST (ChoirFace, ADraggedKnobIsOneGesture)
{
    FaceRig rig;
    fixtures::Gestures gestures (*rig.choir);
    auto& knob = rig.face().knobs[4]; // Hall
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    testing::mouseDown (knob, centre);
    // Ten steps of 4 px, 40 px upwards in all, lie between one press and one release, so they must
    // make a single gesture.
    for (int dy = 4; dy <= 40; dy += 4)
        testing::mouseDrag (knob, centre, centre.translated (0, (float) -dy));
    testing::mouseUp (knob, centre, centre.translated (0, -40));
    // The bound is loose because the exact value depends on how far the knob turns for each pixel.
    EXPECT_GT (rig.plain ("hall"), 5.0f);
    EXPECT_EQ (gestures.of ("hall"), 1);
    EXPECT_EQ (gestures.begun.size(), 1u);
}

TEST (ChoirFace, ArticulationButtonsSetTheChoiceAndShowIt)
{
    FaceRig rig;
    fixtures::Gestures gestures (*rig.choir);
    // Each click picks another choice than the click before it, and three clicks have to make
    // three gestures, counted after the loop.
    for (int j : { 3, 0, 4 })
    {
        auto& button = rig.face().articulationButtons[(std::size_t) j];
        testing::click (button, button.getLocalBounds().getCentre().toFloat());
        // The parameter is set by the click, and the tick lets the buttons take their states from
        // it.
        rig.face().tick();
        EXPECT_EQ (rig.choir->articulationIndex(), j);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (rig.face().articulationButtons[(std::size_t) k].getToggleState(), k == j);
    }
    EXPECT_EQ (gestures.of ("articulation"), 3);
}

TEST (ChoirFace, SpaceComboFollowsTheChoice)
{
    FaceRig rig;
    EXPECT_EQ (rig.face().spaceBox.getText(), "Grand Hall");
    // The item's index is also the parameter's plain value, so item 1 is expected as 1.0.
    rig.face().spaceBox.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_NEAR (rig.plain ("spacetype"), 1.0f, 1e-6);
    fixtures::set (*rig.choir, "spacetype", 2.0f);
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return rig.face().spaceBox.getText() == "Concert Hall"; }));
}

TEST (ChoirFace, MenuItemsAreEnabledByWhatTheyActOn)
{
    FaceRig rig ({ "ah" });
    auto& face = rig.face();
    auto& library = rig.choir->presetLibrary();
    // An index of -1 stands for no current preset, which leaves the favourite item nothing to act
    // on.
    library.current = -1;
    // Item 3 marks a favourite, 4 is Compare A, 7 undoes, 8 redoes and 10 unloads the pack. The
    // menu is a copy that does not follow later changes, so it is fetched again after each of
    // them.
    auto menu = face.presetMenu().menu;
    EXPECT_FALSE (fixtures::menuItem (menu, 3)->isEnabled);
    EXPECT_TRUE (fixtures::menuItem (menu, 10)->isEnabled);
    EXPECT_FALSE (fixtures::menuItem (menu, 7)->isEnabled);
    EXPECT_FALSE (fixtures::menuItem (menu, 8)->isEnabled);
    EXPECT_TRUE (fixtures::menuItem (menu, 4)->isTicked);

    ASSERT_TRUE (fixtures::loadPreset (*rig.choir, "Cathedral"));
    const int cathedral = library.current;
    // An existing mark is cleared first, so that answering 3 below has to set it.
    if (library.isFavourite (cathedral))
        library.toggleFavourite (cathedral);
    menu = face.presetMenu().menu;
    EXPECT_TRUE (fixtures::menuItem (menu, 3)->isEnabled);
    EXPECT_FALSE (fixtures::menuItem (menu, 3)->isTicked);
    face.presetMenu().answer (3);
    EXPECT_TRUE (library.isFavourite (cathedral));
    EXPECT_TRUE (fixtures::menuItem (face.presetMenu().menu, 3)->isTicked);

    // Unloaded, the pack items follow.
    face.presetMenu().answer (10);
    ASSERT_TRUE (fixtures::waitFor ([&] { return rig.choir->loadedPackId().isEmpty(); }));
    rig.settle();
    EXPECT_FALSE (fixtures::menuItem (face.presetMenu().menu, 10)->isEnabled);
}

TEST (ChoirFace, CompareUndoAndRedoActOnTheLibrary)
{
    FaceRig rig ({ "ah" });
    auto& face = rig.face();
    // This change comes after the face opened, so it belongs to slot A only, and slot B still
    // holds the opening values.
    fixtures::set (*rig.choir, "hall", 40.0f);
    face.presetMenu().answer (5); // Compare B: the values at the face's opening
    EXPECT_NEAR (rig.plain ("hall"), 0.0f, 1e-3);
    EXPECT_EQ (face.compare->activeSlot(), 1);
    // Going back to A has to bring 40 back, so leaving a slot must have kept its values.
    face.presetMenu().answer (4);
    EXPECT_NEAR (rig.plain ("hall"), 40.0f, 1e-3);

    fixtures::set (*rig.choir, "room", 30.0f);
    // The history records a change only as messages run; an undo asked for sooner would find no
    // step to take back.
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return face.history->canUndo(); }));
    face.presetMenu().answer (7);
    EXPECT_NEAR (rig.plain ("room"), 0.0f, 1e-3);
    EXPECT_TRUE (fixtures::menuItem (face.presetMenu().menu, 8)->isEnabled);
    face.presetMenu().answer (8);
    EXPECT_NEAR (rig.plain ("room"), 30.0f, 1e-3);
}

TEST (ChoirFace, AnswersAfterTheFaceClosedAreIgnored)
{
    auto rig = std::make_unique<FaceRig> (std::vector<const char*> { "ah" });
    // The callback is copied out so that it outlives the face, as happens when a menu is answered
    // after the editor has closed.
    auto answer = rig->face().presetMenu().answer;
    rig->editor.reset();
    // On a live face item 10 unloads the pack, so "ah" still being loaded shows that the answer
    // was dropped.
    answer (10);
    EXPECT_EQ (rig->choir->loadedPackId(), Processor::packPrefix + "ah");
}

// Answers with a folder given beforehand instead of opening a dialog; an empty File plays the part
// of a cancel.
struct AnsweringChooser : melodic::PackFolderChooser
{
    explicit AnsweringChooser (juce::File chosenFolder)
        : chosen (std::move (chosenFolder))
    {
    }
    void chooseFolder (const juce::String& title, const juce::File&,
                       std::function<void (const juce::File&)> done) override
    {
        // The title is stored before done is called, and done runs before chooseFolder returns.
        asked = title;
        done (chosen);
    }
    juce::File chosen;
    // Static because the chooser is handed over to the face, which leaves the test no object to
    // read the title from.
    static inline juce::String asked;
};

TEST (ChoirFace, OpenPackLoadsTheChosenFolderAndACancelNothing)
{
    FaceRig rig ({ "ah", "oo" });
    auto& face = rig.face();
    const auto oo = fixtures::rootOf (rig.root / "corvane.factory.choir.oo");
    // The cancel goes first, while "ah" is loaded, and must leave it so; its wait is met at once.
    // The second case then has to change the pack to "oo".
    for (const auto& [folder, expected] : { std::pair { juce::File(), "ah" }, std::pair { oo, "oo" } })
    {
        // The folder is captured as a copy under a new name, since C++17 does not let a lambda
        // capture a structured binding directly.
        face.makeChooser = [f = folder] { return std::make_unique<AnsweringChooser> (f); };
        face.presetMenu().answer (9);
        EXPECT_EQ (AnsweringChooser::asked, "Open instrument pack");
        ASSERT_TRUE (fixtures::waitFor ([&, e = juce::String (expected)]
                                        { return rig.choir->loadedPackId() == Processor::packPrefix + e; }));
        rig.settle();
    }
}

TEST (ChoirFace, PreviousAndNextStepThroughAllPresets)
{
    FaceRig rig ({ "ah" });
    auto& library = rig.choir->presetLibrary();
    ASSERT_TRUE (fixtures::loadPreset (*rig.choir, "Ah Women"));
    // Steps are checked relative to this preset, so its place in the library does not matter as
    // long as another one follows it.
    const int start = library.current;
    testing::click (rig.face().nextPreset, { 9, 11 });
    EXPECT_EQ (library.current, start + 1);
    EXPECT_EQ (rig.face().presetBox.getText(), library.currentName());
    testing::click (rig.face().previousPreset, { 9, 11 });
    EXPECT_EQ (library.current, start);
    EXPECT_EQ (rig.face().presetBox.getText(), "Ah Women");
}

TEST (ChoirFace, PitchWheelWritesTheBaseAndSpringsBack)
{
    FaceRig rig;
    auto& wheel = rig.face().pitchWheel;
    testing::mouseDown (wheel, { 9, 27 });
    testing::mouseDrag (wheel, { 9, 27 }, { 9, 0 });
    // The wheel is on the 14-bit scale, with its rest at 8192 and its top at 16383, so 12000 is a
    // little under half of the way up.
    EXPECT_GT (rig.choir->screenPitchWheel(), 12000);
    testing::mouseUp (wheel, { 9, 27 }, { 9, 0 });
    // The wheel returns to rest through the message loop and not inside the release, so the test
    // has to wait for it.
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return rig.choir->screenPitchWheel() == 8192; }));
}

TEST (ChoirFace, ModulationWheelFollowsControllerOneAndDrivesIt)
{
    FaceRig rig;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 0);
    // The controller is read by the processor in this block, and the tick then carries it to the
    // wheel on the face.
    rig.choir->processBlock (buffer, midi);
    rig.face().tick();
    EXPECT_EQ (rig.face().modWheel.getValue(), 90);
    testing::pressKey (rig.face().modWheel, juce::KeyPress (juce::KeyPress::upKey));
    // One press of the up key adds 3 to the 90 that came in by MIDI.
    EXPECT_EQ (rig.choir->modulationWheel(), 93);
}

TEST (ChoirFace, HeldKeysLightAndAPackChangeReleasesTheMouseNote)
{
    FaceRig rig;
    auto& face = rig.face();
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 0);
    rig.choir->processBlock (buffer, midi);
    face.tick();
    EXPECT_TRUE (face.keyboard.isKeyLit (62));
    EXPECT_FALSE (face.keyboard.isKeyLit (64));

    const auto keys = face.keyboard.keyLayout();
    ASSERT_FALSE (keys.empty());
    EXPECT_EQ (keys.front().note, 36);
    const auto white = std::find_if (keys.begin(), keys.end(), [] (auto& k) { return !k.black; });
    const auto black = std::find_if (keys.begin(), keys.end(), [] (auto& k) { return k.black; });
    // Integer division drops the fraction: a white key 100 high gives a black key of 88, not 88.5.
    EXPECT_EQ (black->height, 885 * white->height / 1000);
    testing::mouseDown (face.keyboard, white->bounds().getCentre().toFloat().translated (0, 20));
    EXPECT_EQ (face.keyboard.getHeldNote(), white->note);

    face.selectCard (7);
    ASSERT_TRUE (
        fixtures::waitFor ([&] { return rig.choir->loadedPackId() == Processor::packPrefix + "mm"; }));
    rig.settle();
    // A held note of -1 means that no key is held by the mouse.
    EXPECT_EQ (face.keyboard.getHeldNote(), -1);
    // Key 62 was lit by MIDI and no note-off was sent, so the pack change itself has to put it
    // out.
    EXPECT_FALSE (face.keyboard.isKeyLit (62));
}

/** Stands in for the editor's cached image: told of every area repainted anywhere in the
    editor, in the editor's coordinates, as it travels up to the window. Paints nothing. */
struct RepaintLog : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    // A request to repaint everything is logged as the full design area. Returning true, here and
    // in invalidate, lets the repaint go on to the window.
    bool invalidateAll() override
    {
        areas.push_back ({ 0, 0, Editor::designWidth, Editor::designHeight });
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}
    std::vector<juce::Rectangle<int>> areas;
};

TEST (ChoirFace, AnIdleFaceRepaintsNothingAndAChangeOnlyTheSections)
{
    FaceRig rig;
    auto& face = rig.face();
    // A component that is not visible passes no repaints on, and the log would stay empty whatever
    // the face did.
    rig.editor->setVisible (true);
    auto* log = new RepaintLog();
    // The editor takes ownership of the log, so the raw pointer is valid only while the editor
    // lives and keeps this image.
    rig.editor->setCachedComponentImage (log);
    log->areas.clear(); // installing it repaints once
    for (int i = 0; i < 5; ++i)
        face.tick();
    testing::runMessages (50);
    // The message reads the first area, but it is evaluated only when the expectation fails, and
    // then there is one.
    EXPECT_TRUE (log->areas.empty()) << log->areas.size() << " repaints, the first of "
                                     << log->areas.front().toString();

    std::vector<juce::Rectangle<int>> named;
    face.repainted = [&named] (juce::Rectangle<int> area) { named.push_back (area); };
    fixtures::set (*rig.choir, "delay", 20.0f);
    face.tick();
    // The knob follows on its attachment's own timer.
    EXPECT_TRUE (
        testing::runMessagesUntil ([&] { return std::abs (face.knobs[6].getValue() - 20.0) < 1e-3; }));
    // One changed parameter has to name one section, spanning 177 to 907 across and 376 to 552
    // down.
    EXPECT_EQ (named, (std::vector<juce::Rectangle<int>> { { 177, 376, 730, 176 } }));
    ASSERT_FALSE (log->areas.empty());
    // The knob's own repaints are logged as well, and they too must stay inside that section.
    for (const auto& area : log->areas)
        EXPECT_TRUE (juce::Rectangle<int> (177, 376, 730, 176).contains (area)) << area.toString();
}

TEST (ChoirFace, TheSearchFieldMarksItsWindowWhileFocused)
{
    FaceRig rig;
    // The mark is looked up on the native window, so the editor needs a window of its own.
    rig.editor->addToDesktop (0);
    rig.editor->setVisible (true);
    auto* peer = rig.editor->getPeer();
    ASSERT_NE (peer, nullptr);
    ASSERT_TRUE (testing::giveKeyboardFocus (rig.face().search));
    EXPECT_TRUE (
        testing::runMessagesUntil ([&] { return platform::hasTextInputMark (peer->getNativeHandle()); }));
    // Giving the focus to another control takes it from the search field, and the mark has to go
    // with it.
    EXPECT_TRUE (testing::giveKeyboardFocus (rig.face().modWheel));
    EXPECT_TRUE (
        testing::runMessagesUntil ([&] { return !platform::hasTextInputMark (peer->getNativeHandle()); }));
}

TEST (ChoirFace, ItsSizeStretchesTheFaceWithinTheLimits)
{
    FaceRig rig;
    // Each case holds the size asked for, then the size expected. The limits are about 0.75 and
    // exactly 2 times the design size, 700 by 525 and 1866 by 1400, and in between width and
    // height vary freely, as in 1400 by 700.
    const std::array<std::array<int, 4>, 4> cases { { { 933, 700, 933, 700 },
                                                      { 1400, 700, 1400, 700 },
                                                      { 500, 300, 700, 525 },
                                                      { 3000, 2000, 1866, 1400 } } };
    for (const auto& c : cases)
    {
        // This call applies the editor's size limits, which setSize would bypass.
        rig.editor->setBoundsConstrained ({ 0, 0, c[0], c[1] });
        EXPECT_EQ (rig.editor->getWidth(), c[2]);
        EXPECT_EQ (rig.editor->getHeight(), c[3]);
        // The face keeps its design coordinates and is stretched by its transform, so the design's
        // far corner has to land on the editor's.
        const auto corner = juce::Point<float> (933.0f, 700.0f).transformedBy (rig.face().getTransform());
        EXPECT_NEAR (corner.x, (float) c[2], 1e-3);
        EXPECT_NEAR (corner.y, (float) c[3], 1e-3);
    }
}
} // namespace
} // namespace corvane::choir

namespace corvane::choir
{
namespace
{
TEST (ChoirFace, OpensWorksAndClosesWhileAudioRuns)
{
    FaceRig rig;
    // The rig's own editor is closed so that the editor of each round is the only one open.
    rig.editor.reset();
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            for (int b = 0; running.load(); ++b)
            {
                juce::MidiBuffer midi;
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + b % 24, (juce::uint8) 90), 0);
                // The note let go is the one begun 12 blocks earlier: block 12 starts 60 and ends
                // 48, which block 0 started. About a dozen notes are therefore held at any time
                // once playing is under way.
                midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (b + 12) % 24), 128);
                rig.choir->processBlock (buffer, midi);
                blocks.fetch_add (1);
            }
        });
    for (int round = 0; round < 3; ++round)
    {
        const int before = blocks.load();
        std::unique_ptr<juce::AudioProcessorEditor> editor (rig.choir->createEditor());
        auto& face = dynamic_cast<Editor&> (*editor).getFace();
        face.selectCard (round + 1);
        testing::mouseDown (face.pitchWheel, { 9, 27 });
        // The wheel is not released, so each round closes its editor in the middle of a drag.
        testing::mouseDrag (face.pitchWheel, { 9, 27 }, { 9, 10 });
        face.levelSliders[0].setValue (-3.0 * round, juce::sendNotificationSync);
        EXPECT_TRUE (testing::runMessagesUntil (
            [&]
            {
                // The face keeps ticking until more than 20 further blocks have been played, so
                // both threads work on the processor at once.
                face.tick();
                return blocks.load() > before + 20;
            }));
    }
    // The flag has to be cleared before join, or the audio loop would never end. Checks made while
    // the thread runs are EXPECT and not ASSERT: returning early would destroy a joinable thread,
    // which terminates the program.
    running = false;
    audio.join();
    // Three rounds that each saw more than 20 new blocks make at least 63.
    EXPECT_GT (blocks.load(), 60);
}
} // namespace
} // namespace corvane::choir
