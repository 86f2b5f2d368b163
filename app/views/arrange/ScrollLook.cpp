/*
 * Paints a scroll bar as two pill shapes, the thumb over a translucent track, with the thumb's
 * position and size taken along the x axis.
 */
#include "app/views/arrange/ScrollLook.h"

#include "app/views/common/ViewColours.h"

namespace mirelo
{
void ArrangeScrollLook::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width,
                                       int height, bool, int thumbStartPosition, int thumbSize, bool,
                                       bool isMouseDown)
{
    // Leaves 2 pixels free above and below: a height of 12 gives a pill 8 high with corner radius
    // 4.
    const auto h = (float) height - 4.0f;
    const auto corner = h / 2.0f;
    g.setColour (tokenColour ("--edge").withAlpha (0.6f));
    g.fillRoundedRectangle ((float) x, (float) y + 2.0f, (float) width, h, corner);
    g.setColour (tokenColour (isMouseDown ? "--text" : "--muted"));
    g.fillRoundedRectangle ((float) thumbStartPosition, (float) y + 2.0f, (float) thumbSize, h, corner);
}
} // namespace mirelo
