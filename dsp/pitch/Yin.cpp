#include "dsp/pitch/Yin.h"

#include "dsp/pitch/PeriodRange.h"
#include "dsp/pitch/WideVectors.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace corvane::dsp
{
namespace
{
/** out[i] = term (0) + ... + term (i) for i below count. One running sum is a chain of additions
    as long as the count; four quarters summed side by side, each then offset by the total before
    it, wait on a quarter of that. */
template <typename Term, typename WideSums>
void runningSums (std::size_t count, Term&& term, double* out, WideSums&& wideSums)
{
    constexpr std::size_t chains = 4;
    const std::size_t span = count / chains;
    double sums[chains] = {};
    // The wide kernel takes the quarters as far as it can; it returns where it stopped.
    for (std::size_t j = wideSums (span, sums, out); j < span; ++j)
        for (std::size_t c = 0; c < chains; ++c)
        {
            sums[c] += term (c * span + j);
            out[c * span + j] = sums[c];
        }
    // The last quarter also takes what the split left over.
    for (std::size_t at = chains * span; at < count; ++at)
    {
        sums[chains - 1] += term (at);
        out[at] = sums[chains - 1];
    }
    for (std::size_t c = 1; c < chains && span > 0; ++c)
    {
        const double before = out[c * span - 1];
        const std::size_t end = c + 1 < chains ? (c + 1) * span : count;
        for (std::size_t at = c * span; at < end; ++at)
            out[at] += before;
    }
}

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

    FastFft nextFft, nextHalfFft;
    nextFft.prepare (points);
    nextHalfFft.prepare (points / 2);
    std::vector<double> nextDifferences (lags.longest + 1, 0.0);
    std::vector<double> nextNormalised (lags.longest + 1, 1.0);
    std::vector<double> nextEnergy (frame + 1, 0.0);
    std::vector<FastFft::Complex> nextPacked (points), nextCross (points / 2 + 1), nextFolded (points / 2);

    rate = usableRate;
    window = settings.windowSize;
    shortestLag = lags.shortest;
    longestLag = lags.longest;
    fft = std::move (nextFft);
    halfFft = std::move (nextHalfFft);
    folded = std::move (nextFolded);
    differences = std::move (nextDifferences);
    normalisedDifferences = std::move (nextNormalised);
    energy = std::move (nextEnergy);
    packed = std::move (nextPacked);
    cross = std::move (nextCross);
    level = 0.0;
    wide = wide::supported();
}

void Yin::analyse (const float* x)
{
    const std::size_t frame = frameLength();
    const std::size_t points = packed.size();
    if (points == 0)
        return;

    // Two real signals in one transform: the window in the real part, the whole frame in the
    // imaginary part, separated again by the spectrum's conjugate symmetry. Each point goes
    // straight to its bit-reversed place, which saves the transform its permutation.
    energy[0] = 0.0;
    runningSums (
        frame, [x] (std::size_t j) { return (double) x[j] * (double) x[j]; }, energy.data() + 1,
        [this, x] (std::size_t span, double* sums, double* out)
        { return wide ? wide::squareQuarterSums (x, span, sums, out, 0) : 0; });
    const std::size_t* reversed = fft.reversedIndices();
    if (wide && points >= 4)
        wide::spreadPairs (x, reversed, reinterpret_cast<double*> (packed.data()), window, frame, points);
    else
    {
        for (std::size_t j = 0; j < window; ++j)
            packed[reversed[j]] = { (double) x[j], (double) x[j] };
        for (std::size_t j = window; j < frame; ++j)
            packed[reversed[j]] = { 0.0, (double) x[j] };
        for (std::size_t j = frame; j < points; ++j)
            packed[reversed[j]] = {};
    }
    level = std::sqrt (energy[window] / (double) window);
    fft.transformReordered (packed.data(), points, false);

    // a and b are real, so S[N - k] = conj (S[k]): bins 0 ... N/2 hold the whole cross-spectrum.
    const std::size_t half = points / 2;
    const auto crossBin = [&] (std::size_t k)
    {
        const auto z = packed[k];
        const auto mirror = std::conj (packed[(points - k) & (points - 1)]);
        // A = (z + mirror) / 2, B = (z - mirror) / 2i; the cross-spectrum is conj(A) B.
        const double ar = 0.5 * (z.real() + mirror.real()), ai = 0.5 * (z.imag() + mirror.imag());
        const double br = 0.5 * (z.imag() - mirror.imag()), bi = -0.5 * (z.real() - mirror.real());
        cross[k] = { ar * br + ai * bi, ar * bi - ai * br };
    };
    crossBin (0); // its own mirror
    for (std::size_t k = wide ? wide::crossSpectrum (reinterpret_cast<const double*> (packed.data()), points,
                                                     reinterpret_cast<double*> (cross.data()), 1, half + 1)
                              : 1;
         k <= half; ++k)
        crossBin (k);

    // The real correlation r through a transform of half the length: y[n] = r[2n] + i r[2n + 1]
    // has the spectrum E[k] + i O[k], where E[k] = (S[k] + S[k + N/2]) / 2 and O[k] = (S[k] -
    // S[k + N/2]) / 2 times exp (2 pi i k / N), and S[k + N/2] = conj (S[N/2 - k]).
    const std::size_t* halfReversed = halfFft.reversedIndices();
    // exp (-2 pi i k / N) for k below N/2: the forward transform's last stage holds exactly these.
    const FastFft::Complex* foldTwiddles = fft.stageTwiddles (half);
    const std::size_t foldFrom =
        wide ? wide::foldSpectrum (reinterpret_cast<const double*> (cross.data()), half,
                                   reinterpret_cast<const double*> (foldTwiddles), halfReversed,
                                   reinterpret_cast<double*> (folded.data()), 0, half)
             : 0;
    for (std::size_t k = foldFrom; k < half; ++k)
    {
        const auto s = cross[k];
        const auto t = std::conj (cross[half - k]);
        const double er = 0.5 * (s.real() + t.real()), ei = 0.5 * (s.imag() + t.imag());
        const double dr = 0.5 * (s.real() - t.real()), di = 0.5 * (s.imag() - t.imag());
        const auto w = foldTwiddles[k];
        const double orr = dr * w.real() + di * w.imag(), oi = di * w.real() - dr * w.imag();
        folded[halfReversed[k]] = { er - oi, ei + orr };
    }
    halfFft.transformReordered (folded.data(), half, true);

    // d(tau) = sum over the window of (x[j] - x[j + tau])^2, from energies and the correlation.
    // std::complex is laid out as two doubles, so the folded points read as r[0], r[1], ...
    const double* r = reinterpret_cast<const double*> (folded.data());
    const double* e = energy.data();
    double* d = differences.data();
    const double windowEnergy = e[window];
    const int lags = (int) longestLag;
    const int differencesFrom = wide ? (int) wide::differences (e, r, window, d, 0, longestLag + 1) : 0;
    for (int tau = differencesFrom; tau <= lags; ++tau)
        d[tau] = std::max (0.0, e[window + (std::size_t) tau] - e[tau] + windowEnergy - 2.0 * r[tau]);

    // The running sums first, so that the divisions are a loop of their own that vectorises.
    double* n = normalisedDifferences.data();
    n[0] = 1.0;
    runningSums (
        longestLag, [d] (std::size_t tau) { return d[tau + 1]; }, n + 1,
        [this, d] (std::size_t span, double* sums, double* out)
        { return wide ? wide::quarterSums (d + 1, span, sums, out, 0) : 0; });
    const std::size_t normaliseFrom = wide ? wide::normalise (d, n, 1, longestLag + 1) : 1;
    for (std::size_t tau = normaliseFrom; tau <= longestLag; ++tau)
        n[tau] = n[tau] > 0.0 ? (double) tau * d[tau] / n[tau] : 1.0;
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
        // Dips are few: the wide scan skips the stretches between them.
        if (wide)
            i = wide::nextDip (n.data(), threshold, i, longestLag);
        if (i + 1 > longestLag)
            break;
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
