/*
 * Draws the editor's shadows, rims, panels, cached layers and text, and keeps the costly results
 * as images at physical pixel size. PaintCulling::begin records the editor, its scale and the
 * tiles its clip touches; isClean, paintCachedLayer and shadowExtents then read that shared state,
 * so begin has to run before the painting that relies on it. Shadows and rims are blurred once
 * into single-channel masks, cached by size, and tinted when drawn. The caches and the culling
 * state are plain statics without locks, so the painting has to stay on one thread.
 */
#include "effects/multiband/mbui/Painting.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/FontRoles.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"

#include <cmath>
#include <map>
#include <tuple>

namespace corvane::multiband
{
namespace
{
// One state serves the whole process: the latest begin() replaces what an earlier editor recorded.
// Tiles are 8 × 8 units in the editor's own coordinates, stored row by row.
struct CullingState
{
    const juce::Component* editor = nullptr;
    int width = 0, height = 0, columns = 0, rows = 0;
    float scale = 1.0f;
    std::vector<std::uint8_t> tiles;
    bool active = false;
};

std::int64_t layerRenders = 0;

CullingState& culling()
{
    static CullingState state;
    return state;
}

float paintScale (juce::Graphics& g)
{
    // The lower bound keeps the many divisions by this scale away from zero.
    return juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
}

// Separable, so a wide blur costs 2 × size per pixel rather than size².
juce::Image gaussianBlur (const juce::Image& source, int size, float sigma)
{
    // Size should be odd, so that the kernel has a middle: size 9 gives half 4 and offsets from −4
    // to 4.
    const int half = size / 2;
    std::vector<float> kernel ((size_t) size);
    float sum = 0.0f;
    for (int i = 0; i < size; ++i)
    {
        const float d = (float) (i - half);
        kernel[(size_t) i] = std::exp (-d * d / (2.0f * sigma * sigma));
        sum += kernel[(size_t) i];
    }
    // Weights that sum to 1 keep a flat area at its value, so solid white stays at 255.
    for (auto& k : kernel)
        k /= sum;

    const int w = source.getWidth(), h = source.getHeight();
    // The pass between the two directions stays in floats, so values are rounded just once, at the
    // end.
    std::vector<float> in ((size_t) (w * h)), mid ((size_t) (w * h));
    {
        const juce::Image::BitmapData data (source, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                in[(size_t) (y * w + x)] = (float) *data.getPixelPointer (x, y);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float v = 0.0f;
            for (int i = 0; i < size; ++i)
            {
                // Samples outside the image count as zero, which darkens a shape that touches the
                // border. Callers therefore leave a margin around what they draw.
                const int sx = x + i - half;
                if (sx >= 0 && sx < w)
                    v += kernel[(size_t) i] * in[(size_t) (y * w + sx)];
            }
            mid[(size_t) (y * w + x)] = v;
        }
    juce::Image out (juce::Image::SingleChannel, w, h, true);
    const juce::Image::BitmapData data (out, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float v = 0.0f;
            for (int i = 0; i < size; ++i)
            {
                const int sy = y + i - half;
                if (sy >= 0 && sy < h)
                    v += kernel[(size_t) i] * mid[(size_t) (sy * w + x)];
            }
            *data.getPixelPointer (x, y) = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v));
        }
    return out;
}

using ImageKey = std::tuple<int, int, int, int>;

// Returns the image stored under the key, rendering it on a miss. The key must cover everything
// the render depends on, or a stale image comes back. The reference points into the map and dies
// when the map is cleared, so use it before the next lookup.
juce::Image& cachedImage (std::map<ImageKey, juce::Image>& cache, const ImageKey& key,
                          const std::function<juce::Image()>& render)
{
    auto found = cache.find (key);
    if (found != cache.end())
        return found->second;
    // Drops everything at once rather than tracking age. The check comes before the insert, so the
    // map can hold up to 65 images.
    if (cache.size() > 64)
        cache.clear();
    return cache[key] = render();
}

std::map<ImageKey, juce::Image>& shadowImages()
{
    static std::map<ImageKey, juce::Image> images;
    return images;
}

std::map<ImageKey, juce::Image>& rimImages()
{
    static std::map<ImageKey, juce::Image> images;
    return images;
}

juce::Font roleFont (std::string_view role, float height)
{
    try
    {
        return tokens::font (role, height);
    }
    catch (const std::exception&)
    {
        // A role that cannot be resolved still gives readable text, in the default typeface at the
        // same height.
        return juce::Font (height);
    }
}
} // namespace

