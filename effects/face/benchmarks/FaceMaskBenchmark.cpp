// The layered face at the editors' default scale: a warm full paint (backdrop from its cache,
// slots, knob and texts) and a meter-only repaint under a paint mask, each beside a plain fill of
// the rectangles it covers.
#include "effects/face/tests/LayeredFace.h"
#include "effects/face/tests/MaskedRepaint.h"

#include <benchmark/benchmark.h>

namespace
{
using corvane::drawing::facetest::LayeredFace;
using corvane::drawing::facetest::MaskedRepaint;

LayeredFace& face()
{
    static LayeredFace* made = []
    {
        LayeredFace::install();
        return new LayeredFace();
    }();
    return *made;
}

void WarmFullFacePaint (benchmark::State& state)
{
    MaskedRepaint repaint (face(), {});
    repaint.paint();
    for (auto _ : state)
        repaint.paint();
    state.counters["cacheRenders"] = (double) face().cache.renders;
}

void PlainFillOfTheFaceLayers (benchmark::State& state)
{
    MaskedRepaint repaint (face(), {});
    for (auto _ : state)
        repaint.fillLayerRectangles();
}

void MaskedMeterRepaint (benchmark::State& state)
{
    MaskedRepaint repaint (face(), corvane::drawing::meterBounds());
    repaint.paint();
    int slots = 0;
    for (auto _ : state)
        slots = repaint.paint();
    state.counters["slotsPainted"] = slots;
}

void PlainFillOfTheMeterRectangles (benchmark::State& state)
{
    MaskedRepaint repaint (face(), corvane::drawing::meterBounds());
    for (auto _ : state)
        repaint.fillMeterRectangles();
}
} // namespace

BENCHMARK (WarmFullFacePaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (PlainFillOfTheFaceLayers)->Unit (benchmark::kMicrosecond);
BENCHMARK (MaskedMeterRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (PlainFillOfTheMeterRectangles)->Unit (benchmark::kMicrosecond);
