/*
 * Checks how paintVectorLayer and tape::paintSvgElement draw one parsed layer: void fills,
 * strokes, opacity, theme inks, the paint mask, and the reuse of prepared elements and pictures.
 * Most cases build a square as JSON, paint it into a small transparent image and read single
 * pixels at places where the geometry leaves no doubt. The later tests count builds through
 * preparedVectorBuilds and compare repeated painting with direct drawing. Reuse is tied to the
 * layer object, so these tests depend on juce::var copies sharing the object they refer to.
 */
#include "plugin/drawing/VectorElement.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/TokenLookup.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/tests/DrawingTestSupport.h"

namespace corvane::drawing
{
namespace
{
using testing::near;

juce::var parse (const std::string& text)
{
    return juce::JSON::parse (juce::String (text));
}

/** A 40 × 40 square at (10, 10) with the given inks and extra members. */
juce::var square (const std::string& members)
{
    // The members go straight in after the attributes object, so they have to be empty or begin
    // with a comma.
    return parse (R"({"tag": "rect", "attributes": {"x": "10", "y": "10", "width": "40", "height": "40"})" +
                  members + "}");
}

using Painter = void (*) (juce::Graphics&, const juce::var&);

juce::Image paintWith (Painter painter, const juce::var& layer)
{
    juce::Image image (juce::Image::ARGB, 60, 60, true);
    juce::Graphics g (image);
    painter (g, layer);
    return image;
}

struct NamedPainter
{
    const char* name;
    Painter painter;
};

const NamedPainter painters[] = { { "paintVectorLayer", paintVectorLayer },
                                  { "tape::paintSvgElement", tape::paintSvgElement } };

TEST (VectorElement, AVoidFillWithAStrokeDrawsOnlyTheOutline)
{
    const auto layer = square (R"(, "fill": null, "stroke": {"rgba": [255, 0, 0, 255]}, "strokeWidth": 4)");
    for (const auto& p : painters)
    {
        const auto image = paintWith (p.painter, layer);
        // A stroke of 4 is centred on the edge: the left one at x 10 covers 8 to 12, the bottom
        // one at y 50 covers 48 to 52, so both pixels lie well inside it.
        EXPECT_GT (image.getPixelAt (10, 30).getAlpha(), 200) << p.name;
        EXPECT_GT (image.getPixelAt (30, 49).getAlpha(), 200) << p.name;
        EXPECT_EQ (image.getPixelAt (30, 30).getAlpha(), 0) << p.name << ": the inside is filled";
    }
}

TEST (VectorElement, OpacityScalesTheAlphaAndAMissingOneIsOpaque)
{
    struct Case
    {
        const char* opacity;
        int alpha;
    };
    // Of 255, an opacity of 0.5 leaves 127.5 and 0.5 × 0.5 leaves 63.75, hence the tolerance of 2.
    // An opacity of 0 is a value and must not be taken for a missing one.
    for (const auto& p : painters)
        for (const auto& c :
             { Case { "", 255 }, Case { R"(, "opacity": 0.5)", 128 },
               Case { R"(, "opacity": 0.5, "fillOpacity": 0.5)", 64 }, Case { R"(, "opacity": 0)", 0 } })
        {
            const auto layer = square (std::string (R"(, "fill": {"rgba": [0, 0, 255, 255]})") + c.opacity);
            EXPECT_NEAR (paintWith (p.painter, layer).getPixelAt (30, 30).getAlpha(), c.alpha, 2)
                << p.name << c.opacity;
        }
}

TEST (VectorElement, TheSvgPainterTakesRoleInksFromTheCurrentTheme)
{
    const testing::ThemeGuard guard;
    // The same layer object is painted under the three themes, so an ink resolved once and kept
    // with the prepared element would show up as a stale colour.
    const auto layer = square (R"(, "fill": {"role": "--value-arc"})");
    for (const auto theme : { "dark", "dorvik", "dorvik-dark" })
    {
        tokens::setTheme (tokens::parseTheme (theme));
        EXPECT_TRUE (near (paintWith (tape::paintSvgElement, layer).getPixelAt (30, 30),
                           tokens::colour ("--value-arc", kit::themeIsDorvik()), 2))
            << theme;
    }
}

TEST (VectorElement, AnElementOutsideThePaintMaskDrawsNothing)
{
    juce::Image image (juce::Image::ARGB, 200, 100, true);
    juce::Graphics g (image);
    g.reduceClipRegion (0, 0, 24, 24);
    PaintMask mask;
    mask.setUp (g, 200, 100, {}, 1.0f);
    // The mask was set up from g after its clip was reduced. This second Graphics draws on the
    // same image without that clip, so a missing shape is the mask's doing.
    juce::Graphics whole (image);
    // The scope is given a pointer to the mask, which is declared earlier and so is destroyed
    // later.
    const PaintMask::Scope installed (&mask);

    // Moved by the transform to x 110, well outside the one repainted cell.
    const auto outside =
        square (R"(, "fill": {"rgba": [0, 255, 0, 255]}, "transform": [1, 0, 0, 1, 100, 0])");
    const auto inside = square (R"(, "fill": {"rgba": [0, 255, 0, 255]})");
    tape::paintSvgElement (whole, outside);
    paintVectorLayer (whole, outside);
    EXPECT_EQ (image.getPixelAt (130, 30).getAlpha(), 0);
    tape::paintSvgElement (whole, inside);
    EXPECT_GT (image.getPixelAt (15, 15).getAlpha(), 200);
}

TEST (VectorElement, EachLayerIsBuiltOnceAcrossRepaintsAndEditors)
{
    const auto face = parse (R"([{"tag": "circle", "attributes": {"cx": "20", "cy": "20", "r": "8"},
        "fill": {"rgba": [9, 9, 9, 255]}}, {"tag": "path", "attributes": {"d": "M 0 0 L 30 30 L 0 30 Z"},
        "fill": {"rgba": [9, 9, 9, 255]}}, {"tag": "text", "attributes": {}}])");

