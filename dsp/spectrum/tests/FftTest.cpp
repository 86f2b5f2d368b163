/*
 * Holds the transform to outside yardsticks: a directly summed transform in long double, its own
 * inverse, the same calls under the baseline kernels, and input laid out in reversed order. The
 * first two allow a small error, while the other two demand equal values, because both routes must
 * round alike. The remaining tests pin down which sizes are accepted and that unsuitable calls
 * leave the data alone.
 */
#include "dsp/spectrum/Fft.h"
#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::dsp
{
namespace
{
// One seed gives the same data on each run, so a failure repeats; both parts of a value lie
// between -1 and 1.
std::vector<std::complex<double>> randomComplex (std::size_t count, unsigned seed)
{
    std::mt19937_64 random (seed);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    std::vector<std::complex<double>> data (count);
    for (auto& x : data)
        x = { value (random), value (random) };
    return data;
}

TEST (Fft, NextPowerOfTwo)
{
    // Zero rounds up to 1, and the last pair, 2^40 + 1, lies beyond 32 bits, so a narrower
    // intermediate would show there.
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {
        { 0, 1 },       { 1, 1 },
        { 2, 2 },       { 3, 4 },
        { 3000, 4096 }, { 4096, 4096 },
        { 4097, 8192 }, { (std::uint64_t (1) << 40) + 1, std::uint64_t (1) << 41 },
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ (Fft::nextPowerOfTwo (given), expected) << given;
}

TEST (Fft, PrepareRefusesSizesThatAreNotPowersOfTwo)
{
    // Zero has no set bit, while 3000 and 6 have several; prepare must throw for them and not
    // round up as nextPowerOfTwo does.
    for (const std::uint64_t size : { std::uint64_t (0), std::uint64_t (3000), std::uint64_t (6) })
    {
        Fft fft;
        try
        {
            fft.prepare (size);
            ADD_FAILURE() << size << " was accepted";
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_EQ (std::string (e.what()), "Fft::prepare: size must be a power of two");
        }
        EXPECT_EQ (fft.size(), 0u);
    }
}

TEST (Fft, ForwardMatchesADirectTransformInLongDouble)
{
    constexpr std::size_t size = 4096;
    Fft fft;
    fft.prepare (size);
    const auto input = randomComplex (size, 11);
    auto data = input;
    fft.forward (data.data(), data.size());

    const long double twoPi = 6.283185307179586476925286766559L;
    std::vector<long double> cosines (size), sines (size);
    for (std::size_t i = 0; i < size; ++i)
    {
        cosines[i] = std::cos (-twoPi * (long double) i / (long double) size);
        sines[i] = std::sin (-twoPi * (long double) i / (long double) size);
    }
    long double largest = 0.0L, worst = 0.0L;
    for (std::size_t k = 0; k < size; ++k)
    {
        long double re = 0.0L, im = 0.0L;
        for (std::size_t t = 0; t < size; ++t)
        {
            // The largest product, 4095 * 4095 = 16769025, leaves remainder 1, so the tables never
            // need the cosine of a large, rounded angle.
            const auto i = (k * t) % size; // the angle reduced exactly
            re += (long double) input[t].real() * cosines[i] - (long double) input[t].imag() * sines[i];
            im += (long double) input[t].real() * sines[i] + (long double) input[t].imag() * cosines[i];
        }
        largest = std::max (largest, std::hypot (re, im));
        worst = std::max (worst,
                          std::hypot ((long double) data[k].real() - re, (long double) data[k].imag() - im));
    }
    // The error is measured against the largest bin, since a bin close to zero would blow up a
    // ratio of its own.
    EXPECT_LT ((double) (worst / largest), 1e-9);
}

TEST (Fft, InverseOfTheForwardGivesTheInputBack)
{
    for (const std::size_t size : { std::size_t (1), std::size_t (2), std::size_t (8), std::size_t (4096) })
    {
        Fft fft;
        fft.prepare (size);
        const auto input = randomComplex (size, 5);
        auto data = input;
        fft.forward (data.data(), data.size());
        // Getting the input back at its original scale means the pair of transforms includes the
        // factor 1 / size.
        fft.transform (data.data(), data.size(), true);
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_LT (std::abs (data[i] - input[i]), 1e-12) << size << " " << i;
    }
}

TEST (Fft, TheWideFormEqualsThePlainFormBitForBit)
{
    for (std::size_t size = 2; size <= 8192; size *= 2)
        for (const bool inverse : { false, true })
        {
            Fft fft;
            fft.prepare (size);
            auto wide = randomComplex (size, 11);
            // Signed zeros and subnormals too; nothing so large that it would hide a rounding.
            wide[1] = { -0.0, 0.0 };
            // At size 2 this is element 1 again, so the subnormals replace the signed zeros; from
            // size 4 on both are present.
            wide[size - 1] = { 1e-310, -1e-310 };
            auto plain = wide;
            fft.transform (wide.data(), wide.size(), inverse);
            {
                // The inner block confines the baseline kernels to the plain run.
                const simd::ScopedBaselineKernels baseline;
                fft.transform (plain.data(), plain.size(), inverse);
            }
            for (std::size_t i = 0; i < size; ++i)
            {
                // -0.0 == 0.0 holds, so the equality below would miss a flipped zero; the sign is
                // compared by itself first.
                ASSERT_EQ (std::signbit (wide[i].real()), std::signbit (plain[i].real())) << size << " " << i;
                ASSERT_EQ (wide[i], plain[i]) << size << " " << i << (inverse ? " inverse" : "");
            }
        }
}

TEST (Fft, DataPlacedInReversedOrderTransformsBitForBitAsForward)
{
    for (std::size_t size = 1; size <= 8192; size *= 2)
    {
        Fft fft;
        fft.prepare (size);
        auto natural = randomComplex (size, 5);
        std::vector<std::complex<double>> placed (size);
        std::vector<bool> taken (size, false);
        for (std::size_t i = 0; i < size; ++i)
        {
            // Indices below size that never repeat fill each slot exactly once, so no element of
            // placed keeps its default.
            const auto at = fft.reversedIndex (i);
            ASSERT_LT (at, size) << size << " " << i;
            ASSERT_FALSE (taken[at]) << size << " " << i; // a permutation
            taken[at] = true;
            placed[at] = natural[i];
        }
        fft.forward (natural.data(), natural.size());
        fft.forwardFromReversed (placed.data(), placed.size());
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ (placed[i], natural[i]) << size << " " << i;
    }
}

TEST (Fft, LeavesDataOfTheWrongLengthOrBeforePrepareUnchanged)
{
    Fft fft;
    auto data = randomComplex (16, 3);
    const auto before = data;
    fft.forward (data.data(), data.size());
    EXPECT_EQ (data, before);
    // From here the size is 8, and the calls pass 16 values and then 4: one length too long, one
    // too short.
    fft.prepare (8);
    fft.forward (data.data(), data.size());
    fft.forward (data.data(), 4);
    fft.forwardFromReversed (data.data(), 4);
    EXPECT_EQ (data, before);
}
} // namespace
} // namespace corvane::dsp