// Records which tiles the current clip touches. The graphics context must be in the editor's own
// coordinates, as the tile rectangles are tested against its clip directly.
void PaintCulling::begin (juce::Graphics& g, juce::Component& editor)
{
    auto& c = culling();
    c.editor = &editor;
    c.width = editor.getWidth();
    c.height = editor.getHeight();
    c.scale = paintScale (g);
    // Rounds up, so a partial tile at the edge counts: a width of 1050 gives 132 columns, the last
    // starting at 1048.
    c.columns = (c.width + 7) / 8;
    c.rows = (c.height + 7) / 8;
    c.tiles.resize ((size_t) (c.columns * c.rows));
    const auto touches = [&g] (int x, int y, int w, int h) {
        return g.clipRegionIntersects ({ x, y, w, h });
    };
    for (int r = 0; r < c.rows; ++r)
    {
        if (!touches (0, 8 * r, c.width, 8))
            continue;
        for (int first = 0; first < c.columns; first += 16)
        {
            // The last run may be shorter: 132 columns make eight runs of 16 and one of 4.
            const int count = juce::jmin (16, c.columns - first);
            if (!touches (8 * first, 8 * r, 8 * count, 8))
                continue;
            for (int col = first; col < first + count; ++col)
                c.tiles[(size_t) (r * c.columns + col)] = touches (8 * col, 8 * r, 8, 8) ? 1 : 0;
        }
    }
    c.active = true;
}

// Tells whether a component may skip painting an area, given in that component's coordinates. It
// answers false when it can't tell: before the first begin(), after forget(), or for a component
// outside the recorded editor.
bool PaintCulling::isClean (const juce::Component& component, juce::Rectangle<float> area)
{
    const auto& c = culling();
    if (!c.active || c.editor == nullptr)
        return false;
    if (&component != c.editor)
    {
        if (!c.editor->isParentOf (&component))
            return false;
        area = c.editor->getLocalArea (&component, area);
    }
    // Rounds outwards, so a pixel that is only partly covered still counts.
    const auto r = area.getSmallestIntegerContainer();
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // An area wholly outside the editor can't show, so it needs no painting.
    if (x + w <= 0 || y + h <= 0 || x >= c.width || y >= c.height)
        return true;
    // The − 1 takes the last unit inside the area: x = 8 with w = 8 covers column 1 alone, not
    // column 2. The limits keep the index within the tiles when the area hangs over an edge.
    const int rowEnd = juce::jmin ((y + h - 1) / 8, c.rows - 1),
              colEnd = juce::jmin ((x + w - 1) / 8, c.columns - 1);
    for (int row = juce::jmax (0, y / 8); row <= rowEnd; ++row)
        for (int col = juce::jmax (0, x / 8); col <= colEnd; ++col)
            if (c.tiles[(size_t) (row * c.columns + col)] != 0)
                return false;
    return true;
}

float PaintCulling::scale()
{
    // Keeps giving the scale of the last begin(), even after forget(), and 1 before there has been
    // one.
    return culling().active ? culling().scale : 1.0f;
}

void PaintCulling::forget (const juce::Component& editor)
{
    // Clears the pointer only if it is still this editor's, so closing one window leaves another's
    // state alone. An editor must call this before it goes away, since isClean and
    // paintCachedLayer dereference the pointer.
    if (culling().editor == &editor)
        culling().editor = nullptr;
}

