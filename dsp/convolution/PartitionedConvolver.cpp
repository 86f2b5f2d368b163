#include "dsp/convolution/PartitionedConvolver.h"

#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane::dsp
{
namespace
{
/** acc = a * b, or acc += a * b, written out: std::complex's product checks for infinities on
    every call. Both lanes of a bin round as the scalar sum of products does. */
template <bool accumulate>
inline void multiplyInto (const PartitionedConvolver::Complex* a, const PartitionedConvolver::Complex* b,
                          PartitionedConvolver::Complex* acc, std::size_t n)
{
    auto* out = reinterpret_cast<double*> (acc);
    const auto* x = reinterpret_cast<const double*> (a);
    const auto* y = reinterpret_cast<const double*> (b);
#if defined(__SSE2__)
    // (xr yr - xi yi, xi yr + xr yi): the negated product is exact, so this is the same sum.
    const __m128d flipReal = _mm_set_pd (0.0, -0.0);
    for (std::size_t i = 0; i < 2 * n; i += 2)
    {
        const __m128d xs = _mm_loadu_pd (x + i);
        const __m128d ys = _mm_loadu_pd (y + i);
        const __m128d realY = _mm_unpacklo_pd (ys, ys), imagY = _mm_unpackhi_pd (ys, ys);
        const __m128d swapped = _mm_shuffle_pd (xs, xs, 1);
        const __m128d product =
            _mm_add_pd (_mm_mul_pd (xs, realY), _mm_xor_pd (_mm_mul_pd (swapped, imagY), flipReal));
        _mm_storeu_pd (out + i, accumulate ? _mm_add_pd (_mm_loadu_pd (out + i), product) : product);
    }
#else
    for (std::size_t i = 0; i < 2 * n; i += 2)
    {
        const double re = x[i] * y[i] - x[i + 1] * y[i + 1];
        const double im = x[i] * y[i + 1] + x[i + 1] * y[i];
        out[i] = accumulate ? out[i] + re : re;
        out[i + 1] = accumulate ? out[i + 1] + im : im;
    }
#endif
}

#if CORVANE_DSP_WIDE
/** multiplyInto two bins per step, without fused multiply-adds, so every lane rounds alike. */
template <bool accumulate>
CORVANE_DSP_TARGET_AVX2 void multiplyIntoWide (const PartitionedConvolver::Complex* a,
                                               const PartitionedConvolver::Complex* b,
                                               PartitionedConvolver::Complex* acc, std::size_t n)
{
    auto* out = reinterpret_cast<double*> (acc);
    const auto* x = reinterpret_cast<const double*> (a);
    const auto* y = reinterpret_cast<const double*> (b);
    std::size_t i = 0;
    for (; i + 4 <= 2 * n; i += 4)
    {
        const __m256d xs = _mm256_loadu_pd (x + i);
        const __m256d ys = _mm256_loadu_pd (y + i);
        const __m256d realY = _mm256_movedup_pd (ys), imagY = _mm256_permute_pd (ys, 0xF);
        const __m256d swapped = _mm256_permute_pd (xs, 0x5);
        const __m256d product = _mm256_addsub_pd (_mm256_mul_pd (xs, realY), _mm256_mul_pd (swapped, imagY));
        _mm256_storeu_pd (out + i, accumulate ? _mm256_add_pd (_mm256_loadu_pd (out + i), product) : product);
    }
    multiplyInto<accumulate> (a + i / 2, b + i / 2, acc + i / 2, n - i / 2);
}
#endif

template <bool accumulate>
void multiplyAny (const PartitionedConvolver::Complex* a, const PartitionedConvolver::Complex* b,
                  PartitionedConvolver::Complex* acc, std::size_t n)
{
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2())
    {
        multiplyIntoWide<accumulate> (a, b, acc, n);
        return;
    }
#endif
    multiplyInto<accumulate> (a, b, acc, n);
}
} // namespace

void PartitionedResponse::prepare (int partition, int maxLength)
{
    size = std::max (1, partition);
    capacity = std::max (1, (std::max (1, maxLength) + size - 1) / size);
    spectra.assign ((std::size_t) capacity * 2 * (std::size_t) size, Complex {});
    count = frames = 0;
}

void PartitionedResponse::assign (const float* samples, int length, const FastFft& transform)
{
    frames = std::clamp (length, 0, capacity * size);
    count = (frames + size - 1) / size;
    const auto points = 2 * (std::size_t) size;
    for (int k = 0; k < count; ++k)
    {
        auto* bins = spectra.data() + (std::size_t) k * points;
        std::fill (bins, bins + points, Complex {});
        const int from = k * size, to = std::min (frames, from + size);
        for (int i = from; i < to; ++i)
            bins[i - from] = Complex (samples[i], 0.0);
        transform.transform (bins, points, false);
    }
}

