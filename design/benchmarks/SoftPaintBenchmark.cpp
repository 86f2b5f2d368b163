// Soft shadows are blurred once per distinct shape and kept; these time painting the gallery of
// every standard control with an emptied cache each time (every shadow blurred, the baseline)
// and with a warm one (a map lookup per shadow), and count the images the warm paints render.
#include "design/app/tests/ControlGallery.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace mirelo;

/** JUCE, the application look-and-feel as the default and the gallery, made once. */
struct Bench
{
    Bench() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~Bench() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    void paint()
    {
        juce::Graphics g (canvas);
        gallery.paintEntireComponent (g, false);
    }

    std::size_t cachedImages() const { return owner.getState().images.size(); }

    juce::ScopedJuceInitialiser_GUI juce;
    CorvaneLookAndFeel lookAndFeel;
    soft::CacheOwner owner;
    testing::ControlGallery gallery;
    juce::Image canvas { juce::Image::ARGB, testing::ControlGallery::width, testing::ControlGallery::height,
                         true };
};

Bench& bench()
{
    static Bench instance;
    return instance;
}

void GalleryPaintColdCache (benchmark::State& state)
{
    auto& b = bench();
    for (auto _ : state)
    {
        soft::clearCache();
        b.paint();
    }
    state.counters["images"] = (double) b.cachedImages();
}

void GalleryPaintWarmCache (benchmark::State& state)
{
    auto& b = bench();
    b.paint();
    const auto before = b.cachedImages();
    for (auto _ : state)
        b.paint();
    const auto rendered = b.cachedImages() - before;
    state.counters["newImages"] = (double) rendered;
    if (rendered != 0)
        state.SkipWithError ("a warm paint rendered shadow images");
}

BENCHMARK (GalleryPaintColdCache)->Unit (benchmark::kMillisecond);
BENCHMARK (GalleryPaintWarmCache)->Unit (benchmark::kMillisecond);
} // namespace
