/*
 * Checks the FFT against a directly summed transform, against its own inverse and across its two
 * entry points, then checks what it refuses and that it allocates nothing while running. Seeded
 * random spans feed the tests, and the direct sum supplies the expected bins where values are
 * compared. The accuracy and ordering tests repeat their body for each kernel form. An object has
 * to be prepared for a length before a span of that length is transformed.
 */
#include "dsp/pitch/FastFft.h"

#include "dsp/pitch/tests/Refusal.h"
#include "dsp/simd/tests/KernelForms.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace corvane::dsp
{
namespace
{
using Complex = FastFft::Complex;

std::vector<Complex> randomComplex (std::size_t n, unsigned seed)
{
    // A fixed seed repeats the same data on each run, so a failing bin can be reproduced.
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    std::vector<Complex> data (n);
    // The braces evaluate left to right, so the real part takes the first draw and the imaginary
    // part the second.
    for (auto& x : data)
        x = { value (generator), value (generator) };
    return data;
}

/** The O(N^2) definition, in long double with the angles taken exactly modulo N. */
std::vector<Complex> directDft (const std::vector<Complex>& x)
{
    const std::size_t n = x.size();
    std::vector<long double> cosines (n), sines (n);
    for (std::size_t k = 0; k < n; ++k)
    {
        const long double angle =
            -2.0L * 3.141592653589793238462643383279502884L * (long double) k / (long double) n;
        cosines[k] = std::cos (angle);
        sines[k] = std::sin (angle);
    }
    std::vector<Complex> out (n);
    for (std::size_t k = 0; k < n; ++k)
    {
        long double re = 0.0L, im = 0.0L;
        for (std::size_t j = 0; j < n; ++j)
        {
            // The factor repeats every n steps, so the product is reduced to a table index: with n
            // = 8, j = 3 and k = 5, 15 becomes 7. Large products thus cost no accuracy in the
            // angle.
            const std::size_t index = (j * k) % n;
            re += (long double) x[j].real() * cosines[index] - (long double) x[j].imag() * sines[index];
            im += (long double) x[j].real() * sines[index] + (long double) x[j].imag() * cosines[index];
        }
        out[k] = { (double) re, (double) im };
    }
    return out;
}

double largestMagnitude (const std::vector<Complex>& x)
{
    double largest = 0.0;
    for (const auto& v : x)
        largest = std::max (largest, std::abs (v));
    return largest;
}

TEST (FastFft, EveryPowerOfTwoUpTo4096MatchesTheDirectTransform)
{
    simd_test::forEachKernelForm (
        []
        {
            for (std::size_t n = 1; n <= 4096; n *= 2)
            {
                SCOPED_TRACE (n);
                FastFft fft;
                fft.prepare (n);
                ASSERT_EQ (fft.size(), n);
                const auto input = randomComplex (n, (unsigned) n);
                const auto expected = directDft (input);
                auto data = input;
                fft.transform (data.data(), n, false);
                // The bound scales with the largest bin because rounding error follows the size of
                // the whole spectrum; a bin near zero could not meet a bound relative to itself.
                const double tolerance = 1e-12 * largestMagnitude (expected);
                for (std::size_t k = 0; k < n; ++k)
                {
                    ASSERT_NEAR (data[k].real(), expected[k].real(), tolerance) << "bin " << k;
                    ASSERT_NEAR (data[k].imag(), expected[k].imag(), tolerance) << "bin " << k;
                }
                // The result is compared with the input undivided, so the inverse itself has to
                // apply the factor 1/n.
                fft.transform (data.data(), n, true);
                for (std::size_t k = 0; k < n; ++k)
                {
                    ASSERT_NEAR (data[k].real(), input[k].real(), 1e-12) << "sample " << k;
                    ASSERT_NEAR (data[k].imag(), input[k].imag(), 1e-12) << "sample " << k;
                }
            }
        });
}

TEST (FastFft, DataLaidOutInBitReversedOrderTransformsAsThePlainSpan)
{
    simd_test::forEachKernelForm (
        []
        {
            for (const std::size_t n : { 1u, 2u, 4u, 8u, 64u, 2048u })
            {
                SCOPED_TRACE (n);
                FastFft fft;
                fft.prepare (n);
                for (const bool inverse : { false, true })
                {
                    const auto input = randomComplex (n, (unsigned) n + 1);
                    // Each sample goes to its bit-reversed place; with 8 points, sample 1 (001)
                    // lands at index 4 (100).
                    std::vector<Complex> reordered (n);
                    for (std::size_t i = 0; i < n; ++i)
                        reordered[fft.reversedIndices()[i]] = input[i];
                    auto plain = input;
                    fft.transform (plain.data(), n, inverse);
                    fft.transformReordered (reordered.data(), n, inverse);
                    // No tolerance here: both entry points must round identically, in both
                    // directions.
                    EXPECT_EQ (reordered, plain) << inverse;
                }
            }
        });
}

TEST (FastFft, SizesThatAreNotPowersOfTwoAreRefusedAndTheOldSizeStillTransforms)
{
    FastFft fft;
    fft.prepare (8);
    const auto input = randomComplex (8, 5);
    const auto expected = directDft (input);
    // Zero needs its own case, since the usual test n & (n - 1) yields 0 for it just as for a
    // power of two.
    for (const std::size_t size : { 0u, 3u, 12u })
    {
        SCOPED_TRACE (size);
        EXPECT_EQ (pitch_test::refusal ([&] { fft.prepare (size); }),
                   "FastFft::prepare: size must be a power of two");
        EXPECT_EQ (fft.size(), 8u);
        // Matching size() alone would not show damaged tables, so the old length is transformed
        // again after each refusal.
        auto data = input;
        fft.transform (data.data(), data.size(), false);
        for (std::size_t k = 0; k < data.size(); ++k)
            EXPECT_NEAR (std::abs (data[k] - expected[k]), 0.0, 1e-12);
    }
}

TEST (FastFft, ASpanOfTheWrongLengthIsLeftAlone)
{
    FastFft fft;
    fft.prepare (16);
    for (const std::size_t length : { 15u, 17u })
    {
        SCOPED_TRACE (length);
        const auto input = randomComplex (length, 9);
        auto data = input;
        fft.transform (data.data(), data.size(), false);
        fft.transform (data.data(), data.size(), true);
        fft.transformReordered (data.data(), data.size(), false);
        EXPECT_EQ (data, input);
    }
    // Without prepare, neither an empty span nor a single point may be changed.
    FastFft unprepared;
    auto one = randomComplex (1, 2);
    const auto before = one;
    unprepared.transform (one.data(), 0, false);
    unprepared.transform (one.data(), 1, false);
    EXPECT_EQ (one, before);
}

TEST (FastFft, TransformAllocatesNothing)
{
    FastFft fft;
    fft.prepare (2048);
    auto data = randomComplex (2048, 1);
    // Counting starts after prepare and the buffer's creation, which are free to allocate.
    testing::CountingScope scope;
    // Values go unchecked but stay finite: the forward and inverse calls cancel, and the third
    // grows the data by about sqrt(2048) a pass, roughly 2^44 after eight.
    for (int i = 0; i < 8; ++i)
    {
        fft.transform (data.data(), data.size(), false);
        fft.transform (data.data(), data.size(), true);
        fft.transformReordered (data.data(), data.size(), false);
    }
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::dsp
