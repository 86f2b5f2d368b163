#include "dsp/simd/WideKernels.h"

namespace corvane::dsp::simd
{
namespace
{
#if CORVANE_DSP_WIDE
// Decided while the library loads, so no audio-thread call meets a guarded static.
bool detect (bool withFma)
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && (!withFma || __builtin_cpu_supports ("fma"));
}
const bool avx2 = detect (false);
const bool avx2Fma = detect (true);
#else
constexpr bool avx2 = false, avx2Fma = false;
#endif
} // namespace

bool hasAvx2()
{
    return avx2;
}

bool hasAvx2Fma()
{
    return avx2Fma;
}
} // namespace corvane::dsp::simd
