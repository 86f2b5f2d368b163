#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace corvane::dsp
{
/** A radix-2 complex FFT of one power-of-two size, decimation in time, with its tables built in
    prepare. Transforms in place and allocates nothing after prepare. */
class Fft
{
public:
    /** The smallest power of two not below n (1 for 0 and 1). */
    static std::uint64_t nextPowerOfTwo (std::uint64_t n);

    /** Builds the tables for size n; throws std::invalid_argument unless n is a power of two. */
    void prepare (std::uint64_t n);

    /** In place; the inverse is scaled by 1 / N. Does nothing before prepare or when count is not N. */
    void transform (std::complex<double>* data, std::size_t count, bool inverse) const;
    void forward (std::complex<double>* data, std::size_t count) const { transform (data, count, false); }

    /** The forward transform of data already in bit-reversed order, as a caller filling the buffer
        anyway can place it, sparing the reorder pass. */
    void forwardFromReversed (std::complex<double>* data, std::size_t count) const;

    /** i with its log2 N bits reversed: where transform's reorder moves value i. */
    std::uint64_t reversedIndex (std::uint64_t i) const;

    std::uint64_t size() const { return n; }

private:
    void butterflyStages (std::complex<double>* data, bool inverse) const;

    std::uint64_t n = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>>
        swaps;                                       // i < reversed i, so the reorder never branches
    std::vector<std::complex<double>> twiddles;      // w_k = e^(-2 pi i k / N), k < N / 2
    std::vector<std::complex<double>> stageTwiddles; // each stage's factors, stage after stage
};
} // namespace corvane::dsp
