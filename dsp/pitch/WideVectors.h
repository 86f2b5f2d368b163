#pragma once

#include <cstddef>
#include <cstdint>

// Kernels of the pitch library for processors with AVX2 and FMA, chosen at run time, on plain
// memory so that the file built for those instructions includes no other code.
namespace corvane::dsp::wide
{
/** True where the processor runs the AVX2 and FMA kernels; asked once, off the audio thread. */
bool supported();

/** The transform's butterfly passes and the inverse's scaling after the permutation, on n
    interleaved complex values (n a power of two, at least 4) with the twiddles laid out stage by
    stage: the same steps as the scalar passes, two complex values per instruction. */
void fftPasses (double* data, const double* twiddles, std::size_t n, bool inverse);

/** For every bin i of first ... last - 1, the best of row[j] + weights[j - i + maxStep] over the
    whole window j = i - maxStep ... i + maxStep and the first j reaching it, for the voiced and the
    unvoiced row at once; the window must lie inside the rows. */
void bestPredecessors (const double* voicedRow, const double* unvoicedRow, const double* weights,
                       std::size_t maxStep, std::size_t first, std::size_t last, double* bestVoiced,
                       double* bestUnvoiced, std::uint32_t* fromVoiced, std::uint32_t* fromUnvoiced);
} // namespace corvane::dsp::wide
