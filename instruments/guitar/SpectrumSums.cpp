#include "instruments/guitar/SpectrumSums.h"

#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <array>

namespace corvane::guitar::spectra
{
namespace
{
/** acc[k] += h[k]·x[k], each product in float exactly as std::complex<float> forms it and added
    in float: the sums of a room's partitions stay far inside a float's precision, and double sums
    cost their conversions and twice the memory. */
void multiplyAddBaseline (const std::complex<float>* h, const std::complex<float>* x,
                          std::complex<float>* acc, int bins)
{
    const auto* hf = reinterpret_cast<const float*> (h);
    const auto* xf = reinterpret_cast<const float*> (x);
    auto* a = reinterpret_cast<float*> (acc);
    for (int k = 0; k < 2 * bins; k += 2)
    {
        const float hr = hf[k], hi = hf[k + 1], xr = xf[k], xi = xf[k + 1];
        a[k] += hr * xr - hi * xi;
        a[k + 1] += hr * xi + hi * xr;
    }
}

/** Bins from..bins − 1 of the paired batch, each sum's in order of j. */
void multiplyAddPairedBaseline (const PairedBatch& batch, int from, int bins)
{
    const auto stride = (size_t) batch.stride;
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < batch.count; ++j)
        {
            const auto* x = batch.x[c] + (size_t) j * stride + from;
            multiplyAddBaseline (batch.h[c] + (size_t) j * stride + from, x, batch.next[c] + from,
                                 bins - from);
            if (j < batch.laterCount)
                multiplyAddBaseline (batch.h[c] + (size_t) (j + 1) * stride + from, x, batch.later[c] + from,
                                     bins - from);
        }
}

#if CORVANE_DSP_WIDE
/** (hr·xr − hi·xi, hr·xi + hi·xr) for four bins: the baseline's products. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256 products (const float* h, const float* x)
{
    const auto hv = _mm256_loadu_ps (h);
    const auto xv = _mm256_loadu_ps (x);
    const auto real = _mm256_mul_ps (_mm256_moveldup_ps (hv), xv);
    const auto imag = _mm256_mul_ps (_mm256_movehdup_ps (hv), _mm256_permute_ps (xv, 0xb1));
    return _mm256_addsub_ps (real, imag);
}

/** The batch's partitions added into each bin of both channels one after another while the sums
    sit in registers, so a sum crosses the cache once a batch rather than once a partition: the
    baseline's bits. With one spectrum for both channels (a one-channel room) its parts are
    spread once for both. */
template <int count, bool shared>
CORVANE_DSP_TARGET_AVX2 void multiplyAddBatchWide (const Batch& batch, int bins)
{
    const auto wide = bins / 4 * 4;
    auto* a0 = reinterpret_cast<float*> (batch.sum[0]);
    auto* a1 = reinterpret_cast<float*> (batch.sum[1]);
    const float* h0[count];
    const float* h1[count];
    const float* x0[count];
    const float* x1[count];
    for (int j = 0; j < count; ++j)
    {
        h0[j] = reinterpret_cast<const float*> (batch.h[0][j]);
        h1[j] = reinterpret_cast<const float*> (batch.h[1][j]);
        x0[j] = reinterpret_cast<const float*> (batch.x[0][j]);
        x1[j] = reinterpret_cast<const float*> (batch.x[1][j]);
    }
    for (int k = 0; k < 2 * wide; k += 8)
    {
        auto left = _mm256_loadu_ps (a0 + k), right = _mm256_loadu_ps (a1 + k);
        for (int j = 0; j < count; ++j)
        {
            if constexpr (shared)
            {
                const auto hv = _mm256_loadu_ps (h0[j] + k);
                const auto hr = _mm256_moveldup_ps (hv), hi = _mm256_movehdup_ps (hv);
                const auto xl = _mm256_loadu_ps (x0[j] + k), xr = _mm256_loadu_ps (x1[j] + k);
                left =
                    _mm256_add_ps (left, _mm256_addsub_ps (_mm256_mul_ps (hr, xl),
                                                           _mm256_mul_ps (hi, _mm256_permute_ps (xl, 0xb1))));
                right = _mm256_add_ps (right,
                                       _mm256_addsub_ps (_mm256_mul_ps (hr, xr),
                                                         _mm256_mul_ps (hi, _mm256_permute_ps (xr, 0xb1))));
            }
            else
            {
                left = _mm256_add_ps (left, products (h0[j] + k, x0[j] + k));
                right = _mm256_add_ps (right, products (h1[j] + k, x1[j] + k));
            }
        }
        _mm256_storeu_ps (a0 + k, left);
        _mm256_storeu_ps (a1 + k, right);
    }
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < count; ++j)
            multiplyAddBaseline (batch.h[c][j] + wide, batch.x[c][j] + wide, batch.sum[c] + wide,
                                 bins - wide);
}

