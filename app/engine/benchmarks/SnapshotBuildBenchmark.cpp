// Building the playback snapshot of a large project on the 30 Hz tick, beside a plain walk that
// reads the same notes, points and clips from the tree into flat arrays. The build must stay
// within three times the walk and well inside one tick (33 ms).
//
// The project: 64 strips (a bus whose insert adds 95000 samples of latency, so the master is
// compensated by about two seconds; 61 tracks with a gain and a low-pass insert, a few samples of
// latency each and a send to a second bus), 128 channels, 50,176 notes, 64 gain lanes of 100
// points and 600 clips.

#include "app/engine/playback/tests/SnapshotTestSupport.h"
#include "app/engine/pool/DevicePool.h"
#include "app/project/document/ProjectIds.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace mirelo;

/** The device pool, with the latency inserts no built-in device has. */
class BenchFactory final : public DeviceFactory
{
public:
    explicit BenchFactory (const juce::ValueTree& project) { pool.syncWithProject (1, project, {}); }

    std::shared_ptr<Device> makeInstrument (const juce::ValueTree& channel) override
    {
        return pool.makeInstrument (channel);
    }
    std::shared_ptr<Device> makeInsert (const juce::ValueTree& insert) override
    {
        return insert[ids::uid].toString().startsWith ("latency:") ? latencies.makeInsert (insert)
                                                                   : pool.makeInsert (insert);
    }
    std::shared_ptr<const DecodedSample> sampleForAsset (const juce::ValueTree& asset) override
    {
        return latencies.sampleForAsset (asset);
    }

    DevicePool pool;
    testing::TestFactory latencies;
};

juce::ValueTree makeProject()
{
    testing::ProjectBuilder b;
    b.insert (b.strip ("bus-late", "bus", "mix-master"), "latency:95000", "ins-late");
    b.strip ("bus-fx", "bus", "bus-late");
    for (int s = 0; s < 61; ++s)
    {
        const auto id = "trk-" + juce::String (s);
        auto strip = b.strip (id, "track", "bus-late");
        b.insert (strip, "builtin:gain", id + "-gain");
        b.insert (strip, "builtin:lopass", id + "-lp");
        b.insert (strip, "latency:" + juce::String (s * 7), id + "-lat");
        b.send (strip, "bus-fx", -6.0);
    }
    for (int s = 0; s < 64; ++s)
    {
        auto lane = b.lane ("mixer/" + b.child ("MIXER").getChild (s)["id"].toString() + "/gain", {});
        for (int p = 0; p < 100; ++p)
            lane.appendChild (
                juce::ValueTree ("POINT", { { "tick", p * 480 }, { "value", -(p % 24) * 1.0 } }), nullptr);
    }
    for (int c = 0; c < 128; ++c)
        b.channel ("ch-" + juce::String (c), "trk-" + juce::String (c % 61));
    for (int p = 0; p < 8; ++p)
    {
        auto pattern = b.pattern ("pat-" + juce::String (p), 3840 * 4);
        pattern.setProperty ("swing", 60.0, nullptr);
        for (int c = 0; c < 128; ++c)
            for (int n = 0; n < 49; ++n)
                b.note (pattern, "ch-" + juce::String (c), n * 240 + c % 7, 120);
    }
    b.asset ("asset-loop");
    for (int t = 0; t < 12; ++t)
    {
        auto track = b.track ("trk-" + juce::String (t));
        for (int i = 0; i < 50; ++i)
        {
            const auto start = (juce::int64) i * 15360;
            auto item = t < 10 ? b.item (track, "pattern", "pat-" + juce::String (i % 8), start)
                               : b.item (track, "audio", "asset-loop", start);
            item.setProperty ("length", 15360, nullptr);
        }
    }
    return b.project;
}

void BM_PlainTreeWalk (benchmark::State& state)
{
    const auto project = makeProject();
    struct Flat
    {
        juce::int64 a = 0, b = 0;
        double c = 0.0, d = 0.0;
    };
    for (auto _ : state)
    {
        std::vector<Flat> notes, points, clips;
        for (const auto& pattern : project.getChildWithName (ids::PATTERNS))
            for (const auto& part : pattern)
                for (const auto& list : part)
                    for (const auto& note : list)
                        notes.push_back ({ (juce::int64) note[ids::t], (juce::int64) note[ids::d],
                                           (double) note[ids::n], (double) note[ids::v] });
        for (const auto& lane : project.getChildWithName (ids::AUTOMATION))
            for (const auto& point : lane)
                points.push_back ({ (juce::int64) point[ids::tick], 0, (double) point[ids::value], 0.0 });
        for (const auto& track : project.getChildWithName (ids::ARRANGEMENT))
            for (const auto& item : track)
                clips.push_back ({ (juce::int64) item[ids::start], (juce::int64) item[ids::length],
                                   (double) item[ids::clipStart],
                                   (double) item[ids::ref].toString().length() });
        benchmark::DoNotOptimize (notes.data());
        benchmark::DoNotOptimize (points.data());
        benchmark::DoNotOptimize (clips.data());
    }
}
BENCHMARK (BM_PlainTreeWalk)->Unit (benchmark::kMillisecond);

void BM_SnapshotBuild (benchmark::State& state)
{
    const auto project = makeProject();
    BenchFactory factory (project);
    factory.latencies.addAsset ("asset-loop", 44100.0, 44100 * 4, 2);
    std::shared_ptr<PlaybackSnapshot> snapshot;
    for (auto _ : state)
    {
        snapshot = testing::buildSnapshot (project, factory);
        benchmark::DoNotOptimize (snapshot.get());
    }
    if (snapshot->error.isNotEmpty() || snapshot->outputLatency < 95000)
        state.SkipWithError (("the project does not compile as meant: " + snapshot->error).toRawUTF8());
    size_t notes = 0;
    for (const auto& pattern : snapshot->patterns)
        for (const auto& part : pattern.parts)
            notes += part.notes.size();
    state.counters["notes"] = (double) notes;
    state.counters["tickBudgetMs"] = 1000.0 / 30.0;
}
BENCHMARK (BM_SnapshotBuild)->Unit (benchmark::kMillisecond);
} // namespace
