// The pitch library beside plain baselines, in one run:
// - 2048-point forward-plus-inverse pairs: FastFft beside a textbook radix-2 transform that
//   computes its twiddles stage by stage (pairs_per_s; FastFft should be the faster).
// - One tracker hop at the Pitch effect's settings (48 kHz, 55 ... 1200 Hz, window 1024, hop 128,
//   look-back 4), hops back to back: us_per_hop and x_realtime, beside the same hop with its
//   2048-point forward and 1024-point inverse transform done the textbook way (goal: at most 20 us
//   per hop, at least 130x real time).
// - PsolaShifter on a voiced 220 Hz sawtooth, stereo 48 kHz in blocks of 512, as x_realtime beside
//   a loop that only delays both channels by the shifter's latency (goal: at least 600x).

#include "dsp/pitch/FastFft.h"
#include "dsp/pitch/PitchTracker.h"
#include "dsp/pitch/PsolaShifter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
using corvane::dsp::FastFft;
using Complex = std::complex<double>;
using Clock = std::chrono::steady_clock;

constexpr double sampleRate = 48000.0;
constexpr double pi = 3.14159265358979323846;

/** The textbook iterative radix-2 transform: bit reversal by swaps, then each stage's twiddle
    computed from cos and sin and advanced by multiplication. */
