// The tempo modulator on stereo 48 kHz noise at 1, 2 (as qSynth runs it), 3 and 8 voices, with its
// other stages neutral, and at 1, 3 and 8 with every stage on, beside the plainest chorus: one
// linearly interpolated delay per channel swept by a sine. Each reports xRealTime; the arguments are
// block size and voices. Goal: at least 400x at three voices.

#include "dsp/benchmarks/StereoBlocks.h"
#include "dsp/modulation/TempoModulator.h"

#include <cmath>
#include <vector>

namespace
{
using corvane::dsp::TempoModulator;

constexpr double rate = 48000.0;

/** One second of stereo noise, looped through every benchmark. */
const std::array<std::vector<float>, 2>& noise()
{
    static const auto source = corvane::benchmarks::stereoNoise (7, (std::size_t) rate);
    return source;
}

void BM_OneVoiceInterpolatedDelay (benchmark::State& state)
{
    const auto length = static_cast<std::size_t> (std::ceil (0.05 * rate)) + 4;
    std::vector<double> lines[2] = { std::vector<double> (length), std::vector<double> (length) };
    std::size_t write = 0;
    double phase = 0.0;
    const double twoPi = 6.283185307179586, samplesPerMs = rate / 1000.0;
    corvane::benchmarks::runStereoBlocks (
        state, noise(), rate,
        [&] (float* const* channels, std::size_t frames)
        {
            for (std::size_t i = 0; i < frames; ++i)
            {
                for (std::size_t c = 0; c < 2; ++c)
                {
                    lines[c][write] = channels[c][i];
                    const double s = std::sin (twoPi * (phase + 0.25 * (double) c));
                    double position = (double) write - (12.0 + 3.0 * s) * samplesPerMs;
                    if (position < 0.0)
                        position += (double) length;
                    const auto index = static_cast<std::size_t> (position);
                    const std::size_t next = index + 1 == length ? 0 : index + 1;
                    const double fraction = position - (double) index;
                    const double wet = lines[c][index] + (lines[c][next] - lines[c][index]) * fraction;
                    channels[c][i] = static_cast<float> (0.5 * (channels[c][i] + wet));
                }
                phase += 0.6 / rate;
                if (phase >= 1.0)
                    phase -= 1.0;
                write = write + 1 == length ? 0 : write + 1;
            }
        });
}

void runModulator (benchmark::State& state, bool allStages)
{
    TempoModulator::Settings settings;
    settings.voices = static_cast<int> (state.range (1));
    if (allStages)
    {
        settings.feedback = 0.3;
        settings.stereoWidth = 1.4;
        settings.tone = 8000.0;
        settings.eqLow = 3.0;
        settings.eqMid = -2.0;
        settings.eqHigh = 4.0;
        settings.colour = 0.5;
        settings.shape = TempoModulator::triangle;
        settings.character = TempoModulator::vintage;
        settings.input = 2.0;
        settings.output = -2.0;
    }
    TempoModulator modulator;
    modulator.setParameters (settings);
    modulator.prepare (rate);
    corvane::benchmarks::runStereoBlocks (
        state, noise(), rate,
        [&] (float* const* channels, std::size_t frames)
        { modulator.processStereo (channels[0], channels[1], (int) frames); });
}

void BM_TempoModulatorNeutral (benchmark::State& state)
{
    runModulator (state, false);
}
void BM_TempoModulatorAllStages (benchmark::State& state)
{
    runModulator (state, true);
}
} // namespace

BENCHMARK (BM_OneVoiceInterpolatedDelay)->Arg (512)->Arg (64);
BENCHMARK (BM_TempoModulatorNeutral)->ArgsProduct ({ { 512, 64 }, { 1, 2, 3, 8 } });
BENCHMARK (BM_TempoModulatorAllStages)->ArgsProduct ({ { 512, 64 }, { 1, 3, 8 } });
