// A face of 1,000 surface layers at scale 1 and 2: the cached repaint beside one plain drawImageAt
// of the same size (the repaint is one blit, so it should stay within 1.5 × of it), and the first
// render of the backdrop beside a loop that only fills the same rectangles.
#include "design/tokens/Theme.h"
#include "plugin/drawing/Backdrop.h"

#include <benchmark/benchmark.h>

namespace
{
using corvane::drawing::BackdropCache;
using corvane::drawing::Scene;

// A 40 × 25 grid gives the 1,000 cells, each 36.2 × 43.44 design units before its margin.
constexpr int columns = 40, rows = 25;
constexpr float designWidth = 1448.0f, designHeight = 1086.0f;

// Counts row by row and trims 2 units off each side, so neighbours stay 4 apart. Index 41 is
// column 1, row 1: x 38.2, y 45.44, width 32.2, height 39.44.
juce::Rectangle<float> cell (int index)
{
    const auto w = designWidth / columns, h = designHeight / rows;
    return { (float) (index % columns) * w + 2.0f, (float) (index / columns) * h + 2.0f, w - 4.0f, h - 4.0f };
}

juce::var ink (juce::Colour c)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("rgba",
                         juce::Array<juce::var> { c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha() });
    return object;
}

// One index gives the cell, the order value and the hue, so layer 500 has hue 0.5.
juce::var surfaceLayer (int index)
{
    auto* layer = new juce::DynamicObject();
    const auto box = cell (index);
    layer->setProperty ("kind", "surface");
    layer->setProperty ("order", index);
    layer->setProperty ("bounds",
                        juce::Array<juce::var> { box.getX(), box.getY(), box.getWidth(), box.getHeight() });
    layer->setProperty ("background",
                        ink (juce::Colour::fromHSV ((float) index / 1000.0f, 0.4f, 0.8f, 1.0f)));
    layer->setProperty ("radius", 6);
    juce::Array<juce::var> borders;
    for (int side = 0; side < 4; ++side)
    {
        auto* border = new juce::DynamicObject();
        border->setProperty ("width", 1);
        border->setProperty ("ink", ink (juce::Colours::black));
        borders.add (border);
    }
    layer->setProperty ("borders", borders);
    // Indices 0, 10 and so on up to 990: 100 of the 1,000 layers carry a blurred shadow.
    if (index % 10 == 0)
    {
        auto* shadow = new juce::DynamicObject();
        shadow->setProperty ("y", 2);
        shadow->setProperty ("blur", 6);
        shadow->setProperty ("ink", ink (juce::Colours::black.withAlpha (0.5f)));
        layer->setProperty ("shadows", juce::Array<juce::var> { juce::var (shadow) });
    }
    return layer;
}

// Built on the first call and kept, so CachedRepaint and FirstRender paint the same scene.
const Scene& face()
{
    static const Scene scene = []
    {
        juce::Array<juce::var> layers;
        for (int i = 0; i < columns * rows; ++i)
            layers.add (surfaceLayer (i));
        auto* theme = new juce::DynamicObject();
        theme->setProperty ("layers", layers);
        theme->setProperty ("texts", juce::Array<juce::var>());
        auto* themes = new juce::DynamicObject();
        // The three ids refer to one reference-counted theme object, so the same layers are found
        // under each of them. The property set keeps it alive once the temporary var is gone.
        for (const auto* id : { "dorvik", "dark", "dorvik-dark" })
            themes->setProperty (id, juce::var (theme));
        auto* root = new juce::DynamicObject();
        root->setProperty ("design", juce::Array<juce::var> { designWidth, designHeight });
        root->setProperty ("themes", juce::var (themes));
        Scene made;
        made.root = juce::var (root);
        return made;
    }();
    return scene;
}

// Sized in pixels, design size times scale: 2896 × 2172 at scale 2. The image starts out cleared
// to transparent.
juce::Image target (float scale)
{
    return { juce::Image::ARGB, (int) (designWidth * scale), (int) (designHeight * scale), true };
}

void CachedRepaint (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    auto image = target (scale);
    // Outlives the loop, so a backdrop rendered by the first paint can serve the later ones.
    BackdropCache cache;
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    for (auto _ : state)
        cache.paint (g, face(), {}, "", nullptr);
    state.counters["renders"] = cache.renders;
}

void PlainDrawImageAt (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    auto image = target (scale);
    // Already at pixel size, and g has no transform here, so the copy is one to one at either
    // scale.
    const auto source = target (scale);
    juce::Graphics g (image);
    for (auto _ : state)
        g.drawImageAt (source, 0, 0);
}

void FirstRender (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    auto image = target (scale);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    BackdropCache cache;
    for (auto _ : state)
    {
        // Resetting the key makes the next paint render the backdrop again, so each pass times a
        // render and not just the cached blit.
        cache.key = {};
        cache.paint (g, face(), {}, "", nullptr);
    }
}

// Fills the same cells in the same hues as surfaceLayer, without radius, borders or shadows, as a
// floor to compare FirstRender with.
void RectangleFillLoop (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    auto image = target (scale);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    for (auto _ : state)
        for (int i = 0; i < columns * rows; ++i)
        {
            g.setColour (juce::Colour::fromHSV ((float) i / 1000.0f, 0.4f, 0.8f, 1.0f));
            g.fillRect (cell (i));
        }
}
} // namespace

// Arg is the scale that each function reads back through state.range (0), so each one runs at 1
// and at 2.
BENCHMARK (CachedRepaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (PlainDrawImageAt)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (FirstRender)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (RectangleFillLoop)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
