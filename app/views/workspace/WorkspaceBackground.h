#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirelo
{
inline constexpr const char* allViewsFloatingNotice =
    "All views are floating\nUse 1, 2, 3, or 4 to raise a view, then F to dock it";

/** What the main window shows behind its views: the background, the bottom strip with the
    activity dot and, while every view floats, the notice saying how to get one back. */
void paintWorkspaceBackground (juce::Graphics& g, int width, int height, bool noViewDocked);

/** Where the floating notice is drawn. */
juce::Rectangle<int> floatingNoticeArea (int width, int height);
} // namespace mirelo
