#include "effects/exciter/ExciterAnalysis.h"

#include <algorithm>
#include <cmath>

namespace corvane::exciter
{
namespace
{
constexpr double pi = 3.14159265358979323846;

/** Copies the last window of every stream; false when the writer may have overwritten part of it. */
bool copyWindow (const AnalysisFifo& fifo, AnalysisWorkspace& work, std::uint64_t end)
{
    constexpr auto n = (std::uint64_t) AnalysisFifo::size;
    for (size_t s = 0; s < AnalysisFifo::streamCount; ++s)
        for (std::uint64_t i = 0; i < n; ++i)
            work.copy[s][(size_t) i] = fifo.rings[s][(size_t) ((end - n + i) % AnalysisFifo::ringSize)].load (
                std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_acquire);
    // The oldest copied sample survives until the writer is a whole ring past it; a burst of spare
    // samples covers the writes of a push not yet counted.
    return fifo.count.load (std::memory_order_relaxed) - end <
           AnalysisFifo::ringSize - n - AnalysisFifo::burst;
}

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
            value.store (0.0f, std::memory_order_relaxed);
    count.store (0);
}

void AnalysisFifo::push (Burst& streams, int frameCount) noexcept
{
    frameCount = std::clamp (frameCount, 0, burst);
    // Cleared as plain floats first, where the checks go eight at a time.
    for (auto& stream : streams)
        for (int i = 0; i < frameCount; ++i)
            stream[(size_t) i] = std::isfinite (stream[(size_t) i]) ? stream[(size_t) i] : 0.0f;
    const auto written = count.load (std::memory_order_relaxed);
    const auto position = (int) (written % ringSize);
    const int first = std::min (frameCount, ringSize - position);
    for (size_t s = 0; s < streamCount; ++s)
    {
        auto* ring = rings[s].data();
        const float* values = streams[s].data();
#pragma GCC unroll 8
        for (int i = 0; i < first; ++i)
            ring[position + i].store (values[i], std::memory_order_relaxed);
        for (int i = first; i < frameCount; ++i)
            ring[i - first].store (values[i], std::memory_order_relaxed);
    }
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