template <bool shared>
void multiplyAddBatchWide (const Batch& batch, int bins)
{
    static_assert (maxBatch == 4, "one form per batch size");
    constexpr std::array kernels { &multiplyAddBatchWide<1, shared>, &multiplyAddBatchWide<2, shared>,
                                   &multiplyAddBatchWide<3, shared>, &multiplyAddBatchWide<4, shared> };
    if (batch.count >= 1 && batch.count <= maxBatch)
        kernels[(size_t) (batch.count - 1)](batch, bins);
}
#endif

#if CORVANE_DSP_WIDE
/** (hr·xr − hi·xi, hr·xi + hi·xr) for four bins from the parts already spread. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256 product (__m256 hr, __m256 hi, __m256 x)
{
    return _mm256_addsub_ps (_mm256_mul_ps (hr, x), _mm256_mul_ps (hi, _mm256_permute_ps (x, 0xb1)));
}

/** The paired batch with every sum in registers across its inputs, and each partition's parts
    spread once for the two inputs it meets: the baseline's bits. */
template <int count, bool shared>
CORVANE_DSP_TARGET_AVX2 void multiplyAddPairedWide (const PairedBatch& batch, int bins)
{
    const auto wide = bins / 4 * 4;
    const auto stride = (size_t) (2 * batch.stride);
    const auto pairs = batch.laterCount;
    const auto* h0 = reinterpret_cast<const float*> (batch.h[0]);
    const auto* h1 = reinterpret_cast<const float*> (batch.h[1]);
    const auto* x0 = reinterpret_cast<const float*> (batch.x[0]);
    const auto* x1 = reinterpret_cast<const float*> (batch.x[1]);
    float* next[2] { reinterpret_cast<float*> (batch.next[0]), reinterpret_cast<float*> (batch.next[1]) };
    float* later[2] { reinterpret_cast<float*> (batch.later[0]), reinterpret_cast<float*> (batch.later[1]) };
    for (int k = 0; k < 2 * wide; k += 8)
    {
        auto nextL = _mm256_loadu_ps (next[0] + k), nextR = _mm256_loadu_ps (next[1] + k);
        auto laterL = _mm256_loadu_ps (later[0] + k), laterR = _mm256_loadu_ps (later[1] + k);
        // Partition j's parts meet input j's next sum and input j − 1's later one: spread once for both.
        auto hv = _mm256_loadu_ps (h0 + k);
        auto hrL = _mm256_moveldup_ps (hv), hiL = _mm256_movehdup_ps (hv);
        auto hrR = hrL, hiR = hiL;
        if constexpr (!shared)
        {
            hv = _mm256_loadu_ps (h1 + k);
            hrR = _mm256_moveldup_ps (hv);
            hiR = _mm256_movehdup_ps (hv);
        }
        for (int j = 0; j < count; ++j)
        {
            const auto xl = _mm256_loadu_ps (x0 + (size_t) j * stride + k);
            const auto xr = _mm256_loadu_ps (x1 + (size_t) j * stride + k);
            nextL = _mm256_add_ps (nextL, product (hrL, hiL, xl));
            nextR = _mm256_add_ps (nextR, product (hrR, hiR, xr));
            if (j < pairs)
            {
                hv = _mm256_loadu_ps (h0 + (size_t) (j + 1) * stride + k);
                hrL = _mm256_moveldup_ps (hv);
                hiL = _mm256_movehdup_ps (hv);
                if constexpr (shared)
                {
                    hrR = hrL;
                    hiR = hiL;
                }
                else
                {
                    hv = _mm256_loadu_ps (h1 + (size_t) (j + 1) * stride + k);
                    hrR = _mm256_moveldup_ps (hv);
                    hiR = _mm256_movehdup_ps (hv);
                }
                laterL = _mm256_add_ps (laterL, product (hrL, hiL, xl));
                laterR = _mm256_add_ps (laterR, product (hrR, hiR, xr));
            }
        }
        _mm256_storeu_ps (next[0] + k, nextL);
        _mm256_storeu_ps (next[1] + k, nextR);
        _mm256_storeu_ps (later[0] + k, laterL);
        _mm256_storeu_ps (later[1] + k, laterR);
    }
    multiplyAddPairedBaseline (batch, wide, bins);
}

