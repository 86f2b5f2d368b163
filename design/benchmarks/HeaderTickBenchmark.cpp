// One main-timer update of the application header: the setters the timer calls on every tick
// with moving values, then a full repaint of the strip into an image, in each theme. The 30 Hz
// tick it must fit in is printed beside it (tick_ms) with the share of it one update takes.
#include "design/app/AppHeader.h"
#include "design/app/BrandImages.h"
#include "design/tokens/Theme.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{
constexpr double tickMs = 1000.0 / 30.0;

void startJuce()
{
    // Kept to the end of the process: shutting JUCE down from a static destructor runs after the
    // statics it deletes have gone.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

juce::var headerScene (corvane::tokens::Theme theme)
{
    int size = 0;
    const auto* data = mirelo::findBundledResource ("appshellprofiler1_json", size);
    const auto reference = juce::JSON::parse (juce::String::fromUTF8 (data, size));
    return reference["scenes"][theme == 1 ? 0 : theme == 0 ? 1 : 2];
}

void tick (mirelo::AppHeader& header, int n)
{
    header.setLabelText ("Tempo", juce::String (120.0 + (n % 7) * 0.5, 1));
    header.setLabelText ("Time signature", "4/4");
    header.setLabelText ("Key", "C maj");
    header.setNodeText (26, 0,
                        juce::String (n / 16 + 1) + "." + juce::String (n / 4 % 4 + 1) + "." +
                            juce::String (n % 4 + 1));
    header.setNodeText (27, 0,
                        "0:" + juce::String (n / 30 % 60).paddedLeft ('0', 2) + "." +
                            juce::String (n % 30 * 33).paddedLeft ('0', 3));
    header.setNodeText (53, 0, "48 kHz");
    header.setNodeText (53, 1, "24 bit");
    header.setTransportState (1);
    header.setPlayMode (n % 2 == 0, false);
    header.setRecording (false);
    header.setMetronome (true);
    header.setOpacityState ("Play from selection", true);
    header.setMeterLevels ((float) (n % 10) / 10.0f, (float) (n % 7) / 7.0f);
}

void HeaderTimerUpdate (benchmark::State& state)
{
    startJuce();
    const auto theme = (corvane::tokens::Theme) state.range (0);
    corvane::tokens::setTheme (theme);
    mirelo::AppHeader header (headerScene (theme), {}, "app.header");
    header.setSize (1774, 60);
    juce::Image image (juce::Image::ARGB, 1774, 60, true);
    int n = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        tick (header, n++);
        juce::Graphics g (image);
        header.paintEntireComponent (g, false);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    const auto updateMs = seconds * 1000.0 / (double) state.iterations();
    state.counters["tick_ms"] = tickMs;
    state.counters["update_ms"] = updateMs;
    state.counters["share_of_tick"] = updateMs / tickMs;
}
BENCHMARK (HeaderTimerUpdate)->ArgName ("theme")->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
} // namespace
