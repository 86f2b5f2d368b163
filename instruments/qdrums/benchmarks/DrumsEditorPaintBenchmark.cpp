// The qDrums editor painted at 1050 and 2100 wide: a full paint, the repaint of the groove panel
// that a playing step asks for and the Effects page's meter strip that a new gain-reduction
// reading asks for, each beside a plain fill of the same rectangle in the same run. Goal: each
// partial repaint stays under a tenth of the full paint; the run ends by printing each share.

#include "instruments/qdrums/Processor.h"
#include "instruments/qdrums/editor/Editor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace
{
using corvane::drums::Editor;
using corvane::drums::Processor;

struct Bench
{
    Processor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
};

std::unique_ptr<Bench> bench;
/** Milliseconds per paint of each benchmark's best run, by name: the least disturbed by a loaded
    machine. */
std::map<std::string, double> timings;

enum class Area
{
    full,
    groove,
    meter
};

Bench& fixture()
{
    if (bench == nullptr)
        bench = std::make_unique<Bench>();
    return *bench;
}

/** Clicks the editor's tab of that text. */
void showTab (juce::Component& editor, const juce::String& text)
{
    for (auto* child : editor.getChildren())
        if (auto* tab = dynamic_cast<juce::TextButton*> (child);
            tab != nullptr && tab->getButtonText() == text)
            tab->onClick();
}

juce::Rectangle<int> areaOf (juce::Component& editor, Area which, int width)
{
    if (which == Area::groove)
        return Editor::scaledRectangle ((float) width / 1050.0f, { 200, 376, 639, 234 });
    if (which == Area::meter)
        for (auto* child : editor.getChildren())
            if (auto* page = dynamic_cast<corvane::drums::EffectsPage*> (child))
                return page->meterStrip() + page->getPosition();
    return editor.getLocalBounds();
}

void paintArea (benchmark::State& state, const std::string& name, int width, Area which, bool plain)
{
    auto& b = fixture();
    b.editor->setSize (width, width * 2 / 3);
    showTab (*b.editor, which == Area::meter ? "Effects" : "Kits");
    juce::Image image (juce::Image::ARGB, b.editor->getWidth(), b.editor->getHeight(), true);
    juce::Graphics g (image);
    const auto area = areaOf (*b.editor, which, width);
    b.editor->paintEntireComponent (g, false);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);
        if (plain)
        {
            g.setColour (juce::Colours::darkslategrey);
            g.fillRect (area);
        }
        else
            b.editor->paintEntireComponent (g, false);
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    const double perPaint =
        spent.count() / (double) std::max<benchmark::IterationCount> (1, state.iterations());
    if (const auto [entry, added] = timings.emplace (name, perPaint); !added)
        entry->second = std::min (entry->second, perPaint);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto add = [] (const std::string& name, int width, Area which, bool plain)
    {
        benchmark::RegisterBenchmark (name.c_str(),
                                      [=] (benchmark::State& s) { paintArea (s, name, width, which, plain); })
            ->Unit (benchmark::kMillisecond);
    };
    for (int width : { 1050, 2100 })
    {
        const auto suffix = "/" + std::to_string (width);
        add ("FullPaint" + suffix, width, Area::full, false);
        add ("PlainFill" + suffix, width, Area::full, true);
        add ("GrooveRepaint" + suffix, width, Area::groove, false);
        add ("GroovePlainFill" + suffix, width, Area::groove, true);
        add ("MeterRepaint" + suffix, width, Area::meter, false);
        add ("MeterPlainFill" + suffix, width, Area::meter, true);
    }
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (int width : { 1050, 2100 })
    {
        const auto suffix = "/" + std::to_string (width);
        const auto full = timings.find ("FullPaint" + suffix);
        if (full == timings.end() || full->second <= 0.0)
            continue;
        for (const char* part : { "GrooveRepaint", "MeterRepaint" })
            if (const auto t = timings.find (part + suffix); t != timings.end())
                std::printf ("%s%s: %.1f %% of a full paint, best runs (goal: under 10 %%)\n", part,
                             suffix.c_str(), 100.0 * t->second / full->second);
    }
    benchmark::Shutdown();
    bench.reset();
    return 0;
}