template <bool shared>
void multiplyAddPairedWide (const PairedBatch& batch, int bins)
{
    static_assert (maxPaired == 8, "one form per batch size");
    constexpr std::array kernels { &multiplyAddPairedWide<1, shared>, &multiplyAddPairedWide<2, shared>,
                                   &multiplyAddPairedWide<3, shared>, &multiplyAddPairedWide<4, shared>,
                                   &multiplyAddPairedWide<5, shared>, &multiplyAddPairedWide<6, shared>,
                                   &multiplyAddPairedWide<7, shared>, &multiplyAddPairedWide<8, shared> };
    if (batch.count >= 1 && batch.count <= maxPaired)
        kernels[(size_t) (batch.count - 1)](batch, bins);
}
#endif

#if CORVANE_DSP_WIDE
CORVANE_DSP_TARGET_AVX2 void multiplyAddWide (const std::complex<float>* h, const std::complex<float>* x,
                                              std::complex<float>* acc, int bins)
{
    const auto* hf = reinterpret_cast<const float*> (h);
    const auto* xf = reinterpret_cast<const float*> (x);
    auto* a = reinterpret_cast<float*> (acc);
    const auto wide = bins / 4 * 4;
    for (int k = 0; k < 2 * wide; k += 8)
        _mm256_storeu_ps (a + k, _mm256_add_ps (_mm256_loadu_ps (a + k), products (hf + k, xf + k)));
    multiplyAddBaseline (h + wide, x + wide, acc + wide, bins - wide);
}
#endif

} // namespace

void multiplyAdd (const std::complex<float>* h, const std::complex<float>* x, std::complex<float>* acc,
                  int bins)
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
    {
        multiplyAddWide (h, x, acc, bins);
        return;
    }
#endif
    multiplyAddBaseline (h, x, acc, bins);
}

void multiplyAddBatch (const Batch& batch, int bins)
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
    {
        if (std::equal (batch.h[0], batch.h[0] + batch.count, batch.h[1]))
            multiplyAddBatchWide<true> (batch, bins);
        else
            multiplyAddBatchWide<false> (batch, bins);
        return;
    }
#endif
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < batch.count; ++j)
            multiplyAddBaseline (batch.h[c][j], batch.x[c][j], batch.sum[c], bins);
}

void multiplyAddPaired (const PairedBatch& batch, int bins)
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
    {
        if (batch.h[0] == batch.h[1])
            multiplyAddPairedWide<true> (batch, bins);
        else
            multiplyAddPairedWide<false> (batch, bins);
        return;
    }
#endif
    multiplyAddPairedBaseline (batch, 0, bins);
}
} // namespace corvane::guitar::spectra
