#pragma once

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane::testing
{
/** The component painted whole into the image, once a benchmark iteration. */
inline void paintWhole (benchmark::State& state, juce::Component& component, juce::Image& image)
{
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    for (auto _ : state)
        component.paintEntireComponent (g, false);
}

/** The component painted with the clip reduced to area, as a partial repaint paints it. */
inline void paintClipped (benchmark::State& state, juce::Component& component, juce::Image& image,
                          juce::Rectangle<int> area)
{
    juce::Graphics g (image);
    for (auto _ : state)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);
        component.paintEntireComponent (g, false);
    }
}

/** The baseline of a paint: one plain fill of the component's area. */
inline void plainFill (benchmark::State& state, juce::Component& component, juce::Image& image)
{
    juce::Graphics g (image);
    for (auto _ : state)
    {
        g.setColour (juce::Colours::darkslategrey);
        g.fillRect (component.getLocalBounds());
    }
}

/** A paint benchmark's main: the registered benchmarks under a GUI initialiser; release frees
    what they made before the framework shuts down. */
inline int runPaintBenchmarks (int argc, char** argv, const std::function<void()>& release)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    release();
    benchmark::Shutdown();
    return 0;
}
} // namespace corvane::testing
