// The main window at its smallest, common and largest sizes in each theme and view: the browser
// tabs, search field, categories, lists and pack card, the arrange toolbar's controls, the lower
// lanes, the pattern rail's cards, the mixer's strips and the status items stay inside their
// panels, whole and clear of one another. Screenshots go to the shell artifacts.

#include "app/engine/scan/tests/PluginFolderUnderTest.h"
#include "app/library/settings/AppearanceSettings.h"
#include "app/shell/app/DemoProject.h"
#include "app/shell/app/MainWindow.h"
#include "app/shell/main/MainComponent.h"
#include "app/shell/status/AppStatus.h"
#include "app/views/arrange/ArrangeView.h"
#include "app/views/browser/AppBrowser.h"
#include "app/views/common/ViewColours.h"
#include "app/views/lanes/AppLowerLanes.h"
#include "app/views/mixer/MixView.h"
#include "app/views/patterns/AppPatternRail.h"
#include "design/app/AppHeader.h"
#include "design/app/SceneValues.h"
#include "platform/UserDataFolder.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace testing
{
// Builds the main window in each theme and docked view, resizes its content and measures where the
// parts landed. The check functions turn bounds into a shared coordinate space through inMain and
// drawnText, and most gather them as pieces for expectInsideAndApart to compare. checkWindow calls
// them and picks the ones that suit the docked view. A first pass takes a snapshot at five sizes,
// so pixels can be counted as well; a second walks 41 sizes by geometry alone. The theme has to be
// stored and loaded before a window is built, because the windows here are made to start in it.
void ignoreXErrors();
}

namespace
{
using Rect = juce::Rectangle<int>;

/** A piece of a strip as the main component sees it. */
struct Piece
{
    // Shown in failure messages; checkToolbar also looks its tools up by this name, so a button's
    // piece must carry the button's exact text.
    juce::String name;
    // In whatever space the panel passed along with it uses: the main component's for most checks,
    // the scrolled content's for the browser's stack.
    Rect area;
};

// A component's bounds are relative to its parent, so the conversion starts from the parent;
// starting from the component itself would add its own offset twice.
Rect inMain (juce::Component& main, juce::Component& c)
{
    return main.getLocalArea (c.getParentComponent(), c.getBounds());
}

/** What a Node's first text covers as drawn: from its box's left, the drawn width of the text. */
std::optional<Rect> drawnText (juce::Component& main, AppHeader& strip, const AppHeader::Node& node)
{
    // A node without text gives nullopt, which callers take as nothing to measure or as a reason
    // to fall back to the node's box.
    const auto* texts = scene::array (node.node, "texts");
    if (texts == nullptr || texts->isEmpty())
        return std::nullopt;
    const auto& entry = (*texts)[0];
    const auto* box = scene::array (entry, "bounds");
    const auto* origin = scene::array (strip.getScene(), "headerBounds");
    const auto font = AppHeader::fontForNode (node.node).getFont();
    // Text boxes and headerBounds share the scene's coordinates, so subtracting the origin gives a
    // place inside the strip: a box at x 320 under a header at x 300 starts at 20. The width is
    // the font's measure of the string, not the box's, so a text too long for its place reaches
    // past it and fails the caller's contains check.
    const juce::Rectangle<float> inStrip ((float) (scene::element (box, 0) - scene::element (origin, 0)),
                                          (float) (scene::element (box, 1) - scene::element (origin, 1)),
                                          font.getStringWidthFloat (scene::text (entry, "text")),
                                          (float) scene::element (box, 3));
    // Rounded outwards to whole pixels, so a fraction of a pixel over the edge counts as outside.
    return main.getLocalArea (&strip, inStrip.getSmallestIntegerContainer());
}

// Compares each pair once. Pieces that merely touch pass, since a rectangle's right and bottom
// edges are exclusive: one ending at x 100 and one starting at x 100 do not intersect. Empty areas
// never intersect anything, so a piece squeezed to zero width escapes the overlap check.
void expectInsideAndApart (const std::vector<Piece>& pieces, Rect panel, const juce::String& where)
{
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        EXPECT_TRUE (panel.contains (pieces[i].area))
            << where << ": " << pieces[i].name << " " << pieces[i].area.toString() << " outside "
            << panel.toString();
        for (size_t j = i + 1; j < pieces.size(); ++j)
            EXPECT_FALSE (pieces[i].area.intersects (pieces[j].area))
                << where << ": " << pieces[i].name << " " << pieces[i].area.toString() << " overlaps "
                << pieces[j].name << " " << pieces[j].area.toString();
    }
}

