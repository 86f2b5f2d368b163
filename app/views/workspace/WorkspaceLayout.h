#pragma once

#include "app/views/common/ViewTypes.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace mirelo
{
/** What the workspace layout depends on besides the window's size. */
struct WorkspaceLayoutInput
{
    int width = 0, height = 0;
    /** The scene-drawn header, browser, rail, status panel and lower lanes exist. */
    bool drawingShell = false;
    /** The sound browser side panel of the plain layout; absent takes no width. */
    bool libraryPanelPresent = false;
    bool libraryPanelCollapsed = true;
    int libraryPanelPreferredWidth = 0;
    std::optional<View> dockedView;
    std::array<bool, 4> floating {};
};

/** Every rectangle of the main window's content. A view that floats has none: its window places
    it. */
struct WorkspaceLayout
{
    // Drawing shell
    juce::Rectangle<int> header;
    float headerScaleX = 1.0f;
    juce::Rectangle<int> browser, status, patternRail, lowerLanes;
    bool patternRailVisible = false, lowerLanesVisible = false;

    // Plain layout
    juce::Rectangle<int> topBar, statusLabel, libraryPanel;
    bool topBarVisible = false;

    juce::Rectangle<int> patternsArea;
    std::array<std::optional<juce::Rectangle<int>>, 4> views;

    /** Browser and rail widths of the drawing shell. */
    int browserWidth = 0, railWidth = 0;
};

/** The header is drawn for this width and scaled to the window's. */
inline constexpr int workspaceHeaderDesignWidth = 1774;

WorkspaceLayout computeWorkspaceLayout (const WorkspaceLayoutInput& input);
} // namespace mirelo
