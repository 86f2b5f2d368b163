/*
 * Checks the shell drawn from bundled scenes: its header, status strip, browser and pattern rail.
 * Expected scenes are prepared with the same adjusting functions the shell uses, then compared
 * with what a started main component holds and, for the header, with painted pixels. Further tests
 * switch the theme on a running component, start it with the Mix view stored, and work the rail
 * through its callbacks. The theme or stored view must be set before the component is built, since
 * it picks its scenes and docked view while starting.
 */
#include "app/shell/main/tests/MainComponentFixture.h"
#include "app/shell/status/AppStatus.h"

#include "app/shell/drawingshell/SceneEdits.h"
#include "app/shell/library/SampleLibraryPanel.h"
#include "app/views/patterns/PatternsView.h"
#include "design/app/BrandImages.h"
#include "design/app/SceneValues.h"

#include <regex>

namespace mirelo::testing
{
namespace
{
// Parses the resource afresh on each call, so callers do not share one tree. A missing resource
// gives a void var.
juce::var embeddedScenes()
{
    int size = 0;
    const auto* data = findBundledResource ("appshellprofiler1_json", size);
    return data == nullptr ? juce::var() : juce::JSON::parse (juce::String::fromUTF8 (data, size));
}

/** The scenes the shell should be drawn from in a theme, adjusted as it adjusts them. */
struct ExpectedScenes
{
    juce::var header, status, browser;
    explicit ExpectedScenes (corvane::tokens::Theme theme)
    {
        const auto scenes = embeddedScenes();
        const int position = scenePositionForTheme (theme);
        // Copies of a juce::var share the object they refer to, and the widening calls change
        // theirs in place, so the header and status scenes get deep copies first.
        header = scene::deepCopy (scenes["scenes"][position]);
        status = scene::deepCopy (scenes["statusScenes"][position]);
        widenHeaderReadouts (header);
        widenStatusReadouts (status);
        browser = addWindsCategory (scenes["browserScenes"][position]);
    }
};

// Looks a node up by its "index" property, not by its place in the array. Element 0 of the bounds
// is x and element 2 the width; an unknown index gives -1.
double boundsOf (const juce::var& scene, int index, int element)
{
    for (const auto& node : *scene::array (scene, "nodes"))
        if (scene::integer (node, "index") == index)
            return scene::element (scene::array (node, "bounds"), element);
    return -1.0;
}

// Wants the whole text to match exactly. Nodes without a "texts" array are passed over.
bool listsText (const juce::var& scene, const juce::String& text)
{
    for (const auto& node : *scene::array (scene, "nodes"))
        if (const auto* texts = scene::array (node, "texts"))
            for (const auto& t : *texts)
                if (scene::text (t, "text") == text)
                    return true;
    return false;
}

/** The parts were drawn from the theme's scenes as the shell adjusts them. (The strips change
    their own texts and places while they run, so the adjusted figures are what is compared.) */
void expectBuiltFrom (MainComponent& main, const ExpectedScenes& expected)
{
    const auto& header = main.getShellHeader()->getScene();
    const auto& browser = main.getBrowser()->getHeader().getScene();
    auto* strip = dynamic_cast<AppStatus*> (main.getShellStatus());
    // A failed ASSERT leaves this helper only, and the calling test carries on after it.
    ASSERT_NE (strip, nullptr);
    const auto* status = &strip->getHeader();
    EXPECT_EQ (header["theme"], expected.header["theme"]);
    EXPECT_EQ (status->getScene()["theme"], expected.status["theme"]);
    EXPECT_EQ (browser["theme"], expected.browser["theme"]);
    // Compares widths, the figure that widening alters, for two header nodes. The status strip's
    // node 2 is held to a fixed 125 instead.
    for (int index : { 42, 53 })
        EXPECT_EQ (boundsOf (header, index, 2), boundsOf (expected.header, index, 2)) << index;
    EXPECT_EQ (boundsOf (status->getScene(), 2, 2), 125.0);
    EXPECT_TRUE (listsText (browser, "Winds"));
    EXPECT_EQ (browser["nodes"].size(), expected.browser["nodes"].size());
}

std::unique_ptr<MainComponent> startMain()
{
    return std::make_unique<MainComponent> (noPluginFolders(), std::make_unique<QueuedDialogs>());
}

/** The colours of the first gradient of a "backgroundImage". */
std::vector<juce::Colour> gradientColours (const juce::String& backgroundImage)
{
    std::vector<juce::Colour> colours;
    // Matches rgb(...) or rgba(...) up to the nearest closing bracket, so "linear-gradient(rgb(10,
    // 20, 30), rgb(40, 50, 60))" gives two colours, in the order written. The search runs over the
    // whole string.
    const std::regex colour ("rgba?\\([^)]*\\)");
    // Needs to be a named string: the regex iterators point into it for as long as the loop runs.
    const auto text = backgroundImage.toStdString();
    for (auto it = std::sregex_iterator (text.begin(), text.end(), colour); it != std::sregex_iterator();
         ++it)
        colours.push_back (AppHeader::parseColour (it->str()));
    return colours;
}

/** A column of the header no child node covers, or -1. */
int freeColumn (const juce::var& headerScene, int width)
{
    // Marks the columns under each child node, then returns the first unmarked one. The painted
    // pixel there shows the header's own background, with no button or text over it.
    std::vector<bool> covered ((size_t) width, false);
    const auto* origin = scene::array (headerScene, "headerBounds");
    for (const auto& node : *scene::array (headerScene, "nodes"))
    {
        // A negative parent marks a root node. Counting its bounds would cover the very background
        // being looked for.
        if (scene::integer (node, "parent") < 0)
            continue;
        const auto* bounds = scene::array (node, "bounds");
        const int x = (int) (scene::element (bounds, 0) - scene::element (origin, 0));
        // Widens each node by 3 pixels on both sides and clips the result to the header. A node at
        // x 10 with width 20 covers columns 7 to 32.
        for (int i = std::max (0, x - 3); i < std::min (width, x + (int) scene::element (bounds, 2) + 3); ++i)
            covered[(size_t) i] = true;
    }
    // Leaves out 4 pixels at either end, keeping the sample away from the header's edges.
    for (int x = 4; x < width - 4; ++x)
        if (!covered[(size_t) x])
            return x;
    return -1;
}

// Takes the two ends in either order and allows 3 steps of rounding beyond them. The sums are done
// as int, so a low end of 2 gives a limit of -1 and does not wrap round to 255.
bool between (juce::uint8 value, juce::uint8 a, juce::uint8 b)
{
    return std::min (a, b) - 3 <= value && value <= std::max (a, b) + 3;
}
} // namespace

TEST (DrawingShell, EachThemeBuildsFromItsOwnSceneElementAndPaintsItsHeaderColours)
{
    ignoreXErrors();
    const juce::File folder (CORVANE_SHELL_ARTIFACTS "/drawingshell");
    folder.createDirectory();
    std::vector<juce::Colour> headerTops;
    for (auto theme : corvane::testing::allThemes)
    {
        SCOPED_TRACE (theme);
        // Declared before main, so the component is built in this theme and is destroyed before
        // the scope ends.
        corvane::testing::ScopedTheme scoped (theme);
        auto main = startMain();
        const ExpectedScenes expected (theme);
        ASSERT_NE (main->getShellHeader(), nullptr);
        ASSERT_NE (main->getShellStatus(), nullptr);
        ASSERT_NE (main->getBrowser(), nullptr);
        expectBuiltFrom (*main, expected);
        EXPECT_EQ (main->getShellHeader()->getComponentID(), "app.header");
        EXPECT_EQ (main->getShellStatus()->getComponentID(), "app.status.host");
        EXPECT_FALSE (main->getTopBar().isVisible()) << "the shell replaces the plain frame";
        EXPECT_TRUE (main->getBrowser()->isVisible());
        ASSERT_NE (main->getPatternRail(), nullptr);
        EXPECT_TRUE (main->getPatternRail()->isVisible()) << "Patterns is docked";

        auto& header = *main->getShellHeader();
        const auto image = corvane::testing::paintInTheme (header, theme);
        corvane::testing::writePng (image, folder.getChildFile ("header-" + juce::String (theme) + ".png"));
        corvane::testing::writePng (corvane::testing::paintInTheme (*main, theme),
                                    folder.getChildFile ("main-" + juce::String (theme) + ".png"));
        const auto colours = gradientColours (scene::text (expected.header["nodes"][0], "backgroundImage"));
        ASSERT_EQ (colours.size(), 2u);
        const int x = freeColumn (expected.header, header.getWidth());
        ASSERT_GE (x, 0);
        // Halfway down, the background lies somewhere between the gradient's two colours, so each
        // channel is tested against that range and not against an exact value.
        const auto painted = image.getPixelAt (x, header.getHeight() / 2);
        EXPECT_TRUE (between (painted.getRed(), colours[0].getRed(), colours[1].getRed()) &&
                     between (painted.getGreen(), colours[0].getGreen(), colours[1].getGreen()) &&
                     between (painted.getBlue(), colours[0].getBlue(), colours[1].getBlue()))
            << painted.toDisplayString (true) << " at " << x;
        headerTops.push_back (colours[0]);
    }
    // Each theme added its first colour, as a failed ASSERT in the loop would have ended the test.
    // Neighbouring themes must differ, which rules out one scene serving them all.
    EXPECT_NE (headerTops[0], headerTops[1]);
    EXPECT_NE (headerTops[1], headerTops[2]);
}

TEST (DrawingShell, ASwitchToDorvikDarkRebuildsThePartsWithTheirCallbacksAndTheSamplesTab)
{
    ignoreXErrors();
    corvane::testing::ScopedTheme start (0);
    auto main = startMain();
    auto* oldHeader = main->getShellHeader();
    auto* oldBrowser = main->getBrowser();
    ASSERT_NE (oldHeader, nullptr);
    juce::StringArray actions, searches;
    // Set on the parts that are about to be replaced. Their firing later from the new parts shows
    // that the rebuild carried the callbacks over.
    oldHeader->onAction = [&] (const juce::String& label) { actions.add (label); };
    oldBrowser->onSearchChanged = [&] (const juce::String& text) { searches.add (text); };
    oldBrowser->getHeader().onAction ("Samples");
    ASSERT_EQ (main->getSampleLibrary().getParentComponent(), oldBrowser);

    corvane::tokens::setTheme (2);
    // Announces the theme just set; the parts are rebuilt within this call, as the checks straight
    // after it pump no messages. The old pointers are compared from here on but not followed,
    // since the rebuild replaces what they pointed to.
    main->sendLookAndFeelChange();
    const ExpectedScenes expected (2);
    auto* browser = main->getBrowser();
    ASSERT_NE (main->getShellHeader(), nullptr);
    EXPECT_NE (browser, oldBrowser);
    expectBuiltFrom (*main, expected);
    EXPECT_EQ (main->getSampleLibrary().getParentComponent(), browser) << "the Samples tab stays chosen";
    EXPECT_TRUE (main->getSampleLibrary().isVisible());

    main->getShellHeader()->onAction ("Settings");
    EXPECT_EQ (actions, juce::StringArray ("Settings"));
    browser->getSearchField().setText ("kick", juce::sendNotification);
    // The search callback comes some time after the text changes, so messages are run until it has
    // fired.
    runMessagesUntil ([&] { return !searches.isEmpty(); });
    EXPECT_EQ (searches, juce::StringArray ("kick"));

    browser->getHeader().onAction ("Sounds");
    EXPECT_NE (main->getSampleLibrary().getParentComponent(), browser);
    browser->onItemActivated ("pack-a");
    EXPECT_EQ (main->getStatusMessage(), "Drag it onto a track to load it.");
    browser->onFavouriteToggled ("pack-a");
    EXPECT_TRUE (browser->favourites.contains ("pack-a"));
    browser->onFavouriteToggled ("pack-a");
    EXPECT_FALSE (browser->favourites.contains ("pack-a"));

    // No theme change, no rebuild.
    main->sendLookAndFeelChange();
    EXPECT_EQ (main->getBrowser(), browser);
}

TEST (DrawingShell, WithTheMixViewDockedTheHeaderButtonsAreStyledForMix)
{
    writeIntSetting ("workspaceView", 2);
    auto main = startMain();
    // Put back as soon as main has read the value 2, ahead of the assertions, so that a failure
    // below cannot leave other tests starting in Mix.
    writeIntSetting ("workspaceView", 1);
    ASSERT_EQ (main->getDockedView(), View::Mix);
    ASSERT_NE (main->getShellHeader(), nullptr);
    int views = 0;
    for (const auto& node : main->getShellHeader()->getNodes())
        if (const auto view = scene::text (node->node, "view"); view.isNotEmpty())
        {
            ++views;
            EXPECT_EQ (node->getToggleState(), view == "mix") << view;
        }
    EXPECT_GT (views, 0);
    EXPECT_FALSE (main->getPatternRail()->isVisible()) << "the rail shows beside Arrange and Patterns only";
}

TEST (DrawingShell, TheRailSelectsAndOpensPatternsOfTheProjectOnly)
{
    auto main = startMain();
    auto* rail = main->getPatternRail();
    ASSERT_NE (rail, nullptr);
    const auto patterns = main->getController().getDocument().getTree().getChildWithName (ids::PATTERNS);
    ASSERT_GT (patterns.getNumChildren(), 0);
    const auto first = patterns.getChild (0)[ids::id].toString();

    // Docked away from Patterns, so that a switch can be seen: an unknown id and a mere selection
    // must both leave Arrange in place, and opening a real pattern must not.
    main->setDockedView (View::Arrange);
    rail->onPatternOpened ("no-such-pattern");
    EXPECT_EQ (main->getDockedView(), View::Arrange);
    rail->onPatternSelected (first);
    EXPECT_EQ (main->getPatternsView()->selectedPatternId, first);
    EXPECT_EQ (main->getDockedView(), View::Arrange) << "selecting does not switch views";
    rail->onPatternOpened (first);
    EXPECT_EQ (main->getDockedView(), View::Patterns);
}
} // namespace mirelo::testing
