/*
 * Checks the real-input transform in two ways: against a directly summed Fourier transform, and
 * with its wide kernels against the baseline ones. A signal of N points goes through forward() as
 * two halves and yields N/2 + 1 stored bins; inverse() leaves the time samples in the work buffer,
 * where sample() and addSamples() read them. The object must be prepared for the size first, and
 * the work buffer holds N/2 elements.
 */
#include "instruments/guitar/RealFft.h"

#include "dsp/simd/WideKernels.h"
#include "instruments/guitar/tests/Noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <optional>
#include <utility>
#include <vector>

namespace corvane::guitar
{
TEST (RealFft, MatchesTheDirectTransformAndInvertsIt)
{
    struct Case
    {
        int points;
        bool secondHalfSilent;
    };
    const Case cases[] { { 4, false },  { 16, true },    { 32, false },
                         { 128, true }, { 2048, false }, { 8192, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.points);
        const auto half = c.points / 2;
        auto signal = noise (c.points, (unsigned) c.points);
        // A null second half stands for silence, so the reference signal needs real zeros there to
        // describe the same input.
        if (c.secondHalfSilent)
            std::fill (signal.begin() + half, signal.end(), 0.0f);

        RealFft fft;
        fft.prepare (c.points);
        std::vector<RealFft::Work> work ((size_t) half);
        std::vector<std::complex<float>> bins ((size_t) (half + 1));
        fft.forward (signal.data(), c.secondHalfSilent ? nullptr : signal.data() + half, work.data(),
                     bins.data());

        double worst = 0.0;
        for (int k = 0; k <= half; ++k)
        {
            std::complex<double> want;
            // Taking k * n modulo the size keeps the angle within one turn, where it loses no
            // precision. With 4 points, k = 2 and n = 3 give 6 % 4 = 2, an angle of -pi in place
            // of the equal -3 pi.
            for (int n = 0; n < c.points; ++n)
                want += (double) signal[(size_t) n] *
                        std::polar (1.0, -2.0 * M_PI * (double) ((long long) k * n % c.points) / c.points);
            worst = std::max (worst, std::abs (want - std::complex<double> (fft.bin (bins.data(), k))));
        }
        // Float bins of sums over N samples of magnitude below 1.
        EXPECT_LT (worst, 1e-6 * std::sqrt ((double) c.points));

        // The inverse takes the bins as forward() stored them, while the comparison above reads
        // them through bin(). The round trip returns the signal at its own scale, so the caller
        // divides by nothing.
        std::vector<std::complex<double>> spectrum (bins.begin(), bins.end());
        fft.inverse (spectrum.data(), work.data());
        double back = 0.0;
        for (int n = 0; n < c.points; ++n)
            back = std::max (back, std::abs ((double) fft.sample (work.data(), n) - signal[(size_t) n]));
        EXPECT_LT (back, 1e-6);
    }
}

// Both passes must agree exactly, with no tolerance, so that results do not depend on which
// kernels a machine runs.
TEST (RealFft, TheWideFormGivesTheBaselinesBits)
{
    for (const int points : { 4, 8, 16, 32, 64, 128, 2048, 8192 })
    {
        SCOPED_TRACE (points);
        const auto half = points / 2;
        const auto signal = noise (points, (unsigned) points + 1);
        RealFft fft;
        fft.prepare (points);
        std::vector<std::complex<float>> bins[2];
        std::vector<double> samples[2];
        // The second half, as the room adds a block's part, and the whole signal.
        const std::pair<int, int> runs[] { { half, half }, { 0, points } };
        std::vector<float> added[2][2];
        for (int pass = 0; pass < 2; ++pass)
        {
            // Holds the baseline kernels in force for the whole second pass and lets go at the end
            // of the iteration. The first pass leaves it empty.
            std::optional<dsp::simd::ScopedBaselineKernels> baseline;
            if (pass == 1)
                baseline.emplace();
            std::vector<RealFft::Work> work ((size_t) half);
            bins[pass].resize ((size_t) (half + 1));
            fft.forward (signal.data(), signal.data() + half, work.data(), bins[pass].data());
            // The inverse of a spectrum no real signal has, so both bins' parts count.
            auto odd = bins[0];
            // Both passes alter a copy of the first pass's bins, so a difference in the forward
            // transform cannot show up again as one in the inverse.
            for (size_t k = 0; k < odd.size(); ++k)
                odd[k] += std::complex<float> (0.25f * (float) (k % 3), -0.5f * (float) (k % 5));
            fft.inverse (odd.data(), work.data());
            for (int n = 0; n < points; ++n)
                samples[pass].push_back (fft.sample (work.data(), n));
            for (size_t r = 0; r < 2; ++r)
            {
                const auto [from, count] = runs[r];
                added[r][pass].assign (signal.begin(), signal.begin() + count);
                fft.addSamples (work.data(), from, count, added[r][pass].data());
            }
        }
        EXPECT_EQ (bins[0], bins[1]);
        EXPECT_EQ (samples[0], samples[1]);
        for (size_t r = 0; r < 2; ++r)
        {
            const auto [from, count] = runs[r];
            SCOPED_TRACE (from);
            EXPECT_EQ (added[r][0], added[r][1]);
            // addSamples adds onto what the target already holds, and from shifts the source
            // alone: with 8 points the first run adds samples 4 to 7 onto signal values 0 to 3.
            for (int n = 0; n < count; ++n)
                ASSERT_EQ (added[r][1][(size_t) n],
                           signal[(size_t) n] + (float) samples[1][(size_t) (from + n)])
                    << n;
        }
    }
}
} // namespace corvane::guitar
