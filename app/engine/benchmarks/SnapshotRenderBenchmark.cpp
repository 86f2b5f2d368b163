// Rendering snapshots at 48 kHz in blocks of 64 and 512, beside a plain loop that applies the
// same gains and sums the same buffers.
//
// Tracks: 16 and 64 arrangement tracks, each a WAV clip on its own strip with a built-in gain
// insert, a fader and a pan, into the master; 64 strips is the mixer's limit, so with 64 tracks
// the last one plays on the master strip itself. Counter trackRealtime = tracks x rendered
// seconds / wall seconds; the target is at least 2000 at blocks of 512. Counter plainRatio: the
// renderer's time over the plain loop's on the same blocks, interleaved; the target is at most 3.
//
// Worst case: the heaviest mixer a snapshot may carry (see WorstCaseProject.h). Counter realtime
// = rendered seconds / wall seconds; it must stay above 1 at both sizes, and blocks of 64 within
// twice the cost per sample of blocks of 512.

#include "app/engine/render/SnapshotRenderer.h"
#include "app/engine/render/tests/WorstCaseProject.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using namespace mirelo;

constexpr double sampleRate = 48000.0;
constexpr int clipFrames = 48000 * 4;
constexpr int distinctClips = 4;
constexpr float insertGain = 0.5f; // the built-in gain insert's default

juce::String trackStrip (int track, int tracks)
{
    return tracks == 64 && track == 63 ? juce::String ("mix-master") : "trk-" + juce::String (track);
}

float trackPan (int track)
{
    return (float) (track % 5 - 2) / 2.0f;
}
double trackGainDb (int track)
{
    return -(double) (track % 7);
}

std::shared_ptr<DecodedSample> makeClipAudio (int seed)
{
    auto sample = std::make_shared<DecodedSample>();
    sample->audio.setSize (2, clipFrames);
    juce::Random random (seed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < clipFrames; ++i)
            sample->audio.setSample (c, i, random.nextFloat() * 0.2f - 0.1f);
    sample->sampleRate = sampleRate;
    sample->numChannels = 2;
    sample->numFrames = clipFrames;
    return sample;
}

/** The device pool's inserts, and decoded clips made in memory. */
class TracksFactory final : public DeviceFactory
{
public:
    explicit TracksFactory (const juce::ValueTree& project)
    {
        pool.syncWithProject (1, project, {});
        for (int i = 0; i < distinctClips; ++i)
            clips[(size_t) i] = makeClipAudio (i + 1);
    }
    std::shared_ptr<Device> makeInstrument (const juce::ValueTree& channel) override
    {
        return pool.makeInstrument (channel);
    }
    std::shared_ptr<Device> makeInsert (const juce::ValueTree& insert) override
    {
        return pool.makeInsert (insert);
    }
    std::shared_ptr<const DecodedSample> sampleForAsset (const juce::ValueTree& asset) override
    {
        return clips[(size_t) asset["id"].toString().getTrailingIntValue() % distinctClips];
    }

    DevicePool pool;
    std::array<std::shared_ptr<const DecodedSample>, distinctClips> clips;
};

juce::ValueTree makeTracksProject (int tracks)
{
    testing::ProjectBuilder b;
    for (int i = 0; i < distinctClips; ++i)
        b.asset ("asset-" + juce::String (i));
    for (int t = 0; t < tracks; ++t)
    {
        const auto id = trackStrip (t, tracks);
        auto strip = id == "mix-master" ? b.master() : b.strip (id, "track", "mix-master");
        strip.setProperty ("gain", trackGainDb (t), nullptr);
        strip.setProperty ("pan", trackPan (t), nullptr);
        b.insert (strip, "builtin:gain", id + "-gain");
        b.item (b.track (id), "audio", "asset-" + juce::String (t % distinctClips));
    }
    return b.project;
}

/** The same mix without a snapshot: each track's gains applied to its clip and summed. */
struct PlainMix
{
    PlainMix (int trackCount, int blockSize)
        : tracks (trackCount)
        , mix (2, blockSize)
    {
        for (int t = 0; t < tracks; ++t)
        {
            sources.push_back (makeClipAudio (t % distinctClips + 1));
            const float pan = trackPan (t);
            const float fader = dbToGain (trackGainDb (t)) * insertGain;
            gains.push_back ({ fader * (pan > 0.0f ? std::sqrt (1.0f - pan) : 1.0f),
                               fader * (pan < 0.0f ? std::sqrt (1.0f + pan) : 1.0f) });
        }
    }

