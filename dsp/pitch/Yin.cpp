#include "dsp/pitch/Yin.h"

#include "dsp/pitch/PeriodRange.h"
#include "dsp/pitch/WideVectors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

std::size_t powerOfTwoAtLeast (std::size_t value)
{
    std::size_t points = 1;
    while (points < value)
        points <<= 1;
    return points;
}
} // namespace

void Yin::Correlation::prepare (std::size_t points)
{
    FastFft nextFft, nextHalfFft;
    nextFft.prepare (points);
    nextHalfFft.prepare (points / 2);
    std::vector<FastFft::Complex> nextPacked (points), nextCross (points / 2 + 1), nextFolded (points / 2);
    fft = std::move (nextFft);
    halfFft = std::move (nextHalfFft);
    packed = std::move (nextPacked);
    cross = std::move (nextCross);
    folded = std::move (nextFolded);
}

const double* Yin::Correlation::run (const float* x, std::size_t windowLength, std::size_t signalLength,
                                     bool useWide)
{
    return run (x, windowLength, signalLength, useWide, folded.data());
}

const double* Yin::Correlation::run (const float* x, std::size_t windowLength, std::size_t signalLength,
                                     bool useWide, FastFft::Complex* out)
{
    const std::size_t points = packed.size();
    // Two real signals in one transform: the window in the real part, the whole signal in the
    // imaginary part, separated again by the spectrum's conjugate symmetry. Each point goes
    // straight to its bit-reversed place, which saves the transform its permutation.
    const std::size_t* reversed = fft.reversedIndices();
    if (useWide && points >= 4)
        wide::spreadPairs (x, reversed, reinterpret_cast<double*> (packed.data()), windowLength, signalLength,
                           points);
    else
    {
        for (std::size_t j = 0; j < windowLength; ++j)
            packed[reversed[j]] = { (double) x[j], (double) x[j] };
        for (std::size_t j = windowLength; j < signalLength; ++j)
            packed[reversed[j]] = { 0.0, (double) x[j] };
        for (std::size_t j = signalLength; j < points; ++j)
            packed[reversed[j]] = {};
    }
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
    for (std::size_t k = useWide
                             ? wide::crossSpectrum (reinterpret_cast<const double*> (packed.data()), points,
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
        useWide ? wide::foldSpectrum (reinterpret_cast<const double*> (cross.data()), half,
                                      reinterpret_cast<const double*> (foldTwiddles), halfReversed,
                                      reinterpret_cast<double*> (out), 0, half)
                : 0;
    for (std::size_t k = foldFrom; k < half; ++k)
    {
        const auto s = cross[k];
        const auto t = std::conj (cross[half - k]);
        const double er = 0.5 * (s.real() + t.real()), ei = 0.5 * (s.imag() + t.imag());
        const double dr = 0.5 * (s.real() - t.real()), di = 0.5 * (s.imag() - t.imag());
        const auto w = foldTwiddles[k];
        const double orr = dr * w.real() + di * w.imag(), oi = di * w.real() - dr * w.imag();
        out[halfReversed[k]] = { er - oi, ei + orr };
    }
    halfFft.transformReordered (out, half, true);
    // std::complex is laid out as two doubles, so the folded points read as r[0], r[1], ...
    return reinterpret_cast<const double*> (out);
}

void Yin::prepare (const Settings& settings)
{
    const double usableRate =
        checkedPitchRange ("Yin::prepare", settings.sampleRate, settings.minHz, settings.maxHz);
    if (settings.windowSize < 64)
        throw std::invalid_argument ("Yin::prepare: window is too short to be periodic");

    const auto lags = periodRange (usableRate, settings.minHz, settings.maxHz);
    const std::size_t frame = settings.windowSize + lags.longest;
    const std::size_t points = powerOfTwoAtLeast (frame);

    // Blocks pay when a hop divides the window and one block's transform is shorter than the
    // whole frame's: each slide then costs one short transform instead of one long one.
    const std::size_t hop = settings.hopSize;
    const std::size_t blockPoints = hop > 0 ? powerOfTwoAtLeast (hop + lags.longest) : 0;
    const bool useBlocks =
        hop > 0 && hop < settings.windowSize && settings.windowSize % hop == 0 && blockPoints < points;
    const std::size_t nextBlocks = useBlocks ? settings.windowSize / hop : 0;

    Correlation nextWhole, nextBlockPart;
    nextWhole.prepare (points);
    if (useBlocks)
        nextBlockPart.prepare (blockPoints);
    std::vector<double> nextDifferences (lags.longest + 1, 0.0);
    std::vector<double> nextNormalised (lags.longest + 1, 1.0);
    std::vector<double> nextEnergy (frame + 1, 0.0);
    std::vector<FastFft::Complex> nextRows (nextBlocks * blockPoints / 2);
    std::vector<double> nextSummed (useBlocks ? lags.longest + 1 : 0, 0.0);
    std::vector<float> nextLastFrame (useBlocks ? frame : 0, 0.0f);
    std::vector<const double*> nextRowOrder (nextBlocks, nullptr);

    rate = usableRate;
    window = settings.windowSize;
    shortestLag = lags.shortest;
    longestLag = lags.longest;
    whole = std::move (nextWhole);
    blockPart = std::move (nextBlockPart);
    differences = std::move (nextDifferences);
    normalisedDifferences = std::move (nextNormalised);
    energy = std::move (nextEnergy);
    block = useBlocks ? hop : 0;
    blocks = nextBlocks;
    blockRows = std::move (nextRows);
    summed = std::move (nextSummed);
    lastFrame = std::move (nextLastFrame);
    rowOrder = std::move (nextRowOrder);
    oldestRow = 0;
    rowsKnown = false;
    level = 0.0;
    wide = wide::supported();
}

const double* Yin::blockCorrelation (const float* x)
{
    const std::size_t frame = frameLength(), lags = longestLag + 1;
    const std::size_t rowPoints = blockPart.folded.size();
    // Each block's row depends only on its own samples, so rows kept from the last frame hold
    // exactly what working them out again would give.
    std::size_t fromBlock = 0;
    if (rowsKnown && std::memcmp (x, lastFrame.data() + block, (frame - block) * sizeof (float)) == 0)
    {
        oldestRow = (oldestRow + 1) % blocks;
        fromBlock = blocks - 1;
    }
    for (std::size_t m = fromBlock; m < blocks; ++m)
        blockPart.run (x + m * block, block, block + longestLag, wide,
                       blockRows.data() + ((oldestRow + m) % blocks) * rowPoints);
    std::copy_n (x, frame, lastFrame.data());
    rowsKnown = true;

    // Summed oldest block first, whatever the rows' places in the ring.
    for (std::size_t m = 0; m < blocks; ++m)
        rowOrder[m] =
            reinterpret_cast<const double*> (blockRows.data() + ((oldestRow + m) % blocks) * rowPoints);
    double* sum = summed.data();
    for (std::size_t tau = wide ? wide::sumRows (rowOrder.data(), blocks, sum, 0, lags) : 0; tau < lags;
         ++tau)
    {
        double total = rowOrder[0][tau];
        for (std::size_t m = 1; m < blocks; ++m)
            total += rowOrder[m][tau];
        sum[tau] = total;
    }
    return sum;
}

void Yin::analyse (const float* x)
{
    const std::size_t frame = frameLength();
    if (whole.packed.empty())
        return;

    energy[0] = 0.0;
    runningSums (
        frame, [x] (std::size_t j) { return (double) x[j] * (double) x[j]; }, energy.data() + 1,
        [this, x] (std::size_t span, double* sums, double* out)
        { return wide ? wide::squareQuarterSums (x, span, sums, out, 0) : 0; });
    level = std::sqrt (energy[window] / (double) window);
    const double* r = block > 0 ? blockCorrelation (x) : whole.run (x, window, frame, wide);

    // d(tau) = sum over the window of (x[j] - x[j + tau])^2, from energies and the correlation.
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
