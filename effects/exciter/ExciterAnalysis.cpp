#include "effects/exciter/ExciterAnalysis.h"

#include "effects/exciter/ExciterLanes.h"

#include <algorithm>
#include <cmath>

namespace corvane::exciter
{
namespace
{
static_assert (std::atomic<std::uint64_t>::is_always_lock_free);

constexpr double pi = 3.14159265358979323846;

/** Copies the last window of every stream; false when the writer may have overwritten part of it. */
bool copyWindow (const AnalysisFifo& fifo, AnalysisWorkspace& work, std::uint64_t end)
{
    constexpr auto n = (std::uint64_t) AnalysisFifo::size;
    for (size_t r = 0; r < AnalysisFifo::ringCount; ++r)
        for (std::uint64_t i = 0; i < n; ++i)
        {
            const auto element = fifo.rings[r][(size_t) ((end - n + i) % AnalysisFifo::ringSize)].load (
                std::memory_order_relaxed);
            work.copy[2 * r][(size_t) i] = AnalysisFifo::half (element, 0);
            work.copy[2 * r + 1][(size_t) i] = AnalysisFifo::half (element, 1);
        }
    std::atomic_thread_fence (std::memory_order_acquire);
    // The oldest copied sample survives until the writer is a whole ring past it; a burst of spare
    // samples covers the writes of a push not yet counted.
    return fifo.count.load (std::memory_order_relaxed) - end <
           AnalysisFifo::ringSize - n - AnalysisFifo::burst;
}

float finiteOrZero (float x)
{
    return std::isfinite (x) ? x : 0.0f;
}

#if CORVANE_DSP_WIDE
/** Two frames' (left, right) pairs, each from a member whose right follows it, such as outputLeft. */
__m128 pairsOf (const float* first, const float* second)
{
    return _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (first)),
                         reinterpret_cast<const __m64*> (second));
}

/** Two (left, right) pairs into the ring, an atomic element each, as the reader loads them while
    it runs. Each goes through a general register, the only way the compilers store an atomic word;
    staging the pairs in memory for a loop of word copies measured no faster. */
CORVANE_DSP_INLINE void storeTwo (std::atomic<std::uint64_t>* to, __m128 pairs)
{
    to[0].store ((std::uint64_t) _mm_cvtsi128_si64 (_mm_castps_si128 (pairs)), std::memory_order_relaxed);
    to[1].store ((std::uint64_t) _mm_cvtsi128_si64 (_mm_castps_si128 (_mm_movehl_ps (pairs, pairs))),
                 std::memory_order_relaxed);
}
#endif

/** As juce::jmax, which keeps the peak for a NaN. */
void raise (float& peak, float value)
{
    peak = peak < value ? value : peak;
}

/** n frames into every ring from position on, which the run does not pass the end of, and into the
    outputs from their start. */
CORVANE_DSP_INLINE void writeRun (AnalysisFifo& fifo, int position, const float* inputLeft,
                                  const float* inputRight, const Engine::Frame* frames, int n,
                                  AnalysisFifo::Outputs& outputs, int start)
{
    float* outLeft = outputs.left + start;
    float* outRight = outputs.right != nullptr ? outputs.right + start : nullptr;
    std::atomic<std::uint64_t>* to[AnalysisFifo::ringCount];
    for (size_t r = 0; r < AnalysisFifo::ringCount; ++r)
        to[r] = fifo.rings[r].data() + position;
    int i = 0;
#if CORVANE_DSP_WIDE
    // Peaks as (left, right) pairs, of frames 0, 1 and 2, 3 apart, so neither waits on the other.
    __m128 earlyPeaks = _mm_setzero_ps(), latePeaks = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4)
    {
        // The inputs first, as the outputs may overwrite them.
        const __m128 inLeft = lanes::finiteOrZero (_mm_loadu_ps (inputLeft + i));
        const __m128 inRight = lanes::finiteOrZero (_mm_loadu_ps (inputRight + i));
        storeTwo (to[AnalysisFifo::input] + i, _mm_unpacklo_ps (inLeft, inRight));
        storeTwo (to[AnalysisFifo::input] + i + 2, _mm_unpackhi_ps (inLeft, inRight));
        // The outputs as the rings take them, each output channel picked out of them.
        const __m128 early = pairsOf (&frames[i].outputLeft, &frames[i + 1].outputLeft);
        const __m128 late = pairsOf (&frames[i + 2].outputLeft, &frames[i + 3].outputLeft);
        storeTwo (to[AnalysisFifo::output] + i, lanes::finiteOrZero (early));
        storeTwo (to[AnalysisFifo::output] + i + 2, lanes::finiteOrZero (late));
        _mm_storeu_ps (outLeft + i, _mm_shuffle_ps (early, late, _MM_SHUFFLE (2, 0, 2, 0)));
        if (outRight != nullptr)
            _mm_storeu_ps (outRight + i, _mm_shuffle_ps (early, late, _MM_SHUFFLE (3, 1, 3, 1)));
        // The magnitude first, so a NaN keeps the peak.
        earlyPeaks = _mm_max_ps (lanes::magnitudes (early), earlyPeaks);
        latePeaks = _mm_max_ps (lanes::magnitudes (late), latePeaks);
        storeTwo (to[AnalysisFifo::added] + i,
                  lanes::finiteOrZero (pairsOf (&frames[i].addedLeft, &frames[i + 1].addedLeft)));
        storeTwo (to[AnalysisFifo::added] + i + 2,
                  lanes::finiteOrZero (pairsOf (&frames[i + 2].addedLeft, &frames[i + 3].addedLeft)));
    }
    __m128 peaks = _mm_max_ps (earlyPeaks, latePeaks);
    peaks = _mm_max_ps (peaks, _mm_movehl_ps (peaks, peaks));
    raise (outputs.peakLeft, _mm_cvtss_f32 (peaks));
    raise (outputs.peakRight, _mm_cvtss_f32 (_mm_shuffle_ps (peaks, peaks, _MM_SHUFFLE (1, 1, 1, 1))));