// Draws a layer from its cached image and runs the painter only when the key, scale, bounds or
// subpixel position changed. The key must name everything else the painter's result depends on,
// such as theme or state; otherwise the old image stays.
void paintCachedLayer (LayerCache& cache, juce::Graphics& g, const juce::Component& component,
                       const juce::String& key, juce::Rectangle<float> bounds, const Painter& painter)
{
    const float s = paintScale (g);
    // The phase is the fraction of a physical pixel at which the layer starts. Rendering with it
    // built in lets image pixels fall on screen pixels instead of between them. Without a recorded
    // editor above the component it stays 0.
    float phaseX = 0.0f, phaseY = 0.0f;
    if (const auto* editor = culling().editor; editor != nullptr && editor->isParentOf (&component))
    {
        const auto origin = editor->getLocalPoint (&component, bounds.getPosition());
        const auto zero = editor->getLocalPoint (&component, juce::Point<float>());
        const auto one = editor->getLocalPoint (&component, juce::Point<float> (1.0f, 0.0f));
        // Editor units per component unit, so s / d is physical pixels per editor unit. With s =
        // 1.5, d = 0.75 and origin.x = 10.25, px is 20.5 and the phase 0.5.
        const float d = one.x - zero.x;
        if (d > 0.0001f)
        {
            const float px = origin.x * s / d, py = origin.y * s / d;
            phaseX = px - std::floor (px);
            phaseY = py - std::floor (py);
        }
    }
    // Rounding the scale to three decimals and the phase to two keeps tiny float differences from
    // forcing a new render.
    const auto fullKey = key + "|" + juce::String (s, 3) + "|" + juce::String (bounds.getX()) + " " +
                         juce::String (bounds.getY()) + " " + juce::String (bounds.getWidth()) + " " +
                         juce::String (bounds.getHeight()) + "|" + juce::String (phaseX, 2) + "," +
                         juce::String (phaseY, 2);
    if (fullKey != cache.key || !cache.image.isValid())
    {
        // The phase pushes the content right and down, so it adds to the size; the extra pixel
        // leaves room for soft edges.
        const int w = (int) std::ceil (bounds.getWidth() * s + phaseX) + 1;
        const int h = (int) std::ceil (bounds.getHeight() * s + phaseY) + 1;
        cache.image = juce::Image (juce::Image::ARGB, juce::jmax (w, 1), juce::jmax (h, 1), true);
        juce::Graphics layer (cache.image);
        // Order matters: the bounds move to the origin first, then scale to pixels, and the phase
        // is added last because it is already in pixels.
        layer.addTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                                .scaled (s)
                                .translated (phaseX, phaseY));
        painter (layer);
        cache.key = fullKey;
        ++cache.renders;
        ++layerRenders;
    }
    juce::Graphics::ScopedSaveState saved (g);
    // The image is drawn at one image pixel per screen pixel, so finer resampling would cost time
    // and could only soften it.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // Takes the phase off again, converted back to component units, so the content lands exactly
    // on its bounds.
    g.drawImageTransformed (cache.image, juce::AffineTransform::scale (1.0f / s).translated (
                                             bounds.getX() - phaseX / s, bounds.getY() - phaseY / s));
}

std::int64_t layerRenderCount()
{
    return layerRenders;
}

