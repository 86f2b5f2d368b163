/*
 * Keeps rendered pictures and repaints from them until their key changes. There are two separate
 * slots: paint without a component fills image and key, while paint with a component goes through
 * paintPixelAligned and its aligned fields. A slot holds one picture, so two states that alternate
 * in it are rendered anew at each switch. drawAligned relies on the scale and offset stored with
 * the aligned image, so these must change together with it.
 */
#include "plugin/drawing/Backdrop.h"

#include "design/tokens/Theme.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/OpaqueBlit.h"
#include "plugin/drawing/RepaintCellMask.h"

#include <cmath>

namespace corvane::drawing
{
namespace
{
float pixelScale (juce::Graphics& g)
{
    // The floor of 0.25 keeps the scale above zero, as image sizes are multiplied by it and
    // drawAligned divides by it.
    return std::max (0.25f, g.getInternalContext().getPhysicalPixelScaleFactor());
}

juce::String plainNumber (float value)
{
    // Whole values lose their decimals in the key, so 300.0 is written as 300. The bound of 1e9
    // keeps the cast well inside the integer's range.
    if (value == std::floor (value) && std::abs (value) < 1.0e9f)
        return juce::String ((juce::int64) value);
    return juce::String (value);
}

/** The editor painting now when the component is on it, else the component's window: the pixel
    phase must be taken where the image finally lands. */
juce::Component* paintRootOf (juce::Component& component)
{
    const auto& root = repaintCellMask();
    auto* editor = root.editor.getComponent();
    if (root.valid && editor != nullptr && (editor == &component || editor->isParentOf (&component)))
        return editor;
    return component.getTopLevelComponent();
}

juce::String currentThemeId()
{
    return juce::String (tokens::themeId (tokens::currentTheme()));
}
} // namespace

void BackdropCache::paint (juce::Graphics& g, const Scene& scene, const ValueSource& values,
                           const juce::String& stateKey, juce::Component* component)
{
    const auto design = Scene::designSize (scene.root);
    auto paintTheme = [&scene, &values] (juce::Graphics& target)
    { paintLayers (target, scene, themeOf (scene.root), values); };

    if (component != nullptr)
    {
        paintPixelAligned (g, *component, stateKey + "|" + currentThemeId(), { 0, 0, design.x, design.y },
                           paintTheme, {});
        return;
    }

    const auto s = pixelScale (g);
    // The scale enters the key with three decimals, so a smaller change reuses the picture. The
    // theme id is there because a theme switch need not change stateKey.
    const auto wanted = stateKey + "|" + juce::String (s, 3) + "|" + currentThemeId();
    if (wanted != key || !image.isValid())
    {
        // A design 400 wide at scale 1.5 gets 600 pixels. The minimum of 1 keeps the image valid
        // for an empty design.
        image = juce::Image (juce::Image::ARGB, std::max (1, (int) std::lrint (s * design.x)),
                             std::max (1, (int) std::lrint (s * design.y)), true);
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale (s));
        paintTheme (ig);
        key = wanted;
        ++renders;
    }
    g.drawImage (image,
                 juce::Rectangle<float> (0, 0, (float) std::lrint (design.x), (float) std::lrint (design.y)));
}

void BackdropCache::paintPixelAligned (juce::Graphics& g, juce::Component& component,
                                       const juce::String& baseKey, juce::Rectangle<float> area,
                                       const std::function<void (juce::Graphics&)>& painter,
                                       const juce::AffineTransform& transform)
{
    const auto s = pixelScale (g);
    float px = 0.0f, py = 0.0f;
    if (auto* top = paintRootOf (component))
    {
        auto toTop = [&] (juce::Point<float> p)
        { return top->getLocalPoint (&component, p.transformedBy (transform)); };
        const auto corner = toTop (area.getTopLeft());
        // The number of root units that one local unit spans along x, with transform included. At
        // zero or below there is no usable scale and the phase stays at 0.
        const auto k = toTop ({ 1.0f, 0.0f }).x - toTop ({ 0.0f, 0.0f }).x;
        if (k > 0.0001f)
        {
            // s / k is device pixels per root unit. With the corner at x = 10.5, s = 3 and k = 2
            // the device position is 15.75, so px becomes 0.75.
            const auto device = corner * (s / k);
            px = device.x - std::floor (device.x);
            py = device.y - std::floor (device.y);
        }
    }

    // The phase is part of the key because moving the component by a fraction of a pixel needs a
    // new picture, while a move by whole pixels does not. The theme is not added here, so a caller
    // whose painter depends on it must put it in baseKey.
    const auto wanted = baseKey + "|" + juce::String (s, 3) + "|" + plainNumber (area.getX()) + " " +
                        plainNumber (area.getY()) + " " + plainNumber (area.getWidth()) + " " +
                        plainNumber (area.getHeight()) + "|" + juce::String (px, 2) + "," +
                        juce::String (py, 2);
    if (wanted != alignedKey || !alignedImage.isValid())
    {
        // The phase pushes the content right and down, so it counts towards the size: 100 units at
        // scale 1.5 with px 0.75 give 151 after rounding up, plus one spare column.
        alignedImage = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB,
                                    (int) std::ceil (s * area.getWidth() + px) + 1,
                                    (int) std::ceil (s * area.getHeight() + py) + 1, true);
        juce::Graphics ig (alignedImage);
        // Moves the area's corner to the image origin, scales to device pixels, then shifts by the
        // phase. The order matters, since px and py are already in device pixels.
        ig.addTransform (
            juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (s).translated (px, py));
        painter (ig);
        alignedKey = wanted;
        alignedScale = s;
        alignedOffset = { px, py };
        ++renders;
    }
    // In the target's own format the image is copied rather than converted pixel by pixel.
    const auto format = targetFormatOf (g).value_or (alignedImage.getFormat());
    // The converted image replaces the cached one under the same key, so later paints into the
    // same format skip the conversion. It is limited to opaque pictures because RGB would drop the
    // alpha.
    if (opaque && format != alignedImage.getFormat() &&
        (format == juce::Image::RGB || format == juce::Image::ARGB))
        alignedImage = alignedImage.convertedToFormat (format);
    drawAligned (g, area.getTopLeft());
}

void BackdropCache::drawAligned (juce::Graphics& g, juce::Point<float> origin) const
{
    if (!alignedImage.isValid())
        return;
    const auto s = alignedScale;
    juce::Graphics::ScopedSaveState saved (g);
    // The image's pixels already fall on device pixels, so interpolation could only soften them.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // Undoes the scale and the phase shift. With s = 2 and an offset of 0.5 the image starts 0.25
    // units before origin, which puts the area's corner exactly on it.
    const auto placed = juce::AffineTransform::scale (1.0f / s).translated (origin.x - alignedOffset.x / s,
                                                                            origin.y - alignedOffset.y / s);
    // When blitOpaque returns false the ordinary transformed draw takes over.
    if (!opaque || !blitOpaque (g, alignedImage, placed))
        g.drawImageTransformed (alignedImage, placed);
}
} // namespace corvane::drawing
