/*
 * Supplies the shared drawing helpers: token lookups, shadows, material fills, fonts, icons and
 * artwork, plus two ways to avoid repeated painting. isOutsideRepaint tells a control whether it
 * can skip a paint, and paintCachedBackdrop reuses a rendered image while its key stays the same.
 * paintShadowList is the base of the surfaces and is called twice with one list, before the fill
 * for outer shadows and after it for inset ones, as paintMaterial does. Several helpers leave the
 * colour or fill of the Graphics object changed, so callers set their own before drawing on.
 */
#include "instruments/dorvik-keys/editor/Painting.h"

#include "design/app/CorvaneLookAndFeel.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/Tokens.h"
#include "plugin/drawing/RepaintCellMask.h"
#include "plugin/drawing/ShadowCache.h"

#include <algorithm>
#include <cmath>

namespace corvane::keys::pilot
{
bool themeIsDark()
{
    return tokens::currentTheme() == 1;
}

// The dark theme returns the given palette colour and skips the token lookup, so a change to the
// token shows only in the light theme.
juce::Colour tone (const char* tokenName, juce::Colour darkPalette)
{
    return themeIsDark() ? darkPalette : tokens::colour (tokenName, 1);
}

juce::Colour pluginColour (const char* tokenName)
{
    return tokens::colour (tokenName, 1);
}

float metricToken (const char* name)
{
    return tokens::metric (name, {}, 1);
}

// Borrows only the colour of the token's first shadow record. With no records the result is
// transparent, and paintShadowList skips transparent shadows, so the relief simply isn't drawn.
juce::Colour reliefColour (const char* tokenName)
{
    const auto records = tokens::shadows (tokenName, {}, 1);
    return records.empty() ? juce::Colour() : records.front().colour;
}

juce::Colour gradientStopColour (const char* tokenName, int stop)
{
    const auto recipe = tokens::gradient (tokenName, {}, 1);
    if (recipe.stops.empty())
        return {};
    // A stop past either end gives the nearest one: with three stops, 5 reads index 2 and -1 reads
    // index 0. The empty case has to return first, because the upper limit would be -1.
    return recipe.stops[(size_t) std::clamp (stop, 0, (int) recipe.stops.size() - 1)].colour;
}

tokens::Shadow bevelRecord()
{
    // An inset shadow moved one unit down shows along the top inner edge.
    return { true, 0.0f, 1.0f, 2.0f, 0.0f, pluginColour ("raised-bevel") };
}

// True means that no cell marked for redrawing touches the rectangle, so the caller can return
// without painting. Doubtful cases answer false, since an extra paint costs time but a skipped one
// leaves a stale picture.
bool isOutsideRepaint (const juce::Component& component, juce::Rectangle<int> rect)
{
    const auto& mask = drawing::repaintCellMask();
    const auto* editor = mask.editor.getComponent();
    // A control painted on its own, after its editor closed or into a snapshot, always paints.
    if (!mask.valid || editor == nullptr || (editor != &component && !editor->isParentOf (&component)))
        return false;
    auto r = rect;
    // The mask is in editor coordinates. Rounding outwards keeps a partly covered pixel inside the
    // tested area.
    if (editor != &component)
        r = editor->getLocalArea (&component, rect.toFloat()).getSmallestIntegerContainer();
    if (r.getRight() <= 0 || r.getBottom() <= 0 || r.getX() >= mask.width || r.getY() >= mask.height)
        return true;
    constexpr int size = drawing::RepaintCellMask::cellSize;
    const int firstColumn = std::max (0, r.getX() / size);
    // The right edge is exclusive, hence the minus one. With cells of 16, a rectangle from 10 to
    // 32 covers columns 0 and 1; without it column 2 would be tested as well.
    const int lastColumn = std::min ((r.getRight() - 1) / size, mask.columns - 1);
    const int lastRow = std::min ((r.getBottom() - 1) / size, mask.rows - 1);
    for (int row = std::max (0, r.getY() / size); row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column)
            if (mask.cellIsSet (column, row))
                return false;
    return true;
}

// Draws from the cached image, calling the painter only if the image is missing or its full key
// has changed. The painter works in the component's own coordinates and must depend on nothing
// that the key leaves out.
void paintCachedBackdrop (CachedBackdrop& cache, juce::Graphics& g, const juce::Component& component,
                          const juce::String& key, juce::Rectangle<float> bounds,
                          const std::function<void (juce::Graphics&)>& painter,
                          juce::AffineTransform transform)
{
    // The lower limit keeps the divisions by scale further down well defined.
    const float scale = std::max (0.25f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto& mask = drawing::repaintCellMask();
    const juce::Component* reference =
        mask.valid && mask.editor != nullptr ? mask.editor.getComponent() : component.getTopLevelComponent();
    float fx = 0.0f, fy = 0.0f;
    if (reference != nullptr)
    {
        const auto map = [&] (juce::Point<float> p)
        { return reference->getLocalPoint (&component, p.transformedBy (transform)); };
        const auto topLeft = map (bounds.getTopLeft());
        const float d = map ({ 1.0f, 0.0f }).x - map ({ 0.0f, 0.0f }).x;
        // d is how many reference units one local unit spans, so c converts reference units to
        // physical pixels. fx and fy are the parts of a pixel by which the top left corner misses
        // the pixel grid: at 10.3 with a scale of 1.5 and d of 1 it lies at 15.45, so fx is 0.45.
        // One factor serves both axes, which assumes even scaling.
        if (d > 0.0001f)
        {
            const float c = scale / d;
            fx = topLeft.x * c - std::floor (topLeft.x * c);
            fy = topLeft.y * c - std::floor (topLeft.y * c);
        }
    }
    // Because the pixel fraction is in the key, a move by whole physical pixels reuses the image,
    // while a move by part of a pixel renders it again.
    const auto fullKey = key + "|" + juce::String (scale, 3) + "|" + juce::String (bounds.getX()) + " " +
                         juce::String (bounds.getY()) + " " + juce::String (bounds.getWidth()) + " " +
                         juce::String (bounds.getHeight()) + "|" + juce::String (fx, 2) + "," +
                         juce::String (fy, 2);
    if (fullKey != cache.key || !cache.image.isValid())
    {
        // The extra pixel leaves room for the shifted edge: 101 units at a scale of 1.5 with fx
        // 0.45 make 151.95, which becomes 153.
        const int w = (int) std::ceil (scale * bounds.getWidth() + fx) + 1;
        const int h = (int) std::ceil (scale * bounds.getHeight() + fy) + 1;
        juce::Image image (juce::Image::ARGB, std::max (w, 1), std::max (h, 1), true);
        {
            juce::Graphics ig (image);
            // Puts the top left of the bounds at pixel fx, fy. The transform used for drawing
            // below is the exact inverse, so image pixels land on screen pixels and coarse
            // resampling is enough.
            ig.addTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                                 .scaled (scale)
                                 .translated (fx, fy));
            painter (ig);
        }
        cache.image = image;
        cache.key = fullKey;
        ++cache.renders;
    }
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (cache.image,
                            juce::AffineTransform::scale (1.0f / scale)
                                .translated (bounds.getX() - fx / scale, bounds.getY() - fy / scale));
}

std::vector<tokens::Shadow> shadowToken (const char* name)
{
    return tokens::shadows (name, {}, 1);
}

// Paints one kind of shadow from the list, inset or outer. It goes from last to first, so the
// first record ends up on top and records that callers append lie beneath the token's own.
void paintShadowList (juce::Graphics& g, juce::Rectangle<float> rect, float radius,
                      const std::vector<tokens::Shadow>& shadows, bool inset)
{
    for (auto it = shadows.rbegin(); it != shadows.rend(); ++it)
    {
        const auto& shadow = *it;
        if (shadow.inset != inset)
            continue;
        // A blur that rounds to 0 drops the record altogether, so a hard-edged shadow is not
        // drawn. Halves round to the even number: 0.5 gives 0 and 1.5 gives 2.
        const int blur = (int) std::nearbyint (shadow.blur);
        if (blur < 1 || shadow.colour.isTransparent())
            continue;
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path shape;
        if (inset)
        {
            juce::Path clip;
            clip.addRoundedRectangle (rect, radius);
            g.reduceClipRegion (clip);
            // An inset shadow is cast by a frame around the shape. The frame must be wide enough
            // for its blurred outer edge to stay outside the clip: x 1, y 2 and blur 4 give a
            // margin of 19.
            const float e = std::abs (shadow.x) + 3.0f * shadow.blur + std::abs (shadow.y) + 4.0f;
            shape.addRectangle (rect.expanded (e));
            shape.addRoundedRectangle (rect.reduced (std::max (0.0f, shadow.spread)), radius);
            // The even-odd rule turns the inner outline into a hole; without it the frame could
            // fill solid and shade the whole surface.
            shape.setUsingNonZeroWinding (false);
        }
        else
            shape.addRoundedRectangle (rect.expanded (std::max (0.0f, shadow.spread)), radius);
        drawing::drawShadowCached (g, shape, shadow.colour, blur,
                                   { (int) std::nearbyint (shadow.x), (int) std::nearbyint (shadow.y) });
    }
}

// The dark theme draws one gradient with an edge line and ignores both recessed and the shadow
// name. In the light theme an explicit shadow name wins, and an empty one falls back to the
// recessed or raised token.
void paintMaterial (juce::Graphics& g, juce::Rectangle<float> rect, float radius, bool recessed,
                    const juce::String& shadowTokenName)
{
    if (themeIsDark())
    {
        juce::ColourGradient gradient (mirelo::palette::raised, rect.getX(), rect.getY(),
                                       mirelo::palette::surface, rect.getX(), rect.getBottom(), false);
        gradient.addColour (0.5, mirelo::palette::panel);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (rect, radius);
        g.setColour (mirelo::palette::edge);
        // The half unit offset centres the one unit line inside the rectangle's edge instead of
        // across it.
        g.drawRoundedRectangle (rect.getX() + 0.5f, rect.getY() + 0.5f,
                                std::max (0.0f, rect.getWidth() - 1.0f),
                                std::max (0.0f, rect.getHeight() - 1.0f), radius, 1.0f);
        return;
    }
    const auto shadows = shadowToken (shadowTokenName.isNotEmpty() ? shadowTokenName.toRawUTF8()
                                      : recessed                   ? "recess-shadow"
                                                                   : "raised-shadow");
    paintShadowList (g, rect, radius, shadows, false);
    // Recessed material starts from the middle colour, so its upper half is flat rather than lit
    // from above.
    const auto top = pluginColour (recessed ? "material-mid" : "material-top");
    const auto mid = pluginColour ("material-mid");
    const auto bottom =
        pluginColour (shadowTokenName == "preset-local-shadow" ? "preset-surface-bottom" : "material-bottom");
    if (shadowTokenName == "preset-field-relief")
        g.setColour (mid);
    else
    {
        juce::ColourGradient gradient (top, rect.getX(), rect.getY(), bottom, rect.getX(), rect.getBottom(),
                                       false);
        gradient.addColour (0.5, mid);
        g.setGradientFill (gradient);
    }
    g.fillRoundedRectangle (rect, radius);
    paintShadowList (g, rect, radius, shadows, true);
}

void fillVerticalGradient (juce::Graphics& g, juce::Rectangle<float> rect, float radius, const char* top,
                           const char* mid, const char* bottom, const char* midStop)
{
    juce::ColourGradient gradient (pluginColour (top), rect.getX(), rect.getY(), pluginColour (bottom),
                                   rect.getX(), rect.getBottom(), false);
    gradient.addColour (std::clamp ((double) metricToken (midStop), 0.0, 1.0), pluginColour (mid));
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (rect, radius);
}

// withHeight applies the chosen size whatever height the token's font comes with.
juce::Font makeFont (const char* role, float size, float minimum)
{
    const float h = std::max (minimum, size);
    return tokens::font (role, h, 0).withHeight (h);
}

float labelSize (float requested)
{
    // Macro::paint and Button::paintButton carry the same lower limit as a literal, so a new
    // minimum has to be set there too.
    return std::max (15.53f, requested);
}

void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> rect, float size,
                juce::Justification justification)
{
    g.setColour (tone ("text", mirelo::palette::text));
    g.setFont (makeFont ("plugin-ui-font", labelSize (size), 0.0f));
    g.drawText (text, rect, justification, true);
}

