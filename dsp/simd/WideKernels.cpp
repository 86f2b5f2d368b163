/*
 * Detects once which instruction sets the processor has and publishes the choice in three atomics.
 * The scoped classes change a forced flag and call choose, which works out all three again from
 * detection and flags.
 */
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
const bool avx512 = avx2Fma && __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl") &&
                    __builtin_cpu_supports ("avx512dq");
#else
constexpr bool avx2 = false, avx2Fma = false, avx512 = false;
#endif
std::atomic<bool> baselineForced { false }, avx2Forced { false };

void choose()
{
    const bool forced = baselineForced.load();
    detail::avx2Chosen.store (avx2 && !forced);
    detail::avx2FmaChosen.store (avx2Fma && !forced);
    detail::avx512Chosen.store (avx512 && !forced && !avx2Forced.load());
}
} // namespace

namespace detail
{
// Defined below the detected constants, since variables in one file are initialised in order.
std::atomic<bool> avx2Chosen { avx2 }, avx2FmaChosen { avx2Fma }, avx512Chosen { avx512 };
} // namespace detail

// The old flag is kept, so an inner scope that ends leaves an outer one in force; scopes must
// therefore end in reverse order.
ScopedBaselineKernels::ScopedBaselineKernels()
    : previous (baselineForced.exchange (true))
{
    choose();
}

ScopedBaselineKernels::~ScopedBaselineKernels()
{
    baselineForced.store (previous);
    choose();
}

ScopedAvx2Kernels::ScopedAvx2Kernels()
    : previous (avx2Forced.exchange (true))
{
    choose();
}

ScopedAvx2Kernels::~ScopedAvx2Kernels()
{
    avx2Forced.store (previous);
    choose();
}
} // namespace corvane::dsp::simd
