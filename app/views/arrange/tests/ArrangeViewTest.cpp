/*
 * Tests the arrange view and its scroll bar drawing against expected pixels, ticks and selections.
 * Apart from the scroll look test, each test works on the view, controller and engine of the
 * shared fixture, writes the view's fields and callbacks directly and reads the result back from
 * the same fields. Edits reach the view mostly through refreshFromProject, view settings through
 * relayout, and input through a wheel helper or the scroll bar callback, so the order of edit,
 * refresh and check matters.
 */
#include "app/views/arrange/tests/ArrangeViewFixture.h"

#include "app/views/arrange/ArrangeNavigation.h"
#include "app/views/arrange/ArrangeToolbar.h"
#include "design/app/AppHeader.h"
#include "design/app/SceneValues.h"
#include "design/tokens/TokenLookup.h"

namespace mirelo::testing
{
namespace
{
using ArrangeViewModel = ArrangeViewFixture;

TEST_F (ArrangeViewModel, BuildsTheToolbarAndScrollBar)
{
    auto& toolbar = view.getToolbar();
    EXPECT_EQ (toolbar.getComponentID(), "app.arrange.toolbar");
    EXPECT_EQ (toolbar.getBounds(), juce::Rectangle<int> (0, 0, 1172, 42));
    EXPECT_EQ (view.getHorizontalScroll().getComponentID(), "app.arrange.horizontal-scroll");
    EXPECT_FALSE (view.getHorizontalScroll().autoHides());
    EXPECT_EQ (view.getHorizontalScroll().getBounds(), juce::Rectangle<int> (0, 526, 1172, 10));

    // The toolbar names every control the toolbar actions answer to.
    juce::StringArray names;
    for (const auto& node : toolbar.getNodes())
        names.add (node->text);
    for (const auto* name :
         { "Duplicate", "Audio tools", "Automation", "Arrangement options", "Pop out Timeline" })
        EXPECT_TRUE (names.contains (name)) << name;

    // Looks the chip up at each call, so the second check reads the text as it stands after the
    // relayout. A node without a texts array gives an empty string, which fails the comparison
    // instead of dereferencing null.
    const auto chipText = [&toolbar]
    {
        const auto* texts = scene::array (toolbar.findNode (arrangeSnapChipNode)->node, "texts");
        return texts != nullptr ? scene::text ((*texts)[0], "text") : juce::String();
    };
    // Built from code points, U+2003 being an em space and U+2304 a down arrowhead, so the
    // expected text needs no non-ASCII characters in the source.
    const auto em = juce::String::charToString ((juce::juce_wchar) 0x2003);
    const auto arrow = juce::String::charToString ((juce::juce_wchar) 0x2304);
    EXPECT_EQ (chipText(), "1/16" + em + arrow);
    view.snapDivision = [] { return SnapDivision::Bar; };
    view.relayout();
    EXPECT_EQ (chipText(), "Bar" + em + arrow);
}

TEST_F (ArrangeViewModel, ThemesPickTheirToolbarScene)
{
    const auto fill = [] (corvane::tokens::Theme theme)
    { return scene::text (arrangeToolbarScene (theme)["nodes"][0], "background"); };
    // Only neighbouring themes are compared: 0 against 1 and 1 against 2. Themes 0 and 2 could
    // share a background and the test would still pass.
    EXPECT_NE (fill (0), fill (1));
    EXPECT_NE (fill (1), fill (2));
    EXPECT_TRUE (arrangeToolbarScene (1)["nodes"].isArray());
}

TEST_F (ArrangeViewModel, AThemeChangeRebuildsTheToolbarWithItsAction)
{
    juce::StringArray pressed;
    // Set once, on the first toolbar, and not again after the rebuild, so the click at the end
    // arrives only if the view carries the handler over.
    view.getToolbar().onAction = [&pressed] (const juce::String& name) { pressed.add (name); };
    const auto* before = &view.getToolbar();
    view.sendLookAndFeelChange();
    EXPECT_EQ (&view.getToolbar(), before) << "same theme, same toolbar";

    corvane::testing::ScopedTheme scoped (0);
    view.sendLookAndFeelChange();
    // Fetched again because the theme change may have replaced the toolbar; references and
    // pointers taken earlier are not used past this point.
    auto& rebuilt = view.getToolbar();
    EXPECT_EQ (rebuilt.getScene()["nodes"][0]["background"],
               arrangeToolbarScene (0)["nodes"][0]["background"]);
    EXPECT_EQ (rebuilt.getParentComponent(), &view);
    EXPECT_EQ (rebuilt.getBounds(), juce::Rectangle<int> (0, 0, 1172, 42));
    for (const auto& node : rebuilt.getNodes())
        if (node->text == "Automation")
            node->triggerClick();
    // A JUCE triggerClick posts the click instead of running it at once, so the message queue has
    // to run before the list is read.
    corvane::testing::runMessages();
    EXPECT_EQ (pressed, juce::StringArray ("Automation"));
}

TEST_F (ArrangeViewModel, ANewDocumentResetsScrollAndSelection)
{
    auto track = addTrack ("Drums");
    doc().addPattern ("p1", "Beat", 3840, {});
    auto clip = addPatternClip (track, "p1", 0, 3840);
    // Selecting a clip also selects the track that holds it, as the next two checks show.
    view.selectItem (clip);
    EXPECT_EQ (view.selectedClip, clip);
    EXPECT_EQ (view.selectedTrack, track);

    view.scrollTick = 960;
    view.pixelsPerBeat = 20.0;
    // A refresh of the same document leaves the scroll position alone; only a changed document
    // generation, as after openNewProject below, resets it.
    view.refreshFromProject();
    EXPECT_EQ (view.scrollTick, 960);

    openNewProject();
    view.refreshFromProject();
    EXPECT_EQ (view.scrollTick, 0);
    EXPECT_EQ (view.scrollY, 0);
    // Zoom outlives the document: scroll and selection are reset, while the 20 pixels per beat set
    // above stay.
    EXPECT_EQ (view.pixelsPerBeat, 20.0);
    EXPECT_FALSE (view.selectedClip.isValid());
    EXPECT_FALSE (view.selectedTrack.isValid());
    EXPECT_EQ (view.documentGeneration, controller.getGeneration());

    // An item of another tree is not selected.
    juce::ValueTree stray (ids::ITEM);
    view.selectItem (stray);
    EXPECT_FALSE (view.selectedClip.isValid());
}

TEST_F (ArrangeViewModel, SelectionFollowsTheTracksThatRemain)
{
    auto first = addTrack ("One");
    auto second = addTrack ("Two");
    view.refreshFromProject();
    // With no track chosen by the test, the refresh settles on the first one.
    EXPECT_EQ (view.selectedTrack, first);

    view.selectedTrack = second;
    view.selectedLane = doc().addAutomationLane ("mixer/" + second[ids::mixer].toString() + "/gain", "Volume",
                                                 0.0, "Add automation lane");
    ASSERT_TRUE (view.selectedLane.isValid());
    // Out of range on purpose: the new lane has a single point, so 0 is its only valid index. The
    // refresh turns 3 into -1, no selection, and does not clamp it to 0.
    view.selectedPoint = 3;
    view.refreshFromProject();
    EXPECT_EQ (view.selectedTrack, second);
    EXPECT_EQ (view.selectedPoint, -1) << "the lane has one point";

    // Removes the selected track together with its mixer strip and that strip's lanes, so one
    // refresh has to repair both selections: the track falls back to the one that remains, the
    // lane becomes invalid.
    ASSERT_TRUE (doc().deleteArrangeTrack (second));
    view.refreshFromProject();
    EXPECT_EQ (view.selectedTrack, first);
    EXPECT_FALSE (view.selectedLane.isValid()) << "the strip's lanes went with it";
}

TEST_F (ArrangeViewModel, AnImportOfAnotherDocumentIsDropped)
{
    // A running import with a total of 3, tagged with the current document generation and job
    // number 7. As the generation matches, the first refresh keeps it.
    view.audioImport = { true, 1, 3, "kick.wav", controller.getGeneration(), 7 };
    view.refreshFromProject();
    EXPECT_TRUE (view.audioImport.running);

    openNewProject();
    view.refreshFromProject();
    EXPECT_FALSE (view.audioImport.running);
    EXPECT_EQ (view.audioImport.total, 0);
    EXPECT_TRUE (view.audioImport.currentFile.isEmpty());
    // The job number moves on from 7 to 8 and is not cleared with the other fields, so the dropped
    // import's number no longer matches the view's.
    EXPECT_EQ (view.audioImport.job, 8);
}

TEST_F (ArrangeViewModel, WheelAndScrollBarMoveTheTimeline)
{
    int scrolled = 0;
    view.userScrolled = [&scrolled] { ++scrolled; };
    // A wheel event without movement must not count as scrolling by the user.
    corvane::testing::wheel (view, { 600.0f, 200.0f }, 0.0f, 0.0f);
    EXPECT_EQ (scrolled, 0);

    view.pixelsPerBeat = arrangeMaxZoom;
    corvane::testing::wheel (view, { 600.0f, 60.0f }, 1.0f);
    // Already at the upper limit, so the zoom stays put, yet the gesture still reports a user
    // scroll.
    EXPECT_EQ (view.pixelsPerBeat, arrangeMaxZoom);
    EXPECT_EQ (scrolled, 1);

    // Ctrl over the headers anchors at the lane edge, so the left tick stays.
    view.scrollTick = 9600;
    view.pixelsPerBeat = 40.0;
    view.relayout();
    corvane::testing::wheel (view, { 60.0f, 200.0f }, -1.0f, 0.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (view.scrollTick, 9600);
    // One wheel step down multiplies the zoom by 0.89, here from 40 to 35.6 pixels per beat.
    EXPECT_NEAR (view.pixelsPerBeat, 40.0 * 0.89, 1e-9);

    view.scrollBarMoved (&view.getHorizontalScroll(), 1234.7);
    // The fractional bar position is cut, not rounded: 1234.7 becomes 1234. The count of 3 below
    // is made up of the zoom at its limit, the Ctrl zoom and this move.
    EXPECT_EQ (view.scrollTick, 1234);
    EXPECT_EQ (scrolled, 3);
}

TEST_F (ArrangeViewModel, FollowMovesByPagesWhilePlaying)
{
    // 1000 pixels at 125 pixels per beat and 960 ppq: a page of 7680 ticks.
    view.pixelsPerBeat = 125.0;
    view.relayout();
    // The engine keeps its playhead in samples, so tick 16000 goes through the tempo map at 48
    // kHz. It stays there for all three calls, which differ only in the playing flag and the
    // follow argument.
    engine.playheadSample = engine.tempoMap.ticksToSamples (16000, 48000.0);
    view.followPlayhead (true);
    EXPECT_EQ (view.scrollTick, 0) << "stopped";
    engine.playing = true;
    view.followPlayhead (false);
    EXPECT_EQ (view.scrollTick, 0) << "follow off";
    view.followPlayhead (true);
    // Tick 16000 lies in the third page, since 16000 / 7680 is 2 and a remainder; the view jumps
    // to that page's start, 2 * 7680 = 15360, and not to the playhead itself.
    EXPECT_EQ (view.scrollTick, 15360);
    engine.playing = false;
}
} // namespace
} // namespace mirelo::testing

namespace mirelo::testing
{
namespace
{
TEST_F (ArrangeViewModel, SnapStepsFollowTheDivisionAndTimeSignature)
{
    struct Case
    {
        SnapDivision division;
        int num, den;
        juce::int64 step;
    };
    // At 960 ticks per quarter note, a 3/4 bar is 3 * 960 = 2880 and a 6/8 bar is 6 * 480 = 2880
    // as well. Off gives a step of one tick, not zero.
    const Case cases[] = {
        { SnapDivision::Bar, 3, 4, 2880 },   { SnapDivision::Bar, 6, 8, 2880 },
        { SnapDivision::Bar, 4, 4, 3840 },   { SnapDivision::Sixteenth, 4, 4, 240 },
        { SnapDivision::Eighth, 4, 4, 480 }, { SnapDivision::Off, 4, 4, 1 },
    };
    for (const auto& c : cases)
    {
        doc().setTimeSignature (c.num, c.den);
        // Holds a reference to the current case, which stays valid because the array outlives the
        // loop; the callback is cleared after it.
        view.snapDivision = [&c] { return c.division; };
        EXPECT_EQ (view.snapStepTicks(), c.step)
            << snapDivisionName (c.division) << " in " << c.num << "/" << c.den;
    }
    view.snapDivision = nullptr;
    EXPECT_EQ (view.snapStepTicks(), 240) << "1/16 when the host gives none";
}

// Goes up the order of precedence one source at a time: stored gain, enabled lane at the playhead,
// slider gesture, live automation. The upper sources are then removed again to test a disabled
// lane.
TEST_F (ArrangeViewModel, DisplayedGainPrefersLiveValuesThenTheLaneAtThePlayhead)
{
    auto track = addTrack ("Bass");
    const auto stripId = track[ids::mixer].toString();
    auto strip = project().getChildWithName (ids::MIXER).getChildWithProperty (ids::id, stripId);
    strip.setProperty (ids::gain, -3.0, nullptr);
    view.refreshFromProject();
    const auto target = "mixer/" + stripId + "/gain";
    // Takes the first track anew at each call. The edits below are not followed by a refresh, so
    // the displayed gain has to keep up with them by itself.
    const auto gain = [this] { return view.displayedTrackGainDb (view.getTracks().front()); };
    EXPECT_EQ (gain(), -3.0) << "no lane: the stored gain";

    auto lane = doc().addAutomationLane (target, "Volume", -12.0, "Add automation lane");
    juce::ValueTree point (ids::POINT);
    point.setProperty (ids::tick, 3840, nullptr);
    point.setProperty (ids::value, -24.0, nullptr);
    lane.appendChild (point, nullptr);
    engine.playheadSample = engine.tempoMap.ticksToSamples (1920, 48000.0);
    // The lane starts at -12 dB and reaches -24 dB at tick 3840, so tick 1920 gives -12 - 12 *
    // 1920 / 3840 = -18.
    EXPECT_NEAR (gain(), -18.0, 1e-6) << "half-way between the lane's points";

    view.levelGesture = { true, target, -7.5 };
    EXPECT_EQ (gain(), -7.5) << "a slider gesture wins over the lane";
    // Answers for this one target and returns nullopt for others, so a lookup under a wrong path
    // would fall through to the gesture's -7.5.
    view.liveAutomationValue = [&target] (const juce::String& asked)
    { return asked == target ? std::optional<double> (2.0) : std::nullopt; };
    EXPECT_EQ (gain(), 2.0) << "live automation wins over everything";

    // Both stronger sources have to go first, or they would hide whether the disabled lane is
    // skipped.
    view.liveAutomationValue = nullptr;
    view.levelGesture = {};
    lane.setProperty (ids::enabled, false, nullptr);
    EXPECT_EQ (gain(), -3.0) << "a disabled lane is ignored";
}

TEST (ArrangeScrollLook, TrackAndThumbAreRoundedInTheThemeColours)
{
    for (const auto theme : corvane::testing::allThemes)
    {
        corvane::testing::ScopedTheme scoped (theme);
        ArrangeView::ScrollLook look;
        juce::ScrollBar bar (false);
        juce::Image image (juce::Image::ARGB, 200, 10, true);
        for (const bool down : { false, true })
        {
            // One image serves both passes, so without clearing, pixels of the first would blend
            // into the second and upset the alpha checks.
            image.clear (image.getBounds());
            juce::Graphics g (image);
            // A horizontal bar with its thumb from x 50 to 110: x 20 therefore samples the bare
            // track, x 80 the thumb, and x 50 the thumb's left end.
            look.drawScrollbar (g, bar, 0, 0, 200, 10, false, 50, 60, false, down);
            const auto edge = corvane::tokens::colour ("--edge", 0).withAlpha (0.6f);
            EXPECT_TRUE (corvane::testing::pixelMatches (image, 20, 5, edge, 3));
            EXPECT_TRUE (corvane::testing::pixelMatches (
                image, 80, 5, corvane::tokens::colour (down ? "--text" : "--muted", 0), 3));
            EXPECT_EQ (image.getPixelAt (80, 1).getAlpha(), 0) << "two pixels clear above";
            // The track alone has an alpha of at most 0.6 * 255 = 153, so a value below 200 shows
            // that the thumb does not fill its corner.
            EXPECT_LT (image.getPixelAt (50, 2).getAlpha(), 200) << "rounded ends";
        }
    }
}
} // namespace
} // namespace mirelo::testing
