#pragma once

#include <complex>

// Sums of spectra products, as partitioned convolution forms them: each product in float exactly
// as std::complex<float> forms it and added in float, the AVX2 forms giving the baseline's bits.
// Audio thread.
namespace corvane::guitar::spectra
{
/** A spectrum of bins values holds its first blockedBins (bins) in blocks of eight, each block's
    eight real parts then its eight imaginary parts, so products take them with no shuffling; the
    rest follow as (real, imaginary) pairs. RealFft lays its spectra out so. */
constexpr int blockedBins (int bins)
{
    return bins > 0 ? (bins - 1) / 8 * 8 : 0;
}

/** Where bin k of a spectrum of bins values keeps its real and its imaginary part, in floats. */
struct Place
{
    int re, im;
};
constexpr Place place (int bins, int k)
{
    return k < blockedBins (bins) ? Place { 16 * (k / 8) + k % 8, 16 * (k / 8) + k % 8 + 8 }
                                  : Place { 2 * k, 2 * k + 1 };
}

/** Up to maxBatch partitions into each of two channels' sums: sum[c] += h[c][j]·x[c][j] for j in
    order. */
constexpr int maxBatch = 4;
struct Batch
{
    const std::complex<float>* h[2][maxBatch];
    const std::complex<float>* x[2][maxBatch];
    std::complex<float>* sum[2];
    int count = 0;
};

/** Input spectra that each meet two partitions, for two turns' sums at once, so each spectrum
    and each partition crosses the cache once for two turns: for j below count and each channel c,
    next[c] += h[c] (j)·x[c] (j), and while j < laterCount, later[c] += h[c] (j + 1)·x[c] (j),
    where h[c] (j) is h[c] + j·stride and x[c] (j) is x[c] + j·stride. */
constexpr int maxPaired = 8;
struct PairedBatch
{
    const std::complex<float>* h[2];
    const std::complex<float>* x[2];
    std::complex<float>* next[2];
    std::complex<float>* later[2];
    int stride = 0;
    int count = 0;
    int laterCount = 0;
};

/** The paired batch's products, each sum's bins in order of j. count at most maxPaired;
    laterCount is count or count − 1. */
void multiplyAddPaired (const PairedBatch& batch, int bins);

/** acc[k] += h[k]·x[k] for k below bins. */
void multiplyAdd (const std::complex<float>* h, const std::complex<float>* x, std::complex<float>* acc,
                  int bins);

/** The batch's partitions added into both channels' sums, each bin's in partition order. */
void multiplyAddBatch (const Batch& batch, int bins);
} // namespace corvane::guitar::spectra
