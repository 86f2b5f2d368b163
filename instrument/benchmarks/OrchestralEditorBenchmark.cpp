// The orchestral editor's face at its default size of 1050 × 700: the first paint (the backdrop
// rendered), a warm repaint over the cached backdrop and an idle refresh tick, beside one plain
// fill of an image of that size (goals: the idle tick under 0.1 ms, the warm repaint within 2 × of
// the fill).
#include "instrument/orchestral/tests/OrchestralScene.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace corvane::orchestral;

void startJuce()
{
    // Kept to the end of the process: shutting JUCE down from a static destructor runs after the
    // statics it deletes have gone.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

struct Face
{
    Face()
        : editor (testing::playerFor (instrument, notes), testing::testConstants())
        , image (juce::Image::ARGB, 1050, 700, true)
        , g (image)
    {
        g.addTransform (editor.face().getTransform());
    }

    void paint() { editor.face().painter (g); }

    testing::TestInstrument instrument;
    testing::NoteLog notes;
    Editor editor;
    juce::Image image;
    juce::Graphics g;
};

void OrchestralFirstFacePaint (benchmark::State& state)
{
    startJuce();
    Face face;
    face.paint(); // fonts warm
    for (auto _ : state)
    {
        face.editor.lookAndFeelChanged();
        face.paint();
    }
}

void OrchestralWarmFaceRepaint (benchmark::State& state)
{
    startJuce();
    Face face;
    face.paint();
    for (auto _ : state)
        face.paint();
}

void OrchestralIdleTick (benchmark::State& state)
{
    startJuce();
    Face face;
    for (auto _ : state)
        benchmark::DoNotOptimize (face.editor.refresh());
}

void PlainFillAtEditorSize (benchmark::State& state)
{
    startJuce();
    juce::Image image (juce::Image::ARGB, 1050, 700, true);
    juce::Graphics g (image);
    for (auto _ : state)
        g.fillAll (juce::Colours::teal);
}
} // namespace

BENCHMARK (OrchestralFirstFacePaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (OrchestralWarmFaceRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (OrchestralIdleTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (PlainFillAtEditorSize)->Unit (benchmark::kMicrosecond);
