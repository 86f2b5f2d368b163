#include "dsp/simd/WideKernels.h"

#include <atomic>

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
std::atomic<bool> baselineForced { false };
} // namespace

bool hasAvx2()
{
    return avx2 && !baselineForced.load (std::memory_order_relaxed);
}

bool hasAvx2Fma()
{
    return avx2Fma && !baselineForced.load (std::memory_order_relaxed);
}

ScopedBaselineKernels::ScopedBaselineKernels()
    : previous (baselineForced.exchange (true))
{
}

ScopedBaselineKernels::~ScopedBaselineKernels()
{
    baselineForced.store (previous);
}
} // namespace corvane::dsp::simd