/** Pixels of the area that stand out from the colour: text or a control was drawn there. */
int inkAgainst (const juce::Image& image, Rect area, juce::Colour background)
{
    int n = 0;
    // Outside the image getPixelAt answers transparent black, which would count as ink against a
    // light background, so the area is clipped first.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // The largest difference of the three channels decides. Against a background of 30,
            // 30, 30 a pixel of 30, 75, 30 differs by 45 and counts; one of 30, 70, 30 differs by
            // exactly 40 and does not.
            const auto d = juce::jmax (std::abs (p.getRed() - background.getRed()),
                                       std::abs (p.getGreen() - background.getGreen()),
                                       std::abs (p.getBlue() - background.getBlue()));
            n += d > 40 ? 1 : 0;
        }
    return n;
}

void checkBrowser (juce::Component& main, AppBrowser& browser, const juce::Image* shot,
                   const juce::String& where)
{
    // Nodes are fetched by their index in the header's scene, so a scene with other numbering
    // needs the numbers in this function changed too.
    auto& strip = browser.getHeader();
    const auto panel = inMain (main, browser);
    auto* well = strip.findNode (1);
    ASSERT_NE (well, nullptr);
    std::vector<Piece> tabs;
    for (const int index : { 2, 3, 4, 5 })
    {
        auto* tab = strip.findNode (index);
        ASSERT_NE (tab, nullptr);
        EXPECT_TRUE (tab->isVisible()) << where << " tab " << tab->text;
        const auto area = inMain (main, *tab);
        tabs.push_back ({ "tab " + tab->text, area });
        if (const auto text = drawnText (main, strip, *tab))
        {
            EXPECT_TRUE (area.contains (*text)) << where << ": " << tab->text << " is cut";
            if (shot != nullptr)
            {
                // The background is sampled inside the tab's bottom-left corner, two pixels in
                // from the left and in the third row from the bottom, away from the label. More
                // than 8 differing pixels are needed, so a few stray ones do not pass for text.
                EXPECT_GT (
                    inkAgainst (*shot, *text, shot->getPixelAt (area.getX() + 2, area.getBottom() - 3)), 8)
                    << where << ": " << tab->text << " is drawn";
            }
        }
    }
    expectInsideAndApart (tabs, inMain (main, *well), where + " browser tabs");
    EXPECT_TRUE (panel.contains (inMain (main, *well))) << where;

    auto& field = browser.getSearchField();
    auto* search = strip.findNode (6);
    ASSERT_NE (search, nullptr);
    // The real text field is a component of its own laid over the drawn box, so the two can drift
    // apart when only one of them is resized.
    EXPECT_TRUE (inMain (main, *search).contains (inMain (main, field)))
        << where << ": the search field runs past its box " << inMain (main, field).toString();
    EXPECT_TRUE (panel.contains (inMain (main, *search))) << where;

    // Categories, results, packs and the card follow one another in the browser's content,
    // which scrolls where the window is too short for it; the card keeps its size by its list.
    auto& content = *browser.getScroller().getViewedComponent();
    // Measured against the content rather than the main component, so the scroll position does not
    // matter and parts scrolled out of view are still compared.
    const auto inContent = [&content] (juce::Component& c)
    { return content.getLocalArea (c.getParentComponent(), c.getBounds()); };
    // Checked ahead of the stack because the list is dereferenced for it and again for the height
    // check.
    ASSERT_NE (browser.getCatalogueList(), nullptr);
    std::vector<Piece> stack;
    for (const auto& [index, name] : { std::pair { 11, "categories" }, { 82, "results heading" } })
    {
        auto* node = strip.findNode (index);
        ASSERT_NE (node, nullptr);
        stack.push_back ({ name, inContent (*node) });
    }
    stack.push_back ({ "results", inContent (*browser.getCatalogueList()) });
    auto* packsHeading = strip.findNode (112);
    ASSERT_NE (packsHeading, nullptr);
    EXPECT_TRUE (packsHeading->isVisible()) << where;
    stack.push_back ({ "packs heading", inContent (*packsHeading) });
    stack.push_back ({ "packs", inContent (browser.getPacksList()) });
    stack.push_back ({ "pack card", inContent (browser.getCard()) });
    // The bounds here are the whole content, not the visible part; whether the rest can be reached
    // is checked further down.
    expectInsideAndApart (stack, content.getLocalBounds(), where + " browser");
    EXPECT_GE (browser.getCatalogueList()->getHeight(), 90) << where << ": three result rows at least";
    EXPECT_EQ (browser.getCard().getHeight(), 86) << where;
    // Overlap is already ruled out above, so this limits the gap: with the packs ending at 500 the
    // card may start at 512 but not at 513.
    EXPECT_LE (browser.getCard().getY() - browser.getPacksList().getBottom(), 12)
        << where << ": the card sits by its list and heading";
    if (auto* panelBox = strip.findNode (0))
    {
        // The box is drawn behind the stack, so it has to reach at least as far down as the card,
        // the last piece in it.
        EXPECT_GE (inContent (*panelBox).getBottom(), inContent (browser.getCard()).getBottom())
            << where << ": the panel's box runs past the card";
    }
    // Either the content is no taller than the view or the scroller must be able to move: 700 px
    // of content in a view of 520 passes only if it scrolls.
    const bool fits = content.getHeight() <= browser.getScroller().getViewHeight();
    EXPECT_TRUE (fits || browser.getScroller().canScrollVertically())
        << where << ": content of " << content.getHeight() << " px cannot be reached";

    // The activity light in the bottom-left corner stays clear.
    const Rect light (9, main.getHeight() - 19, 14, 14);
    // The light is a 14 px square ending 5 px above the bottom edge; in a window 600 high it
    // covers rows 581 to 594 and columns 9 to 22.
    EXPECT_FALSE (panel.intersects (light)) << where << ": the browser covers the light";
}