void textbookFft (std::vector<Complex>& a, bool inverse)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = 2.0 * pi / (double) length * (inverse ? 1.0 : -1.0);
        const Complex step (std::cos (angle), std::sin (angle));
        for (std::size_t start = 0; start < n; start += length)
        {
            Complex w (1.0);
            for (std::size_t k = 0; k < length / 2; ++k)
            {
                const Complex u = a[start + k], v = a[start + k + length / 2] * w;
                a[start + k] = u + v;
                a[start + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
    if (inverse)
        for (auto& x : a)
            x /= (double) n;
}

std::vector<Complex> randomSpectrum (std::size_t n)
{
    std::mt19937 generator (5);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    std::vector<Complex> data (n);
    for (auto& x : data)
        x = { value (generator), value (generator) };
    return data;
}

void BM_TextbookFftPair (benchmark::State& state)
{
    auto data = randomSpectrum ((std::size_t) state.range (0));
    for (auto _ : state)
    {
        textbookFft (data, false);
        textbookFft (data, true);
        benchmark::DoNotOptimize (data.data());
    }
    state.counters["pairs_per_s"] =
        benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

void BM_FastFftPair (benchmark::State& state)
{
    auto data = randomSpectrum ((std::size_t) state.range (0));
    FastFft fft;
    fft.prepare (data.size());
    for (auto _ : state)
    {
        fft.transform (data.data(), data.size(), false);
        fft.transform (data.data(), data.size(), true);
        benchmark::DoNotOptimize (data.data());
    }
    state.counters["pairs_per_s"] =
        benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

/** A sawtooth of `period` samples with its harmonics up to 8 kHz, as a voice brings them. */
std::vector<float> sawtooth (double period, std::size_t length)
{
    std::vector<float> samples (length);
    const int harmonics = std::max (1, (int) (period / 6.0));
    for (std::size_t i = 0; i < length; ++i)
    {
        double sum = 0.0;
        for (int k = 1; k <= harmonics; ++k)
            sum += std::sin (2.0 * pi * k * (double) i / period) / k;
        samples[i] = (float) (0.3 * sum);
    }
    return samples;
}

double seconds (Clock::duration d)
{
    return std::chrono::duration<double> (d).count();
}

/** Mean seconds of `body` over `repetitions` calls back to back. */
template <typename Body>
double meanSeconds (int repetitions, Body&& body)
{
    const auto started = Clock::now();
    for (int i = 0; i < repetitions; ++i)
        body();
    return seconds (Clock::now() - started) / repetitions;
}

/** One hop of the tracker per iteration over a sliding 220 Hz sawtooth, hops back to back as the
    effect runs them. A hop transforms the frame forward at its full length and the correlation back
    at half of it; the baseline is the hop with those two done the textbook way instead: the hop's
    time, less FastFft's forward and half-length inverse, plus the textbook's, both timed warm in the
    same run after the hops. */
void BM_TrackerHop (benchmark::State& state)
{
    constexpr std::size_t hop = 128;
    corvane::dsp::PitchTracker::Settings settings;
    settings.sampleRate = sampleRate;
    settings.minHz = 55.0;
    settings.maxHz = 1200.0;
    settings.windowSize = 1024;
    settings.lookBack = 4;
    corvane::dsp::PitchTracker tracker;
    tracker.prepare (settings);
    const std::size_t frame = tracker.detector().frameLength();
    const auto signal = sawtooth (sampleRate / 220.0, frame + 400 * hop);

    std::size_t start = 0;
    int voiced = 0;
    const auto started = Clock::now();
    for (auto _ : state)
    {
        voiced += tracker.process (signal.data() + start).voiced ? 1 : 0;
        start = start + hop + frame <= signal.size() ? start + hop : 0;
    }
    const double fastHop = seconds (Clock::now() - started) / (double) state.iterations();
    benchmark::DoNotOptimize (voiced);

    const std::size_t points = tracker.detector().fftSize(), half = points / 2;
    FastFft full, halved;
    full.prepare (points);
    halved.prepare (half);
    auto fastData = randomSpectrum (points), textbookData = fastData;
    auto fastHalf = randomSpectrum (half), textbookHalf = fastHalf;
    constexpr int repetitions = 2000;
    const double fastTransforms = meanSeconds (repetitions,
                                               [&]
                                               {
                                                   full.transform (fastData.data(), points, false);
                                                   halved.transform (fastHalf.data(), half, true);
                                                   benchmark::DoNotOptimize (fastData.data());
                                                   benchmark::DoNotOptimize (fastHalf.data());
                                               });
    const double textbookTransforms = meanSeconds (repetitions,
                                                   [&]
                                                   {
                                                       textbookFft (textbookData, false);
                                                       textbookFft (textbookHalf, true);
                                                       benchmark::DoNotOptimize (textbookData.data());
                                                       benchmark::DoNotOptimize (textbookHalf.data());
                                                   });
    const double hopSeconds = (double) hop / sampleRate;
    const double textbookHop = fastHop - fastTransforms + textbookTransforms;
    state.counters["us_per_hop"] = fastHop * 1e6;
    state.counters["x_realtime"] = hopSeconds / fastHop;
    state.counters["textbook_us_per_hop"] = textbookHop * 1e6;
    state.counters["textbook_x_realtime"] = hopSeconds / textbookHop;
}

constexpr std::size_t stereoBlock = 512;

/** Runs `body` once per stereo block of 512 and reports how many times faster than real time. */
template <typename Body>
void timeStereo (benchmark::State& state, Body&& body)
{
    const auto started = Clock::now();
    for (auto _ : state)
    {
        body();
        benchmark::ClobberMemory();
    }
    const double elapsed = seconds (Clock::now() - started);
    state.counters["x_realtime"] = (double) state.iterations() * stereoBlock / sampleRate / elapsed;
}

struct StereoInput
{
    std::vector<float> left = sawtooth (sampleRate / 220.0, 48000 * 2);
    std::vector<float> right = sawtooth (sampleRate / 220.5, 48000 * 2);
    std::vector<float> outLeft = std::vector<float> (stereoBlock),
                       outRight = std::vector<float> (stereoBlock);
    std::size_t at = 0;

    void advance() { at = at + 2 * stereoBlock <= left.size() ? at + stereoBlock : 0; }
};

std::size_t shifterLatency()
{
    corvane::dsp::PsolaShifter shifter;
    shifter.prepare ({ sampleRate, 55.0, 1200.0, 8.0 });
    return shifter.latency();
}

void BM_DelayLineStereo (benchmark::State& state)
{
    StereoInput io;
    const std::size_t delay = shifterLatency();
    std::vector<float> lineLeft (delay), lineRight (delay);
    std::size_t write = 0;
    timeStereo (state,
                [&]
                {
                    for (std::size_t i = 0; i < stereoBlock; ++i)
                    {
                        io.outLeft[i] = lineLeft[write];
                        io.outRight[i] = lineRight[write];
                        lineLeft[write] = io.left[io.at + i];
                        lineRight[write] = io.right[io.at + i];
                        write = write + 1 == delay ? 0 : write + 1;
                    }
                    io.advance();
                });
}

void BM_PsolaShifterStereo (benchmark::State& state)
{
    StereoInput io;
    corvane::dsp::PsolaShifter left, right;
    for (auto* shifter : { &left, &right })
        shifter->prepare ({ sampleRate, 55.0, 1200.0, 8.0 });
    const double third = 220.0 * std::exp2 (4.0 / 12.0);
    timeStereo (state,
                [&]
                {
                    left.setPitch (220.0, third);
                    right.setPitch (220.5, third);
                    left.process (io.left.data() + io.at, io.outLeft.data(), stereoBlock);
                    right.process (io.right.data() + io.at, io.outRight.data(), stereoBlock);
                    io.advance();
                });
}
} // namespace

BENCHMARK (BM_TextbookFftPair)->Arg (2048);
BENCHMARK (BM_FastFftPair)->Arg (2048);
BENCHMARK (BM_TrackerHop);
BENCHMARK (BM_DelayLineStereo);
BENCHMARK (BM_PsolaShifterStereo);
