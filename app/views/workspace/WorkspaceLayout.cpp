#include "app/views/workspace/WorkspaceLayout.h"

#include <cmath>

namespace mirelo
{
namespace
{
int roundHalfToEven (double value)
{
    const auto lower = std::floor (value);
    const auto fraction = value - lower;
    auto result = fraction > 0.5 ? lower + 1.0 : lower;
    if (fraction == 0.5)
        result = std::fmod (lower, 2.0) == 0.0 ? lower : lower + 1.0;
    return (int) result;
}

juce::Rectangle<int> box (int x, int y, int w, int h)
{
    return { x, y, juce::jmax (0, w), juce::jmax (0, h) };
}
} // namespace

WorkspaceLayout computeWorkspaceLayout (const WorkspaceLayoutInput& in)
{
    WorkspaceLayout out;
    const int w = juce::jmax (0, in.width), h = juce::jmax (0, in.height);
    auto r = juce::Rectangle<int> (0, 0, w, h);

    if (in.drawingShell)
    {
        out.header = { 0, 0, workspaceHeaderDesignWidth, 60 };
        out.headerScaleX = (float) w / (float) workspaceHeaderDesignWidth;
        r.removeFromTop (juce::jmin (60, h));

        // Above 1450 the sides follow the width; at or below it they keep fixed widths, so the
        // browser jumps from 260 to 255 at the boundary.
        int b = 260, rail = 180;
        if (w > 1450)
        {
            b = juce::jlimit (220, 312, roundHalfToEven (w * 0.176));
            rail = juce::jlimit (180, 212, roundHalfToEven (w * 0.12));
        }
        out.browserWidth = b;
        out.railWidth = rail;

        // The browser ends above the bottom strip, so the activity light there stays clear.
        out.browser = box (8, 64, b, h - 92);
        r.removeFromLeft (juce::jmin (r.getWidth(), b + 16));
        out.status = r.removeFromBottom (juce::jmin (r.getHeight(), 34));
        out.patternRail = box (w - rail - 8, 64, rail, h - 102);
        out.patternRailVisible = in.dockedView == View::Arrange || in.dockedView == View::Patterns;
        // The lanes line up with the arrangement above them and end where it ends; at 1774
        // wide that is (328, w - 557).
        out.lowerLanes = box (b + 16, h - 167, w - b - rail - 33, 129);
        out.lowerLanesVisible = in.dockedView == View::Arrange;
        out.patternsArea = box (b + 16, 64, w - rail - b - 32, h - 102);
    }
    else
    {
        out.topBarVisible = true;
        out.topBar = r.removeFromTop (juce::jmin (h, 52));
        auto label = r.removeFromBottom (juce::jmin (r.getHeight(), 24));
        out.statusLabel = box (label.getX() + 26, label.getY(), label.getWidth() - 36, label.getHeight());
        if (in.libraryPanelPresent)
        {
            const int panel = in.libraryPanelCollapsed ? 22 : juce::jmax (0, in.libraryPanelPreferredWidth);
            out.libraryPanel = r.removeFromRight (juce::jmin (r.getWidth(), panel));
        }
        out.patternsArea = r;
    }

    for (int i = 0; i < 4; ++i)
    {
        if (in.floating[(size_t) i])
            continue;
        switch ((View) i)
        {
            case View::Arrange:
            {
                // Room for the pattern rail on the right (its width and 17 pixels, 229 at the
                // widest rail) and the lower lanes below.
                const int railRoom = in.drawingShell ? out.railWidth + 17 : 229;
                out.views[(size_t) i] =
                    box (r.getX() + 1, r.getY() + 5, juce::jmax (0, r.getWidth() - railRoom) - 1,
                         juce::jmax (0, r.getHeight() - 5) - 138);
                break;
            }
            case View::Patterns:
                out.views[(size_t) i] = out.patternsArea;
                break;
            case View::Mix:
            case View::PianoRoll:
                out.views[(size_t) i] = r;
                break;
        }
    }
    return out;
}
} // namespace mirelo
