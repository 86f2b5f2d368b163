/*
 * Checks the strips that AppHeader builds from recorded scenes: the recorded data itself, the
 * layout made from it, refused input, clicks and the state setters. Tests on the main header share
 * a fixture, while those on other strips or hand-made scenes build their own. Nodes are looked up
 * by their recorded index or their text, and expectations read either the component or the node's
 * stored scene data, which the setters also write to. Positions in scene data are scene
 * coordinates, whereas component bounds are relative to the parent.
 */
#include "design/app/tests/HeaderTestSupport.h"

#include <stdexcept>

namespace mirelo
{
namespace
{
using testing::fixtureNode;
using testing::fixtureScene;
using testing::makeStrip;
using testing::sceneOf;

// Components keep their alpha in eight bits.
constexpr float alphaStep = 0.5f / 255.0f;

// Reads the left edge from the node's stored scene data and not from the component. An absent node
// gives -1, which fails the caller's comparison without a null access.
double sceneX (const AppHeader& strip, int index)
{
    const auto* node = strip.findNode (index);
    return node != nullptr ? scene::element (scene::array (node->node, "bounds"), 0) : -1.0;
}

// Gives the first node whose text matches exactly, or null. The strip keeps ownership, so the
// pointer is good only while the strip lives.
AppHeader::Node* nodeWithText (const AppHeader& strip, const juce::String& text)
{
    for (const auto& node : strip.getNodes())
        if (node->text == text)
            return node.get();
    return nullptr;
}

// Members are initialised before the constructor's body runs, so the strip is built first and
// theme 1 is set afterwards. The guard is declared ahead of the strip and therefore outlives it.
class Header : public ::testing::Test
{
protected:
    Header() { corvane::tokens::setTheme (1); }

