// The qWinds editor at its default size of 933 × 700: the first render of its backdrop (the whole
// built face, corner art and recent rows drawn from scratch) and a warm repaint over the cached
// backdrop, beside one plain fill of an image of that size.
#include "instrument/orchestral/tests/OrchestralScene.h"
#include "instruments/winds/WindsProcessor.h"
#include "instruments/winds/editor/WindsEditor.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace corvane;

constexpr int width = 933, height = 700;

/** JUCE stays up to the end of the process: shutting it down from a static destructor runs after
    the statics it deletes have gone. */
bool juceRunning()
{
    static const auto* running = new juce::ScopedJuceInitialiser_GUI();
    return running != nullptr;
}

struct WindsFace
{
    WindsFace()
        : processor (root)
        , editor (processor)
        , image (juce::Image::ARGB, width, height, true)
        , g (image)
    {
        g.addTransform (editor.face().getTransform());
    }
    ~WindsFace() { root.deleteRecursively(); }

    void paint() { editor.face().painter (g); }

    const bool juceUp = juceRunning();
    orchestral::testing::OwnPresetFolder presets;
    juce::File root = juce::File::createTempFile ("winds-bench-root");
    winds::Processor processor;
    winds::Editor editor;
    juce::Image image;
    juce::Graphics g;
};

void WindsFirstBackdropRender (benchmark::State& state)
{
    WindsFace face;
    face.paint(); // fonts and pictures decoded
    for (auto _ : state)
    {
        face.editor.lookAndFeelChanged();
        face.paint();
    }
}

void WindsWarmFaceRepaint (benchmark::State& state)
{
    WindsFace face;
    face.paint();
    for (auto _ : state)
        face.paint();
}

void WindsPlainFillBeside (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    for (auto _ : state)
        g.fillAll (juce::Colours::teal);
}
} // namespace

BENCHMARK (WindsFirstBackdropRender)->Unit (benchmark::kMillisecond);
BENCHMARK (WindsWarmFaceRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (WindsPlainFillBeside)->Unit (benchmark::kMicrosecond);
