// The main timer's playback work on a mixer of 64 strips with 8 built-in inserts each and one
// instrument per strip: an idle tick (touch writing with no gestures, and a publishing step with
// nothing to publish) and a full publish, beside a plain walk over the same channels and
// inserts. The idle tick should stay within three times the walk.

#include "app/engine/callback/Engine.h"
#include "app/engine/pool/DevicePool.h"
#include "app/project/automation/AutomationTouch.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/automation/TouchAutomationWriting.h"
#include "app/shell/playback/PlaybackPublishing.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace mirelo;

// With 64 strips of 8 inserts, the rig adds 512 inserts and 64 channels to whatever a new document
// already holds.
constexpr int stripCount = 64;
constexpr int insertsPerStrip = 8;

// The touch writer needs an operations object, but no gesture is begun here, so the calls can do
// nothing.
struct NoOperations final : TouchAutomationOperations
{
    int beginTouchAutomation (const juce::String&, const juce::String&, double) override { return 0; }
    void writeTouchAutomationValue (const juce::String&, double) override {}
    void endTouchAutomation (const juce::String&, double) override {}
};

// Member order matters. JUCE is initialised first and shut down last, and each later member takes
// references to earlier ones: touch to the document, publishing to the engine, pool and touch, and
// writing to the pool sync owned by publishing.
struct Rig
{
    Rig()
    {
        auto mixer = document.getTree().getChildWithName (ids::MIXER);
        auto channels = document.getTree().getChildWithName (ids::CHANNELS);
        for (int s = 0; s < stripCount; ++s)
        {
            const auto id = "strip-" + juce::String (s);
            juce::ValueTree strip (ids::MIXTRACK,
                                   { { ids::id, id }, { ids::name, "Strip " + juce::String (s) } });
            // Even positions get a gain and odd ones a low-pass, so a strip of 8 holds four of
            // each.
            for (int i = 0; i < insertsPerStrip; ++i)
                strip.appendChild (
                    juce::ValueTree (ids::INSERT,
                                     { { ids::uid, i % 2 == 0 ? "builtin:gain" : "builtin:lopass" } }),
                    nullptr);
            mixer.appendChild (strip, nullptr);
            // The channel's mixer property holds the id of the strip just added, which gives each
            // strip one instrument.
            juce::ValueTree channel (ids::CHANNEL,
                                     { { ids::id, "ch-" + juce::String (s) }, { ids::mixer, id } });
            channel.appendChild (juce::ValueTree (ids::INSTRUMENT, { { ids::kind, "synth" } }), nullptr);
            channels.appendChild (channel, nullptr);
        }
        engine.startGeneration = 1;
        // One untimed round of both steps, so the first publish of the whole mixer stays out of
        // the measured loops.
        publishing.timerTick (open(), {}, false);
        writing.writeTouchAutomation (open(), pool);
    }

    // The ValueTree from getTree is a handle on shared data, not a copy of the project, so
    // building this does not duplicate the mixer.
    PoolDocument open() { return { document.getTree(), 1, {} }; }

    juce::ScopedJuceInitialiser_GUI juce;
    ProjectDocument document { "Bench" };
    Engine engine;
    DevicePool pool;
    AutomationTouchController touch { document };
    PlaybackPublishing publishing { engine, pool, touch };
    NoOperations operations;
    TouchAutomationWriting writing { touch, operations, publishing.getPoolSync(), [] { return 0.0; } };
};

Rig& rig()
{
    // Built on first use and then shared by all benchmarks here. The library may call a benchmark
    // function several times with growing iteration counts, and the static keeps those calls from
    // rebuilding the mixer.
    static Rig instance;
    return instance;
}

void BM_IdleTimerTick (benchmark::State& state)
{
    auto& r = rig();
    const auto open = r.open();
    for (auto _ : state)
    {
        r.writing.writeTouchAutomation (open, r.pool);
        r.publishing.timerTick (open, {}, false);
    }
}
BENCHMARK (BM_IdleTimerTick)->Unit (benchmark::kMicrosecond);

void BM_Publish (benchmark::State& state)
{
    auto& r = rig();
    const auto open = r.open();
    auto tempo = r.document.getTree().getChildWithName (ids::TIMEBASE).getChildWithName (ids::TEMPO);
    // Steps by 0.5 and wraps after passing 130: 120.5, 121.0 and so on to 130.5, then 120.0 again.
    double bpm = 120.0;
    for (auto _ : state)
    {
        // A changed tempo, so every publish hands over a new snapshot.
        bpm = bpm > 130.0 ? 120.0 : bpm + 0.5;
        // The null undo manager keeps the iterations from piling up undo history.
        tempo.setProperty (ids::bpm, bpm, nullptr);
        r.publishing.publishPlaybackSnapshot (open, {});
        // No audio callback runs here, so the loop itself acknowledges the current snapshot before
        // collecting. Both calls count towards the measured time.
        r.engine.publisher.acknowledge (*r.engine.publisher.readCurrent());
        r.engine.publisher.collect();
    }
}
BENCHMARK (BM_Publish)->Unit (benchmark::kMicrosecond);

void BM_ChannelAndInsertWalkBaseline (benchmark::State& state)
{
    const auto tree = rig().document.getTree();
    for (auto _ : state)
    {
        int found = 0;
        for (const auto& channel : tree.getChildWithName (ids::CHANNELS))
            found += channel.hasType (ids::CHANNEL) && channel[ids::id].toString().isNotEmpty() ? 1 : 0;
        for (const auto& strip : tree.getChildWithName (ids::MIXER))
            for (const auto& insert : strip)
                found += insert.hasType (ids::INSERT) && insert[ids::uid].toString().isNotEmpty() ? 1 : 0;
        // Keeps the compiler from dropping the walk as unused work.
        benchmark::DoNotOptimize (found);
    }
}
BENCHMARK (BM_ChannelAndInsertWalkBaseline)->Unit (benchmark::kMicrosecond);
} // namespace
