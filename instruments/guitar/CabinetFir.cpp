#include "instruments/guitar/CabinetFir.h"

#include "dsp/simd/WideKernels.h"
#include "instruments/guitar/SpectrumSums.h"

#include <algorithm>
#include <cmath>

namespace corvane::guitar
{
namespace
{
/** Σ h·x over count taps, a multiple of 8, in eight running sums: one chain of additions would
    wait on every previous one, and the compiler may not reorder a float sum by itself. */
float dot (const float* h, const float* x, int count)
{
    std::array<float, 8> sums {};
    for (int k = 0; k < count; k += 8)
        for (int j = 0; j < 8; ++j)
            sums[(size_t) j] += h[k + j] * x[k + j];
    return ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
}

#if CORVANE_DSP_WIDE
/** The eight running sums reduced in dot's order: (s0 + s4, s1 + s5, s2 + s6, s3 + s7), then
    (t0 + t1) + (t2 + t3). */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE float reduce (__m256 sums)
{
    const auto t = _mm_add_ps (_mm256_castps256_ps128 (sums), _mm256_extractf128_ps (sums, 1));
    const auto pairs = _mm_add_ps (t, _mm_shuffle_ps (t, t, _MM_SHUFFLE (2, 3, 0, 1)));
    return _mm_cvtss_f32 (pairs) + _mm_cvtss_f32 (_mm_movehl_ps (pairs, pairs));
}

/** (x's halves added | y's halves added): each set's first step in reduce. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256 halves (__m256 x, __m256 y)
{
    return _mm256_add_ps (_mm256_permute2f128_ps (x, y, 0x20), _mm256_permute2f128_ps (x, y, 0x31));
}

/** In each half, the sums of x's neighbouring lanes, then of y's: reduce's next steps. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256 neighbours (__m256 x, __m256 y)
{
    return _mm256_add_ps (_mm256_shuffle_ps (x, y, _MM_SHUFFLE (2, 0, 2, 0)),
                          _mm256_shuffle_ps (x, y, _MM_SHUFFLE (3, 1, 3, 1)));
}

/** Eight sets of running sums reduced together, each in reduce's order: a·0..3 and b·0..3 into
    four outputs each. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void reduceEight (__m256 a0, __m256 a1, __m256 a2, __m256 a3,
                                                             __m256 b0, __m256 b1, __m256 b2, __m256 b3,
                                                             float* outA, float* outB)
{
    // Lanes a0 a2 b0 b2 | a1 a3 b1 b3.
    const auto sums = neighbours (neighbours (halves (a0, a1), halves (a2, a3)),
                                  neighbours (halves (b0, b1), halves (b2, b3)));
    const auto low = _mm256_castps256_ps128 (sums), high = _mm256_extractf128_ps (sums, 1);
    _mm_storeu_ps (outA, _mm_unpacklo_ps (low, high));
    _mm_storeu_ps (outB, _mm_unpackhi_ps (low, high));
}

/** Both channels' dot at once, the eight running sums as one register each, reduced in the
    baseline's order: the same bits as two calls of dot. */
CORVANE_DSP_TARGET_AVX2 void dotPair (const float* h, const float* xl, const float* xr, int count,
                                      float& outL, float& outR)
{
    __m256 sumL = _mm256_setzero_ps(), sumR = _mm256_setzero_ps();
    for (int k = 0; k < count; k += 8)
    {
        const auto taps = _mm256_loadu_ps (h + k);
        sumL = _mm256_add_ps (sumL, _mm256_mul_ps (taps, _mm256_loadu_ps (xl + k)));
        sumR = _mm256_add_ps (sumR, _mm256_mul_ps (taps, _mm256_loadu_ps (xr + k)));
    }
    outL = reduce (sumL);
    outR = reduce (sumR);
}

/** Four consecutive outputs of both channels, the newest first in memory: output j reads from
    newest + 3 − j. Eight independent sums keep the adder busy where one would wait on itself;
    each is still dot's sum. */
CORVANE_DSP_TARGET_AVX2 void dotQuad (const float* h, const float* newestL, const float* newestR, int count,
                                      float* outL, float* outR)
{
    __m256 l0 = _mm256_setzero_ps(), l1 = l0, l2 = l0, l3 = l0, r0 = l0, r1 = l0, r2 = l0, r3 = l0;
    for (int k = 0; k < count; k += 8)
    {
        const auto taps = _mm256_loadu_ps (h + k);
        l0 = _mm256_add_ps (l0, _mm256_mul_ps (taps, _mm256_loadu_ps (newestL + 3 + k)));
        l1 = _mm256_add_ps (l1, _mm256_mul_ps (taps, _mm256_loadu_ps (newestL + 2 + k)));
        l2 = _mm256_add_ps (l2, _mm256_mul_ps (taps, _mm256_loadu_ps (newestL + 1 + k)));
        l3 = _mm256_add_ps (l3, _mm256_mul_ps (taps, _mm256_loadu_ps (newestL + k)));
        r0 = _mm256_add_ps (r0, _mm256_mul_ps (taps, _mm256_loadu_ps (newestR + 3 + k)));
        r1 = _mm256_add_ps (r1, _mm256_mul_ps (taps, _mm256_loadu_ps (newestR + 2 + k)));
        r2 = _mm256_add_ps (r2, _mm256_mul_ps (taps, _mm256_loadu_ps (newestR + 1 + k)));
        r3 = _mm256_add_ps (r3, _mm256_mul_ps (taps, _mm256_loadu_ps (newestR + k)));
    }
    reduceEight (l0, l1, l2, l3, r0, r1, r2, r3, outL, outR);
}
#endif
} // namespace

std::vector<float> cabinetTaps (const float* samples, int frames, double fileRate, double engineRate)
{
    if (samples == nullptr || frames < 1 || !(fileRate > 0.0) || !(engineRate > 0.0))
        return {};
    const auto g = engineRate / fileRate;
    auto count = (int) std::min<double> (std::round (frames * g), CabinetFir::maxTaps);
    count = std::max (count, 8);
    std::vector<float> taps ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        const auto m = i / g;
        const auto j = std::min ((int) m, frames - 1);
        const auto phi = m - j;
        const auto next = samples[std::min (j + 1, frames - 1)];
        taps[(size_t) i] = (float) (((1.0 - phi) * samples[j] + phi * next) * g);
    }
    return taps;
}

