// Laying out the step rack on every edit: 64 instrument rows of 2,000 notes each, beside one
// plain pass over the same notes. The layout should stay within four times the pass.
#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/patterns/PatternsView.h"

#include <benchmark/benchmark.h>

namespace
{
struct Rack
{
    juce::ScopedJuceInitialiser_GUI gui;
    mirelo::ProjectController controller { "bench" };
    mirelo::PatternsView view { controller };

    Rack()
    {
        auto& doc = controller.getDocument();
        // 64 bars, or 245760 ticks. The 2000 notes of a row, 120 ticks apart, end at 240000 and so
        // stay within the pattern.
        auto pattern = doc.addPattern ("p1", "P", 3840 * 64, {});
        for (int r = 0; r < 64; ++r)
        {
            const auto id = "ch-" + juce::String (r);
            doc.addChannel (id, id, {}, 60, {});
            auto part = doc.findOrAddPart (pattern, id);
            for (int n = 0; n < 2000; ++n)
                doc.addNote (part, n * 120, 120, 48 + n % 24, 100);
        }
        view.rowHeights.clear();
        view.setSize (1400, 64 * 72 + 400);
        // Comes last, after channels, notes and size are in place, so the view selects a complete
        // pattern.
        view.selectPattern ("p1");
    }

    // The baseline visits every note once and reads one property. Counting key 60 gives the pass a
    // result to return: it occurs 83 times in a row, 83 * 64 = 5312 in all.
    int scanNotes()
    {
        int total = 0;
        for (const auto& part :
             controller.getDocument().getTree().getChildWithName (mirelo::ids::PATTERNS).getChild (0))
            for (const auto& note : part.getChildWithName (mirelo::ids::NOTES))
                total += (int) note.getProperty (mirelo::ids::n, -1) == 60 ? 1 : 0;
        return total;
    }
};

void layoutRack (benchmark::State& state)
{
    Rack rack;
    const bool layout = state.range (0) != 0;
    for (auto _ : state)
    {
        // Both cases run on the same rack, so their times can be compared directly. DoNotOptimize
        // keeps the otherwise unused count from being optimised away.
        if (layout)
            rack.view.layoutRack();
        else
            benchmark::DoNotOptimize (rack.scanNotes());
    }
    state.SetLabel (layout ? "layoutRack, 64 rows x 2,000 notes" : "one pass over the notes (baseline)");
}
BENCHMARK (layoutRack)
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
} // namespace
