// Painting the whole mixer, as the meter timer does 30 times a second: 64 strips with eight
// plug-in inserts each, beside the same strips without inserts. The inserted paint should stay
// within twice the plain one.
#include "app/engine/callback/Engine.h"
#include "app/engine/hosting/PluginHost.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/mixer/MixView.h"

#include <benchmark/benchmark.h>

namespace
{
// Holds what the view refers to, and declares it before the view so that it is destroyed after it.
// The image is 64 * 118 + 200 = 7752 pixels wide, and the view takes its size, so one paint covers
// the whole width.
struct Mixer
{
    juce::ScopedJuceInitialiser_GUI gui;
    mirelo::ProjectController controller { "bench" };
    mirelo::Engine engine;
    mirelo::PluginHost host;
    mirelo::MixView view { controller, engine };
    juce::Image image { juce::Image::ARGB, 64 * 118 + 200, 900, true };

    explicit Mixer (bool withInserts)
    {
        auto& doc = controller.getDocument();
        for (int i = 0; i < 8; ++i)
        {
            juce::PluginDescription effect;
            effect.pluginFormatName = "VST3";
            effect.name =
                juce::StringArray { "EQ", "Comp", "Chorus", "Verb", "Drive", "Delay", "Gate", "Phaser" }[i];
            // Made-up paths: the descriptions only fill the list of known plug-ins, and nothing
            // here loads them. Distinct paths and ids keep the eight entries from replacing one
            // another.
            effect.fileOrIdentifier = "/plugins/" + effect.name + ".vst3";
            effect.uniqueId = 0x100 + i;
            host.getKnownPlugins().addType (effect);
        }
        const auto types = host.getKnownPlugins().getTypes();
        // These 63 strips feed mix-master, which brings the count to the 64 of the labels.
        for (int s = 0; s < 63; ++s)
        {
            auto strip = doc.makeMixerStrip ("t" + juce::String (s), "Track " + juce::String (s), "track",
                                             "mix-master");
            if (!withInserts)
                continue;
            for (const auto& type : types)
            {
                juce::ValueTree insert (mirelo::ids::INSERT);
                insert.setProperty (mirelo::ids::id, juce::Uuid().toString(), nullptr);
                // Taken from the host's own list, so each insert's uid belongs to a plug-in the
                // host knows.
                insert.setProperty (mirelo::ids::uid, type.createIdentifierString(), nullptr);
                strip.appendChild (insert, nullptr);
            }
        }
        // Set before the refresh, so the host is already there when the view first reads the
        // strips and their inserts.
        view.pluginHost = &host;
        view.setSize (image.getWidth(), image.getHeight());
        view.refresh();
    }

    void paint()
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
};

void paintMixer (benchmark::State& state)
{
    // Argument 0 leaves the inserts out and 1 adds them; the setup stays outside the timed loop.
    Mixer mixer (state.range (0) != 0);
    for (auto _ : state)
        mixer.paint();
    state.SetLabel (state.range (0) != 0 ? "64 strips x 8 plug-in inserts"
                                         : "64 strips, no inserts (baseline)");
}
BENCHMARK (paintMixer)
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
} // namespace
