// The qStrings editor at its default size of 933 × 700: one parse of the embedded face (about
// 0.4 MB of JSON, read once per module), the first render of its backdrop (the whole built face
// drawn into the cache) and a warm repaint over the cached backdrop, beside one plain fill of an
// image of that size.
#include "instrument/orchestral/tests/OrchestralScene.h"
#include "instruments/strings/StringsProcessor.h"
#include "instruments/strings/editor/StringsEditor.h"

#include <benchmark/benchmark.h>

namespace corvane::strings::face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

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

struct StringsFace
{
    StringsFace()
        : processor (root)
        , editor (processor)
        , image (juce::Image::ARGB, 933, 700, true)
        , g (image)
    {
        g.addTransform (editor.face().getTransform());
    }
    ~StringsFace() { root.deleteRecursively(); }

    void paint() { editor.face().painter (g); }

    orchestral::testing::OwnPresetFolder presets;
    juce::File root = juce::File::createTempFile ("strings-bench-root");
    strings::Processor processor;
    strings::Editor editor;
    juce::Image image;
    juce::Graphics g;
};

void StringsSceneParse (benchmark::State& state)
{
    int size = 0;
    const auto* data = strings::face::getNamedResource ("scene_json", size);
    if (data == nullptr)
    {
        state.SkipWithError ("no scene_json");
        return;
    }
    const juce::String text (juce::CharPointer_UTF8 (data), (size_t) size);
    for (auto _ : state)
        benchmark::DoNotOptimize (juce::JSON::parse (text));
    state.SetBytesProcessed ((std::int64_t) state.iterations() * size);
}

void StringsFirstBackdropRender (benchmark::State& state)
{
    startJuce();
    StringsFace face;
    face.paint(); // fonts and pictures decoded
    for (auto _ : state)
    {
        face.editor.lookAndFeelChanged();
        face.paint();
    }
}

void StringsWarmFaceRepaint (benchmark::State& state)
{
    startJuce();
    StringsFace face;
    face.paint();
    for (auto _ : state)
        face.paint();
}

void StringsPlainFillBeside (benchmark::State& state)
{
    startJuce();
    juce::Image image (juce::Image::ARGB, 933, 700, true);
    juce::Graphics g (image);
    for (auto _ : state)
        g.fillAll (juce::Colours::teal);
}
} // namespace

BENCHMARK (StringsSceneParse)->Unit (benchmark::kMillisecond);
BENCHMARK (StringsFirstBackdropRender)->Unit (benchmark::kMillisecond);
BENCHMARK (StringsWarmFaceRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (StringsPlainFillBeside)->Unit (benchmark::kMicrosecond);
