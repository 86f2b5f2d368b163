// The qBrass editor at its default size of 1050 × 700: the first render of its backdrop (the whole
// built face drawn into the cache) and a warm repaint over the cached backdrop, beside one plain
// fill of an image of that size.
#include "instrument/orchestral/tests/OrchestralScene.h"
#include "instruments/brass/BrassProcessor.h"
#include "instruments/brass/editor/BrassEditor.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace corvane;

void startJuce()
{
    // Kept to the end of the process: shutting JUCE down from a static destructor runs after the
    // statics it deletes have gone.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

struct BrassFace
{
    BrassFace()
        : processor (root.getFullPathName())
        , editor (processor)
        , image (juce::Image::ARGB, 1050, 700, true)
        , g (image)
    {
        g.addTransform (editor.face().getTransform());
    }
    ~BrassFace() { root.deleteRecursively(); }

    void paint() { editor.face().painter (g); }

    orchestral::testing::OwnPresetFolder presets;
    juce::File root = juce::File::createTempFile ("brass-bench-root");
    brass::Processor processor;
    brass::Editor editor;
    juce::Image image;
    juce::Graphics g;
};

void BrassFirstBackdropRender (benchmark::State& state)
{
    startJuce();
    BrassFace face;
    face.paint(); // fonts and pictures decoded
    for (auto _ : state)
    {
        face.editor.lookAndFeelChanged();
        face.paint();
    }
}

void BrassWarmFaceRepaint (benchmark::State& state)
{
    startJuce();
    BrassFace face;
    face.paint();
    for (auto _ : state)
        face.paint();
}

void BrassPlainFillBeside (benchmark::State& state)
{
    startJuce();
    juce::Image image (juce::Image::ARGB, 1050, 700, true);
    juce::Graphics g (image);
    for (auto _ : state)
        g.fillAll (juce::Colours::teal);
}
} // namespace

BENCHMARK (BrassFirstBackdropRender)->Unit (benchmark::kMillisecond);
BENCHMARK (BrassWarmFaceRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (BrassPlainFillBeside)->Unit (benchmark::kMicrosecond);