#endif
    for (; i < n; ++i)
    {
        to[AnalysisFifo::input][i].store (
            AnalysisFifo::pair (finiteOrZero (inputLeft[i]), finiteOrZero (inputRight[i])),
            std::memory_order_relaxed);
        outLeft[i] = frames[i].outputLeft;
        if (outRight != nullptr)
            outRight[i] = frames[i].outputRight;
        raise (outputs.peakLeft, std::abs (frames[i].outputLeft));
        raise (outputs.peakRight, std::abs (frames[i].outputRight));
        to[AnalysisFifo::output][i].store (
            AnalysisFifo::pair (finiteOrZero (frames[i].outputLeft), finiteOrZero (frames[i].outputRight)),
            std::memory_order_relaxed);
        to[AnalysisFifo::added][i].store (
            AnalysisFifo::pair (finiteOrZero (frames[i].addedLeft), finiteOrZero (frames[i].addedRight)),
            std::memory_order_relaxed);
    }
}

using RunWriter = void (*) (AnalysisFifo&, int, const float*, const float*, const Engine::Frame*, int,
                            AnalysisFifo::Outputs&, int);

void writeRunPlain (AnalysisFifo& fifo, int position, const float* inputLeft, const float* inputRight,
                    const Engine::Frame* frames, int n, AnalysisFifo::Outputs& outputs, int start)
{
    writeRun (fifo, position, inputLeft, inputRight, frames, n, outputs, start);
}

#if CORVANE_DSP_WIDE
/** writeRun for AVX2, whose three-operand forms spare the baseline's register copies. */
CORVANE_DSP_TARGET_AVX2 void writeRunWide (AnalysisFifo& fifo, int position, const float* inputLeft,
                                           const float* inputRight, const Engine::Frame* frames, int n,
                                           AnalysisFifo::Outputs& outputs, int start)
{
    writeRun (fifo, position, inputLeft, inputRight, frames, n, outputs, start);
}
#endif

float decibels (double magnitude)
{
    return (float) (20.0 * std::log10 (std::max (magnitude, 1e-6)));
}
} // namespace

void AnalysisFifo::clear (double rate)
{
    sampleRate.store (rate > 0.0 ? rate : 48000.0);
    for (auto& ring : rings)
        for (auto& value : ring)
            value.store (AnalysisFifo::pair (0.0f, 0.0f), std::memory_order_relaxed);
    count.store (0);
}

void AnalysisFifo::push (const float* lefts, const float* rights, const Engine::Frame* frames, int frameCount,
                         Outputs& outputs) noexcept
{
    frameCount = std::clamp (frameCount, 0, burst);
    const auto written = count.load (std::memory_order_relaxed);
    const auto position = (int) (written % ringSize);
    const int first = std::min (frameCount, ringSize - position);
#if CORVANE_DSP_WIDE
    const RunWriter write = dsp::simd::hasAvx2() ? writeRunWide : writeRunPlain;
#else
    const RunWriter write = writeRunPlain;
#endif
    write (*this, position, lefts, rights, frames, first, outputs, 0);
    write (*this, 0, lefts + first, rights + first, frames + first, frameCount - first, outputs, first);
    // Counted once a burst: one release a push rather than one a sample.
    count.store (written + (std::uint64_t) frameCount, std::memory_order_release);
}

