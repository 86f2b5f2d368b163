// The instruments' tone and room stages on stereo 48 kHz noise in blocks of 512 and of 64, each pair
// timed in alternating runs so timesBaseline holds on a loaded machine. Goals: the tone stage with
// tilt and filter gliding at least 1000x real time (beside a plain loop of two transposed-direct-
// form-II biquads per channel); the room stage with reverb, reflections and width on within 1.25x of
// its FdnReverb alone (32-bit entry, fully wet); both stages idle within 1.05x of the plain copy
// every block starts with.

#include "dsp/benchmarks/StereoBlocks.h"
#include "dsp/biquad/Biquad.h"
#include "dsp/room/RoomStage.h"
#include "dsp/tone/ToneStage.h"

#include <array>
#include <memory>
#include <vector>

namespace
{
using corvane::dsp::Biquad;
using corvane::dsp::BiquadSettings;
using corvane::dsp::BiquadShape;
using corvane::dsp::BiquadState;
using corvane::dsp::FdnReverb;
using corvane::dsp::RoomStage;
using corvane::dsp::ToneStage;

constexpr double rate = 48000.0;

/** One second of stereo noise, looped through every benchmark. */
const std::array<std::vector<float>, 2>& noise()
{
    static const auto source = corvane::benchmarks::stereoNoise (9, (std::size_t) rate);
    return source;
}

std::size_t runBlocks (benchmark::State& state, std::size_t runFrames)
{
    return std::max<std::size_t> (1, runFrames / (std::size_t) state.range (0));
}

/** Two settings far apart, swapped every 50 ms, so both glides never settle. */
struct GlidingTone
{
    ToneStage stage;
    std::size_t sinceSwap = 0;
    bool high = false;

    void process (float* const* channels, std::size_t frames)
    {
        sinceSwap += frames;
        if (sinceSwap >= 2400)
        {
            sinceSwap = 0;
            high = !high;
            stage.setParameters (high ? ToneStage::Settings { 0.9, 0, 6000.0, 0.4 }
                                      : ToneStage::Settings { 0.1, 0, 400.0, 0.7 });
        }
        stage.process (channels[0], channels[1], (int) frames);
    }
};

/** A tilt shelf and a low-pass per channel, the work the stage is built around without its glides. */
struct PlainBiquads
{
    std::array<std::array<BiquadState, 2>, 2> filters;

    PlainBiquads()
    {
        for (auto& channel : filters)
        {
            channel[0].coefficients = Biquad::coefficients (
                BiquadSettings { (std::int32_t) BiquadShape::highShelf, 1000.0, 6.0, 0.7071 }, rate);
            channel[1].coefficients = Biquad::coefficients (
                BiquadSettings { (std::int32_t) BiquadShape::lowPass, 2000.0, 0.0, 2.0 }, rate);
        }
    }

    __attribute__ ((noinline)) void process (float* const* channels, std::size_t frames)
    {
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < frames; ++i)
                channels[c][i] = (float) filters[c][1].process (filters[c][0].process (channels[c][i]));
    }
};

void BM_ToneStageGliding (benchmark::State& state)
{
    GlidingTone tone;
    tone.stage.setParameters ({ 0.1, 0, 400.0, 0.7 });
    tone.stage.prepare (rate, (int) state.range (0));
    PlainBiquads plain;
    corvane::benchmarks::runStereoBlocksBeside (
        state, noise(), rate, runBlocks (state, 4096),
        [&] (float* const* channels, std::size_t frames) { tone.process (channels, frames); },
        [&] (float* const* channels, std::size_t frames) { plain.process (channels, frames); });
}

void BM_RoomStageOn (benchmark::State& state)
{
    const int block = (int) state.range (0);
    RoomStage room;
    room.setParameters ({ -12.0, -18.0, 140.0, 0 });
    room.prepare (rate, block);
    FdnReverb reverb;
    reverb.setParameters (RoomStage::modeSettings (0));
    reverb.prepare (rate);
    corvane::benchmarks::runStereoBlocksBeside (
        state, noise(), rate, runBlocks (state, 4096),
        [&] (float* const* channels, std::size_t frames)
        { room.process (channels[0], channels[1], (int) frames); },
        [&] (float* const* channels, std::size_t frames) { reverb.process (channels, 2, (int) frames); });
}

/** Idle beside the plain copy every block starts with. */
void BM_ToneStageIdle (benchmark::State& state)
{
    ToneStage tone;
    tone.prepare (rate, (int) state.range (0));
    corvane::benchmarks::runStereoBlocksBeside (
        state, noise(), rate, runBlocks (state, 65536),
        [&] (float* const* channels, std::size_t frames)
        {
            tone.setParameters ({});
            tone.process (channels[0], channels[1], (int) frames);
        },
        [] (float* const* channels, std::size_t) { benchmark::DoNotOptimize (channels[0]); });
}

void BM_RoomStageIdle (benchmark::State& state)
{
    // Owned on the heap, as a processor holds it.
    const auto room = std::make_unique<RoomStage>();
    room->prepare (rate, (int) state.range (0));
    corvane::benchmarks::runStereoBlocksBeside (
        state, noise(), rate, runBlocks (state, 65536),
        [&] (float* const* channels, std::size_t frames)
        {
            room->setParameters ({});
            room->process (channels[0], channels[1], (int) frames);
        },
        [] (float* const* channels, std::size_t) { benchmark::DoNotOptimize (channels[0]); });
}
} // namespace

BENCHMARK (BM_ToneStageGliding)->Arg (512)->Arg (64)->UseManualTime();
BENCHMARK (BM_RoomStageOn)->Arg (512)->Arg (64)->UseManualTime();
BENCHMARK (BM_ToneStageIdle)->Arg (512)->Arg (64)->UseManualTime();
BENCHMARK (BM_RoomStageIdle)->Arg (512)->Arg (64)->UseManualTime();
