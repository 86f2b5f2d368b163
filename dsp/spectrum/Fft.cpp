/*
 * Computes Fourier transforms of one power-of-two length in place. prepare builds the index swaps
 * and the factors of each stage; transform then reorders the data, and butterflyStages joins
 * transforms of 1, 2, 4 and more values until one spans all n. Where the processor has AVX2, wide
 * kernels take over from the plain loop with the same arithmetic, two stages at a time where they
 * can. The transforms only read the tables, so prepare must not run alongside them.
 */
#include "dsp/spectrum/Fft.h"

#include "dsp/simd/WideKernels.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace corvane::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;

/** One stage of butterflies over n values, each half long, with the stage's twiddles. */
CORVANE_DSP_INLINE void butterflies (double (*values)[2], const double (*stage)[2], std::uint64_t n,
                                     std::uint64_t half, double sign)
{
    // Each block of 2 * half values holds two finished transforms of half values; entry j of the
    // second is turned by its factor, then added to and subtracted from entry j of the first.
    for (std::uint64_t h = 0; h < n; h += 2 * half)
        for (std::uint64_t j = 0; j < half; ++j)
        {
            const double wr = stage[j][0], wi = sign * stage[j][1];
            auto& a = values[h + j];
            auto& b = values[h + j + half];
            const double tr = b[0] * wr - b[1] * wi;
            const double ti = b[0] * wi + b[1] * wr;
            // b is written first because both results need a's old value.
            b[0] = a[0] - tr;
            b[1] = a[1] - ti;
            a[0] += tr;
            a[1] += ti;
        }
}

#if CORVANE_DSP_WIDE
// Multiplies two complex pairs: the even lanes subtract to give real parts, the odd lanes add to
// give imaginary ones. For y = 2 + 3i and w = −i the products are (0, 0) and (−3, −2), giving 3 −
// 2i.
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d rotated (__m256d y, __m256d w)
{
    // (yr wr - yi wi, yi wr + yr wi): the plain form's sums, whose order does not matter.
    return _mm256_addsub_pd (_mm256_mul_pd (y, _mm256_movedup_pd (w)),
                             _mm256_mul_pd (_mm256_permute_pd (y, 0x5), _mm256_permute_pd (w, 0xF)));
}

// Two butterflies a vector, with the plain form's products, sums and differences and no fused
// multiply-add, so the results are bit-identical.
CORVANE_DSP_TARGET_AVX2 void butterfliesWide (double (*values)[2], const double (*stage)[2], std::uint64_t n,
                                              std::uint64_t half, double sign)
{
    // Flips only the imaginary parts, which conjugates the factors when sign is −1.
    const __m256d signs = _mm256_setr_pd (1.0, sign, 1.0, sign);
    if (half == 1)
    {
        // Neighbours pair up: two pairs are gathered into a vector of firsts and one of seconds.
        const __m256d w =
            _mm256_mul_pd (_mm256_setr_pd (stage[0][0], stage[0][1], stage[0][0], stage[0][1]), signs);
        // Takes four values a turn, so n must be at least 4; with n = 2 nothing would be done.
        for (std::uint64_t h = 0; h + 4 <= n; h += 4)
        {
            const __m256d p = _mm256_loadu_pd (values[h]), q = _mm256_loadu_pd (values[h + 2]);
            // For values 0 to 3, x holds 0 and 2 and y holds 1 and 3; the same two shuffles put
            // the results back in place below.
            const __m256d x = _mm256_permute2f128_pd (p, q, 0x20), y = _mm256_permute2f128_pd (p, q, 0x31);
            const __m256d t = rotated (y, w);
            const __m256d a = _mm256_add_pd (x, t), b = _mm256_sub_pd (x, t);
            _mm256_storeu_pd (values[h], _mm256_permute2f128_pd (a, b, 0x20));
            _mm256_storeu_pd (values[h + 2], _mm256_permute2f128_pd (a, b, 0x31));
        }
        return;
    }
    // half is even from here on, so steps of two leave no remainder.
    for (std::uint64_t h = 0; h < n; h += 2 * half)
        for (std::uint64_t j = 0; j < half; j += 2)
        {
            const __m256d w = _mm256_mul_pd (_mm256_loadu_pd (stage[j]), signs);
            double* a = values[h + j];
            double* b = values[h + j + half];
            const __m256d x = _mm256_loadu_pd (a), y = _mm256_loadu_pd (b);
            const __m256d t = rotated (y, w);
            _mm256_storeu_pd (b, _mm256_sub_pd (x, t));
            _mm256_storeu_pd (a, _mm256_add_pd (x, t));
        }
}