// Draws one blurred rounded rectangle as a tinted mask. A non-empty interior is left unpainted,
// which saves blending where an opaque fill will cover the shadow anyway.
void paintShadow (juce::Graphics& g, juce::Rectangle<float> r, float corner, const tokens::Shadow& shadow,
                  juce::Rectangle<int> interior)
{
    const float s = paintScale (g);
    const int W = juce::roundToInt (r.getWidth() * s), H = juce::roundToInt (r.getHeight() * s);
    // Corner and blur enter the key in hundredths of a physical pixel, so nearly equal values
    // share an image: a corner of 10 at scale 1.5 becomes 1500.
    const int R = juce::roundToInt (corner * s * 100.0f), B = juce::roundToInt (s * shadow.blur * 100.0f);
    const float sigma = juce::jmax (s * shadow.blur * 0.5f, 0.1f);
    // Three sigmas hold nearly all of the blur, and two pixels are spare. Blur 12 at scale 1 gives
    // sigma 6 and a margin of 20, hence a kernel of 41. growByShadow repeats this sum and must
    // change with it.
    const int m = (int) std::ceil (3.0f * sigma) + 2;
    const juce::Rectangle<float> area (
        r.getX() + shadow.x - (float) m / s, r.getY() + shadow.y - (float) m / s,
        r.getWidth() + 2.0f * (float) m / s, r.getHeight() + 2.0f * (float) m / s);
    if (W <= 0 || H <= 0)
        return;
    juce::Graphics::ScopedSaveState saved (g);
    // Leaves before the cache lookup, so a shadow outside the clip never costs a blur.
    if (!g.reduceClipRegion (area.getSmallestIntegerContainer()) || g.getClipBounds().isEmpty())
        return;
    // Colour and offset stay out of the key because they are applied when drawing, so shadows that
    // differ only in these share one mask.
    const auto& image =
        cachedImage (shadowImages(), { W, H, R, B },
                     [&]
                     {
                         juce::Image shape (juce::Image::SingleChannel, W + 2 * m, H + 2 * m, true);
                         {
                             juce::Graphics sg (shape);
                             sg.setColour (juce::Colours::white);
                             sg.fillRoundedRectangle ((float) m, (float) m, (float) W, (float) H, corner * s);
                         }
                         return gaussianBlur (shape, 2 * m + 1, sigma);
                     });
    g.setColour (shadow.colour);
    const auto place = juce::AffineTransform::scale (1.0f / s).translated (area.getX(), area.getY());
    if (interior.getWidth() <= 0 || interior.getHeight() <= 0)
    {
        g.drawImageTransformed (image, place, true);
        return;
    }
    const auto outer = area.getSmallestIntegerContainer();
    // Four strips frame the interior: above and below at full width, left and right only between
    // them. They don't overlap, so no part of the translucent shadow is blended twice.
    const juce::Rectangle<int> strips[] = {
        juce::Rectangle<int>::leftTopRightBottom (outer.getX(), outer.getY(), outer.getRight(),
                                                  interior.getY()),
        juce::Rectangle<int>::leftTopRightBottom (outer.getX(), interior.getBottom(), outer.getRight(),
                                                  outer.getBottom()),
        juce::Rectangle<int>::leftTopRightBottom (outer.getX(), interior.getY(), interior.getX(),
                                                  interior.getBottom()),
        juce::Rectangle<int>::leftTopRightBottom (interior.getRight(), interior.getY(), outer.getRight(),
                                                  interior.getBottom()),
    };
    for (const auto& strip : strips)
    {
        if (strip.isEmpty() || !g.clipRegionIntersects (strip))
            continue;
        // Restores the clip after each strip; otherwise the next one would be cut down to nothing.
        juce::Graphics::ScopedSaveState inner (g);
        g.reduceClipRegion (strip);
        g.drawImageTransformed (image, place, true);
    }
}

int cachedShadowCount()
{
    return (int) shadowImages().size();
}

std::vector<tokens::Shadow> tokenShadows (std::string_view token)
{
    return tokens::shadows (token, {}, 0);
}

juce::Colour tokenColour (std::string_view name)
{
    const bool pluginLayer = name == "--dome-body-high" || name == "--dome-body-mid";
    return tokens::colour (name, pluginLayer ? 1 : 0);
}

bool darkTheme()
{
    return tokens::currentTheme() == 1;
}

