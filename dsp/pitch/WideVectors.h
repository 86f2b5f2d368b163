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
    stage: the same steps as the scalar passes, two complex values per instruction. */
void fftPasses (double* data, const double* twiddles, std::size_t n, bool inverse);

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
} // namespace corvane::dsp::wide