CabinetFir::CabinetFir()
{
    fft.prepare (2 * blockSize);
}

bool CabinetFir::write (const std::vector<float>& taps, int model)
{
    const auto active = activeHalf.load();
    if (acknowledged.load() != active)
        return false;
    const auto idle = 1 - active;
    auto& half = halves[(size_t) idle];
    const auto count = (int) std::min<size_t> (taps.size(), (size_t) maxTaps);
    half.head.fill (0.0f);
    std::copy (taps.begin(), taps.begin() + std::min (count, blockSize), half.head.begin());
    half.tailCount = std::max (0, (count - blockSize + blockSize - 1) / blockSize);
    for (int p = 0; p < half.tailCount; ++p)
    {
        std::array<float, blockSize> part {};
        const auto from = blockSize * (p + 1);
        std::copy (taps.begin() + from, taps.begin() + std::min (count, from + blockSize), part.begin());
        fft.forward (part.data(), nullptr, writeWork.data(), half.tail.data() + p * bins);
    }
    counts[(size_t) idle].store ((count + 7) / 8 * 8);
    models[(size_t) idle].store (model);
    activeHalf.store (idle);
    return true;
}

bool CabinetFir::process (float* left, float* right, int n, int model)
{
    const auto active = activeHalf.load();
    acknowledged.store (active);
    const auto& half = halves[(size_t) active];
    const auto taps = std::min (counts[(size_t) active].load(), blockSize);
    if (model >= 0 && models[(size_t) active].load() != model)
        return false;
    if (n <= 0)
        return true;
    const auto same = std::equal (left, left + n, right);

    for (int done = 0; done < n;)
    {
        const auto piece = std::min (n - done, blockSize - filled);
        auto* l = left + done;
        auto* r = right + done;
        std::copy (l, l + piece, current[0].begin() + filled);
        std::copy (r, r + piece, current[1].begin() + filled);
        sumHead (half.head.data(), taps, l, r, piece);
        for (int i = 0; i < piece; ++i)
        {
            l[i] = (l[i] + tail[0][(size_t) (filled + i)]) * outputGain;
            r[i] = same ? l[i] : (r[i] + tail[1][(size_t) (filled + i)]) * outputGain;
        }
        filled += piece;
        done += piece;
        if (filled == blockSize)
        {
            runTail (half);
            filled = 0;
        }
    }
    return true;
}

