// One idle tick of the main timer (nothing to publish, transport stopped) on the real main
// component: on a project of 200 arrangement tracks and 50,000 notes beside the default project.
// The large project's tick should stay within twice the default one's.

#include "app/project/document/ProjectIds.h"
#include "app/shell/main/MainComponent.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
using namespace mirelo;

constexpr int trackCount = 200;
constexpr int patternCount = 20;
constexpr int notesPerPattern = 2500;

/** Keeps the component's settings and plug-in lists out of the user's own folders. */
struct SandboxedHome
{
    SandboxedHome()
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }
    ~SandboxedHome() { folder.deleteRecursively(); }

    juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("corvane-timer-bench-" + juce::String (juce::Random().nextInt64()));
};

void fillLargeProject (ProjectDocument& document)
{
    auto project = document.getTree();
    juce::ValueTree channel (ids::CHANNEL, { { ids::id, "ch-bench" }, { ids::name, "Bench" } });
    channel.appendChild (juce::ValueTree (ids::INSTRUMENT, { { ids::kind, "synth" } }), nullptr);
    project.getChildWithName (ids::CHANNELS).appendChild (channel, nullptr);
    auto arrangement = project.getChildWithName (ids::ARRANGEMENT);
    for (int p = 0; p < patternCount; ++p)
    {
        const auto id = "bench-" + juce::String (p);
        auto pattern = document.addPattern (id, "Bench " + juce::String (p), 3840 * 16, "ff1fa88c");
        auto part = document.findOrAddPart (pattern, channel[ids::id].toString());
        for (int n = 0; n < notesPerPattern; ++n)
            document.addNote (part, (juce::int64) n * 24, 24, 36 + n % 48, 100);
    }
    for (int t = 0; t < trackCount; ++t)
    {
        juce::ValueTree track (ids::ARRTRACK, { { ids::id, "track-" + juce::String (t) } });
        arrangement.appendChild (track, nullptr);
        for (int c = 0; c < 4; ++c)
            document.addPatternClip (track, "bench-" + juce::String ((t + c) % patternCount),
                                     (juce::int64) c * 3840 * 16, 3840 * 16, true);
    }
}

void idleTick (benchmark::State& state, bool large)
{
    SandboxedHome home;
    juce::ScopedJuceInitialiser_GUI gui;
    MainComponent main ([] (juce::AudioPluginFormat&) { return juce::FileSearchPath(); }); // scans nothing
    main.getController().populateDefaultProject();
    if (large)
        fillLargeProject (main.getController().getDocument());
    main.timerCallback(); // publishes the first snapshot; later ticks are idle
    for (auto _ : state)
        main.timerCallback();
}

void BM_IdleTickDefaultProject (benchmark::State& state)
{
    idleTick (state, false);
}

void BM_IdleTickLargeProject (benchmark::State& state)
{
    idleTick (state, true);
}
} // namespace

BENCHMARK (BM_IdleTickDefaultProject)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_IdleTickLargeProject)->Unit (benchmark::kMicrosecond);
