#include "instruments/guitar/CabinetFir.h"

#include "dsp/simd/WideKernels.h"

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
    outL[0] = reduce (l0);
    outL[1] = reduce (l1);
    outL[2] = reduce (l2);
    outL[3] = reduce (l3);
    outR[0] = reduce (r0);
    outR[1] = reduce (r1);
    outR[2] = reduce (r2);
    outR[3] = reduce (r3);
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

bool CabinetFir::write (const std::vector<float>& taps, int model)
{
    const auto active = activeHalf.load();
    if (acknowledged.load() != active)
        return false;
    const auto idle = 1 - active;
    auto& half = halves[(size_t) idle];
    half.fill (0.0f);
    const auto count = std::min<size_t> (taps.size(), (size_t) maxTaps);
    std::copy (taps.begin(), taps.begin() + (std::ptrdiff_t) count, half.begin());
    counts[(size_t) idle].store ((int) ((count + 7) / 8 * 8));
    models[(size_t) idle].store (model);
    activeHalf.store (idle);
    return true;
}

bool CabinetFir::process (float* left, float* right, int n, int model)
{
    const auto active = activeHalf.load();
    acknowledged.store (active);
    const auto& h = halves[(size_t) active];
    const auto taps = counts[(size_t) active].load();
    if (model >= 0 && models[(size_t) active].load() != model)
        return false;
    if (n <= 0)
        return true;
    const auto same = std::equal (left, left + n, right);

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
                dotQuad (h.data(), historyL.data() + position, historyR.data() + position, taps, l, r);
                for (int j = 0; j < 4; ++j, ++i)
                {
                    left[i] = l[j] * outputGain;
                    right[i] = same ? left[i] : r[j] * outputGain;
                }
                continue;
            }
            position = position == 0 ? ring - 1 : position - 1;
            historyL[(size_t) position] = historyL[(size_t) (position + ring)] = left[i];
            historyR[(size_t) position] = historyR[(size_t) (position + ring)] = right[i];
            float l = 0.0f, r = 0.0f;
            dotPair (h.data(), historyL.data() + position, historyR.data() + position, taps, l, r);
            left[i] = l * outputGain;
            right[i] = same ? left[i] : r * outputGain;
            ++i;
        }
        return true;
    }
#endif
    for (int i = 0; i < n; ++i)
    {
        position = position == 0 ? ring - 1 : position - 1;
        historyL[(size_t) position] = historyL[(size_t) (position + ring)] = left[i];
        historyR[(size_t) position] = historyR[(size_t) (position + ring)] = right[i];
        left[i] = dot (h.data(), historyL.data() + position, taps) * outputGain;
        right[i] = same ? left[i] : dot (h.data(), historyR.data() + position, taps) * outputGain;
    }
    return true;
}

void CabinetFir::reset()
{
    for (auto& channel : history)
        channel.fill (0.0f);
    position = 0;
}
} // namespace corvane::guitar
