/*
 * Keeps a plug-in editor within its size limits, restores its size from the parameter state and
 * writes later changes back. The constructor installs the constrainer, applies the stored size and
 * only then starts listening; from there each resize reaches the state through
 * componentMovedOrResized. Scaling by percentage goes through clampScalePercent, which weighs the
 * request against the display and the limits, and setScalePercent reports the scale that results.
 */
#include "plugin/editor/EditorSize.h"

#include <algorithm>

namespace corvane::plugin
{
namespace
{
// Rounds up for a positive denominator. A minimum of 601 on a default of 800 needs 75.125 percent,
// so 76 is returned; 75 would give 600, below the minimum.
int ceilDiv (int numerator, int denominator)
{
    const int quotient = numerator / denominator;
    return quotient * denominator < numerator ? quotient + 1 : quotient;
}
} // namespace

int clampScalePercent (int requested, int defaultWidth, int defaultHeight, int minimumWidth,
                       int minimumHeight, int maximumWidth, int maximumHeight,
                       juce::Rectangle<int> displayArea, int margin)
{
    if (defaultWidth < 1 || defaultHeight < 1)
        return 100;

    const int availableWidth = std::max (0, displayArea.getWidth() - 2 * margin);
    const int availableHeight = std::max (0, displayArea.getHeight() - 2 * margin);
    // With a default of 800 × 600, a display of 1440 × 900 and a margin of 40, 1360 × 820 is
    // available: 170 percent by width, 136 by height, so 136 fits. On a tiny display the fit stays
    // at 50.
    int fit = std::min (availableWidth * 100 / defaultWidth, availableHeight * 100 / defaultHeight);
    if (fit <= 50)
        fit = 50;

    const int upper =
        std::min ({ fit, maximumWidth * 100 / defaultWidth, maximumHeight * 100 / defaultHeight });
    const int lower =
        std::max (ceilDiv (minimumWidth * 100, defaultWidth), ceilDiv (minimumHeight * 100, defaultHeight));

    if (requested > upper)
        return upper;
    // When the minimum does not fit under the upper bound, the upper bound wins.
    if (requested < lower)
        return lower > upper ? upper : lower;
    return requested;
}

juce::Rectangle<int> displayAreaFor (const juce::Component& component)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // Without a window the component has no meaningful place on a screen, so the primary display
    // is used instead.
    if (component.isOnDesktop() || component.getPeer() != nullptr)
        if (const auto* display = displays.getDisplayForRect (component.getScreenBounds()))
            return display->userArea;
    if (const auto* main = displays.getPrimaryDisplay())
        return main->userArea;
    return { 0, 0, 1920, 1080 };
}

EditorSize::EditorSize (juce::AudioProcessorEditor& editorToSize, juce::AudioProcessorValueTreeState& state,
                        Limits sizeLimits)
    : editor (editorToSize)
    , parameterState (state)
    , limits (sizeLimits)
{
    constrainer.setSizeLimits (limits.minimumWidth, limits.minimumHeight, limits.maximumWidth,
                               limits.maximumHeight);
    if (limits.keepProportions && limits.defaultWidth > 0 && limits.defaultHeight > 0)
        constrainer.setFixedAspectRatio ((double) limits.defaultWidth / (double) limits.defaultHeight);
    editor.setConstrainer (&constrainer);
    editor.setResizable (true, true);

    const auto& tree = parameterState.state;
    const int width = juce::jlimit (limits.minimumWidth, limits.maximumWidth,
                                    (int) tree.getProperty ("editorWidth", limits.defaultWidth));
    const int height = juce::jlimit (limits.minimumHeight, limits.maximumHeight,
                                     (int) tree.getProperty ("editorHeight", limits.defaultHeight));
    if (limits.keepProportions)
    {
        // A saved size of other proportions is brought back to them.
        juce::Rectangle<int> bounds (width, height);
        // The two true flags name the bottom and right edges as the ones being stretched, and the
        // default size stands in as the previous bounds.
        constrainer.checkBounds (bounds, { limits.defaultWidth, limits.defaultHeight }, {}, false, false,
                                 true, true);
        editor.setSize (bounds.getWidth(), bounds.getHeight());
    }
    else
        editor.setSize (width, height);
    // Added after the first setSize, so restoring the size does not write it back to the state.
    editor.addComponentListener (this);

    // Some hosts size the window only after the constructor returns; lay out once more then.
    juce::Component::SafePointer<juce::AudioProcessorEditor> safeEditor (&editor);
    juce::MessageManager::callAsync (
        [safeEditor]
        {
            if (safeEditor != nullptr)
                safeEditor->resized();
        });
}

EditorSize::~EditorSize()
{
    // The editor holds plain pointers to this object and its constrainer, so both are withdrawn
    // here, and the editor has to be still alive.
    editor.removeComponentListener (this);
    editor.setConstrainer (nullptr);
}

void EditorSize::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (!wasResized)
        return;
    parameterState.state.setProperty ("editorWidth", editor.getWidth(), nullptr);
    parameterState.state.setProperty ("editorHeight", editor.getHeight(), nullptr);
}

float EditorSize::scaleFactor() const
{
    if (limits.defaultWidth <= 0 || limits.defaultHeight <= 0)
        return 1.0f;
    // The smaller ratio lets the whole design fit: 1200 × 600 on a default of 800 × 600 gives 1,
    // not 1.5.
    return std::min ((float) editor.getWidth() / (float) limits.defaultWidth,
                     (float) editor.getHeight() / (float) limits.defaultHeight);
}

int EditorSize::clampForDisplay (int percent) const
{
    return clampScalePercent (percent, limits.defaultWidth, limits.defaultHeight, limits.minimumWidth,
                              limits.minimumHeight, limits.maximumWidth, limits.maximumHeight,
                              displayArea (editor), margin);
}

int EditorSize::setScalePercent (int percent)
{
    const int applied = clampForDisplay (percent);
    // The division drops fractions: 75 percent of 805 is 603, which is 74.9 percent again, so the
    // result below is rounded rather than cut.
    const int width =
        juce::jlimit (limits.minimumWidth, limits.maximumWidth, applied * limits.defaultWidth / 100);
    const int height =
        juce::jlimit (limits.minimumHeight, limits.maximumHeight, applied * limits.defaultHeight / 100);
    editor.setSize (width, height);
    if (limits.defaultWidth <= 0 || limits.defaultHeight <= 0)
        return 100;
    // The limits can move the size away from the percentage; report the one that shows.
    return juce::roundToInt (100.0f * scaleFactor());
}

int EditorSize::largestScalePercent() const
{
    // A request this large comes back as the upper bound, unless that bound itself lies above
    // 1000.
    return clampForDisplay (1000);
}
} // namespace corvane::plugin
