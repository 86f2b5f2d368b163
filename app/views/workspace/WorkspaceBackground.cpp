#include "app/views/workspace/WorkspaceBackground.h"

#include "design/tokens/Palette.h"

namespace mirelo
{
juce::Rectangle<int> floatingNoticeArea (int width, int height)
{
    const int top = juce::jmin (52, height);
    const int areaWidth = width - 48, areaHeight = height - top - 24 - 48;
    return { 24, top + 24, areaWidth > 0 ? areaWidth : 0, areaHeight > 0 ? areaHeight : 0 };
}

void paintWorkspaceBackground (juce::Graphics& g, int width, int height, bool noViewDocked)
{
    g.fillAll (palette::background);

    const int strip = juce::jmin (24, height);
    if (strip > 0)
    {
        g.setColour (palette::panel);
        g.fillRect (0, height - strip, width, strip);
        g.setColour (palette::raised.withMultipliedAlpha (0.85f));
        g.fillRect (0, height - strip, width, 1);
    }

    if (noViewDocked)
    {
        g.setColour (palette::muted);
        g.setFont (juce::Font (16.0f));
        g.drawFittedText (allViewsFloatingNotice, floatingNoticeArea (width, height),
                          juce::Justification::centred, 2);
    }

    const auto h = (float) height;
    g.setColour (palette::activity.withMultipliedAlpha (0.45f));
    g.fillEllipse (9.5f, h - 18.5f, 13.0f, 13.0f);
    g.setColour (palette::activity);
    g.fillEllipse (12.0f, h - 16.0f, 8.0f, 8.0f);
}
} // namespace mirelo