// Two stages in one pass, half then 2 half long, each butterfly as butterfliesWide does it, so that
// every value crosses the cache once for both.
CORVANE_DSP_TARGET_AVX2 void twoStagesWide (double (*values)[2], const double (*stage)[2], std::uint64_t n,
                                            std::uint64_t half, double sign)
{
    const __m256d signs = _mm256_setr_pd (1.0, sign, 1.0, sign);
    // The next stage's 2 * half factors lie straight after this stage's half. Blocks are 4 * half
    // long, so the caller must ensure that 4 * half does not exceed n.
    const double (*next)[2] = stage + half;
    for (std::uint64_t h = 0; h < n; h += 4 * half)
        for (std::uint64_t j = 0; j < half; j += 2)
        {
            double* p0 = values[h + j];
            double* p1 = values[h + j + half];
            double* p2 = values[h + j + 2 * half];
            double* p3 = values[h + j + 3 * half];
            const __m256d w = _mm256_mul_pd (_mm256_loadu_pd (stage[j]), signs);
            const __m256d x0 = _mm256_loadu_pd (p0), x2 = _mm256_loadu_pd (p2);
            // Both pairs belong to the first stage at the same place j, so they share one factor.
            const __m256d t1 = rotated (_mm256_loadu_pd (p1), w), t3 = rotated (_mm256_loadu_pd (p3), w);
            const __m256d a0 = _mm256_add_pd (x0, t1), a1 = _mm256_sub_pd (x0, t1);
            const __m256d a2 = _mm256_add_pd (x2, t3), a3 = _mm256_sub_pd (x2, t3);
            const __m256d u = _mm256_mul_pd (_mm256_loadu_pd (next[j]), signs);
            // In the second stage p1 and p3 sit half places further into their blocks than p0 and
            // p2, so their factor is the one at j + half.
            const __m256d v = _mm256_mul_pd (_mm256_loadu_pd (next[j + half]), signs);
            const __m256d t2 = rotated (a2, u), t4 = rotated (a3, v);
            _mm256_storeu_pd (p0, _mm256_add_pd (a0, t2));
            _mm256_storeu_pd (p2, _mm256_sub_pd (a0, t2));
            _mm256_storeu_pd (p1, _mm256_add_pd (a1, t4));
            _mm256_storeu_pd (p3, _mm256_sub_pd (a1, t4));
        }
}
#endif
} // namespace

std::uint64_t Fft::nextPowerOfTwo (std::uint64_t value)
{
    // Doubling stops at 2^63, since one more shift would give 0 and the loop would not end. A
    // value of 5 goes through 1, 2 and 4 to 8.
    std::uint64_t power = 1;
    while (power < value && power <= (std::uint64_t (1) << 62))
        power <<= 1;
    return power;
}