    void mixBlock (int position)
    {
        mix.clear();
        for (int t = 0; t < tracks; ++t)
            for (int c = 0; c < 2; ++c)
                mix.addFrom (c, 0, sources[(size_t) t]->audio, c, position, mix.getNumSamples(),
                             gains[(size_t) t][(size_t) c]);
        benchmark::DoNotOptimize (mix.getReadPointer (0));
    }

    int tracks;
    std::vector<std::shared_ptr<DecodedSample>> sources;
    std::vector<std::array<float, 2>> gains;
    juce::AudioBuffer<float> mix;
};

/** Renders block after block, going back to the start before the clips end. With a plain mix,
    each block is also mixed the plain way, timed apart, and the counter plainRatio is the
    renderer's time over the plain mix's: the two share the machine's load at every moment. */
void renderBlocks (benchmark::State& state, const PlaybackSnapshot& snapshot, int blockSize,
                   juce::int64 wrapAt, PlainMix* plain = nullptr)
{
    SnapshotRenderer renderer;
    renderer.prepare (sampleRate, blockSize);
    renderer.resetForSnapshot (snapshot);
    StripMeters meters;
    juce::AudioBuffer<float> output;
    output.setSize (2, blockSize);
    juce::int64 position = 0;
    bool wrapped = false;
    double renderSeconds = 0.0, plainSeconds = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        renderer.render (snapshot, position, output, &meters, nullptr, true, wrapped);
        benchmark::DoNotOptimize (output.getReadPointer (0));
        if (plain != nullptr)
        {
            const auto between = Clock::now();
            plain->mixBlock ((int) position);
            const auto end = Clock::now();
            renderSeconds += std::chrono::duration<double> (between - start).count();
            plainSeconds += std::chrono::duration<double> (end - between).count();
            state.SetIterationTime (std::chrono::duration<double> (between - start).count());
        }
        position += blockSize;
        wrapped = position + blockSize > wrapAt;
        if (wrapped)
            position = 0;
    }
    if (plain != nullptr && plainSeconds > 0.0)
        state.counters["plainRatio"] = renderSeconds / plainSeconds;
}

void setRealtimeCounter (benchmark::State& state, const char* name, int blockSize, double weight)
{
    state.counters[name] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate * weight,
                                               benchmark::Counter::kIsRate);
}

void BM_RenderTracks (benchmark::State& state)
{
    const int tracks = (int) state.range (0);
    const int blockSize = (int) state.range (1);
    const auto project = makeTracksProject (tracks);
    TracksFactory factory (project);
    const auto snapshot = testing::buildSnapshot (project, factory);
    if (snapshot->error.isNotEmpty() || (int) snapshot->audioClips.size() != tracks)
    {
        state.SkipWithError (("the project does not compile as meant: " + snapshot->error).toRawUTF8());
        return;
    }
    PlainMix plain (tracks, blockSize);
    renderBlocks (state, *snapshot, blockSize, clipFrames, &plain);
    setRealtimeCounter (state, "trackRealtime", blockSize, tracks);
}
BENCHMARK (BM_RenderTracks)->ArgsProduct ({ { 16, 64 }, { 64, 512 } })->UseManualTime();

void BM_PlainMixingLoop (benchmark::State& state)
{
    const int tracks = (int) state.range (0);
    const int blockSize = (int) state.range (1);
    PlainMix plain (tracks, blockSize);
    int position = 0;
    for (auto _ : state)
    {
        plain.mixBlock (position);
        position += blockSize;
        if (position + blockSize > clipFrames)
            position = 0;
    }
    setRealtimeCounter (state, "trackRealtime", blockSize, tracks);
    setRealtimeCounter (state, "realtime", blockSize, 1.0); // beside the worst case at 64 tracks
}
BENCHMARK (BM_PlainMixingLoop)->ArgsProduct ({ { 16, 64 }, { 64, 512 } })->UseRealTime();

void BM_RenderWorstCase (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const auto project = testing::makeWorstCaseProject();
    testing::WorstCaseFactory factory (project, blockSize);
    const auto snapshot = testing::buildSnapshot (project, factory);
    if (snapshot->error.isNotEmpty() || snapshot->outputLatency != 96000 || snapshot->strips.size() != 64)
    {
        state.SkipWithError (("the project does not compile as meant: " + snapshot->error).toRawUTF8());
        return;
    }
    renderBlocks (state, *snapshot, blockSize, (juce::int64) 48000 * 16);
    setRealtimeCounter (state, "realtime", blockSize, 1.0);
}
BENCHMARK (BM_RenderWorstCase)->Arg (64)->Arg (512)->UseRealTime();
} // namespace
