// The instrument shell of a test product (header, sidebar, hero, source cards, keyboard strip and
// three panels) at scales 1 and 2: a full paint, a repaint clipped to one key as a lit key asks
// for, and the plain fill of that key's rectangle (goal: the key repaint under a tenth of the full
// paint).
#include "design/app/SoftCache.h"
#include "instrument/shell/InstrumentShell.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace
{
using corvane::shell::InstrumentShell;

corvane::shell::ShellSpec testProduct()
{
    corvane::shell::ShellSpec spec;
    spec.title = "Bench Strings";
    spec.subtitle = "Chamber ensemble";
    spec.categories = { "Strings", "Brass", "Winds", "Keys" };
    spec.heroTags = { "Legato", "Spiccato" };
    spec.showHero = spec.showSourceCards = spec.showStrip = spec.showLogo = true;
    spec.panels = { { "Instrument", true, 3, {} },
                    { "Articulation", false, 0, { "Legato", "Staccato" } },
                    { "Output", false, 2, {} } };
    return spec;
}

/** The shell at a scale, sized 1280 × 800 times it, and an image to paint it into. */
struct Shell
{
    explicit Shell (float scale)
        : image (juce::Image::ARGB, (int) (1280 * scale), (int) (800 * scale), true)
    {
        shell.setScale (scale);
        shell.setSize (image.getWidth(), image.getHeight());
        shell.getSidebar()->setCategoryCallback ([] (int) {});
        shell.getSidebar()->setSearchCallback ([] (const juce::String&) {});
        shell.getSourceCards()->setSources (
            { { "Violin", "G3 to E6", true }, { "Cello", "C2 to A4", false } });
        shell.getHeader().setPresetName ("Warm Pad");
        shell.setKeyActive (48, true);
    }

    /** The key of note 50 in shell coordinates. */
    juce::Rectangle<int> keyArea()
    {
        auto& keys = *shell.getKeyboard();
        for (const auto& key : keys.keyLayout())
            if (key.note == 50)
                return key.bounds() + keys.getPosition();
        return {};
    }

    // The editor's look-and-feel keeps the soft shadows' images; here the fixture does.
    mirelo::soft::CacheOwner shadows;
    InstrumentShell shell { testProduct() };
    juce::Image image;
};

void startJuce()
{
    // Kept to the end of the process: shutting JUCE down from a static destructor runs after the
    // statics it deletes have gone.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

Shell& shellAt (float scale)
{
    startJuce();
    // Kept to the end of the process like the initialiser, so no component outlives JUCE.
    static auto& made = *new std::map<float, std::unique_ptr<Shell>>();
    auto& entry = made[scale];
    if (entry == nullptr)
        entry = std::make_unique<Shell> (scale);
    return *entry;
}

void fullPaint (benchmark::State& state, float scale)
{
    auto& s = shellAt (scale);
    corvane::testing::paintWhole (state, s.shell, s.image);
}

void keyRepaint (benchmark::State& state, float scale)
{
    auto& s = shellAt (scale);
    corvane::testing::paintClipped (state, s.shell, s.image, s.keyArea());
}

void keyFill (benchmark::State& state, float scale)
{
    auto& s = shellAt (scale);
    const auto area = s.keyArea();
    juce::Graphics g (s.image);
    for (auto _ : state)
    {
        g.setColour (juce::Colours::darkslategrey);
        g.fillRect (area);
    }
}
} // namespace

BENCHMARK_CAPTURE (fullPaint, scale1, 1.0f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (keyRepaint, scale1, 1.0f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (keyFill, scale1, 1.0f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (fullPaint, scale2, 2.0f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (keyRepaint, scale2, 2.0f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (keyFill, scale2, 2.0f)->Unit (benchmark::kMicrosecond);