void Fft::prepare (std::uint64_t size)
{
    // A power of two has a single bit set, which the mask clears; 0 would pass that test too, so
    // it is refused by itself. The throw comes before any table changes.
    if (size == 0 || (size & (size - 1)) != 0)
        throw std::invalid_argument ("Fft::prepare: size must be a power of two");

    swaps.clear();
    // Reverse-increment: add one to the reversed index by carrying from its top bit downwards.
    for (std::uint64_t i = 1, reversed = 0; i < size; ++i)
    {
        auto bit = size >> 1;
        while ((reversed & bit) != 0)
        {
            reversed ^= bit;
            bit >>= 1;
        }
        reversed |= bit;
        // Recording a pair from its lower index only keeps the second visit from undoing the swap.
        // For size 8 the reversed indices run 4, 2, 6, 1, 5, 3, 7, which leaves (1, 4) and (3, 6).
        if (i < reversed)
            swaps.emplace_back (i, reversed);
    }

    twiddles.resize (size / 2);
    for (std::uint64_t k = 0; k < size / 2; ++k)
    {
        // Each angle is worked out directly, so rounding does not build up as it would by
        // multiplying factor by factor.
        const double angle = -2.0 * pi * (double) k / (double) size;
        twiddles[k] = { std::cos (angle), std::sin (angle) };
    }

    stageTwiddles.clear();
    stageTwiddles.reserve (size - 1);
    // A stage of a given length needs every (size / length)-th factor. For size 8 that is 0, then
    // 0 and 2, then 0 to 3: seven entries, size − 1, laid side by side so the wide kernels can
    // load neighbours.
    for (std::uint64_t length = 2; length <= size; length <<= 1)
        for (std::uint64_t j = 0; j < length / 2; ++j)
            stageTwiddles.push_back (twiddles[j * (size / length)]);
    n = size;
}

void Fft::transform (std::complex<double>* data, std::size_t count, bool inverse) const
{
    if (n == 0 || data == nullptr || count != n)
        return;

    for (const auto& [i, j] : swaps)
        std::swap (data[i], data[j]);
    butterflyStages (data, inverse);
}

// The caller puts value i at reversedIndex (i), for size 8 value 3 at place 6.
void Fft::forwardFromReversed (std::complex<double>* data, std::size_t count) const
{
    if (n == 0 || data == nullptr || count != n)
        return;
    butterflyStages (data, false);
}

// Moves bits from the bottom of i onto the result, one for each doubling up to n, and ignores
// higher bits. For n = 8 and i = 3 the result grows 1, 3, 6.
std::uint64_t Fft::reversedIndex (std::uint64_t i) const
{
    std::uint64_t reversed = 0;
    for (std::uint64_t bit = 1; bit < n; bit <<= 1, i >>= 1)
        reversed = (reversed << 1) | (i & 1);
    return reversed;
}

void Fft::butterflyStages (std::complex<double>* data, bool inverse) const
{
    // Plain real arithmetic: std::complex multiplication checks for infinities on every product.
    auto* values = reinterpret_cast<double (*)[2]> (data);
    const auto* stage = reinterpret_cast<const double (*)[2]> (stageTwiddles.data());
    const double sign = inverse ? -1.0 : 1.0;
    for (std::uint64_t length = 2; length <= n; length <<= 1)
    {
        const auto half = length / 2;
#if CORVANE_DSP_WIDE
        // Pairs stages only when a second one remains, and leaves out half = 1, whose partners
        // share a vector. For n = 16 the first stage runs alone, halves 2 and 4 together, and half
        // 8 alone.
        if (n >= 4 && simd::hasAvx2() && half >= 2 && 4 * half <= n)
        {
            twoStagesWide (values, stage, n, half, sign);
            // Skips the factors of both stages, half and 2 * half of them.
            stage += 3 * half;
            // Together with the loop's own doubling this moves length on by two stages.
            length <<= 1;
            continue;
        }
        if (n >= 4 && simd::hasAvx2())
            butterfliesWide (values, stage, n, half, sign);
        else
            butterflies (values, stage, n, half, sign);
#else
        butterflies (values, stage, n, half, sign);
#endif
        stage += half;
    }

    if (inverse)
    {
        // The reciprocal of a power of two is exact, so multiplying by it costs no accuracy
        // against dividing.
        const double scale = 1.0 / (double) n;
        for (std::uint64_t i = 0; i < n; ++i)
            data[i] *= scale;
    }
}
} // namespace corvane::dsp
