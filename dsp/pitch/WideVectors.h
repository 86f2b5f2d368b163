#pragma once

#include <cstddef>

// Kernels of the pitch library for processors with AVX2 and FMA, chosen at run time, on plain
// memory so that the file built for those instructions includes no other code.
namespace corvane::dsp::wide
{
/** True where the processor runs the AVX2 and FMA kernels and the baseline is not forced; asked once,
    off the audio thread. */
bool supported();

/** The transform's butterfly passes and the inverse's scaling after the permutation, on n
    interleaved complex values (n a power of two, at least 4) with the twiddles laid out stage by
    stage: the same steps as the scalar passes, two complex values per instruction. realParts and
    imagParts hold each twiddle's real and imaginary part twice over, in the twiddles' order. */
struct FftTwiddles
{
    const double* realParts;
    const double* imagParts;
};
void fftPasses (double* data, const FftTwiddles& twiddles, std::size_t n, bool inverse);

/** One Viterbi step for the bins i of first ... last - 1 whose whole window j = i - maxStep ...
    i + maxStep lies inside the rows: the best predecessor value of each row (row[j] + weights[j -
    i + maxStep]), then each state's better choice between staying and switching plus its
    observation, into next (2 * bins long). Values only: which predecessor won is found again for
    the few states a decision traces. Works four bins at a time and returns the first bin it
    leaves to the caller. */
struct ViterbiRows
{
    const double* forward;      ///< voiced row, then unvoiced row
    const double* observations; ///< likewise
    const double* weights;      ///< 2 * maxStep + 1 transition log-weights
    double* next;
    std::size_t bins, maxStep;
    double logStay, logSwitch;
};
std::size_t viterbiStep (const ViterbiRows& rows, std::size_t first, std::size_t last);
/** Finds the first i below count holding the row's largest value and, when that value is finite,
    takes it from every entry; count at least 4. Returns false, touching nothing, when the row holds
    a NaN, whose ordering the caller's own search keeps. */
bool shiftBest (double* row, std::size_t count, std::size_t& best);

/** The cross-spectrum conj (A[k]) B[k] of two real signals a and b packed as z = a + ib into one
    transform of n points, for k = first ... last - 1 (first at least 1, last at most n / 2 + 1),
    with A = (z[k] + conj z[n - k]) / 2 and B = (z[k] - conj z[n - k]) / 2i; all interleaved
    complex values. Returns the first k it leaves to the caller. */
std::size_t crossSpectrum (const double* z, std::size_t n, double* cross, std::size_t first,
                           std::size_t last);

/** The half-length spectrum of a real signal of n = 2 * half points from its bins S[0 ... half]:
    E[k] + i O[k] with E[k] = (S[k] + conj S[half - k]) / 2 and O[k] = (S[k] - conj S[half - k]) / 2
    times conj (twiddles[k]), for k = first ... last - 1 (last at most half), each stored at
    folded[reversed[k]]. Returns the first k it leaves to the caller. */
std::size_t foldSpectrum (const double* cross, std::size_t half, const double* twiddles,
                          const std::size_t* reversed, double* folded, std::size_t first, std::size_t last);

/** packed[p] = (x[j] where j < window, else 0; x[j] where j < frame, else 0) with j = reversed[p],
    for every p below points (a power of two, at least 4), the complex values interleaved: the
    buffer is written straight through, four points a line, and the reads land in the small frame. */
void spreadPairs (const float* x, const std::size_t* reversed, double* packed, std::size_t window,
                  std::size_t frame, std::size_t points);

/** d[tau] = max (0, e[window + tau] - e[tau] + e[window] - 2 r[tau]) for tau = first ... last - 1,
    summed in that order. Returns the first tau it leaves to the caller. */
std::size_t differences (const double* e, const double* r, std::size_t window, double* d, std::size_t first,
                         std::size_t last);

/** The four running sums of `Yin`'s quarters side by side: for j = first ... while j + 4 <= span
    and each quarter c below 4, sums[c] += term (c * span + j), then out[c * span + j] = sums[c],
    in that order, where term (i) is x[i] squared for the first and t[i] for the second. Returns the
    first j it leaves to the caller. */
std::size_t squareQuarterSums (const float* x, std::size_t span, double* sums, double* out,
                               std::size_t first);
std::size_t quarterSums (const double* t, std::size_t span, double* sums, double* out, std::size_t first);

/** out[tau] = rows[0][tau] + rows[1][tau] + ... + rows[count - 1][tau], added in that order, for
    tau = first ... last - 1 (count at least 1). Returns the first tau it leaves to the caller. */
std::size_t sumRows (const double* const* rows, std::size_t count, double* out, std::size_t first,
                     std::size_t last);

/** n[tau] = tau * d[tau] / n[tau] where n[tau], a running sum, is positive, else 1, for tau =
    first ... last - 1. Returns the first tau it leaves to the caller. */
std::size_t normalise (const double* d, double* n, std::size_t first, std::size_t last);
/** The first i of first ... last - 1 where n[i] < threshold, n[i] < n[i - 1] and n[i] <= n[i + 1]
    (first at least 1, n readable up to last), looked for four at a time; where fewer than four
    remain it returns the first unchecked i, and the caller goes on from there. */
std::size_t nextDip (const double* n, double threshold, std::size_t first, std::size_t last);
} // namespace corvane::dsp::wide
