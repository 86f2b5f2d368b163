#include "instruments/guitar/SpectrumSums.h"

#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <array>

namespace corvane::guitar::spectra
{
namespace
{
/** acc[k] += h[k]·x[k] for the bins from..to − 1 kept as pairs, as multiplyAddBaseline forms them;
    inline, as the wide forms' tails are a bin or two. */
CORVANE_DSP_INLINE void multiplyAddPairs (const float* h, const float* x, float* a, int from, int to)
{
    for (int k = 2 * from; k < 2 * to; k += 2)
    {
        const float hr = h[k], hi = h[k + 1], xr = x[k], xi = x[k + 1];
        a[k] += hr * xr - hi * xi;
        a[k + 1] += hr * xi + hi * xr;
    }
}

/** acc[k] += h[k]·x[k] for k from from to bins − 1, each product in float exactly as
    std::complex<float> forms it and added in float: the sums of a room's partitions stay far
    inside a float's precision, and double sums cost their conversions and twice the memory. */
void multiplyAddBaseline (const std::complex<float>* h, const std::complex<float>* x,
                          std::complex<float>* acc, int bins, int from)
{
    const auto* hf = reinterpret_cast<const float*> (h);
    const auto* xf = reinterpret_cast<const float*> (x);
    auto* a = reinterpret_cast<float*> (acc);
    // The blocks, then the pairs after them; as place has them.
    const auto blocked = blockedBins (bins);
    for (int k = from; k < blocked; ++k)
    {
        const auto re = 2 * (k & ~7) + (k & 7), im = re + 8;
        const float hr = hf[re], hi = hf[im], xr = xf[re], xi = xf[im];
        a[re] += hr * xr - hi * xi;
        a[im] += hr * xi + hi * xr;
    }
    multiplyAddPairs (hf, xf, a, std::max (from, blocked), bins);
}

/** Bins from..bins − 1 of the paired batch, each sum's in order of j. */
void multiplyAddPairedBaseline (const PairedBatch& batch, int from, int bins)
{
    const auto stride = (size_t) batch.stride;
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < batch.count; ++j)
        {
            const auto* x = batch.x[c] + (size_t) j * stride;
            multiplyAddBaseline (batch.h[c] + (size_t) j * stride, x, batch.next[c], bins, from);
            if (j < batch.laterCount)
                multiplyAddBaseline (batch.h[c] + (size_t) (j + 1) * stride, x, batch.later[c], bins, from);
        }
}

#if CORVANE_DSP_WIDE
/** Eight bins' real and imaginary parts, from the start of their block. */
struct Parts
{
    __m256 re, im;
};

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE Parts load (const float* block)
{
    return { _mm256_loadu_ps (block), _mm256_loadu_ps (block + 8) };
}

/** sum += h·x for eight bins: the baseline's products and sums lane by lane. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void addProduct (Parts h, Parts x, Parts& sum)
{
    sum.re = _mm256_add_ps (sum.re, _mm256_sub_ps (_mm256_mul_ps (h.re, x.re), _mm256_mul_ps (h.im, x.im)));
    sum.im = _mm256_add_ps (sum.im, _mm256_add_ps (_mm256_mul_ps (h.re, x.im), _mm256_mul_ps (h.im, x.re)));
}

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void store (float* block, Parts v)
{
    _mm256_storeu_ps (block, v.re);
    _mm256_storeu_ps (block + 8, v.im);
}

/** The batch's partitions added into each block of both channels one after another while the
    sums sit in registers, so a sum crosses the cache once a batch rather than once a partition:
    the baseline's bits. With one spectrum for both channels (a one-channel room) it is loaded once
    for both. */
template <int count, bool shared>
CORVANE_DSP_TARGET_AVX2 void multiplyAddBatchWide (const Batch& batch, int bins)
{
    const auto blocked = blockedBins (bins);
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
    for (int k = 0; k < 2 * blocked; k += 16)
    {
        auto left = load (a0 + k), right = load (a1 + k);
        for (int j = 0; j < count; ++j)
        {
            const auto hl = load (h0[j] + k);
            addProduct (hl, load (x0[j] + k), left);
            addProduct (shared ? hl : load (h1[j] + k), load (x1[j] + k), right);
        }
        store (a0 + k, left);
        store (a1 + k, right);
    }
    for (int j = 0; j < count; ++j)
    {
        multiplyAddPairs (h0[j], x0[j], a0, blocked, bins);
        multiplyAddPairs (h1[j], x1[j], a1, blocked, bins);
    }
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

/** The paired batch with every sum in registers across its inputs, and each partition loaded once
    for the two inputs it meets: the baseline's bits. */
template <int count, bool shared>
CORVANE_DSP_TARGET_AVX2 void multiplyAddPairedWide (const PairedBatch& batch, int bins)
{
    const auto blocked = blockedBins (bins);
    const auto stride = (size_t) (2 * batch.stride);
    const auto pairs = batch.laterCount;
    const auto* h0 = reinterpret_cast<const float*> (batch.h[0]);
    const auto* h1 = reinterpret_cast<const float*> (batch.h[1]);
    const auto* x0 = reinterpret_cast<const float*> (batch.x[0]);
    const auto* x1 = reinterpret_cast<const float*> (batch.x[1]);
    float* next[2] { reinterpret_cast<float*> (batch.next[0]), reinterpret_cast<float*> (batch.next[1]) };
    float* later[2] { reinterpret_cast<float*> (batch.later[0]), reinterpret_cast<float*> (batch.later[1]) };
    for (int k = 0; k < 2 * blocked; k += 16)
    {
        auto nextL = load (next[0] + k), nextR = load (next[1] + k);
        auto laterL = load (later[0] + k), laterR = load (later[1] + k);
        // Partition j meets input j's next sum and input j − 1's later one: loaded once for both.
        auto hL = load (h0 + k);
        auto hR = shared ? hL : load (h1 + k);
        for (int j = 0; j < count; ++j)
        {
            const auto xl = load (x0 + (size_t) j * stride + k);
            const auto xr = load (x1 + (size_t) j * stride + k);
            addProduct (hL, xl, nextL);
            addProduct (hR, xr, nextR);
            if (j < pairs)
            {
                hL = load (h0 + (size_t) (j + 1) * stride + k);
                hR = shared ? hL : load (h1 + (size_t) (j + 1) * stride + k);
                addProduct (hL, xl, laterL);
                addProduct (hR, xr, laterR);
            }
        }
        store (next[0] + k, nextL);
        store (next[1] + k, nextR);
        store (later[0] + k, laterL);
        store (later[1] + k, laterR);
    }
    for (int c = 0; c < 2; ++c)
    {
        const auto* h = c == 0 ? h0 : h1;
        const auto* x = c == 0 ? x0 : x1;
        for (int j = 0; j < count; ++j)
        {
            multiplyAddPairs (h + (size_t) j * stride, x + (size_t) j * stride, next[c], blocked, bins);
            if (j < pairs)
                multiplyAddPairs (h + (size_t) (j + 1) * stride, x + (size_t) j * stride, later[c], blocked,
                                  bins);
        }
    }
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

CORVANE_DSP_TARGET_AVX2 void multiplyAddWide (const std::complex<float>* h, const std::complex<float>* x,
                                              std::complex<float>* acc, int bins)
{
    const auto* hf = reinterpret_cast<const float*> (h);
    const auto* xf = reinterpret_cast<const float*> (x);
    auto* a = reinterpret_cast<float*> (acc);
    const auto blocked = blockedBins (bins);
    for (int k = 0; k < 2 * blocked; k += 16)
    {
        auto sum = load (a + k);
        addProduct (load (hf + k), load (xf + k), sum);
        store (a + k, sum);
    }
    multiplyAddPairs (hf, xf, a, blocked, bins);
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
    multiplyAddBaseline (h, x, acc, bins, 0);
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
            multiplyAddBaseline (batch.h[c][j], batch.x[c][j], batch.sum[c], bins, 0);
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