    struct Editor : juce::Component
    {
        explicit Editor (const juce::var& layers)
            : face (layers)
        {
            setSize (60, 60);
        }
        void paint (juce::Graphics& g) override
        {
            for (const auto& layer : *face.getArray())
                tape::paintSvgElement (g, layer);
        }
        juce::var face;
    };

    // The counter keeps running across tests, so only the difference from here on counts.
    const auto before = preparedVectorBuilds();
    // Copying the var shares its layer objects, so both editors paint the very same ones.
    Editor first (face), second (face);
    for (int pass = 0; pass < 3; ++pass)
    {
        first.createComponentSnapshot (first.getLocalBounds());
        second.createComponentSnapshot (second.getLocalBounds());
    }
    // Two editors, three passes and three layers make 18 paint calls, yet only the circle and the
    // path are built. The text layer is built when it is asked for directly below, and gives an
    // empty element.
    EXPECT_EQ (preparedVectorBuilds() - before, 2);
    EXPECT_TRUE (preparedVectorElement (face[2]).empty);
    EXPECT_EQ (preparedVectorBuilds() - before, 3);
}
TEST (VectorElement, ARepaintCopiesTheElementAsDrawnDirectlyAndRedrawsWhenItsInkChanges)
{
    // A circle and a stroked path at a face's fractional scale and a fractional position.
    const auto circle = parse (R"({"tag": "circle", "attributes": {"cx": "23.3", "cy": "19.7", "r": "11.1"},
                                   "fill": {"rgba": [40, 160, 90, 255]}})");
    const auto path =
        parse (R"({"tag": "path", "attributes": {"d": "M3.2 5.1 C 20 40 30 -5 52.7 44.9"}, "fill": null,
                   "stroke": {"rgba": [200, 30, 30, 255]}, "strokeWidth": 2.5, "linecap": "round"})");
    // The copies in this list still refer to the same objects, so the circle has already been
    // painted in its first ink when the check at the end changes it.
    for (const auto& layer : { circle, path })
    {
        const auto paint = [&] (bool cached)
        {
            juce::Image image (juce::Image::ARGB, 60, 60, true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (0.68359375f).translated (3.0f, 4.0f));
            for (int pass = 0; pass < 2; ++pass) // the second pass copies the picture
            {
                // Without this the second pass would blend over the first and strengthen the
                // half-covered pixels along the edges.
                image.clear (image.getBounds());
                if (cached)
                    paintVectorLayer (g, layer);
                else
                    paintPreparedVector (g, layer, prepareVectorElement (layer), readInk, 1.0f);
            }
            return image;
        };
        const auto copied = paint (true), direct = paint (false);
        int worst = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
            {
                const auto a = copied.getPixelAt (x, y), b = direct.getPixelAt (x, y);
                worst = std::max (
                    { worst, std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                      std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
            }
        EXPECT_LE (worst, 2) << layer["tag"].toString();
    }

    // The same layer object with another ink is drawn in it, not from the old picture.
    circle["fill"].getDynamicObject()->setProperty ("rgba", juce::Array<juce::var> { 10, 20, 250, 255 });
    juce::Image image (juce::Image::ARGB, 60, 60, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (0.68359375f).translated (3.0f, 4.0f));
        paintVectorLayer (g, circle);
    }
    // The centre (23.3, 19.7) scaled by 0.684 and moved by (3, 4) is about (18.9, 17.5), so this
    // pixel lies deep inside the circle.
    EXPECT_TRUE (near (image.getPixelAt (19, 17), juce::Colour (10, 20, 250), 3));
}

} // namespace
} // namespace corvane::drawing
