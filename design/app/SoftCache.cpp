/*
 * Renders the soft shadows of raised and inset rounded shapes into images and keeps them for
 * reuse. renderSoftImage builds a key from shape, shadow and display scale, looks it up in the
 * shared cache and renders on a miss; drawSoftImage then draws the result back at its logical
 * size. The cache lives as long as some CacheOwner does. No lock guards it, so calls must not
 * overlap on different threads.
 */
#include "design/app/SoftCache.h"

#include "design/tokens/Palette.h"

#include <tuple>

namespace mirelo::soft
{
// Weak, so the images go when the last owner does rather than staying until the program ends.
std::weak_ptr<CacheOwner::State> sharedState;

namespace
{
// Past this many distinct shapes something is generating keys (an animation of sizes); start over.
constexpr std::size_t maxImages = 400;

// Rounds to half steps between 1 and 4, so close scales share an image: 1.25 gives round(2.5) / 2
// = 1.5, and 1.2 gives 1.
float renderScale (juce::Graphics& g)
{
    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    return juce::jlimit (1.0f, 4.0f, std::round (physical * 2.0f) / 2.0f);
}

// The dark shadow falls down and to the right, the light one up and to the left; the light one is
// drawn second and covers the dark where they overlap.
void drawTwoShadows (juce::Graphics& g, const juce::Path& path, juce::Colour dark, int blur, int offset)
{
    juce::DropShadow (dark, blur, { offset, offset }).drawForPath (g, path);
    juce::DropShadow (palette::raisedLight, blur, { -offset, -offset }).drawForPath (g, path);
}

juce::Image renderRaisedImage (const CacheKey& key, float scale, int bleed)
{
    const auto w = (float) key.width * scale;
    const auto h = (float) key.height * scale;
    const auto margin = (float) bleed * scale;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (w + 2.0f * margin),
                       juce::roundToInt (h + 2.0f * margin), true);
    juce::Graphics g (image);
    juce::Path path;
    path.addRoundedRectangle (margin, margin, w, h, (float) key.radius * scale);
    // DropShadow needs a blur radius above 0, hence the minimum of 1.
    drawTwoShadows (g, path, palette::edgeDark, juce::jmax (1, juce::roundToInt ((float) key.blur * scale)),
                    juce::roundToInt ((float) key.offset * scale));
    return image;
}
} // namespace

// Every field that changes the image must appear in both ties, in the same order, or different
// shapes would share one image. Palette colours are not in the key, so a cached image keeps the
// colours it was drawn with until it is dropped.
bool CacheKey::operator<(const CacheKey& other) const
{
    return std::tie (width, height, radius, blur, offset, scaleTenths, inset, deep) <
           std::tie (other.width, other.height, other.radius, other.blur, other.offset, other.scaleTenths,
                     other.inset, other.deep);
}

CacheKey CacheKey::make (float width, float height, float radius, ShadowSpec shadow, float scale, bool inset,
                         bool deep)
{
    CacheKey key;
    key.width = juce::roundToInt (width);
    key.height = juce::roundToInt (height);
    // Limits the radius to half the shorter side, so shapes that would look alike share a key: 30
    // by 10 with a radius of 20 is stored as 5.
    const auto maxRadius = (float) juce::jmin (key.width, key.height) / 2.0f;
    key.radius = juce::roundToInt (juce::jlimit (0.0f, juce::jmax (0.0f, maxRadius), radius));
    key.blur = juce::roundToInt (shadow.blur);
    key.offset = juce::roundToInt (shadow.offset);
    key.scaleTenths = juce::roundToInt (scale * 10.0f);
    key.inset = inset;
    key.deep = deep;
    return key;
}

// Joins the state that living owners share, or starts a new one for the first owner.
CacheOwner::CacheOwner()
    : state (sharedState.lock())
{
    if (state == nullptr)
        state = std::make_shared<State>();
    sharedState = state;
}

// Does nothing without an owner. Images already handed out stay valid, because juce::Image counts
// references to its pixels.
void clearCache()
{
    if (auto state = sharedState.lock())
        state->images.clear();
}

juce::Image renderSoftImage (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius,
                             ShadowSpec shadow, bool inset, bool deep, float& scale, int& bleed)
{
    const auto w = juce::roundToInt (area.getWidth());
    const auto h = juce::roundToInt (area.getHeight());
    // Returns a null image, which drawSoftImage skips, and leaves scale and bleed as the caller
    // set them.
    if (w < 1 || h < 1)
        return {};

    scale = renderScale (g);
    const auto key = CacheKey::make ((float) w, (float) h, cornerRadius, shadow, scale, inset, deep);
    // In logical units, before scaling: blur 8 and offset 4 give 14. Set before the lookup so that
    // a cache hit reports it too.
    bleed = juce::roundToInt (shadow.blur + shadow.offset) + 2;

    // With no owner alive the image is made anyway but nothing keeps it.
    auto state = sharedState.lock();
    if (state == nullptr)
        state = std::make_shared<CacheOwner::State>();

    auto& images = state->images;
    if (auto found = images.find (key); found != images.end())
        return found->second;

    // Tested before inserting, so the cache can reach 401 images; the next miss then empties it
    // whole.
    if (images.size() > maxImages)
        images.clear();

    auto image = inset ? renderInsetImage (key, scale) : renderRaisedImage (key, scale, bleed);
    images.emplace (key, image);
    return image;
}

juce::Image renderInsetImage (const CacheKey& key, float scale)
{
    const auto w = (float) key.width * scale;
    const auto h = (float) key.height * scale;
    juce::Path shape;
    shape.addRoundedRectangle (0.0f, 0.0f, w, h, (float) key.radius * scale);

    const auto offset = juce::roundToInt ((float) key.offset * scale);
    const auto blur = juce::jmax (1, juce::roundToInt ((float) key.blur * scale));
    // Keeps the frame's outer edge far enough out that its own shadow does not reach the image:
    // blur 12 and offset 6 give 22.
    const auto margin = (float) (blur + offset + 4);

    // The shadow of everything around the shape falls inside it.
    juce::Path frame;
    frame.addRectangle (-margin, -margin, w + 2.0f * margin, h + 2.0f * margin);
    frame.addPath (shape);
    // Even-odd filling makes the shape a hole in the rectangle, whichever way the two outlines
    // run.
    frame.setUsingNonZeroWinding (false);

    // Just the size of the shape, with no bleed margin, since an inset shadow stays inside it.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (w)),
                       juce::jmax (1, juce::roundToInt (h)), true);
    juce::Graphics g (image);
    // Clips to the shape, so nothing is drawn in the corners outside its rounding.
    g.reduceClipRegion (shape);
    drawTwoShadows (g, frame, key.deep ? palette::black : palette::edgeDark, blur, offset);
    return image;
}

// The position is the image's corner, which for a raised image lies outside the shape by the
// bleed.
void drawSoftImage (juce::Graphics& g, const juce::Image& image, float x, float y, float scale)
{
    if (image.isNull())
        return;
    // Images are drawn at the opacity of the current colour, which the caller may have left
    // translucent; the shadow's own alpha is all it should have.
    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    // At scale 1 whole-pixel placement avoids resampling. Otherwise the image is shrunk first and
    // then moved, so x and y stay in logical units: 180 pixels at scale 1.5 cover 120.
    if (juce::approximatelyEqual (scale, 1.0f))
        g.drawImageAt (image, juce::roundToInt (x), juce::roundToInt (y));
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale).translated (x, y));
}
} // namespace mirelo::soft