namespace
{
// Outlines are drawn on a 30 by 30 grid that paintIcon scales. An unknown name gives an empty
// path, and then no icon is drawn.
juce::Path iconPath (const juce::String& name)
{
    juce::Path p;
    if (name == "electric" || name == "compare")
    {
        const float lengths[] { 8, 20, 28, 16, 8 };
        for (int i = 0; i < 5; ++i)
        {
            // Bars stand at 3, 9, 15, 21 and 27, centred on 15, so the longest one runs from 1 to
            // 29.
            const float x = 3.0f + 6.0f * (float) i;
            p.startNewSubPath (x, 15.0f - lengths[i] * 0.5f);
            p.lineTo (x, 15.0f + lengths[i] * 0.5f);
        }
    }
    else if (name == "acoustic")
    {
        p.startNewSubPath (3, 27);
        p.quadraticTo (0, 2, 27, 3);
        p.quadraticTo (28, 24, 3, 27);
        p.startNewSubPath (3, 27);
        p.lineTo (25, 5);
    }
    else if (name == "hybrid")
    {
        p.addEllipse (0, 5, 20, 20);
        p.addEllipse (10, 5, 20, 20);
    }
    else if (name == "settings")
    {
        for (int i = 0; i < 24; ++i)
        {
            const float angle = (float) i * juce::MathConstants<float>::twoPi / 24.0f;
            // Every third of the 24 points lies farther out, which makes eight teeth.
            const float r = i % 3 == 0 ? 14.0f : 11.0f;
            const juce::Point<float> point (15.0f + r * std::sin (angle), 15.0f + r * std::cos (angle));
            if (i == 0)
                p.startNewSubPath (point);
            else
                p.lineTo (point);
        }
        p.closeSubPath();
        p.addEllipse (9, 9, 12, 12);
    }
    else if (name == "help")
    {
        p.addEllipse (1, 1, 28, 28);
        p.startNewSubPath (11, 10);
        p.cubicTo (11, 3, 23, 5, 20, 12);
        p.quadraticTo (15, 15, 15, 19);
        p.startNewSubPath (15, 23);
        p.lineTo (15, 24);
    }
    else if (name == "previous" || name == "next")
    {
        // Flipping the sign mirrors the arrow: \"previous\" has its tip at x 10 and \"next\" at x
        // 20.
        const float b = name == "previous" ? 5.0f : -5.0f;
        p.startNewSubPath (15 + b, 5);
        p.lineTo (15 - b, 15);
        p.lineTo (15 + b, 25);
    }
    else if (name == "heart")
    {
        p.startNewSubPath (15, 27);
        p.cubicTo (-8, 10, 4, -3, 15, 8);
        p.cubicTo (26, -3, 38, 10, 15, 27);
    }
    return p;
}
} // namespace

void paintIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> rect)
{
    auto path = iconPath (name);
    if (path.isEmpty())
        return;
    // The outline is scaled before it is stroked, so the line stays 1.7 thick at any icon size.
    path.applyTransform (juce::AffineTransform::scale (rect.getWidth() / 30.0f, rect.getHeight() / 30.0f)
                             .translated (rect.getX(), rect.getY()));
    g.strokePath (path,
                  juce::PathStrokeType (1.7f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void paintLogo (juce::Graphics& g, juce::Rectangle<float> rect)
{
    juce::Path p;
    p.startNewSubPath (5, 2);
    p.cubicTo (0, 21, 35, 16, 34, 36);
    p.cubicTo (45, 15, 9, 13, 5, 2);
    p.closeSubPath();
    p.startNewSubPath (4, 22);
    p.cubicTo (-2, 41, 30, 34, 29, 51);
    p.cubicTo (41, 34, 10, 34, 4, 22);
    p.closeSubPath();
    p.startNewSubPath (3, 43);
    p.cubicTo (-1, 57, 22, 53, 20, 64);
    p.cubicTo (31, 52, 8, 52, 3, 43);
    p.closeSubPath();
    // The box spans the extreme points of the path, control points included: x from -2 to 45 and y
    // from 2 to 64. If the shape changes, this must follow, or the logo will sit off centre or
    // overflow.
    const juce::Rectangle<float> box (-2.0f, 2.0f, 47.0f, 62.0f);
    g.setColour (tone ("teal", mirelo::palette::accent));
    g.fillPath (p,
                juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (box, rect));
}

// The outline is passed by value, so moving it leaves the caller's copy alone. Without a valid
// image the shape is filled with a placeholder colour.
void paintArtShape (juce::Graphics& g, const juce::Image& image, juce::Path outline,
                    juce::Point<float> position)
{
    outline.applyTransform (juce::AffineTransform::translation (position));
    if (!image.isValid())
    {
        g.setColour (tokens::colour ("image-placeholder", 0));
        g.fillPath (outline);
        return;
    }
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (outline);
    // Images are drawn with the current fill's opacity, so one left over from earlier drawing
    // would fade the artwork.
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, outline.getBounds(), juce::RectanglePlacement::fillDestination);
}

// Turns an id into a title by dropping trailing number and version words: \"grand-piano-v2-03\"
// becomes \"Grand Piano\". Only the end is trimmed, so \"808-kit\" becomes \"808 Kit\".
juce::String prettySourceName (const juce::String& id)
{
    juce::StringArray words;
    words.addTokens (id, "-", {});
    const auto isDropped = [] (const juce::String& word)
    {
        if (word.isNotEmpty() && word.containsOnly ("0123456789"))
            return true;
        // The length test keeps a lone \"v\", since containsOnly is true for the empty rest. Only
        // a lower case v counts, so this must run before the words are capitalised.
        return word.length() > 1 && word[0] == 'v' && word.substring (1).containsOnly ("0123456789");
    };
    // The first word always stays, so an id such as \"808\" doesn't end up empty.
    while (words.size() > 1 && isDropped (words[words.size() - 1]))
        words.remove (words.size() - 1);
    for (auto& word : words)
        if (word.isNotEmpty())
            word = word.substring (0, 1).toUpperCase() + word.substring (1);
    return words.joinIntoString (" ");
}
} // namespace corvane::keys::pilot