    corvane::tokens::testing::ThemeGuard guard;
    std::unique_ptr<AppHeader> header = makeStrip (sceneOf ("scenes", 1), "app.header");
};

TEST (HeaderReference, HoldsThreeScenesOfEveryStrip)
{
    const auto& reference = testing::reference();
    for (const auto* list : { "scenes", "statusScenes", "browserScenes", "arrangeToolbarScenes" })
    {
        // An assertion and not an expectation, because the next line indexes into the list.
        ASSERT_EQ (reference[list].size(), 3) << list;
        EXPECT_TRUE (reference[list][0]["headerBounds"].isArray()) << list;
    }
    EXPECT_EQ (reference["scenes"][0]["nodes"].size(), 57);
    const juce::StringArray themes { "dark", "dorvik", "dorvik-dark" };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (reference["scenes"][i]["theme"].toString(), themes[i]);
    EXPECT_FALSE (reference["arrangeToolbarScenes"][0].hasProperty ("theme"));
}

// Searches by the index property, since a node's place in the array need not equal it. The result
// points into the scene's own array and holds only as long as that array does; it is null when no
// node has the index.
const juce::var* recordedNode (const juce::var& scene, int index)
{
    if (const auto* nodes = scene::array (scene, "nodes"))
        for (const auto& node : *nodes)
            if (scene::integer (node, "index") == index)
                return &node;
    return nullptr;
}

TEST (HeaderReference, NodesTheOtherReadersPlaceThingsOn)
{
    // A row with four negatives checks only that the node exists. The row for node 113 checks x 17
    // and y 721 and leaves its size open.
    struct Case
    {
        const char* list;
        int index;
        double x, y, width, height; // negative: not checked
    };
    const Case cases[] = {
        { "browserScenes", 83, 17, 572, -1, -1 },
        { "browserScenes", 113, 17, 721, -1, -1 },
        { "browserScenes", 142, -1, -1, -1, 86 },
        { "browserScenes", 112, -1, 700, -1, 16 },
        { "browserScenes", 8, 51, 116, 221, 23 },
        { "browserScenes", 82, -1, -1, -1, -1 },
        { "statusScenes", 1, -1, -1, -1, -1 },
        { "statusScenes", 2, -1, -1, -1, -1 },
        { "statusScenes", 5, -1, -1, -1, -1 },
        { "statusScenes", 8, -1, -1, -1, -1 },
        { "arrangeToolbarScenes", 21, -1, -1, -1, -1 },
        { "arrangeToolbarScenes", 20, 1379.15625, -1, -1, -1 },
    };
    // Each row is held against all three scenes, so these places must be the same in every
    // recorded theme.
    for (int position = 0; position < 3; ++position)
        for (const auto& c : cases)
        {
            const auto* node = recordedNode (testing::reference()[c.list][position], c.index);
            ASSERT_NE (node, nullptr) << c.list << " " << c.index;
            const auto* bounds = scene::array (*node, "bounds");
            const double expected[] = { c.x, c.y, c.width, c.height };
            for (int i = 0; i < 4; ++i)
                if (expected[i] >= 0)
                {
                    EXPECT_DOUBLE_EQ (scene::element (bounds, i), expected[i]) << c.list << " " << c.index;
                }
        }
    const auto browser = testing::reference()["browserScenes"][0];
    EXPECT_EQ (scene::text (*recordedNode (browser, 8), "tag"), "INPUT");
    EXPECT_TRUE (scene::text (*recordedNode (browser, 8), "placeholder").isNotEmpty());
    // The shell widens the audio group by 20; shifted, it must still end before "Studio".
    const auto* audio = scene::array (*recordedNode (testing::reference()["scenes"][0], 42), "bounds");
    // Here 35 is the shift and 20 the widening. The limit 1538 is the left edge that the shift
    // test expects of node 56, and the strict comparison demands a gap before it.
    EXPECT_LT (scene::element (audio, 0) + 35 + scene::element (audio, 2) + 20, 1538.0);
}

TEST_F (Header, ShiftsTheGroupsAndInjectsTheModeButtons)
{
    struct Case
    {
        int index;
        double x;
    };
    // These are left edges after the strip has moved its groups, in scene coordinates. The
    // comparison allows for almost no rounding, so the fractions of the recording have to survive
    // the shift.
    for (auto c : { Case { 21, 866.0 },
                    { 22, 867.0 },
                    { 42, 1399.203125 },
                    { 53, 1459.203125 },
                    { 56, 1538.0 },
                    { 17, 572.0 },
                    { 8, 316.328125 } })
        EXPECT_DOUBLE_EQ (sceneX (*header, c.index), c.x) << "node " << c.index;

    auto* pattern = nodeWithText (*header, "Pattern mode");
    auto* song = nodeWithText (*header, "Song mode");
    ASSERT_NE (pattern, nullptr);
    ASSERT_NE (song, nullptr);
    // The two buttons touch: 776 + 36 is 812, where Song mode begins.
    EXPECT_EQ (pattern->getBounds(), juce::Rectangle<int> (776, 13, 36, 33));
    EXPECT_EQ (song->getBounds(), juce::Rectangle<int> (812, 13, 44, 33));
    // The injected nodes answer to findNode like recorded ones; the click test reaches Pattern
    // mode through index 63.
    EXPECT_EQ (scene::integer (pattern->node, "index"), 63);
    EXPECT_EQ (scene::integer (song->node, "index"), 64);
    EXPECT_EQ (pattern->node["texts"][0]["text"].toString(), "PAT");
    // Being children of node 0, the buttons have bounds relative to that node.
    EXPECT_EQ (pattern->getParentComponent(), header->findNode (0));
    EXPECT_EQ (pattern->getTooltip(), "Pattern mode: Play loops the selected pattern (L switches)");
    EXPECT_EQ (song->getProperties()["kit.joined-position"].toString(),
               juce::String ((int) corvane::kit::JoinedPosition::last));

    // The text of a shifted node moves with it.
    const auto textX = [] (const juce::var& node)
    { return scene::element (scene::array (node["texts"][0], "bounds"), 0); };
    // Serves as the unshifted side of the comparison: the text of node 22 has to lie 90 to the
    // right of where it was recorded.
    const auto recorded = sceneOf ("scenes", 1)["nodes"];
    for (int i = 0; i < recorded.size(); ++i)
    {
        if (scene::integer (recorded[i], "index") == 22)
        {
            EXPECT_DOUBLE_EQ (textX (header->findNode (22)->node), textX (recorded[i]) + 90.0);
        }
    }
    EXPECT_EQ (header->findNode (17)->getComponentID(), "app.header.node.17");
}

// This strip shifts by 35 where the main header's text moved by 90, and it gains no nodes: its
// count stays that of the scene. The component IDs start with the name given to the strip.
TEST (HeaderStrips, ToolbarSnapGroupMovesByThirtyFiveWithoutModeButtons)
{
    corvane::tokens::testing::ThemeGuard guard;
    const auto toolbarScene = sceneOf ("arrangeToolbarScenes", 1);
    auto toolbar = makeStrip (toolbarScene, "app.arrange.toolbar");
    EXPECT_DOUBLE_EQ (sceneX (*toolbar, 20), 1379.15625 + 35.0);
    EXPECT_DOUBLE_EQ (sceneX (*toolbar, 22), 1478.0 + 35.0);
    EXPECT_EQ (toolbar->getNodes().size(), (std::size_t) toolbarScene["nodes"].size());
    EXPECT_EQ (nodeWithText (*toolbar, "Pattern mode"), nullptr);
    EXPECT_EQ (toolbar->findNode (21)->getComponentID(), "app.arrange.toolbar.node.21");
}

// Without its parent, node 1 is measured from the header's origin: 130.5 - 100 and 60.2 - 50 give
// 30.5 and 10.2. The box grows outwards to whole pixels, 30 to 41 and 10 to 21, hence 11 by 11.
TEST (HeaderStrips, ANodeWithAnAbsentParentIsPlacedFromTheHeaderBounds)
{
    auto strip = makeStrip (fixtureScene ({ fixtureNode (1, 99, "DIV", { 130.5, 60.2, 10, 10 }),
                                            fixtureNode (2, 1, "SPAN", { 133.7, 62.0, 4, 4 }) },
                                          { 100, 50, 200, 40 }),
                            "strip");
    EXPECT_EQ (strip->findNode (1)->getBounds(), juce::Rectangle<int> (30, 10, 11, 11));
    // Measured from the parent's unrounded origin: 133.7 - 130.5 is 3.2 and 62.0 - 60.2 is 1.8, so
    // the box covers 3 to 8 and 1 to 6. Taken from the parent's rounded top edge, y would come out
    // as 2.
    EXPECT_EQ (strip->findNode (2)->getBounds(), juce::Rectangle<int> (3, 1, 5, 5));
    EXPECT_EQ (strip->findNode (1)->getParentComponent(), strip.get());
}

// In the last case 2 hangs on 4, 4 on 3 and 3 on 2. That loop cannot be reached by walking down
// from root 0, so a check that only follows children from the root would not meet it.
TEST (HeaderStrips, EveryParentCycleIsRefused)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> indexAndParent;
    };
    const Case cases[] = {
        { "own parent", { { 0, -1 }, { 1, 1 } } },
        { "two nodes", { { 0, -1 }, { 1, 2 }, { 2, 1 } } },
        { "three nodes below a good root", { { 0, -1 }, { 1, 0 }, { 2, 4 }, { 3, 2 }, { 4, 3 } } },
    };
    for (const auto& c : cases)
    {
        juce::Array<juce::var> nodes;
        for (auto [index, parent] : c.indexAndParent)
            nodes.add (fixtureNode (index, parent, "DIV", { 0, 0, 10, 10 }));
        // Caught by hand because the message is checked as well as the type. The strip is
        // constructed directly, so what its constructor throws arrives here, and getting past it
        // counts as a failure.
        try
        {
            AppHeader strip (fixtureScene (nodes), {}, "strip");
            ADD_FAILURE() << c.name << ": built";
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_STREQ (e.what(), "Header node parent cycle") << c.name;
        }
    }
}