// Widens the extents to hold one more shadow, in logical units and with paintShadow's margin. Blur
// 12 at scale 1 gives m = 20, so with y = 4 the top needs 16 and the bottom 24. Taking the maximum
// lets several shadows share one result.
void growByShadow (ShadowExtents& e, float blur, float x, float y, float scale)
{
    const float m = (std::ceil (3.0f * juce::jmax (blur * scale / 2.0f, 0.1f)) + 2.0f) / scale;
    e.left = juce::jmax (e.left, (int) std::ceil (m - x));
    e.right = juce::jmax (e.right, (int) std::ceil (m + x));
    e.top = juce::jmax (e.top, (int) std::ceil (m - y));
    e.bottom = juce::jmax (e.bottom, (int) std::ceil (m + y));
}

// Remembers one result per slot and thread. The token is not part of the check, so each slot must
// always be asked for the same token; a slot outside 0 to 1 is clamped and shares an entry.
ShadowExtents shadowExtents (int slot, std::string_view token)
{
    struct Slot
    {
        tokens::Theme theme = -1;
        // Never equals a real scale, so the first call always computes.
        float scale = 0.0f;
        ShadowExtents extents;
    };
    thread_local Slot slots[2];
    auto& entry = slots[juce::jlimit (0, 1, slot)];
    const auto theme = tokens::currentTheme();
    const float scale = PaintCulling::scale();
    if (entry.theme == theme && entry.scale == scale)
        return entry.extents;
    entry.extents = {};
    for (const auto& shadow : tokenShadows (token))
        if (!shadow.inset)
            growByShadow (entry.extents, shadow.blur, shadow.x, shadow.y, scale);
    entry.theme = theme;
    entry.scale = scale;
    return entry.extents;
}

juce::Rectangle<float> widened (juce::Rectangle<float> r, const ShadowExtents& e)
{
    return juce::Rectangle<float>::leftTopRightBottom (r.getX() - (float) e.left, r.getY() - (float) e.top,
                                                       r.getRight() + (float) e.right,
                                                       r.getBottom() + (float) e.bottom);
}

void paintSoftShadow (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool exclude)
{
    juce::Rectangle<int> interior;
    // One unit more than the corner radius keeps the left-out rectangle clear of the rounded
    // corners.
    const float k = corner + 1.0f;
    if (exclude && r.getWidth() - 2.0f * k > 0.0f && r.getHeight() - 2.0f * k > 0.0f)
        interior = juce::Rectangle<int>::leftTopRightBottom (
            (int) std::ceil (r.getX() + k), (int) std::ceil (r.getY() + k),
            (int) std::floor (r.getRight() - k), (int) std::floor (r.getBottom() - k));
    for (const auto& shadow : tokenShadows ("--shadow-soft"))
        paintShadow (g, r, corner, shadow, interior);
}

// Sets the fill for a gradient at an angle but draws nothing. Without stops it leaves the
// context's current fill in place.
void setLinearGradientFill (juce::Graphics& g, juce::Rectangle<float> r,
                            const tokens::GradientRecipe& gradient)
{
    if (gradient.stops.empty())
        return;
    const float a = juce::degreesToRadians (gradient.angle);
    // Angles run clockwise from straight up, as in CSS: 0 points up and 90 points right, with y
    // growing downwards.
    const juce::Point<float> direction (std::sin (a), -std::cos (a));
    // Half the length the gradient line needs for its ends to reach the corners. A 200 × 100 box
    // at 90 degrees gives 100, so the colours run from the left edge to the right.
    const float half =
        (std::abs (r.getWidth() * std::sin (a)) + std::abs (r.getHeight() * std::cos (a))) / 2.0f;
    const auto centre = r.getCentre();
    // The end colours come from the first and last stops, so a first stop at 0.2 leaves a flat
    // stretch of its colour before it.
    juce::ColourGradient fill (gradient.stops.front().colour, centre - direction * half,
                               gradient.stops.back().colour, centre + direction * half, false);
    for (const auto& stop : gradient.stops)
        fill.addColour (juce::jlimit (0.0, 1.0, (double) stop.position), stop.colour);
    g.setGradientFill (fill);
}

