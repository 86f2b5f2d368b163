#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#else
#include <juce_audio_basics/juce_audio_basics.h>
#endif

namespace corvane::dsp::simd
{
/** Flush-to-zero and denormals-are-zero for one block, as juce::ScopedNoDenormals, but inline and
    leaving the control register alone when the host has set both already: writing it costs more
    than a short block's work. */
#if defined(__SSE2__) || defined(_M_X64)
class NoDenormals
{
public:
    NoDenormals() noexcept
        : saved (_mm_getcsr())
    {
        if ((saved & flags) != flags)
            _mm_setcsr (saved | flags);
    }

    ~NoDenormals()
    {
        if ((saved & flags) != flags)
            _mm_setcsr (saved);
    }

    NoDenormals (const NoDenormals&) = delete;
    NoDenormals& operator= (const NoDenormals&) = delete;

private:
    static constexpr unsigned int flags = 0x8040; // flush to zero, denormals are zero
    const unsigned int saved;
};
#else
using NoDenormals = juce::ScopedNoDenormals;
#endif
} // namespace corvane::dsp::simd