TEST (HeaderStrips, AnImageWithoutArtworkFailsTheStrip)
{
    const auto scene =
        fixtureScene ({ fixtureNode (0, -1, "IMG", { 0, 0, 10, 10 }, { { "image", "no-such-logo.svg" } }) });
    try
    {
        // The folder is a real one that is expected to hold no such file, so both the disk and the
        // embedded artwork have to come up empty before the strip fails.
        AppHeader strip (scene, juce::File::getSpecialLocation (juce::File::tempDirectory), "strip");
        ADD_FAILURE() << "built";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "Header brand artwork missing");
    }

    // The file beside the application comes before the embedded one.
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("header-art");
    // The folder stays in the temporary directory between runs; creating it again succeeds and the
    // file's text is replaced.
    ASSERT_TRUE (folder.createDirectory());
    // The file has the name of the embedded logo but is plain red, so a red pixel proves which of
    // the two was used.
    ASSERT_TRUE (folder.getChildFile ("corvane-logo-compact.svg")
                     .replaceWithText ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\">"
                                       "<rect width=\"4\" height=\"4\" fill=\"#ff0000\"/></svg>"));
    const auto logo = fixtureScene (
        { fixtureNode (0, -1, "IMG", { 0, 0, 8, 8 }, { { "image", "corvane-logo-compact.svg" } }) });
    // A name that climbs out of the folder is not read from disk.
    const auto inside = folder.getChildFile ("inside");
    ASSERT_TRUE (inside.createDirectory());
    // From the inner folder this name would lead to the red file just written. The exception
    // therefore shows that the path was refused, not that nothing was there.
    const auto climbing = fixtureScene (
        { fixtureNode (0, -1, "IMG", { 0, 0, 8, 8 }, { { "image", "../corvane-logo-compact.svg" } }) });
    EXPECT_THROW (AppHeader (climbing, inside, "strip"), std::runtime_error);

    auto fromFile = makeStrip (logo, "strip");
    AppHeader besideApp (logo, folder, "strip");
    // The strip needs a size before it can be painted; at 8 by 8 the pixel at 4, 4 lies well
    // inside the logo.
    besideApp.setSize (8, 8);
    const auto image = testing::paintComponent (besideApp);
    EXPECT_TRUE (testing::pixelIs (image, 4, 4, juce::Colours::red));
    EXPECT_NE (fromFile->findNode (0)->drawable, nullptr);
}

