#pragma once

#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

namespace corvane::dsp
{
/** An in-place complex Fourier transform of power-of-two length. Every table is built in prepare,
    so transform does no allocation and no trigonometry and may run on the audio thread. */
class FastFft
{
public:
    using Complex = std::complex<double>;

    /** Builds the tables for `size` points. Throws std::invalid_argument when size is 0 or not a
        power of two, keeping the previous tables. */
    void prepare (std::size_t size);

    /** Audio thread. Forward uses exp(-2 pi i jk / N); the inverse conjugates it and scales by 1/N.
        Does nothing when `count` is not the prepared size. */
    void transform (Complex* data, std::size_t count, bool inverse) const;

    /** Audio thread. The same transform for data its caller has already laid out in bit-reversed
        order (element i at reversedIndices()[i]), so that filling the buffer does the permutation. */
    void transformReordered (Complex* data, std::size_t count, bool inverse) const;

    /** The stage whose butterflies have half-length `half` (a power of two below size): its
        twiddles exp (-2 pi i j / (2 half)) for j below half. */
    const Complex* stageTwiddles (std::size_t half) const { return twiddles.data() + (half - 1); }

    /** Entry i is i with its log2 (size) low bits reversed. */
    const std::size_t* reversedIndices() const { return bitReverse.data(); }

    std::size_t size() const { return points; }

private:
    void permute (Complex* data) const;
    void passes (Complex* data, bool inverse) const;
    template <bool inverse>
    void run (Complex* data) const;

    std::size_t points = 0;
    std::vector<std::size_t> bitReverse;
    /** The pairs (i, bitReverse[i]) with i < bitReverse[i], so the permutation does not branch. */
    std::vector<std::pair<std::size_t, std::size_t>> swaps;
    /** Stage by stage: butterflies of half-length h use entries h - 1 ... 2h - 2. */
    std::vector<Complex> twiddles;
    /** The twiddles' real and imaginary parts, each twice in a row, as the wide passes multiply. */
    std::vector<double> twiddleReals, twiddleImags;
    /** The passes run two complex values per instruction where the processor allows. */
    bool wide = false;
};
} // namespace corvane::dsp