void checkPatternRail (juce::Component& main, AppPatternRail& rail, const juce::String& where)
{
    // A hidden rail has no layout to hold it to, so it passes without a check.
    if (!rail.isVisible())
        return;
    auto& list = rail.getList();
    EXPECT_EQ (list.getRowHeight(), 68) << where << ": a pattern card keeps its height";
    EXPECT_TRUE (inMain (main, rail).contains (inMain (main, list))) << where;
}

// The mixer is compared with the status in the main component's space, but its strips carry bounds
// in the mixer's own space and are held against its local bounds unconverted.
void checkMix (juce::Component& main, MixView& mix, juce::Component& status, const juce::String& where)
{
    const auto view = inMain (main, mix);
    EXPECT_FALSE (view.intersects (inMain (main, status))) << where << ": the mixer runs under the status";
    for (const auto& strip : mix.getStrips())
    {
        EXPECT_TRUE (mix.getLocalBounds().contains (strip.bounds))
            << where << ": strip " << strip.name << " " << strip.bounds.toString() << " is cut at "
            << mix.getLocalBounds().toString();
        EXPECT_TRUE (mix.getLocalBounds().contains (strip.outputPlate)) << where << ": " << strip.name;
    }
}

void checkToolbar (juce::Component& main, AppHeader& toolbar, const juce::String& where)
{
    std::vector<Piece> pieces;
    const auto panel = inMain (main, toolbar);
    for (const auto& node : toolbar.getNodes())
    {
        // isShowing also asks the parents, so a button inside a hidden group is left out; it needs
        // the window to be on the desktop, or every node would be skipped.
        if (!node->isShowing())
            continue;
        const auto parent = scene::integer (node->node, "parent");
        const auto tag = scene::text (node->node, "tag");
        if (tag == "BUTTON")
            pieces.push_back ({ node->text, inMain (main, *node) });
        else if (parent == 1) // the title's text
            if (const auto text = drawnText (main, toolbar, *node))
                pieces.push_back ({ "title", *text });
    }
    // The overflow button takes room on the toolbar too, so it joins the pieces that must not
    // overlap.
    if (toolbar.getOverflowButton().isVisible())
        pieces.push_back ({ "overflow", inMain (main, toolbar.getOverflowButton()) });
    expectInsideAndApart (pieces, panel, where + " toolbar");

    // Every tool is reachable: on the toolbar or in its overflow menu; snap and pop-out stay.
    for (const auto* label :
         { "Duplicate", "Audio tools", "Automation", "Arrangement options", "Pop out Timeline" })
    {
        // A button counts as shown if it was collected above, otherwise its text must be among the
        // overflow nodes.
        const bool shown =
            std::any_of (pieces.begin(), pieces.end(), [&] (const Piece& p) { return p.name == label; });
        const auto& overflow = toolbar.getOverflowNodes();
        const bool offered = std::any_of (overflow.begin(), overflow.end(),
                                          [&] (const AppHeader::Node* n) { return n->text == label; });
        EXPECT_TRUE (shown || offered) << where << ": " << label << " is gone";
        // The label is a plain character pointer; without the String, == would compare addresses
        // instead of text.
        if (juce::String (label) == "Arrangement options" || juce::String (label) == "Pop out Timeline")
        {
            EXPECT_TRUE (shown) << where << ": " << label;
        }
    }
}

