#include "app/views/workspace/WorkspaceLayout.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
using Rect = juce::Rectangle<int>;

WorkspaceLayout shellLayout (int w, int h, std::optional<View> docked = View::Patterns)
{
    WorkspaceLayoutInput in;
    in.width = w;
    in.height = h;
    in.drawingShell = true;
    in.dockedView = docked;
    return computeWorkspaceLayout (in);
}

TEST (WorkspaceLayout, DrawingShellSidesFollowTheWidthAboveTheBoundary)
{
    struct Case
    {
        int width, browser, rail;
    };
    const Case cases[] = {
        { 1200, 260, 180 }, { 1450, 260, 180 }, { 1451, 255, 180 },
        { 1600, 282, 192 }, { 1774, 312, 212 }, { 2400, 312, 212 },
    };
    for (const auto& c : cases)
    {
        const auto l = shellLayout (c.width, 887);
        SCOPED_TRACE (c.width);
        EXPECT_EQ (l.browserWidth, c.browser);
        EXPECT_EQ (l.railWidth, c.rail);
        EXPECT_EQ (l.browser, Rect (8, 64, c.browser, 887 - 92));
        EXPECT_EQ (l.patternRail, Rect (c.width - c.rail - 8, 64, c.rail, 887 - 102));
        EXPECT_EQ (l.patternsArea, Rect (c.browser + 16, 64, c.width - c.rail - c.browser - 32, 887 - 102));
    }
}

TEST (WorkspaceLayout, DrawingShellPlacesEveryPanelAndView)
{
    const auto l = shellLayout (1774, 887, View::Arrange);
    EXPECT_EQ (l.header, Rect (0, 0, 1774, 60));
    EXPECT_FLOAT_EQ (l.headerScaleX, 1.0f);
    // The centre: right of the browser, below the header, above the status panel.
    const Rect centre (328, 60, 1774 - 328, 887 - 60 - 34);
    EXPECT_EQ (l.status, Rect (328, 887 - 34, 1774 - 328, 34));
    EXPECT_EQ (l.lowerLanes, Rect (328, 887 - 167, 1774 - 557, 129));
    EXPECT_TRUE (l.lowerLanesVisible);
    EXPECT_TRUE (l.patternRailVisible);
    EXPECT_FALSE (l.topBarVisible);
    EXPECT_EQ (l.views[0], Rect (centre.getX() + 1, centre.getY() + 5, centre.getWidth() - 229 - 1,
                                 centre.getHeight() - 5 - 138));
    EXPECT_EQ (l.views[1], l.patternsArea);
    EXPECT_EQ (l.views[2], centre);
    EXPECT_EQ (l.views[3], centre);

    EXPECT_FLOAT_EQ (shellLayout (887, 600).headerScaleX, 0.5f);
}

TEST (WorkspaceLayout, LanesAndRailStayLinedUpWithTheArrangementAtEveryWidth)
{
    for (int width = 960; width <= 2560; width += 7)
    {
        const auto l = shellLayout (width, 720, View::Arrange);
        SCOPED_TRACE (width);
        ASSERT_TRUE (l.views[0].has_value());
        const auto arrange = *l.views[0];
        EXPECT_EQ (l.lowerLanes.getX(), arrange.getX() - 1);
        EXPECT_EQ (l.lowerLanes.getRight(), arrange.getRight());
        EXPECT_GT (l.lowerLanes.getY(), arrange.getBottom());
        EXPECT_EQ (l.patternRail.getX() - arrange.getRight(), 9) << "the rail keeps its gap";
        EXPECT_GE (l.browser.getRight() + 8, arrange.getX() - 1);
    }
}

TEST (WorkspaceLayout, RailAndLanesShowOnlyForTheirViews)
{
    struct Case
    {
        std::optional<View> docked;
        bool rail, lanes;
    };
    const Case cases[] = {
        { View::Arrange, true, true },     { View::Patterns, true, false }, { View::Mix, false, false },
        { View::PianoRoll, false, false }, { std::nullopt, false, false },
    };
    for (const auto& c : cases)
    {
        const auto l = shellLayout (1774, 887, c.docked);
        EXPECT_EQ (l.patternRailVisible, c.rail);
        EXPECT_EQ (l.lowerLanesVisible, c.lanes);
    }
}

TEST (WorkspaceLayout, WithoutTheShellTheTopBarStatusLineAndLibraryPanelFrameTheViews)
{
    struct Case
    {
        bool panel, collapsed;
        int preferred, panelWidth;
    };
    const Case cases[] = { { false, true, 300, 0 }, { true, true, 300, 22 }, { true, false, 300, 300 } };
    for (const auto& c : cases)
    {
        WorkspaceLayoutInput in;
        in.width = 1200;
        in.height = 800;
        in.libraryPanelPresent = c.panel;
        in.libraryPanelCollapsed = c.collapsed;
        in.libraryPanelPreferredWidth = c.preferred;
        const auto l = computeWorkspaceLayout (in);
        EXPECT_TRUE (l.topBarVisible);
        EXPECT_EQ (l.topBar, Rect (0, 0, 1200, 52));
        EXPECT_EQ (l.statusLabel, Rect (26, 776, 1200 - 36, 24));
        EXPECT_EQ (l.libraryPanel.getWidth(), c.panelWidth);
        const Rect r (0, 52, 1200 - c.panelWidth, 800 - 52 - 24);
        EXPECT_EQ (l.patternsArea, r);
        EXPECT_EQ (l.views[1], r);
        EXPECT_EQ (l.views[2], r);
        EXPECT_EQ (l.views[3], r);
        EXPECT_EQ (l.views[0], Rect (1, 57, r.getWidth() - 230, r.getHeight() - 143));
        EXPECT_TRUE (l.header.isEmpty());
    }
}

TEST (WorkspaceLayout, NarrowAndTinyWindowsNeverGiveNegativeSizes)
{
    struct Case
    {
        int width, height;
        bool shell;
    };
    const Case cases[] = { { 229, 400, false }, { 100, 100, false }, { 0, 0, false },
                           { 300, 90, true },   { 10, 10, true },    { 0, 0, true } };
    for (const auto& c : cases)
    {
        WorkspaceLayoutInput in;
        in.width = c.width;
        in.height = c.height;
        in.drawingShell = c.shell;
        in.dockedView = View::Arrange;
        const auto l = computeWorkspaceLayout (in);
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        for (const auto& r : { l.browser, l.status, l.patternRail, l.lowerLanes, l.topBar, l.statusLabel,
                               l.patternsArea, *l.views[0], *l.views[1], *l.views[2], *l.views[3] })
        {
            EXPECT_GE (r.getWidth(), 0);
            EXPECT_GE (r.getHeight(), 0);
        }
    }
    // A centre narrower than 230 pixels leaves Arrange no width at all.
    WorkspaceLayoutInput in;
    in.width = 229;
    in.height = 600;
    EXPECT_EQ (computeWorkspaceLayout (in).views[0]->getWidth(), 0);
    in.width = 231;
    EXPECT_EQ (computeWorkspaceLayout (in).views[0]->getWidth(), 1);
}

TEST (WorkspaceLayout, FloatingViewsAreLeftToTheirWindows)
{
    WorkspaceLayoutInput in;
    in.width = 1200;
    in.height = 800;
    in.floating = { true, false, true, false };
    const auto l = computeWorkspaceLayout (in);
    EXPECT_FALSE (l.views[0].has_value());
    EXPECT_TRUE (l.views[1].has_value());
    EXPECT_FALSE (l.views[2].has_value());
    EXPECT_TRUE (l.views[3].has_value());
}
} // namespace
} // namespace mirelo
