// A guitar product playing 32 voices of a resident, looping pack through every stage of its
// effect chain (compressor, drive, chorus, delay, amplifier, a 512-tap cabinet, equaliser, a
// 200704-sample convolved room, width), stereo at 48 kHz, in blocks of 512 and 64, as x_realtime
// beside BM_PlainLoop (the same 32 samples interpolated into one pair). Goal: at least 100× real
// time at 512. worst_block_share is the slowest single block's time over the block's own duration,
// descheduling included; worst_place_share the same for the slowest place in the room's cycle, each
// place timed by its fastest repeat. At 64 the room's long stage must keep it at most 0.1.
//
// The impulses are sox-made and stand in the factory library of a sandboxed home; the pack is
// written to the sandbox's temporary folder. Both are made once per process and removed at exit.

#include "instruments/guitar/EffectChain.h"
#include "instruments/guitar/Processor.h"
#include "instruments/guitar/benchmarks/GuitarBenchSandbox.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using namespace corvane;
using benchmarks::sandbox;

/** Every stage of the chain on, notes as they come. */
guitar::EngineSettings everyStageOn()
{
    guitar::EngineSettings s;
    s.playMode = 3; // Lead: each note as it comes
    s.humanize = 0.0;
    s.timing = 0.0;
    s.realistic = false;
    s.compOn = s.driveOn = s.chorusOn = s.delayOn = s.ampOn = s.roomOn = true;
    s.ampModel = 2;
    s.ampDrive = 4.0;
    s.cab = 0;
    s.room = 0;
    s.eqLow = 3.0;
    s.eqMid = -2.0;
    s.eqTone = 1.5;
    s.eqPresence = 2.0;
    s.eqAir = 1.0;
    s.roomMix = 30.0;
    s.width = 130.0;
    return s;
}

class BenchGuitar : public guitar::Processor
{
public:
    BenchGuitar()
        : guitar::Processor (spec(), 1, nullptr, 1, "benchguitar", { "Clean" }, { "sustain" },
                             std::make_unique<guitar::EffectChain>())
    {
    }

    void readSettings (guitar::EngineSettings& into) override { into = everyStageOn(); }

private:
    static shell::ShellSpec spec()
    {
        shell::ShellSpec description;
        description.title = "Guitar Bench";
        return description;
    }
};

void BM_PlainLoop (benchmark::State& state)
{
    benchmarks::runPlainVoiceLoop (state, sandbox().pack->folder);
}
BENCHMARK (BM_PlainLoop)->Arg (512)->Arg (64);

void BM_Guitar (benchmark::State& state)
{
    const int block = (int) state.range (0);
    sandbox(); // before the product reads the factory library
    BenchGuitar product;
    benchmarks::playThirtyTwoVoices (state, product, block);
}
BENCHMARK (BM_Guitar)->Arg (512)->Arg (64);
} // namespace
