// The seven-stage effect rack with a preview, painted at pixel scales 1 and 2: the first paint
// (the preview drawn), a repaint with the preview cached, and beside them one drawImageAt of an
// image of the page's size (goal: the cached repaint within 1.5 × of it).
#include "design/tokens/Theme.h"
#include "instrument/pages/FxRackPage.h"
#include "instrument/pages/tests/RackProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
using corvane::plugin::FxRackPage;

void startJuce()
{
    // Kept to the end of the process: shutting JUCE down from a static destructor runs after the
    // statics it deletes have gone.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

/** A preview of some weight: a response curve drawn as a filled and a stroked path. */
void drawPreview (juce::Graphics& g, int stage, juce::Rectangle<float> area)
{
    juce::Path curve;
    curve.startNewSubPath (area.getBottomLeft());
    for (int i = 0; i <= 200; ++i)
    {
        const auto x = area.getX() + area.getWidth() * (float) i / 200.0f;
        const auto y =
            area.getCentreY() + area.getHeight() * 0.4f * std::sin ((float) (i + stage * 13) * 0.07f);
        curve.lineTo (x, y);
    }
    auto filled = curve;
    filled.lineTo (area.getBottomRight());
    filled.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colours::teal, area.getTopLeft(),
                                             juce::Colours::transparentBlack, area.getBottomLeft(), false));
    g.fillPath (filled);
    g.setColour (juce::Colours::white);
    g.strokePath (curve, juce::PathStrokeType (1.5f));
}

struct Rack
{
    Rack()
    {
        auto d = corvane::plugin::testing::sevenStageRack();
        d.preview = drawPreview;
        page = std::make_unique<FxRackPage> (processor.tree, std::move (d));
        page->setSize (709, 357);
    }

    corvane::plugin::testing::RackProcessor processor;
    std::unique_ptr<FxRackPage> page;
};

struct Target
{
    explicit Target (float pixelScale)
        : image (juce::Image::ARGB, juce::roundToInt (709.0f * pixelScale),
                 juce::roundToInt (357.0f * pixelScale), true)
        , g (image)
    {
        g.addTransform (juce::AffineTransform::scale (pixelScale));
    }

    juce::Image image;
    juce::Graphics g;
};

float pixelScaleOf (const benchmark::State& state)
{
    return (float) state.range (0);
}

void FxRackFirstPaint (benchmark::State& state)
{
    startJuce();
    Rack rack;
    Target target (pixelScaleOf (state));
    rack.page->paint (target.g); // fonts warm
    for (auto _ : state)
    {
        rack.page->previewKey.clear();
        rack.page->paint (target.g);
    }
}

void FxRackCachedRepaint (benchmark::State& state)
{
    startJuce();
    Rack rack;
    Target target (pixelScaleOf (state));
    rack.page->paint (target.g);
    for (auto _ : state)
        rack.page->paint (target.g);
}

void DrawImageAtPageSize (benchmark::State& state)
{
    startJuce();
    const auto scale = pixelScaleOf (state);
    juce::Image page (juce::Image::ARGB, juce::roundToInt (709.0f * scale), juce::roundToInt (357.0f * scale),
                      true);
    page.clear (page.getBounds(), juce::Colours::teal.withAlpha (0.5f)); // a blend on every pixel
    juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
    juce::Graphics g (image);
    for (auto _ : state)
        g.drawImageAt (page, 0, 0);
}
} // namespace

BENCHMARK (FxRackFirstPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (FxRackCachedRepaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (DrawImageAtPageSize)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
