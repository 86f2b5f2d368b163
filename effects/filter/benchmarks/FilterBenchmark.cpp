// Corvane Filter on stereo 48 kHz audio beside a plain loop running one fixed-coefficient
// state-variable stage per channel. Each benchmark reports x_realtime: seconds of audio processed
// per second. Goals in blocks of 512: at least 800x at the defaults, at least 700x with the LFO at
// full depth. The response graph's painter at the face's 1050 x 700 scale is printed beside one
// fill of an image that size.

#include "effects/filter/FilterProcessor.h"
#include "effects/filter/display/FilterPainting.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;

/** The baseline: one trapezoidal state-variable low pass per channel, coefficients fixed. */
void BM_PlainStateVariableStage (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    const auto input = buffer;
    const double g = std::tan (3.14159265358979 * 2400.0 / sampleRate);
    const double k = 1.0 / 0.7;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    double s1[2] {}, s2[2] {};
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          buffer.makeCopyOf (input, true);
                                          for (int c = 0; c < 2; ++c)
                                          {
                                              float* x = buffer.getWritePointer (c);
                                              for (int i = 0; i < blockSize; ++i)
                                              {
                                                  const double bp = (g * (x[i] - s2[c]) + s1[c]) * a1;
                                                  const double lp = s2[c] + g * bp;
                                                  s1[c] = 2.0 * bp - s1[c];
                                                  s2[c] = 2.0 * lp - s2[c];
                                                  x[i] = (float) lp;
                                              }
                                          }
                                      });
}

void runFilter (benchmark::State& state, std::initializer_list<std::pair<const char*, float>> values)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::filter::Processor filter;
    for (const auto& [id, value] : values)
    {
        auto* parameter = filter.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    filter.prepareToPlay (sampleRate, blockSize);
    corvane::testing::reportProcessingRealTime (state, filter, blockSize, sampleRate);
}

void BM_FilterDefaults (benchmark::State& state)
{
    runFilter (state, {});
}

void BM_FilterLfoFullDepth (benchmark::State& state)
{
    runFilter (state,
               { { "modulation", 1.0f }, { "depth", 100.0f }, { "cutoff", 1000.0f }, { "resonance", 2.0f } });
}
constexpr float faceScale = 0.68359375f;

/** The baseline: one fill of an image the editor's size. */
void BM_PlainEditorFill (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 1050, 700, true);
    juce::Graphics g (image);
    for (auto _ : state)
        g.fillAll (juce::Colours::darkgrey);
}

/** The response graph as the face places it, at the editor's scale. */
void BM_ResponseGraphPaint (benchmark::State& state)
{
    const auto graph = juce::JSON::parse (R"j({"transform": [1.4, 0, 0, 1.4, 380, 260],
        "clip": {"d": "M0 0 H583 V410 H0 Z"},
        "styles": {"bg": {"fill": "rgb(18, 22, 28)", "opacity": 0.9}, "grid": {"stroke": "rgb(60, 70, 80)",
                   "strokeWidth": 1, "opacity": 0.4}, "spectrum": {"fill": "rgb(40, 60, 80)", "stroke":
                   "rgb(80, 120, 160)", "strokeWidth": 1.5, "opacity": 0.6}, "fill": {"fill": "rgba(90, 200, 220, 0.25)"},
                   "line": {"stroke": "rgb(90, 200, 220)", "strokeWidth": 2.5}, "handle": {"fill":
                   "rgb(240, 240, 240)", "stroke": "rgb(90, 200, 220)", "strokeWidth": 2}}})j");
    juce::Image image (juce::Image::ARGB, 1050, 700, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (faceScale));
    for (auto _ : state)
        corvane::filter::paintGraph (g, graph, 2400.0, 0.7, 0, 1, false);
}
} // namespace

BENCHMARK (BM_PlainEditorFill);
BENCHMARK (BM_ResponseGraphPaint);
BENCHMARK (BM_PlainStateVariableStage)->Arg (512)->Arg (64);
BENCHMARK (BM_FilterDefaults)->Arg (512)->Arg (64);
BENCHMARK (BM_FilterLfoFullDepth)->Arg (512)->Arg (64);
BENCHMARK_MAIN();