TEST_F (Header, ClicksReportTheNodeTexts)
{
    juce::StringArray reported;
    header->onAction = [&] (const juce::String& text) { reported.add (text); };
    struct Case
    {
        int index;
        const char* text;
    };
    const Case cases[] = { { 1, "Menu" },
                           { 7, "patterns" },
                           { 8, "arrange" },
                           { 9, "mix" },
                           { 17, "Play" },
                           { 22, "Tempo" },
                           { 28, "Pop out Transport readout" },
                           { 37, "Metronome" },
                           { 56, "Studio" },
                           { 63, "Pattern mode" } };
    // The list is emptied for each node and compared as a whole, so a second report from one click
    // fails just as a missing one does.
    for (const auto& c : cases)
    {
        reported.clear();
        header->findNode (c.index)->triggerClick();
        // A triggered click is posted as a message and not delivered at once, so the loop has to
        // run before the result is read.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (reported, juce::StringArray (c.text)) << "node " << c.index;
    }
    // Node 26 is a readout: it takes neither clicks nor keyboard focus.
    EXPECT_FALSE (header->findNode (26)->interactive);
    EXPECT_FALSE (header->findNode (26)->getWantsKeyboardFocus());
}

TEST_F (Header, TransportStateSetsPlayAndStopOnceAPerState)
{
    auto* play = header->findNode (17);
    auto* stop = header->findNode (19);
    // State 2 is paused, 1 playing and 0 stopped. Paused highlights Play through its glyph and
    // override but leaves the toggle off, which only playing turns on.
    header->setTransportState (2);
    EXPECT_TRUE (play->glyphActive);
    EXPECT_TRUE (play->overrideOn);
    EXPECT_FALSE (play->getToggleState());
    EXPECT_EQ (play->getTooltip(), "Paused");
    EXPECT_EQ (stop->getTooltip(), "Stop");
    EXPECT_FALSE (stop->overrideOn);

    // A marker for the next call: setting the same state again must leave the node untouched,
    // whereas a rewrite would bring back "Paused".
    play->setTooltip ("changed elsewhere");
    header->setTransportState (2);
    EXPECT_EQ (play->getTooltip(), "changed elsewhere");

    header->setTransportState (1);
    EXPECT_EQ (play->getTooltip(), "Playing");
    EXPECT_TRUE (play->getToggleState());
    EXPECT_FALSE (play->glyphActive);
    EXPECT_EQ (play->overrideFill, juce::Colour (23, 70, 83));
    header->setTransportState (0);
    EXPECT_EQ (play->getTooltip(), "Play");
    EXPECT_EQ (stop->getTooltip(), "Stopped");
    EXPECT_TRUE (stop->overrideOn);
    // 0.14 of 255 is 35.7, which rounds to 36.
    EXPECT_EQ (stop->overrideFill.getAlpha(), (juce::uint8) juce::roundToInt (0.14f * 255));
}

