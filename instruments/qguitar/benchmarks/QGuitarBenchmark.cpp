// qGuitar playing 32 voices of a resident, looping pack with every stage of its chain switched on
// by its own parameters (compressor, drive, chorus, delay, amplifier, a 512-tap cabinet, equaliser,
// a 200704-sample convolved room, width), stereo at 48 kHz, in blocks of 512 and 64, as
// x_realtime beside BM_PlainLoop (the same 32 samples interpolated into one pair). Goal: at least
// 100× real time at 512. worst_block_share is the slowest single block's time over the block's
// own duration; worst_place_share the same for the slowest place in the room's cycle, each place
// timed by its fastest repeat.

#include "instruments/guitar/benchmarks/GuitarBenchSandbox.h"
#include "instruments/qguitar/QGuitarProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using namespace corvane;

void setPlain (qguitar::Processor& product, const char* id, float value)
{
    if (auto* parameter = product.parameterState().getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void BM_PlainLoop (benchmark::State& state)
{
    benchmarks::runPlainVoiceLoop (state, benchmarks::sandbox().pack->folder);
}
BENCHMARK (BM_PlainLoop)->Arg (512)->Arg (64);

void BM_QGuitar (benchmark::State& state)
{
    const int block = (int) state.range (0);
    benchmarks::sandbox(); // before the product reads the factory library
    qguitar::Processor product;
    for (const char* on : { "compOn", "driveOn", "chorusOn", "delayOn", "ampOn", "cabOn", "roomOn" })
        setPlain (product, on, 1.0f);
    setPlain (product, "playMode", 3.0f); // Lead: each note as it comes
    setPlain (product, "humanize", 0.0f);
    setPlain (product, "timing", 0.0f);
    setPlain (product, "realisticBehavior", 0.0f);
    setPlain (product, "autoPalmMute", 0.0f);
    setPlain (product, "ampModel", 2.0f);
    setPlain (product, "roomMix", 30.0f);
    setPlain (product, "width", 65.0f);
    benchmarks::playThirtyTwoVoices (state, product, block);
}
BENCHMARK (BM_QGuitar)->Arg (512)->Arg (64);
} // namespace
