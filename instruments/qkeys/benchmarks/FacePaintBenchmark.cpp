// The qKeys face painted at scales 1 and 2: BM_FullPaint paints the whole face and its children,
// BM_KeyRepaint and BM_StepsRepaint what a repaint of one key or of the arpeggiator's step display
// paints (the face and children clipped to that area), each beside BM_Fill*, a fill of the same
// rectangle. Goal: a key repaint under a tenth of a full paint.
//
// The user folders point into a fresh temporary folder, so no real settings or banks are read.

#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/processor/Processor.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
using namespace corvane;
using Face = qkeys::Editor::Face;

struct Setup
{
    Setup()
    {
        const auto home = sampler::fixtures::freshFolder ("qkeys-paint-bench");
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        processor = std::make_unique<qkeys::Processor> (
            std::vector<juce::File> { juce::File (juce::String (home.string())).getChildFile ("banks") });
        face = std::make_unique<Face> (*processor);
        face->setBounds (0, 0, Face::designWidth, Face::designHeight);
    }
    std::unique_ptr<qkeys::Processor> processor;
    std::unique_ptr<Face> face;
};

Setup& setup()
{
    static Setup s;
    return s;
}

float scaleOf (const benchmark::State& state)
{
    return (float) state.range (0);
}

/** The areas the benchmarks repaint: 0 the whole face, 1 middle C's key, 2 the step display. */
juce::Rectangle<int> areaOf (int which)
{
    if (which == 1)
        return Face::keyBounds (60);
    if (which == 2)
        return { 1043, 210, 356, 95 };
    return { 0, 0, Face::designWidth, Face::designHeight };
}

void paintArea (benchmark::State& state, int which)
{
    auto& face = *setup().face;
    const auto scale = scaleOf (state);
    juce::Image image (juce::Image::ARGB, (int) std::ceil (Face::designWidth * scale),
                       (int) std::ceil (Face::designHeight * scale), true);
    const auto area = areaOf (which);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area);
        face.paintEntireComponent (g, false);
    }
}

void fillArea (benchmark::State& state, int which)
{
    const auto scale = scaleOf (state);
    juce::Image image (juce::Image::ARGB, (int) std::ceil (Face::designWidth * scale),
                       (int) std::ceil (Face::designHeight * scale), true);
    const auto area = areaOf (which).toFloat();
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setColour (juce::Colour (0xff203040));
        g.fillRect (area);
    }
}

void BM_FullPaint (benchmark::State& state)
{
    paintArea (state, 0);
}
void BM_FillFace (benchmark::State& state)
{
    fillArea (state, 0);
}
void BM_KeyRepaint (benchmark::State& state)
{
    paintArea (state, 1);
}
void BM_FillKey (benchmark::State& state)
{
    fillArea (state, 1);
}
void BM_StepsRepaint (benchmark::State& state)
{
    paintArea (state, 2);
}
void BM_FillSteps (benchmark::State& state)
{
    fillArea (state, 2);
}

BENCHMARK (BM_FullPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FillFace)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_KeyRepaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FillKey)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_StepsRepaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FillSteps)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
} // namespace