void checkStatus (juce::Component& main, AppStatus& status, const juce::Image* shot,
                  const juce::String& where)
{
    auto& strip = status.getHeader();
    std::vector<Piece> pieces;
    for (const auto& node : strip.getNodes())
    {
        // Nested nodes lie inside their parents and would be reported as overlapping them, so just
        // the top level is compared.
        if (scene::integer (node->node, "parent") != 0)
            continue;
        if (!node->isVisible())
            continue;
        const auto text = drawnText (main, strip, *node);
        // An item without a text of its own is measured by its box and named by its index, so a
        // failure can still be traced to a node.
        pieces.push_back (
            { node->text.isNotEmpty() ? node->text : juce::String (scene::integer (node->node, "index")),
              text ? *text : inMain (main, *node) });
    }
    auto* state = strip.findNode (8);
    ASSERT_NE (state, nullptr);
    EXPECT_TRUE (state->isShowing()) << where << ": Ready/Unsaved is gone";
    const auto stateText = drawnText (main, strip, *state);
    // The optional is dereferenced from here on, so a missing text has to end the function.
    ASSERT_TRUE (stateText.has_value());
    EXPECT_TRUE (inMain (main, status).contains (*stateText)) << where << ": Ready is cut";
    if (shot != nullptr)
    {
        // The background is read 30 px left of the text at its mid-height, which has to stay a
        // blank stretch of the strip for the count to mean anything.
        EXPECT_GT (inkAgainst (*shot, *stateText,
                               shot->getPixelAt (stateText->getX() - 30, stateText->getCentreY())),
                   8)
            << where << ": Ready is drawn";
    }
    expectInsideAndApart (pieces, inMain (main, status), where + " status");
}

// A failed ASSERT inside one of the called checks ends that check alone, so the others still run
// and one pass can report several broken panels.
void checkWindow (MainComponent& main, const juce::Image* shot, const juce::String& where)
{
    ASSERT_NE (main.getBrowser(), nullptr);
    checkBrowser (main, *main.getBrowser(), shot, where);
    auto* status = dynamic_cast<AppStatus*> (main.getShellStatus());
    ASSERT_NE (status, nullptr);
    checkStatus (main, *status, shot, where);
    ASSERT_NE (main.getPatternRail(), nullptr);
    checkPatternRail (main, *main.getPatternRail(), where);
    if (main.getDockedView() == View::Mix)
    {
        ASSERT_NE (main.getMixView(), nullptr);
        checkMix (main, *main.getMixView(), *status, where);
    }
    // The toolbar and the lower lanes are checked with the arrange view docked; the other views
    // are done at this point.
    if (main.getDockedView() != View::Arrange)
        return;
    ASSERT_NE (main.getArrangeView(), nullptr);
    checkToolbar (main, main.getArrangeView()->getToolbar(), where);

    auto* lanes = main.getLowerLanes();
    ASSERT_NE (lanes, nullptr);
    EXPECT_TRUE (lanes->isVisible()) << where;
    const auto arrange = inMain (main, *main.getArrangeView());
    const auto laneArea = inMain (main, *lanes);
    // The lanes start one pixel left of the arrange view and end at the same right edge: an
    // arrange view from x 300 needs lanes from x 299.
    EXPECT_EQ (laneArea.getX(), arrange.getX() - 1) << where;
    EXPECT_EQ (laneArea.getRight(), arrange.getRight()) << where;
    // The bottom edge is exclusive, so this leaves at least one free row: an arrange view ending
    // at 500 lets the lanes start at 501. Against the status below, touching is allowed.
    EXPECT_GT (laneArea.getY(), arrange.getBottom()) << where;
    EXPECT_LE (laneArea.getBottom(), inMain (main, *status).getY()) << where;
    EXPECT_FALSE (laneArea.intersects (inMain (main, *main.getBrowser()))) << where;
}

