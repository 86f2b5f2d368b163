#pragma once

#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>

#include <optional>

namespace corvane::dsp::simd_test
{
/** Runs `body` twice: with the wide kernels where the processor has them, then with the baseline
    forced, so that both forms are checked on one machine. */
template <typename Body>
void forEachKernelForm (Body&& body)
{
    for (const bool baseline : { false, true })
    {
        SCOPED_TRACE (baseline ? "baseline kernels" : "wide kernels where available");
        std::optional<simd::ScopedBaselineKernels> forced;
        if (baseline)
            forced.emplace();
        body();
    }
}
} // namespace corvane::dsp::simd_test