// Exactly one of the two buttons is on in each case. Keeping Pattern mode lit affects only its
// opacity: its toggle is still off while song mode is on.
TEST_F (Header, PlayModeDimsPatternInSongModeUnlessKeptLit)
{
    struct Case
    {
        bool song, keepLit;
        float patternAlpha;
        bool patternOn;
    };
    auto* pattern = nodeWithText (*header, "Pattern mode");
    auto* song = nodeWithText (*header, "Song mode");
    for (auto c :
         { Case { true, false, 0.38f, false }, { true, true, 1.0f, false }, { false, false, 1.0f, true } })
    {
        header->setPlayMode (c.song, c.keepLit);
        // The alpha 0.38 is stored as 97 of 255, about 0.3804, so the comparison allows half a
        // step of that scale.
        EXPECT_NEAR (pattern->getAlpha(), c.patternAlpha, alphaStep) << c.song << c.keepLit;
        EXPECT_FLOAT_EQ (song->getAlpha(), 1.0f);
        EXPECT_EQ (pattern->getToggleState(), c.patternOn);
        EXPECT_EQ (song->getToggleState(), !c.patternOn);
        // The button that is on also carries the highlight in its scene data, and that follows the
        // toggle, not the opacity.
        const auto& lit = c.patternOn ? pattern->node : song->node;
        EXPECT_EQ (lit["background"].toString(), "rgb(23, 70, 83)");
    }
}

TEST_F (Header, RecordMetronomeAndOpacitySetters)
{
    auto* record = header->findNode (20);
    header->setRecording (true);
    EXPECT_TRUE (record->overrideOn);
    EXPECT_EQ (record->getTooltip(), "Recording");
    EXPECT_EQ (record->overrideGlyph, juce::Colour (0xffed485b));
    header->setRecording (false);
    EXPECT_EQ (record->getTooltip(), "Record");

    auto* metronome = header->findNode (37);
    header->setMetronome (false);
    EXPECT_EQ (metronome->getTooltip(), "Metronome off");
    EXPECT_FALSE (metronome->overrideOn);
    header->setMetronome (true);
    EXPECT_EQ (metronome->getTooltip(), "Metronome on");
    EXPECT_EQ (metronome->overrideFill, juce::Colour (23, 70, 83));

    auto* fromSelection = header->findNode (18);
    header->setOpacityState ("Play from selection", false);
    EXPECT_NEAR (fromSelection->getAlpha(), 0.38f, alphaStep);
    EXPECT_FALSE (fromSelection->getWantsKeyboardFocus());
    // Both start as the opposite of what is expected, so the checks pass only if the call has
    // written them.
    bool takesClicks = true, childrenTake = false;
    fromSelection->getInterceptsMouseClicks (takesClicks, childrenTake);
    EXPECT_FALSE (takesClicks);
    // Turning a node off stops its own clicks but leaves its children able to take theirs.
    EXPECT_TRUE (childrenTake);
    header->setOpacityState ("Play from selection", true);
    EXPECT_FLOAT_EQ (fromSelection->getAlpha(), 1.0f);
}