TEST (MainWindowLayout, EveryWindowSizeKeepsPanelsWholeAndTheirPiecesApart)
{
    testing::ignoreXErrors();
    const auto artifacts = juce::File (CORVANE_SHELL_ARTIFACTS).getChildFile ("layout");
    const std::pair<int, int> sizes[] = {
        { 960, 600 }, { 1280, 720 }, { 1774, 887 }, { 1920, 1080 }, { 2560, 1440 }
    };
    const std::pair<View, const char*> views[] = { { View::Arrange, "arrange" },
                                                   { View::Patterns, "patterns" },
                                                   { View::Mix, "mix" } };
    for (const corvane::tokens::Theme theme : { 0, 1, 2 })
    {
        // Stored first and then loaded, both before the window exists, so the window and the
        // demo's colour below use this theme.
        corvane::platform::writeSettingsValue (appearanceSettingsOptions(), "theme",
                                               juce::String (corvane::tokens::themeId (theme)));
        loadAppearance();
        MainWindow window ("Corvane", {}, testing::noPluginFolders());
        auto* main = window.getMainComponent();
        ASSERT_NE (main, nullptr);
        // Gives the views clips, patterns and strips to lay out.
        buildDemoBeat (main->getController().getDocument(), tokenColour ("--red").toString());
        for (const auto& [view, viewName] : views)
        {
            // A view that is already docked may refuse the switch, so either outcome will do.
            ASSERT_TRUE (main->showWorkspaceView (view) || main->getDockedView() == view);
            for (const auto& [w, h] : sizes)
            {
                main->setSize (w, h);
                // Lets layout and repaints that were posted as messages finish before anything is
                // measured or drawn.
                corvane::testing::runMessages (30);
                ASSERT_EQ (main->getWidth(), w);
                const auto where = juce::String (w) + "x" + juce::String (h) + " " +
                                   corvane::tokens::themeId (theme) + " " + viewName;
                // Taken over the main component's local bounds at its default scale, so a pixel in
                // the picture has the same coordinates as the areas from inMain.
                const auto shot = main->createComponentSnapshot (main->getLocalBounds());
                // Theme, view and size are all part of the name, so the 45 combinations do not
                // overwrite one another.
                corvane::testing::writePng (
                    shot,
                    artifacts.getChildFile ("main-" + juce::String (w) + "x" + juce::String (h) + "-" +
                                            corvane::tokens::themeId (theme) + "-" + viewName + ".png"));

                checkWindow (*main, &shot, where);
            }
        }
    }
    // The setting outlives the loop, so it is put to a fixed theme rather than left at the last
    // one tried.
    corvane::platform::writeSettingsValue (appearanceSettingsOptions(), "theme", "dark");
    loadAppearance();

    // Every size between, along the diagonal from the smallest to the largest window.
    MainWindow window ("Corvane", {}, testing::noPluginFolders());
    auto* main = window.getMainComponent();
    ASSERT_TRUE (main->showWorkspaceView (View::Arrange) || main->getDockedView() == View::Arrange);
    for (int step = 0; step <= 40; ++step)
    {
        // Both sides grow evenly: step 0 gives 960x600, step 1 gives 1000x621 and step 40 gives
        // 2560x1440.
        const int w = 960 + step * 40, h = 600 + step * 21;
        main->setSize (w, h);
        // Without a picture the ink checks are skipped, which keeps 41 sizes quick. No messages
        // are run either, so the layout must be complete when setSize returns.
        checkWindow (*main, nullptr, juce::String (w) + "x" + juce::String (h));
    }
}
} // namespace
} // namespace mirelo
