#include "dsp/meters/FinitePeak.h"

namespace corvane::dsp::detail
{
#if CORVANE_DSP_WIDE
CORVANE_DSP_TARGET_AVX2 float finitePeakWide (const float* samples, int count) noexcept
{
    // As the narrow form, twice as wide: a magnitude that is not finite fails the compare.
    const __m256 sign = _mm256_set1_ps (-0.0f), largest = _mm256_set1_ps (std::numeric_limits<float>::max());
    __m256 low = _mm256_setzero_ps(), high = _mm256_setzero_ps();
    int i = 0;
    for (; i + 16 <= count; i += 16)
    {
        const __m256 a = _mm256_andnot_ps (sign, _mm256_loadu_ps (samples + i));
        const __m256 b = _mm256_andnot_ps (sign, _mm256_loadu_ps (samples + i + 8));
        low = _mm256_max_ps (low, _mm256_and_ps (a, _mm256_cmp_ps (a, largest, _CMP_LE_OQ)));
        high = _mm256_max_ps (high, _mm256_and_ps (b, _mm256_cmp_ps (b, largest, _CMP_LE_OQ)));
    }
    const __m256 both = _mm256_max_ps (low, high);
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, _mm_max_ps (_mm256_castps256_ps128 (both), _mm256_extractf128_ps (both, 1)));
    // Compared one by one as the narrow form does, so a subnormal read as zero never counts.
    float peak = i < count ? finitePeakNarrow (samples + i, count - i) : 0.0f;
    for (float lane : lanes)
        peak = lane > peak ? lane : peak;
    return peak;
}
#endif
} // namespace corvane::dsp::detail
