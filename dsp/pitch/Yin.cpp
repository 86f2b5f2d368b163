#include "dsp/pitch/Yin.h"

#include "dsp/pitch/PeriodRange.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace corvane::dsp
{
namespace
{
/** The vertex offset of the parabola through n[i - 1], n[i], n[i + 1], when it opens upwards and
    lies within one lag. */
bool parabolicOffset (const std::vector<double>& n, std::size_t i, double& delta)
{
    const double den = n[i + 1] + n[i - 1] - 2.0 * n[i];
    if (!(den > 0.0))
        return false;
    delta = (n[i - 1] - n[i + 1]) * 0.5 / den;
    return std::abs (delta) <= 1.0;
}
} // namespace

void Yin::prepare (const Settings& settings)
{
    const double usableRate =
        checkedPitchRange ("Yin::prepare", settings.sampleRate, settings.minHz, settings.maxHz);
    if (settings.windowSize < 64)
        throw std::invalid_argument ("Yin::prepare: window is too short to be periodic");

    const auto lags = periodRange (usableRate, settings.minHz, settings.maxHz);
    const std::size_t frame = settings.windowSize + lags.longest;
    std::size_t points = 1;
    while (points < frame)
        points <<= 1;

    FastFft nextFft;
    nextFft.prepare (points);
    std::vector<double> nextDifferences (lags.longest + 1, 0.0);
    std::vector<double> nextNormalised (lags.longest + 1, 1.0);
    std::vector<double> nextEnergy (frame + 1, 0.0);
    std::vector<FastFft::Complex> nextPacked (points), nextCross (points);

    rate = usableRate;
    window = settings.windowSize;
    shortestLag = lags.shortest;
    longestLag = lags.longest;
    fft = std::move (nextFft);
    differences = std::move (nextDifferences);
    normalisedDifferences = std::move (nextNormalised);
    energy = std::move (nextEnergy);
    packed = std::move (nextPacked);
    cross = std::move (nextCross);
    level = 0.0;
}

void Yin::analyse (const float* x)
{
    const std::size_t frame = frameLength();
    const std::size_t points = packed.size();
    if (points == 0)
        return;

    energy[0] = 0.0;
    for (std::size_t j = 0; j < frame; ++j)
        energy[j + 1] = energy[j] + (double) x[j] * (double) x[j];
    level = std::sqrt (energy[window] / (double) window);

    // Two real signals in one transform: the window in the real part, the whole frame in the
    // imaginary part, separated again by the spectrum's conjugate symmetry.
    for (std::size_t j = 0; j < window; ++j)
        packed[j] = { (double) x[j], (double) x[j] };
    for (std::size_t j = window; j < frame; ++j)
        packed[j] = { 0.0, (double) x[j] };
    std::fill (packed.begin() + (std::ptrdiff_t) frame, packed.end(), FastFft::Complex {});
    fft.transform (packed.data(), points, false);

    // a and b are real, so S[N - k] = conj (S[k]) exactly: half the bins are mirrored.
    for (std::size_t k = 0; k <= points / 2; ++k)
    {
        const std::size_t m = (points - k) & (points - 1);
        const auto z = packed[k];
        const auto mirror = std::conj (packed[m]);
        // A = (z + mirror) / 2, B = (z - mirror) / 2i; the cross-spectrum is conj(A) B.
        const double ar = 0.5 * (z.real() + mirror.real()), ai = 0.5 * (z.imag() + mirror.imag());
        const double br = 0.5 * (z.imag() - mirror.imag()), bi = -0.5 * (z.real() - mirror.real());
        cross[k] = { ar * br + ai * bi, ar * bi - ai * br };
        if (m != k)
            cross[m] = std::conj (cross[k]);
    }
    fft.transform (cross.data(), points, true);

    // d(tau) = sum over the window of (x[j] - x[j + tau])^2, from energies and the correlation.
    double runningSum = 0.0;
    normalisedDifferences[0] = 1.0;
    for (std::size_t tau = 0; tau <= longestLag; ++tau)
    {
        const double d = energy[window + tau] - energy[tau] + energy[window] - 2.0 * cross[tau].real();
        differences[tau] = std::max (0.0, d);
        if (tau == 0)
            continue;
        runningSum += differences[tau];
        normalisedDifferences[tau] = runningSum > 0.0 ? (double) tau * differences[tau] / runningSum : 1.0;
    }
}

double Yin::findLag (double threshold) const
{
    const auto& n = normalisedDifferences;
    std::size_t i = std::max<std::size_t> (shortestLag, 1);
    if (i + 1 > longestLag)
        return 0.0;
    while (i + 1 <= longestLag && !(n[i] < threshold))
        ++i;
    if (i + 1 > longestLag)
        return 0.0;
    while (i + 1 <= longestLag && n[i] > n[i + 1])
        ++i;
    double delta = 0.0;
    if (i > 0 && i + 1 <= longestLag && parabolicOffset (n, i, delta))
        return (double) i + delta;
    return (double) i;
}

void Yin::troughs (double threshold, std::vector<Trough>& out) const
{
    out.clear();
    const auto& n = normalisedDifferences;
    for (std::size_t i = std::max<std::size_t> (shortestLag, 1); i + 1 <= longestLag; ++i)
    {
        const double c = n[i];
        if (!(c < threshold && c < n[i - 1] && c <= n[i + 1]))
            continue;
        Trough trough { (double) i, c };
        double delta = 0.0;
        if (parabolicOffset (n, i, delta))
        {
            trough.lag += delta;
            trough.value = c - (n[i - 1] - n[i + 1]) * 0.25 * delta;
        }
        out.push_back (trough);
    }
}
} // namespace corvane::dsp
