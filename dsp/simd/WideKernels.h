#pragma once

// Lets a hot loop written once in plain C++ also be compiled for AVX2, chosen at run time, while the
// library itself targets the baseline x86-64 the product ships for.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define CORVANE_DSP_WIDE 1
/** AVX2 without FMA: the same roundings as the baseline build, so results stay bit-identical. */
#define CORVANE_DSP_TARGET_AVX2 __attribute__ ((target ("avx2")))
/** AVX2 with fused multiply-add, for sums that only need to agree within a tolerance. */
#define CORVANE_DSP_TARGET_AVX2_FMA __attribute__ ((target ("avx2,fma")))
#define CORVANE_DSP_INLINE inline __attribute__ ((always_inline))
/** The same for a lambda, after its parameter list. */
#define CORVANE_DSP_ALWAYS_INLINE __attribute__ ((always_inline))
// Around a stretch of AVX2 + FMA kernels (intrinsics helpers included); each compiler has its own form.
#if defined(__clang__)
#define CORVANE_DSP_BEGIN_AVX2_FMA                                                                           \
    _Pragma ("clang attribute push (__attribute__ ((target (\"avx2,fma\"))), apply_to = function)")
#define CORVANE_DSP_END_AVX2_FMA _Pragma ("clang attribute pop")
// One string literal, as _Pragma takes, whatever the line length.
#define CORVANE_DSP_PRAGMA(text) _Pragma (#text)
#define CORVANE_DSP_BEGIN_AVX512                                                                             \
    CORVANE_DSP_PRAGMA (clang attribute push (                                                               \
        __attribute__ ((target ("avx512f,avx512vl,avx512dq,avx2,fma"))), apply_to = function))
#define CORVANE_DSP_END_AVX512 _Pragma ("clang attribute pop")
#else
#define CORVANE_DSP_BEGIN_AVX2_FMA _Pragma ("GCC push_options") _Pragma ("GCC target (\"avx2,fma\")")
#define CORVANE_DSP_END_AVX2_FMA _Pragma ("GCC pop_options")
#define CORVANE_DSP_BEGIN_AVX512                                                                             \
    _Pragma ("GCC push_options") _Pragma ("GCC target (\"avx512f,avx512vl,avx512dq,avx2,fma\")")
#define CORVANE_DSP_END_AVX512 _Pragma ("GCC pop_options")
#endif
#else
#define CORVANE_DSP_WIDE 0
#define CORVANE_DSP_TARGET_AVX2
#define CORVANE_DSP_TARGET_AVX2_FMA
#define CORVANE_DSP_INLINE inline
#define CORVANE_DSP_ALWAYS_INLINE
#endif

#include <atomic>

#if CORVANE_DSP_WIDE
#include <immintrin.h>

// glibc's vector maths library, which libm pulls in: two hyperbolic tangents, exponentials, natural
// logarithms or arc tangents per call (within 4 units in the last place), on the baseline's SSE2.
extern "C" __m128d _ZGVbN2v_tanh (__m128d);
extern "C" __m128d _ZGVbN2v_atan (__m128d);
extern "C" __m128d _ZGVbN2v_exp (__m128d);
extern "C" __m128d _ZGVbN2v_log (__m128d);
// Their four-wide forms, for callers compiled for AVX2.
CORVANE_DSP_BEGIN_AVX2_FMA
extern "C" __m256d _ZGVdN4v_tanh (__m256d);
extern "C" __m256d _ZGVdN4v_atan (__m256d);
extern "C" __m256d _ZGVdN4v_exp (__m256d);
extern "C" __m256d _ZGVdN4v_log (__m256d);
CORVANE_DSP_END_AVX2_FMA
#endif

namespace corvane::dsp::simd
{
namespace detail
{
// Worked out while the library loads and again whenever the baseline is forced or let go: reading them
// is one load, where a call per block was a measurable part of a short block's fixed cost.
extern std::atomic<bool> avx2Chosen, avx2FmaChosen, avx512Chosen;
} // namespace detail

/** True when this processor runs AVX2 (checked once) and the baseline is not forced. */
inline bool hasAvx2()
{
    return detail::avx2Chosen.load (std::memory_order_relaxed);
}

/** True when this processor runs AVX2 and fused multiply-add (checked once) and the baseline is not
    forced. */
inline bool hasAvx2Fma()
{
    return detail::avx2FmaChosen.load (std::memory_order_relaxed);
}

/** True when this processor runs AVX-512 (foundation, vector-length and double-word forms) with
    AVX2 and fused multiply-add (checked once), and neither the baseline nor AVX2 is forced. Each
    lane of such a kernel rounds as the AVX2 + FMA form's does, so the two give the same bits. */
inline bool hasAvx512()
{
    return detail::avx512Chosen.load (std::memory_order_relaxed);
}

/** While alive, every kernel takes its baseline form, so tests can check both forms on one machine.
    Not for the audio thread's owners: it is process-wide. */
class ScopedBaselineKernels
{
public:
    ScopedBaselineKernels();
    ~ScopedBaselineKernels();
    ScopedBaselineKernels (const ScopedBaselineKernels&) = delete;
    ScopedBaselineKernels& operator= (const ScopedBaselineKernels&) = delete;

private:
    bool previous;
};

/** While alive, no kernel goes wider than AVX2, so tests can check the AVX2 forms on a processor
    that has AVX-512. Process-wide, like ScopedBaselineKernels. */
class ScopedAvx2Kernels
{
public:
    ScopedAvx2Kernels();
    ~ScopedAvx2Kernels();
    ScopedAvx2Kernels (const ScopedAvx2Kernels&) = delete;
    ScopedAvx2Kernels& operator= (const ScopedAvx2Kernels&) = delete;

private:
    bool previous;
};
} // namespace corvane::dsp::simd
