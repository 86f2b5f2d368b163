#pragma once

#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>

#include <optional>

namespace corvane::dsp::simd_test
{
/** Runs `body` with the widest kernels the processor has, then with AVX2 at most where it has
    AVX-512, then with the baseline forced, so that every form is checked on one machine. */
template <typename Body>
void forEachKernelForm (Body&& body)
{
    enum class Form
    {
        widest,
        avx2,
        baseline
    };
    for (const Form form : { Form::widest, Form::avx2, Form::baseline })
    {
        if (form == Form::avx2 && !simd::hasAvx512())
            continue;
        SCOPED_TRACE (form == Form::widest ? "the widest kernels available"
                      : form == Form::avx2 ? "AVX2 kernels at most"
                                           : "baseline kernels");
        std::optional<simd::ScopedAvx2Kernels> capped;
        std::optional<simd::ScopedBaselineKernels> forced;
        if (form == Form::avx2)
            capped.emplace();
        if (form == Form::baseline)
            forced.emplace();
        body();
    }
}
} // namespace corvane::dsp::simd_test
