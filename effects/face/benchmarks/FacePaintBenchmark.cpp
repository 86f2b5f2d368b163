// A full face of 300 shadowed boxes and 200 texts at the editors' default scale: the warm paint
// (every shadow and text layout cached) beside a loop that only fills the same rectangles.
#include "effects/face/tests/BusyFace.h"
#include "plugin/drawing/ShadowCache.h"

#include <benchmark/benchmark.h>

namespace
{
using corvane::drawing::facetest::BusyFace;

const BusyFace& face()
{
    static const BusyFace made;
    return made;
}

void WarmFacePaint (benchmark::State& state)
{
    auto image = face().target();
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (BusyFace::scale));
    face().paint (g);
    const auto bytes = corvane::drawing::shadowCache().bytes;
    const auto layouts = corvane::drawing::faceTextCache().layouts;
    for (auto _ : state)
        face().paint (g);
    state.counters["shadowBytesRendered"] = (double) (corvane::drawing::shadowCache().bytes - bytes);
    state.counters["textLayouts"] = (double) (corvane::drawing::faceTextCache().layouts - layouts);
}

void PlainRectangleFill (benchmark::State& state)
{
    auto image = face().target();
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (BusyFace::scale));
    for (auto _ : state)
        for (int i = 0; i < BusyFace::columns * BusyFace::rows; ++i)
        {
            g.setColour (
                juce::Colour::fromHSV ((float) i / (BusyFace::columns * BusyFace::rows), 0.4f, 0.8f, 1.0f));
            g.fillRect (face().cell (i));
        }
}
} // namespace

BENCHMARK (WarmFacePaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (PlainRectangleFill)->Unit (benchmark::kMicrosecond);
