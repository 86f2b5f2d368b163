// 200 vector layers repainted at the effect faces' largest scale: through the process's element
// cache, warm, beside building every element's path anew at each paint (the goal: the warm
// repaint at most half the time of the uncached one).
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/VectorElement.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace corvane;

constexpr int layerCount = 200, columns = 20;
constexpr float faceScale = 0.68359375f;

/** A detailed icon of many short curves with coordinates to three decimals, as design tools
    export face art (a long "d" drawn small), placed in its grid cell. */
juce::var vectorLayer (int index)
{
    const auto number = [] (double value) { return juce::String (value, 3); };
    juce::String d ("M2.000 12.000");
    for (int i = 0; i < 40; ++i)
        d << "C" << number (2.2 + i * 0.6) << " " << number (6.137 + i % 3) << " " << number (2.4 + i * 0.6)
          << " " << number (17.921 - i % 4) << " " << number (2.6 + i * 0.6) << " "
          << number (12.004 + (i % 2) * 0.25);
    d << "L26.000 26.000L2.000 26.000Z";
    auto* attributes = new juce::DynamicObject();
    attributes->setProperty ("d", d);
    auto* fill = new juce::DynamicObject();
    fill->setProperty ("rgba", juce::Array<juce::var> { 40 + index % 200, 90, 160, 255 });
    auto* layer = new juce::DynamicObject();
    layer->setProperty ("kind", "vector");
    layer->setProperty ("tag", "path");
    layer->setProperty ("attributes", juce::var (attributes));
    layer->setProperty ("fill", juce::var (fill));
    layer->setProperty ("stroke", fill->clone().get());
    layer->setProperty ("strokeWidth", 1.5);
    layer->setProperty (
        "transform", juce::Array<juce::var> { 1, 0, 0, 1, (index % columns) * 76, (index / columns) * 100 });
    return layer;
}

const juce::Array<juce::var>& layers()
{
    static const auto made = []
    {
        juce::Array<juce::var> list;
        for (int i = 0; i < layerCount; ++i)
            list.add (vectorLayer (i));
        return list;
    }();
    return made;
}

juce::Image target()
{
    return { juce::Image::ARGB, (int) (1536 * faceScale), (int) (1024 * faceScale), true };
}

void WarmCacheRepaint (benchmark::State& state)
{
    auto image = target();
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (faceScale));
    for (const auto& layer : layers())
        tape::paintSvgElement (g, layer);
    const auto builds = drawing::preparedVectorBuilds();
    for (auto _ : state)
        for (const auto& layer : layers())
            tape::paintSvgElement (g, layer);
    state.counters["builds"] = (double) (drawing::preparedVectorBuilds() - builds);
}

void PathsBuiltEachPaint (benchmark::State& state)
{
    auto image = target();
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (faceScale));
    for (auto _ : state)
        for (const auto& layer : layers())
            drawing::paintPreparedVector (g, layer, drawing::prepareVectorElement (layer),
                                          drawing::colourFromSpec, 1.0f);
}

BENCHMARK (WarmCacheRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (PathsBuiltEachPaint)->Unit (benchmark::kMicrosecond);
} // namespace