void CabinetFir::sumHead (const float* h, int taps, float* left, float* right, int n)
{
    auto& historyL = history[0];
    auto& historyR = history[1];
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
    {
        for (int i = 0; i < n;)
        {
            if (position >= 4 && n - i >= 4)
            {
                for (int j = 0; j < 4; ++j)
                {
                    --position;
                    historyL[(size_t) position] = historyL[(size_t) (position + ring)] = left[i + j];
                    historyR[(size_t) position] = historyR[(size_t) (position + ring)] = right[i + j];
                }
                float l[4], r[4];
                dotQuad (h, historyL.data() + position, historyR.data() + position, taps, l, r);
                for (int j = 0; j < 4; ++j, ++i)
                {
                    left[i] = l[j];
                    right[i] = r[j];
                }
                continue;
            }
            position = position == 0 ? ring - 1 : position - 1;
            historyL[(size_t) position] = historyL[(size_t) (position + ring)] = left[i];
            historyR[(size_t) position] = historyR[(size_t) (position + ring)] = right[i];
            dotPair (h, historyL.data() + position, historyR.data() + position, taps, left[i], right[i]);
            ++i;
        }
        return;
    }
#endif
    for (int i = 0; i < n; ++i)
    {
        position = position == 0 ? ring - 1 : position - 1;
        historyL[(size_t) position] = historyL[(size_t) (position + ring)] = left[i];
        historyR[(size_t) position] = historyR[(size_t) (position + ring)] = right[i];
        left[i] = dot (h, historyL.data() + position, taps);
        right[i] = dot (h, historyR.data() + position, taps);
    }
}

void CabinetFir::runTail (const Half& half)
{
    // Overlap-save: the transform of the last two blocks meets each partition's spectrum, the
    // newest block partition 0; the second half of the result is the block just ended convolved
    // with the taps after the head, which is what the next block's outputs lack.
    slot = (slot + partitions - 1) % partitions;
    for (size_t c = 0; c < 2; ++c)
    {
        fft.forward (previous[c].data(), current[c].data(), work.data(), inputs[c].data() + slot * bins);
        previous[c] = current[c];
        tail[c].fill (0.0f);
    }
    if (half.tailCount == 0)
        return;
    for (auto& sum : sums)
        sum.fill ({});
    for (int p = 0; p < half.tailCount;)
    {
        spectra::Batch batch;
        batch.sum[0] = sums[0].data();
        batch.sum[1] = sums[1].data();
        for (; batch.count < spectra::maxBatch && p < half.tailCount; ++batch.count, ++p)
            for (size_t c = 0; c < 2; ++c)
            {
                // One set of taps for both channels: the batch spreads its parts once.
                batch.h[c][batch.count] = half.tail.data() + p * bins;
                batch.x[c][batch.count] = inputs[c].data() + (slot + p) % partitions * bins;
            }
        spectra::multiplyAddBatch (batch, bins);
    }
    for (size_t c = 0; c < 2; ++c)
    {
        fft.inverse (sums[c].data(), work.data());
        fft.addSamples (work.data(), blockSize, blockSize, tail[c].data());
    }
}

void CabinetFir::reset()
{
    for (auto& channel : history)
        channel.fill (0.0f);
    position = 0;
    for (auto* blocks : { &previous, &current, &tail })
        for (auto& block : *blocks)
            block.fill (0.0f);
    filled = 0;
    for (auto& channel : inputs)
        channel.fill ({});
    slot = 0;
}
} // namespace corvane::guitar
