// The qBass face's backdrop at scales 0.69, 1 and 2 (the window's smallest, default and largest):
// BM_BackdropRender draws the static face afresh, beside BM_FillSameRectangles, a loop filling
// the rectangles of the face's regions, buttons and knobs once each; BM_CachedRepaint is a repaint
// with an unchanged key, beside BM_DrawImageAt, one drawImageAt of an image of the face's size.
// Goal: the cached repaint within 1.5x of the drawImageAt.
//
// The user folders point into a fresh temporary folder, so no real settings are read.

#include "instruments/qbass/Processor.h"
#include "instruments/qbass/editor/Face.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
using namespace corvane;
using Face = qbass::Editor::Face;

struct Setup
{
    Setup()
    {
        const auto home = sampler::fixtures::freshFolder ("qbass-paint-bench");
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        processor = std::make_unique<qbass::Processor>();
        face = std::make_unique<Face> (*processor);
        face->setBounds (0, 0, qbass::Editor::designWidth, qbass::Editor::designHeight);
    }
    std::unique_ptr<qbass::Processor> processor;
    std::unique_ptr<Face> face;
};

Setup& setup()
{
    static Setup s;
    return s;
}

float scaleOf (const benchmark::State& state)
{
    return (float) state.range (0) / 100.0f;
}

juce::Image imageAt (float scale)
{
    return juce::Image (juce::Image::ARGB, (int) std::ceil (qbass::Editor::designWidth * scale) + 1,
                        (int) std::ceil (qbass::Editor::designHeight * scale) + 1, true);
}

void BM_BackdropRender (benchmark::State& state)
{
    auto& face = *setup().face;
    const auto scale = scaleOf (state);
    auto image = imageAt (scale);
    for (auto _ : state)
    {
        // A new key each time: the paint renders the backdrop again.
        face.backdrop.key = {};
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        face.paint (g);
    }
}

void BM_FillSameRectangles (benchmark::State& state)
{
    auto& face = *setup().face;
    const auto scale = scaleOf (state);
    auto image = imageAt (scale);
    std::vector<juce::Rectangle<float>> areas;
    for (const auto* member : { "regions", "buttons", "knobs" })
        if (const auto* list = face.theme()[member].getArray())
            for (const auto& entry : *list)
                areas.push_back (qbass::readRect (entry["bounds"]));
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        for (const auto& area : areas)
        {
            g.setColour (juce::Colour (0xff203040));
            g.fillRoundedRectangle (area, 4.0f);
        }
    }
}

void BM_CachedRepaint (benchmark::State& state)
{
    auto& face = *setup().face;
    const auto scale = scaleOf (state);
    auto image = imageAt (scale);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    face.paint (g);
    const auto renders = face.backdrop.renders;
    for (auto _ : state)
        face.paint (g);
    if (face.backdrop.renders != renders)
        state.SkipWithError ("the backdrop was rendered again");
}

void BM_DrawImageAt (benchmark::State& state)
{
    const auto scale = scaleOf (state);
    auto image = imageAt (scale);
    auto picture = imageAt (scale);
    juce::Graphics (picture).fillAll (juce::Colour (0xff203040));
    juce::Graphics g (image);
    for (auto _ : state)
        g.drawImageAt (picture, 0, 0);
}

BENCHMARK (BM_BackdropRender)->Arg (69)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FillSameRectangles)->Arg (69)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CachedRepaint)->Arg (69)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_DrawImageAt)->Arg (69)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
} // namespace
