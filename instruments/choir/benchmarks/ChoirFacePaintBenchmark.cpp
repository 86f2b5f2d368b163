// The choir face at 933 × 700 over a loaded vowel pack: its first paint (the editor made and
// painted whole) beside a plain fill of the same area; a warm full paint and a repaint of the
// sections area the timer names, beside the same plain fill; and one idle timer step beside a
// plain read of every parameter. Each reports ms (ticks: µs).
//
// The user folders point into a fresh temporary folder, so no real settings are read.

#include "instruments/choir/editor/ChoirEditor.h"
#include "instruments/choir/tests/ChoirPack.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
using namespace corvane;

/** The library and the user folders, once per process, removed at exit. */
const std::filesystem::path& libraryRoot()
{
    static const struct Library
    {
        Library()
        {
            setenv ("HOME", root.c_str(), 1);
            setenv ("XDG_CONFIG_HOME", (root / ".config").c_str(), 1);
            choir::fixtures::writeChoirPack (root / "library", "corvane.factory.choir.ah");
            choir::fixtures::writeChoirPack (root / "library", "corvane.factory.choir.mm");
        }
        ~Library() { std::filesystem::remove_all (root); }
        std::filesystem::path root = sampler::fixtures::freshFolder ("choir-paint-bench");
    } library;
    return library.root;
}

juce::File library()
{
    return juce::File ((libraryRoot() / "library").string());
}

/** A choir with its pack in and its editor at the design size, the timer stepped once. */
struct Bench
{
    Bench()
    {
        processor.prepareToPlay (48000.0, 512);
        for (int i = 0; i < 500 && processor.isLoadPending(); ++i)
            juce::Thread::sleep (10);
        editor.reset (dynamic_cast<choir::Editor*> (processor.createEditor()));
        editor->setSize (choir::Editor::designWidth, choir::Editor::designHeight);
        editor->getFace().tick();
    }

    choir::Processor processor { library() };
    std::unique_ptr<choir::Editor> editor;
    juce::Image image { juce::Image::ARGB, choir::Editor::designWidth, choir::Editor::designHeight, true };
};
} // namespace

int main (int argc, char** argv)
{
    libraryRoot();
    return corvane::testing::runPaintBenchmarks<Bench> (
        argc, argv, "SectionsRepaint", [] (Bench&) { return juce::Rectangle<int> (177, 376, 730, 176); },
        [] (const std::function<Bench&()>& fixture)
        {
            benchmark::RegisterBenchmark (
                "FirstPaint",
                [fixture] (benchmark::State& state)
                {
                    auto& b = fixture();
                    for (auto _ : state)
                    {
                        std::unique_ptr<juce::AudioProcessorEditor> editor (b.processor.createEditor());
                        editor->setSize (choir::Editor::designWidth, choir::Editor::designHeight);
                        juce::Graphics g (b.image);
                        editor->paintEntireComponent (g, false);
                    }
                })
                ->Unit (benchmark::kMillisecond);
            benchmark::RegisterBenchmark ("IdleTick",
                                          [fixture] (benchmark::State& state)
                                          {
                                              auto& face = fixture().editor->getFace();
                                              for (auto _ : state)
                                                  face.tick();
                                          })
                ->Unit (benchmark::kMicrosecond);
            benchmark::RegisterBenchmark ("PlainParameterRead",
                                          [fixture] (benchmark::State& state)
                                          {
                                              auto& processor = fixture().processor;
                                              for (auto _ : state)
                                              {
                                                  float sum = 0.0f;
                                                  for (auto* parameter : processor.getParameters())
                                                      sum += parameter->getValue();
                                                  benchmark::DoNotOptimize (sum);
                                              }
                                          })
                ->Unit (benchmark::kMicrosecond);
        });
}
