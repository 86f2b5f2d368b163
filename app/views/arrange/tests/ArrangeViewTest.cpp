#include "app/views/arrange/tests/ArrangeViewFixture.h"

#include "app/views/arrange/ArrangeNavigation.h"
#include "app/views/arrange/ArrangeToolbar.h"
#include "design/app/AppHeader.h"
#include "design/app/SceneValues.h"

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

    const auto chipText = [&toolbar]
    {
        const auto* texts = scene::array (toolbar.findNode (arrangeSnapChipNode)->node, "texts");
        return texts != nullptr ? scene::text ((*texts)[0], "text") : juce::String();
    };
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
    EXPECT_NE (fill (0), fill (1));
    EXPECT_NE (fill (1), fill (2));
    EXPECT_TRUE (arrangeToolbarScene (1)["nodes"].isArray());
}

TEST_F (ArrangeViewModel, ANewDocumentResetsScrollAndSelection)
{
    auto track = addTrack ("Drums");
    doc().addPattern ("p1", "Beat", 3840, {});
    auto clip = addPatternClip (track, "p1", 0, 3840);
    view.selectItem (clip);
    EXPECT_EQ (view.selectedClip, clip);
    EXPECT_EQ (view.selectedTrack, track);

    view.scrollTick = 960;
    view.pixelsPerBeat = 20.0;
    view.refreshFromProject();
    EXPECT_EQ (view.scrollTick, 960);

    openNewProject();
    view.refreshFromProject();
    EXPECT_EQ (view.scrollTick, 0);
    EXPECT_EQ (view.scrollY, 0);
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
    EXPECT_EQ (view.selectedTrack, first);

    view.selectedTrack = second;
    view.selectedLane = doc().addAutomationLane ("mixer/" + second[ids::mixer].toString() + "/gain", "Volume",
                                                 0.0, "Add automation lane");
    ASSERT_TRUE (view.selectedLane.isValid());
    view.selectedPoint = 3;
    view.refreshFromProject();
    EXPECT_EQ (view.selectedTrack, second);
    EXPECT_EQ (view.selectedPoint, -1) << "the lane has one point";

    ASSERT_TRUE (doc().deleteArrangeTrack (second));
    view.refreshFromProject();
    EXPECT_EQ (view.selectedTrack, first);
    EXPECT_FALSE (view.selectedLane.isValid()) << "the strip's lanes went with it";
}

TEST_F (ArrangeViewModel, AnImportOfAnotherDocumentIsDropped)
{
    view.audioImport = { true, 1, 3, "kick.wav", controller.getGeneration(), 7 };
    view.refreshFromProject();
    EXPECT_TRUE (view.audioImport.running);

    openNewProject();
    view.refreshFromProject();
    EXPECT_FALSE (view.audioImport.running);
    EXPECT_EQ (view.audioImport.total, 0);
    EXPECT_TRUE (view.audioImport.currentFile.isEmpty());
    EXPECT_EQ (view.audioImport.job, 8);
}

TEST_F (ArrangeViewModel, WheelAndScrollBarMoveTheTimeline)
{
    int scrolled = 0;
    view.userScrolled = [&scrolled] { ++scrolled; };
    corvane::testing::wheel (view, { 600.0f, 200.0f }, 0.0f, 0.0f);
    EXPECT_EQ (scrolled, 0);

    view.pixelsPerBeat = arrangeMaxZoom;
    corvane::testing::wheel (view, { 600.0f, 60.0f }, 1.0f);
    EXPECT_EQ (view.pixelsPerBeat, arrangeMaxZoom);
    EXPECT_EQ (scrolled, 1);

    // Ctrl over the headers anchors at the lane edge, so the left tick stays.
    view.scrollTick = 9600;
    view.pixelsPerBeat = 40.0;
    view.relayout();
    corvane::testing::wheel (view, { 60.0f, 200.0f }, -1.0f, 0.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (view.scrollTick, 9600);
    EXPECT_NEAR (view.pixelsPerBeat, 40.0 * 0.89, 1e-9);

    view.scrollBarMoved (&view.getHorizontalScroll(), 1234.7);
    EXPECT_EQ (view.scrollTick, 1234);
    EXPECT_EQ (scrolled, 3);
}

TEST_F (ArrangeViewModel, FollowMovesByPagesWhilePlaying)
{
    // 1000 pixels at 125 pixels per beat and 960 ppq: a page of 7680 ticks.
    view.pixelsPerBeat = 125.0;
    view.relayout();
    engine.playheadSample = engine.tempoMap.ticksToSamples (16000, 48000.0);
    view.followPlayhead (true);
    EXPECT_EQ (view.scrollTick, 0) << "stopped";
    engine.playing = true;
    view.followPlayhead (false);
    EXPECT_EQ (view.scrollTick, 0) << "follow off";
    view.followPlayhead (true);
    EXPECT_EQ (view.scrollTick, 15360);
    engine.playing = false;
}
} // namespace
} // namespace mirelo::testing
