/*
 * Draws the brand mark on a rounded gradient tile and gives native windows one shared copy of it.
 * The counter rises only beside that shared render, so direct calls to renderAppIcon leave it
 * alone.
 */
#include "app/views/common/AppIcon.h"

#include "design/app/BrandMark.h"

#include <atomic>

namespace mirelo
{
namespace
{
std::atomic<int> renders { 0 };

const juce::Drawable* darkMark()
{
    static const auto mark = makeDarkBrandMark();
    return mark.get();
}
} // namespace

juce::Image renderAppIcon (int size)
{
    if (size <= 0)
        return {};
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const auto bounds = image.getBounds().toFloat();
    g.setGradientFill ({ juce::Colour (0xff2a3742), 0.0f, 0.0f, juce::Colour (0xff161f27), bounds.getRight(),
                         bounds.getBottom(), false });
    g.fillRoundedRectangle (bounds, 0.22f * (float) size);

    // At size 256 the inset is 43.52 pixels a side, which leaves about 169 for the mark.
    const auto inner = bounds.reduced (0.17f * (float) size);
    if (inner.getWidth() > 0.0f && inner.getHeight() > 0.0f)
        if (const auto* mark = darkMark())
            mark->drawWithin (g, inner, juce::RectanglePlacement::centred, 1.0f);
    return image;
}

void setAppWindowIcon (juce::DocumentWindow& window)
{
    // The first call renders even if its window has no peer; later calls reuse the image.
    static const juce::Image icon = []
    {
        ++renders;
        return renderAppIcon (256);
    }();
    if (auto* peer = window.getPeer())
        peer->setIcon (icon);
}

int appIconRenderCount()
{
    return renders;
}
} // namespace mirelo