// Only sets the fill; the caller draws the shape afterwards.
void paintSurfaceFill (juce::Graphics& g, juce::Rectangle<float> r)
{
    if (darkTheme())
        g.setColour (tokenColour ("--panel"));
    else
        setLinearGradientFill (g, r, tokens::gradient ("--dorvik-soft-surface", {}, 0));
}

// Paints from back to front: shadow, fill, then edge. The shadow may skip the interior because the
// fill goes over it.
void paintPanelSurface (juce::Graphics& g, juce::Rectangle<float> r, bool well, float corner, bool shadow)
{
    if (shadow)
        paintSoftShadow (g, r, corner, true);
    if (well)
        g.setColour (tokenColour ("--plugin-display-well"));
    else
        paintSurfaceFill (g, r);
    g.fillRoundedRectangle (r, corner);
    g.setColour (tokenColour ("--edge-panel"));
    // Half a unit of inset puts the whole one-unit stroke inside the bounds, and the smaller
    // radius keeps its curve parallel to the panel's.
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f),
                            juce::jmax (r.getHeight() - 1.0f, 0.0f), corner - 0.5f, 1.0f);
}

// Lights the top and left inner edges. The mask is solid apart from a rounded hole shifted one
// unit right and down, so a thin strip stays lit there, and the blur softens it.
void paintInnerRimLight (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour colour)
{
    juce::Graphics::ScopedSaveState saved (g);
    if (!g.reduceClipRegion (r.getSmallestIntegerContainer()) || g.getClipBounds().isEmpty())
        return;
    const float s = paintScale (g);
    const int W = juce::roundToInt (r.getWidth() * s), H = juce::roundToInt (r.getHeight() * s);
    if (W <= 0 || H <= 0)
        return;
    // Colour is applied when drawing, so it isn't part of the key.
    const auto& image = cachedImage (rimImages(), { juce::roundToInt (corner * s * 100.0f), H, W, 0 },
                                     [&]
                                     {
                                         // Five pixels of margin on each side exceed the blur's
                                         // reach of four, so the darkening at the image border
                                         // never gets into the panel.
                                         juce::Image shape (juce::Image::SingleChannel, W + 10, H + 10, true);
                                         {
                                             juce::Graphics sg (shape);
                                             juce::Path p;
                                             p.addRectangle (0.0f, 0.0f, (float) (W + 10), (float) (H + 10));
                                             // The panel starts at 5 in the image and the hole at
                                             // 5 + s: at scale 2 that is 7, which leaves a strip
                                             // two pixels wide.
                                             p.addRoundedRectangle (s + 5.0f, s + 5.0f, r.getWidth() * s,
                                                                    r.getHeight() * s, corner * s);
                                             // Even-odd filling makes the inner rectangle a hole
                                             // whatever the direction of the two outlines.
                                             p.setUsingNonZeroWinding (false);
                                             sg.setColour (juce::Colours::white);
                                             sg.fillPath (p);
                                         }
                                         return gaussianBlur (shape, 9, juce::jmax (s, 0.1f));
                                     });
    // The mask is solid outside the panel too, so this clip is what keeps the light within the
    // rounded shape.
    juce::Path clip;
    clip.addRoundedRectangle (r, corner);
    g.reduceClipRegion (clip);
    g.setColour (colour);
    g.drawImageTransformed (
        image, juce::AffineTransform::scale (1.0f / s).translated (r.getX() - 5.0f / s, r.getY() - 5.0f / s),
        true);
}

juce::Font uiFont (float height, bool bold)
{
    return roleFont (bold ? "app-ui-bold-font" : "plugin-ui-font", height);
}

juce::Font uiMediumFont (float height)
{
    return roleFont ("plugin-ui-medium-font", height);
}