void PartitionedConvolver::prepare (int partition, int maxLength)
{
    size = std::max (1, partition);
    slots = std::max (1, (std::max (1, maxLength) + size - 1) / size);
    const auto points = 2 * (std::size_t) size;
    fft.prepare (points);
    // Of 2 size points, i below size reverses to twice its reversal in size points, and i + size to
    // one more: so the two halves, each kept in its own reversed order, interleave into the
    // transform's reversed input.
    halfReversed.resize ((std::size_t) size);
    for (std::size_t i = 0; i < (std::size_t) size; ++i)
        halfReversed[i] = fft.reversedIndices()[i] / 2;
    previous.assign ((std::size_t) size, Complex {});
    current.assign ((std::size_t) size, Complex {});
    work.assign (points, Complex {});
    partial.assign (points, Complex {});
    older.assign (points, Complex {});
    history.assign ((std::size_t) slots * points, Complex {});
    playing = nullptr;
    clear();
}

void PartitionedConvolver::setResponse (const PartitionedResponse* newResponse)
{
    playing =
        newResponse != nullptr && newResponse->partitionSize() == size && newResponse->partitions() <= slots
            ? newResponse
            : nullptr;
    clear();
}

void PartitionedConvolver::clear()
{
    std::fill (previous.begin(), previous.end(), Complex {});
    std::fill (current.begin(), current.end(), Complex {});
    std::fill (older.begin(), older.end(), Complex {});
    std::fill (history.begin(), history.end(), Complex {});
    position = 0;
    newest = 0;
}

void PartitionedConvolver::process (const float* inLeft, const float* inRight, float* outLeft,
                                    float* outRight, int n)
{
    for (int done = 0; done < n;)
    {
        const int piece = std::min (n - done, size - position);
        runPiece (inLeft + done, inRight != nullptr ? inRight + done : nullptr, outLeft + done,
                  outRight != nullptr ? outRight + done : nullptr, piece);
        done += piece;
    }
}

void PartitionedConvolver::runPiece (const float* inLeft, const float* inRight, float* outLeft,
                                     float* outRight, int n)
{
    const auto* order = halfReversed.data() + position;
    if (inRight != nullptr)
        for (int i = 0; i < n; ++i)
            current[order[i]] = Complex (inLeft[i], inRight[i]);
    else
        for (int i = 0; i < n; ++i)
            current[order[i]] = Complex (inLeft[i], 0.0f);
    if (playing == nullptr || playing->partitions() == 0)
    {
        std::fill (outLeft, outLeft + n, 0.0f);
        if (inRight != nullptr && outRight != nullptr)
            std::fill (outRight, outRight + n, 0.0f);
    }
    else
    {
        // The previous block and the one filling, whose unheard end is still zero. A block's last
        // piece transforms straight into its history slot, which the older partitions read later.
        const auto points = 2 * (std::size_t) size;
        auto* input = position + n == size ? history.data() + (std::size_t) newest * points : partial.data();
        // The halves interleaved are the bit-reversed order the transform wants, sparing it its
        // reorder pass.
        // Whole bins at a time: a complex assignment moves its two halves one by one.
        for (std::size_t k = 0; k < (std::size_t) size; ++k)
        {
            std::memcpy (input + 2 * k, previous.data() + k, sizeof (Complex));
            std::memcpy (input + 2 * k + 1, current.data() + k, sizeof (Complex));
        }
        const auto* reversed = fft.reversedIndices();
        fft.transformReordered (input, points, false);
        // Spectrum of this block's output: the newest partition now, the older ones summed before.
        auto* spectrum = work.data();
        const auto* first = playing->spectrum (0);
        const auto* sum = older.data();
        // Written in bit-reversed order, as the inverse transform wants it.
        for (std::size_t b = 0; b < points; ++b)
        {
            const Complex x = input[b], h = first[b];
            spectrum[reversed[b]] = Complex (x.real() * h.real() - x.imag() * h.imag() + sum[b].real(),
                                             x.real() * h.imag() + x.imag() * h.real() + sum[b].imag());
        }
        fft.transformReordered (spectrum, points, true);
        for (int i = 0; i < n; ++i)
        {
            const Complex y = spectrum[(std::size_t) (size + position + i)];
            outLeft[i] = (float) y.real();
            if (inRight != nullptr && outRight != nullptr)
                outRight[i] = (float) y.imag();
        }
    }
    position += n;
    if (position == size)
    {
        std::swap (previous, current);
        std::fill (current.begin(), current.end(), Complex {});
        position = 0;
        sumOlderPartitions();
        newest = (newest + 1) % slots;
    }
}

void PartitionedConvolver::sumOlderPartitions()
{
    if (playing == nullptr || playing->partitions() < 2)
    {
        std::fill (older.begin(), older.end(), Complex {});
        return;
    }
    const auto points = 2 * (std::size_t) size;
    // Partition k of the next block meets the block that ended k - 1 blocks before this one.
    for (int k = 1; k < playing->partitions(); ++k)
    {
        const int slot = ((newest - (k - 1)) % slots + slots) % slots;
        const auto* block = history.data() + (std::size_t) slot * points;
        if (k == 1)
            multiplyAny<false> (block, playing->spectrum (k), older.data(), points);
        else
            multiplyAny<true> (block, playing->spectrum (k), older.data(), points);
    }
}
} // namespace corvane::dsp
