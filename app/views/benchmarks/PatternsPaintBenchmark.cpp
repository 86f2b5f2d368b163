// Painting the drawing-shell step rack with 64 instrument rows, beside filling every step cell's
// rectangle once into the same image. The paint should stay within four times the fills.
#include "app/interchange/controller/ProjectController.h"
#include "app/views/patterns/PatternsView.h"
#include "design/app/SoftCache.h"
#include "design/tokens/Theme.h"

#include <benchmark/benchmark.h>

namespace
{
// Members are built in declaration order and destroyed in reverse, so gui must stay first: JUCE is
// then running before the controller, view and image exist and until they are gone.
struct ShellRack
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The application's look-and-feel keeps the soft shadows' cache alive the same way.
    mirelo::soft::CacheOwner shadows;
    mirelo::ProjectController controller { "bench" };
    mirelo::PatternsView view { controller };
    juce::Image image;

    ShellRack()
    {
        corvane::tokens::setTheme (1);
        auto& doc = controller.getDocument();
        auto pattern = doc.addPattern ("p1", "P", 3840 * 4, {});
        for (int r = 0; r < 64; ++r)
        {
            const auto id = "ch-" + juce::String (r);
            doc.addChannel (id, "Drums " + juce::String (r), {}, 60, {});
            auto part = doc.findOrAddPart (pattern, id);
            // 64 steps of 240 fill the pattern's length of 3840 * 4 = 15360 exactly. Rows differ
            // in density by r % 3: row 0 has a note on all 64 steps, row 1 on every second (32),
            // row 2 on every third (22).
            for (int s = 0; s < 64; s += 1 + r % 3)
                doc.addNote (part, s * 240, 240, 60, 40 + s);
        }
        view.rowHeights.clear();
        view.drawingShell = true;
        view.setSize (1400, 64 * 56 + 500);
        view.selectPatternInstrument ("p1", "ch-0");
        // Takes its size from the view, so it must follow setSize.
        image = juce::Image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    }

    void fillCells()
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::teal);
        // Uses the view's own cells, so the baseline follows any change of the rack's layout.
        for (const auto& cell : view.getStepCells())
            g.fillRect (cell.bounds);
    }

    void paintRack()
    {
        juce::Graphics g (image);
        // Calls paint directly, which leaves child components out of the measurement.
        view.paint (g);
    }
};

void paintShellRack (benchmark::State& state)
{
    // Built before the loop, so filling the document is not timed.
    ShellRack rack;
    const bool paint = state.range (0) != 0;
    for (auto _ : state)
    {
        if (paint)
            rack.paintRack();
        else
            rack.fillCells();
    }
    state.SetLabel (paint ? "paint, drawing-shell rack of 64 rows"
                          : "fill every cell rectangle once (baseline)");
}
BENCHMARK (paintShellRack)
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
} // namespace