// The arguments of setNodeText are the node's index, the position among its texts and the new
// text. A position past the end or an unknown node is ignored.
TEST_F (Header, TextSettersWriteTheNamedTexts)
{
    header->setLabelText ("Tempo", "128.5");
    header->setNodeText (26, 0, "12.3.2");
    header->setNodeText (53, 1, "32 bit");
    header->setNodeText (53, 2, "ignored");
    header->setNodeText (999, 0, "ignored");
    EXPECT_EQ (header->findNode (22)->node["texts"][0]["text"].toString(), "128.5");
    EXPECT_EQ (header->findNode (26)->node["texts"][0]["text"].toString(), "12.3.2");
    EXPECT_EQ (header->findNode (53)->node["texts"][1]["text"].toString(), "32 bit");
    // Still two texts: the write to position 2 was dropped and not appended.
    EXPECT_EQ (header->findNode (53)->node["texts"].size(), 2);

    header->setNodeVisible (56, false);
    EXPECT_FALSE (header->findNode (56)->isVisible());
}

// No setter is called here, so the visibility comes from building the strip alone.
TEST_F (Header, TransportIconsAreHiddenButMetronomesIsNot)
{
    EXPECT_FALSE (header->findNode (15)->isVisible());
    EXPECT_TRUE (header->findNode (38)->isVisible());
    EXPECT_TRUE (header->findNode (39)->isVisible());
}

TEST_F (Header, MeterBarsAlternateFromLeft)
{
    // The right level is above the range on purpose and must be stored as 1.0.
    header->setMeterLevels (0.75f, 1.5f);
    for (int i = 0; i < 9; ++i)
    {
        // Nodes 44 to 52 are the nine bars. Even offsets take the left level and odd ones the
        // right, so five bars show left and four show right.
        const auto* bar = header->findNode (44 + i);
        EXPECT_FLOAT_EQ ((float) bar->node["meterLevel"], i % 2 == 0 ? 0.75f : 1.0f) << "bar " << i;
        EXPECT_EQ (bar->getY(), 0);
        // Each bar fills the height of node 43 whatever its level; the level is kept in the node's
        // data and does not resize the component.
        EXPECT_EQ (bar->getHeight(), header->findNode (43)->getHeight());
    }
}

TEST (HeaderStrips, BrowserTabsAndNavItems)
{
    corvane::tokens::testing::ThemeGuard guard;
    corvane::tokens::setTheme (1);
    auto browser = makeStrip (sceneOf ("browserScenes", 1), "app.browser");
    auto* instruments = nodeWithText (*browser, "Instruments");
    auto* sounds = nodeWithText (*browser, "Sounds");
    ASSERT_NE (instruments, nullptr);
    browser->applySceneStyles ("Instruments");
    EXPECT_TRUE (instruments->getToggleState());
    EXPECT_FALSE (sounds->getToggleState());
    EXPECT_EQ (instruments->node["background"].toString(), "rgb(23, 70, 83)");

    // A nav-item row takes its label child's text.
    auto* brass = nodeWithText (*browser, "Brass");
    ASSERT_NE (brass, nullptr);
    // The search returns the first node with this text, and being interactive shows that it is the
    // row and not its label.
    EXPECT_TRUE (brass->interactive);
    browser->setSelectedNavItem ("Brass");
    EXPECT_TRUE (brass->navSelected);
    // Only one item is selected at a time: choosing Home has to clear Brass.
    browser->setSelectedNavItem ("Home");
    EXPECT_FALSE (brass->navSelected);
    EXPECT_TRUE (nodeWithText (*browser, "Home")->navSelected);

    browser->setOpacityState ("Filter", false);
    EXPECT_NEAR (nodeWithText (*browser, "Filter")->getAlpha(), 0.38f, alphaStep);
    for (int index : { 82, 83, 112, 113, 142, 143 })
        EXPECT_NE (browser->findNode (index), nullptr) << index;
}
} // namespace
} // namespace mirelo
