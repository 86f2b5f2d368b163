// qDrums on stereo 48 kHz blocks of 64, 512 and 4096 samples, each beside the kit alone playing the
// same hits. Each benchmark reports x_realtime: seconds of audio rendered per second.
// - 32nd-note hits at 120 BPM cycling through all nine built-in voices, every bus stage and the room
//   on; goal at least 100x.
// - 2048 hits in one block of 4096.
// - A sox-made sample kit playing 8th hats, kick and snare with a crash every 4 bars, bus off; goal
//   at least 300x.

#include "instruments/qdrums/Processor.h"
#include "instruments/qdrums/tests/KitFixtures.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace corvane;
constexpr double sampleRate = 48000.0;
// Lengths in samples. At 120 BPM a beat lasts half a second, 24000 samples at 48 kHz, so an eighth
// is 12000 and a thirty-second 3000. They do not follow sampleRate, so a new rate needs new
// numbers here.
constexpr std::int64_t eighth = 12000, thirtySecond = 3000;

// The offset counts samples from the start of the block, not from the start of the run.
struct Hit
{
    int offset, note;
};

/** The hits of a block starting at `start`. */
using Pattern = void (*) (std::int64_t start, int length, std::vector<Hit>& hits);

// Notes run 36 to 44, one step per hit, and start again after nine. The note comes from the
// absolute time, so the cycle carries on across blocks of any size.
void thirtySeconds (std::int64_t start, int length, std::vector<Hit>& hits)
{
    // Rounds start up to the next grid point. Start 2944 with length 64 gives t = 3000 and offset
    // 56. The end is exclusive, so a hit that falls exactly on a block boundary belongs to the
    // next block and is played once.
    for (std::int64_t t = (start + thirtySecond - 1) / thirtySecond * thirtySecond; t < start + length;
         t += thirtySecond)
        hits.push_back ({ (int) (t - start), 36 + (int) ((t / thirtySecond) % 9) });
}

void groove (std::int64_t start, int length, std::vector<Hit>& hits)
{
    // A sample kit's pads 0 kick, 1 snare, 2 hat, 4 crash; a bar is eight 8ths.
    for (std::int64_t t = (start + eighth - 1) / eighth * eighth; t < start + length; t += eighth)
    {
        // Counts eighths since time zero, so the place in the bar needs no state between blocks.
        const auto index = t / eighth;
        hits.push_back ({ (int) (t - start), 38 });
        // Eighths 0 and 4 of the bar, which are beats 1 and 3.
        if (index % 4 == 0)
            hits.push_back ({ (int) (t - start), 36 });
        // Eighths 2 and 6 of the bar, the backbeats 2 and 4.
        if (index % 4 == 2)
            hits.push_back ({ (int) (t - start), 37 });
        // 32 eighths are four bars, so the crash returns every 384000 samples, or 8 seconds.
        if (index % 32 == 0)
            hits.push_back ({ (int) (t - start), 40 });
    }
}

std::filesystem::path benchmarkKit()
{
    // The static makes the kit on the first call only; both sample-kit benchmarks then share the
    // folder, and its creation stays outside the timed callback.
    static const auto folder = drums::fixtures::fourByFourKit ("bench.kit");
    return folder;
}