void Analysis::clear()
{
    input.fill (floor);
    output.fill (floor);
    added.fill (floor);
    harmonicLevels.fill (floor);
    fundamentalHz = 0.0;
    valid = false;
}

AnalysisWorkspace::AnalysisWorkspace()
{
    fft.prepare (AnalysisFifo::size);
    for (size_t i = 0; i < window.size(); ++i)
        window[i] = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / AnalysisFifo::size);
}

void analyse (const AnalysisFifo& fifo, AnalysisWorkspace& work, Analysis& result)
{
    constexpr int n = AnalysisFifo::size;
    const double rate = fifo.sampleRate.load();
    result.clear();
    result.maxHz = std::min (rate / 2.0, 20000.0);
    auto written = fifo.count.load (std::memory_order_acquire);
    if (written < (std::uint64_t) n)
        return;
    // The audio thread writes in bursts, so a retry after a long stall almost always succeeds; after
    // the last one the window is only shown, never relied on.
    for (int attempt = 0; attempt < 8 && !copyWindow (fifo, work, written); ++attempt)
        written = fifo.count.load (std::memory_order_acquire);
    result.valid = true;
    for (auto& magnitudes : work.magnitudes)
        std::fill (magnitudes.begin(), magnitudes.end(), 0.0);

    for (size_t s = 0; s < AnalysisFifo::streamCount; ++s)
    {
        for (size_t i = 0; i < (size_t) n; ++i)
            work.buffer[i] = { work.window[i] * work.copy[s][i], 0.0 };
        work.fft.forward (work.buffer.data(), work.buffer.size());
        auto& magnitudes = work.magnitudes[s / 2];
        for (size_t b = 0; b < (size_t) AnalysisWorkspace::bins; ++b)
            magnitudes[b] = std::max (magnitudes[b], std::abs (work.buffer[b]) * 4.0 / n);
    }

    const double top = result.maxHz > 20.0 ? result.maxHz : 20000.0;
    std::array<float, Analysis::bands>* levels[] = { &result.input, &result.output, &result.added };
    for (int i = 0; i < Analysis::bands; ++i)
    {
        const double f0 = 20.0 * std::pow (top / 20.0, (double) i / Analysis::bands);
        const double f1 = 20.0 * std::pow (top / 20.0, (double) (i + 1) / Analysis::bands);
        const int first = std::clamp ((int) (f0 * n / rate), 1, n / 2);
        const int last = std::clamp ((int) std::ceil (f1 * n / rate), 1, n / 2);
        for (size_t a = 0; a < 3; ++a)
        {
            double largest = 0.0;
            for (int b = first; b <= last; ++b)
                largest = std::max (largest, work.magnitudes[a][(size_t) b]);
            (*levels[a])[(size_t) i] = decibels (largest);
        }
    }

    const auto& in = work.magnitudes[0];
    const auto peak = std::max_element (in.begin() + 2, in.begin() + n / 2);
    if (*peak < 1e-4)
        return;
    const auto bin = (size_t) (peak - in.begin());
    const double l = std::log (std::max (in[bin - 1], 1e-12));
    const double p = std::log (std::max (in[bin], 1e-12));
    const double r = std::log (std::max (in[bin + 1], 1e-12));
    const double curvature = l - 2.0 * p + r;
    const double d = std::abs (curvature) > 1e-12 ? std::clamp ((l - r) / 2.0 / curvature, -0.5, 0.5) : 0.0;
    result.fundamentalHz = ((double) bin + d) * rate / n;

    const auto& out = work.magnitudes[1];
    for (int h = 1; h <= Analysis::harmonicCount; ++h)
    {
        if (h * result.fundamentalHz >= rate / 2.0)
            continue;
        const auto b =
            (size_t) std::clamp ((int) std::lround (h * result.fundamentalHz * n / rate), 1, n / 2 - 1);
        result.harmonicLevels[(size_t) h - 1] = decibels (std::max ({ out[b - 1], out[b], out[b + 1] }));
    }
}
} // namespace corvane::exciter
