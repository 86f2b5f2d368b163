// A 1050 × 700 face of 40 panels in each theme: the repaint with its soft shadows from the cache
// beside the same fills and edges without shadows (the cached paint should stay within 2 × of
// them). The counters show the shadows the first paint rendered and that repaints render none.
#include "design/tokens/Tokens.h"
#include "plugin/drawing/FacePainters.h"
#include "plugin/drawing/ShadowCache.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int columns = 8, rows = 5;
constexpr float faceWidth = 1050.0f, faceHeight = 700.0f;

juce::Rectangle<float> panel (int index)
{
    const auto w = faceWidth / columns, h = faceHeight / rows;
    return { (float) (index % columns) * w + 6.0f, (float) (index / columns) * h + 6.0f, w - 12.0f,
             h - 12.0f };
}

void paintFace (juce::Graphics& g)
{
    for (int i = 0; i < columns * rows; ++i)
        corvane::perk::paintPanel (g, panel (i), true, -1.0f);
}

// What paintPanel does but the shadows: the theme's flat or gradient fill and the edge per panel.
void fillFace (juce::Graphics& g)
{
    using corvane::perk::faceColour;
    const auto radius = corvane::perk::faceMetric ("--r-sm") * corvane::perk::designScale;
    const auto flat = corvane::tokens::currentTheme() == 1;
    const auto recipe = flat ? corvane::tokens::GradientRecipe {}
                             : corvane::tokens::gradient ("--dorvik-soft-surface", {}, 1);
    for (int i = 0; i < columns * rows; ++i)
    {
        const auto area = panel (i);
        if (flat)
            g.setColour (faceColour ("--panel"));
        else
            g.setGradientFill (juce::ColourGradient (recipe.stops.front().colour, area.getTopLeft(),
                                                     recipe.stops.back().colour, area.getBottomLeft(),
                                                     false));
        g.fillRoundedRectangle (area, radius);
        g.setColour (faceColour ("--edge-panel"));
        g.drawRoundedRectangle (area.reduced (0.5f), radius, 1.0f);
    }
}

void CachedPanels (benchmark::State& state)
{
    corvane::tokens::setTheme ((corvane::tokens::Theme) state.range (0));
    auto& cache = corvane::drawing::shadowCache();
    cache.entries.clear();
    cache.bytes = 0;
    juce::Image image (juce::Image::ARGB, (int) faceWidth, (int) faceHeight, true);
    juce::Graphics g (image);
    paintFace (g);
    const auto firstPaint = cache.entries.size();
    for (auto _ : state)
        paintFace (g);
    state.counters["firstPaintShadows"] = (double) firstPaint;
    state.counters["repaintShadows"] = (double) (cache.entries.size() - firstPaint);
}

void PlainFills (benchmark::State& state)
{
    corvane::tokens::setTheme ((corvane::tokens::Theme) state.range (0));
    juce::Image image (juce::Image::ARGB, (int) faceWidth, (int) faceHeight, true);
    juce::Graphics g (image);
    for (auto _ : state)
        fillFace (g);
}
} // namespace

BENCHMARK (CachedPanels)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (PlainFills)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