void runProcessor (benchmark::State& state, drums::Processor& processor, Pattern pattern)
{
    const int block = (int) state.range (0);
    // In JUCE, prepareToPlay does not store the rate and block size that getSampleRate and
    // getBlockSize report, so they are set first, as a plug-in host would do.
    processor.setRateAndBufferSizeDetails (sampleRate, block);
    processor.prepareToPlay (sampleRate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    // Room reserved here keeps the sparse patterns from allocating while timed. The 2048-hit burst
    // outgrows both reserves on its first block, after which clear() keeps the larger capacity.
    midi.ensureSize (4096);
    std::vector<Hit> hits;
    hits.reserve (64);
    // Runs on from block to block, so hits keep their true spacing. At 64 samples a thirty-second
    // spans about 47 blocks, and most blocks hold no hit.
    std::int64_t clock = 0;
    testing::reportRealTime (state, block, sampleRate,
                             [&]
                             {
                                 hits.clear();
                                 pattern (clock, block, hits);
                                 midi.clear();
                                 for (const auto& h : hits)
                                     midi.addEvent (juce::MidiMessage::noteOn (1, h.note, (juce::uint8) 100),
                                                    h.offset);
                                 processor.processBlock (buffer, midi);
                                 clock += block;
                             });
}

/** The baseline: the kit alone, its hits started at the block's start. */
void runKit (benchmark::State& state, drums::Kit& kit, Pattern pattern)
{
    const int block = (int) state.range (0);
    kit.prepare (sampleRate, block);
    std::vector<float> left ((std::size_t) block), right ((std::size_t) block);
    std::vector<Hit> hits;
    hits.reserve (64);
    std::int64_t clock = 0;
    testing::reportRealTime (state, block, sampleRate,
                             [&]
                             {
                                 hits.clear();
                                 pattern (clock, block, hits);
                                 for (const auto& h : hits)
                                 {
                                     // The same velocity as the note-on of 100 in runProcessor,
                                     // scaled to about 0.787.
                                     const auto hit = kit.resolveHit (h.note, 100.0 / 127.0);
                                     if (kit.isSampleKit())
                                         kit.startSampleHit (hit, hit.velocity);
                                     else
                                         kit.triggerPad (hit.pad, hit.velocity);
                                 }
                                 kit.render (left.data(), right.data(), block);
                                 clock += block;
                             });
}

// Plays the same pattern as BM_BuiltInEveryStageOn, so the gap between the two is the cost of
// everything around the kit.
void BM_BuiltInKitAlone (benchmark::State& state)
{
    drums::Kit kit;
    kit.buildBuiltIn();
    runKit (state, kit, thirtySeconds);
}

void BM_BuiltInEveryStageOn (benchmark::State& state)
{
    drums::Processor processor;
    auto& parameters = processor.parameterState();
    // setValueNotifyingHost takes a normalised value, so 1 is the top of each parameter's range.
    for (const char* id : { "fxeq", "fxcomp", "fxsat" })
        parameters.getParameter (id)->setValueNotifyingHost (1.0f);
    // Here -18 is a plain value, so each parameter's own range has to convert it to 0..1 first.
    for (const char* id : { "room", "overheads" })
        parameters.getParameter (id)->setValueNotifyingHost (
            parameters.getParameter (id)->convertTo0to1 (-18.0f));
    runProcessor (state, processor, thirtySeconds);
}

void BM_HitBurstIn4096 (benchmark::State& state)
{
    drums::Processor processor;
    runProcessor (state, processor,
                  [] (std::int64_t, int length, std::vector<Hit>& hits)
                  {
                      // Ignores the clock and spreads the hits evenly. At 4096 samples the offset
                      // is 2 * i, from 0 to 4094.
                      for (int i = 0; i < 2048; ++i)
                          hits.push_back ({ i * length / 2048, 36 + i % 9 });
                  });
}

void BM_SampleKitAlone (benchmark::State& state)
{
    drums::Kit kit;
    kit.buildBuiltIn();
    kit.prepare (sampleRate, state.range (0));
    // A true result means failure. SkipWithError only marks the run, so the function must return
    // by itself.
    if (kit.loadKit (benchmarkKit()))
    {
        state.SkipWithError ("the kit did not load");
        return;
    }
    runKit (state, kit, groove);
}

void BM_SampleKitGroove (benchmark::State& state)
{
    // No parameter is changed, so the bus stages stay at the processor's defaults.
    drums::Processor processor;
    if (processor.loadKit (juce::String (benchmarkKit().string())))
    {
        state.SkipWithError ("the kit did not load");
        return;
    }
    runProcessor (state, processor, groove);
}
} // namespace

// Arg is the block size that the run functions read with state.range (0).
BENCHMARK (BM_BuiltInKitAlone)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (BM_BuiltInEveryStageOn)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (BM_HitBurstIn4096)->Arg (4096);
BENCHMARK (BM_SampleKitAlone)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (BM_SampleKitGroove)->Arg (64)->Arg (512)->Arg (4096);
