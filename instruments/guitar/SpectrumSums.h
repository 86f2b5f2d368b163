#pragma once

#include <complex>

// Sums of spectra products, as partitioned convolution forms them: each product in float exactly
// as std::complex<float> forms it and added in float, the AVX2 forms giving the baseline's bits.
// Audio thread.
namespace corvane::guitar::spectra
{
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

/** acc[k] += h[k]·x[k] for k below bins. */
void multiplyAdd (const std::complex<float>* h, const std::complex<float>* x, std::complex<float>* acc,
                  int bins);

/** The batch's partitions added into both channels' sums, each bin's in partition order. */
void multiplyAddBatch (const Batch& batch, int bins);
} // namespace corvane::guitar::spectra