juce::Font titleFont (float height)
{
    try
    {
        return kit::displayFont (height).getFont();
    }
    catch (const std::exception&)
    {
        return juce::Font (height, juce::Font::bold);
    }
}

juce::Font symbolFont (std::string_view role, float height)
{
    return roleFont (role, height);
}

void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
               const juce::Font& font, juce::Colour colour, juce::Justification justification)
{
    g.setFont (font);
    g.setColour (colour);
    // The final false turns the ellipsis off, so text that is too long is cut.
    g.drawText (text, box, justification, false);
}

// Corners whose flag is false stay square, which suits shapes that join a neighbour on one side.
juce::Path cornerPath (juce::Rectangle<float> box, float corner, bool topLeft, bool topRight, bool bottomLeft,
                       bool bottomRight)
{
    juce::Path p;
    p.addRoundedRectangle (box.getX(), box.getY(), box.getWidth(), box.getHeight(), corner, corner, topLeft,
                           topRight, bottomLeft, bottomRight);
    return p;
}

// Draws one line in the context's current colour and returns a record of what was laid out. The
// caller must set the colour first.
juce::var drawCapturedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                            float height, juce::Justification justification, float tracking)
{
    auto font = uiMediumFont (height);
    // JUCE takes kerning as a share of the font height: tracking 0.5 at height 10 becomes 0.05. A
    // height of zero would divide by zero.
    if (height > 0.0f)
        font.setExtraKerningFactor (tracking / height);
    juce::GlyphArrangement glyphs;
    // One line at a minimum horizontal scale of 1 means the text is never squeezed; it may end in
    // an ellipsis instead. That is why layoutCharacters can differ from text, while glyphIds still
    // cover the whole text.
    glyphs.addFittedText (font, text, box.getX(), box.getY(), box.getWidth(), box.getHeight(), justification,
                          1, 1.0f);
    glyphs.draw (g);

    auto rect = [] (juce::Rectangle<float> r)
    {
        juce::Array<juce::var> values { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
        return juce::var (values);
    };
    // JUCE 7 does not shape: the glyphs are the font's for each character, in order.
    juce::Array<int> numbers;
    juce::Array<float> offsets;
    font.getGlyphPositions (text, numbers, offsets);
    juce::Array<juce::var> ids;
    for (int number : numbers)
        ids.add (number);
    juce::String characters;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        characters += juce::String::charToString (glyphs.getGlyph (i).getCharacter());
    // The var returned below takes a counted reference, so the object is freed with its last
    // holder.
    auto* record = new juce::DynamicObject();
    record->setProperty ("text", text);
    record->setProperty ("allocatedBounds", rect (box));
    record->setProperty ("layoutBounds", rect (glyphs.getBoundingBox (0, -1, true)));
    record->setProperty ("requestedFamily", font.getTypefaceName());
    record->setProperty ("requestedStyle", font.getTypefaceStyle());
    record->setProperty ("requestedPointHeight", font.getHeight());
    record->setProperty ("glyphIds", ids);
    record->setProperty ("layoutCharacters", characters);
    return juce::var (record);
}

juce::String formatTrimmed (double value, int decimals)
{
    auto text = juce::String (value, decimals);
    // Only digits after a point may go: "2.50" becomes "2.5" and "3.00" becomes "3", but a plain
    // "100" must keep its zeros.
    if (text.containsChar ('.'))
    {
        text = text.trimCharactersAtEnd ("0");
        text = text.trimCharactersAtEnd (".");
    }
    return text;
}

juce::String frequencyText (double hz)
{
    // 440 gives "440 Hz" and 1250 gives "1.25 kHz"; exactly 1000 already counts as "1 kHz".
    return hz < 1000.0 ? formatTrimmed (hz, 2) + " Hz" : formatTrimmed (hz / 1000.0, 2) + " kHz";
}
} // namespace corvane::multiband
