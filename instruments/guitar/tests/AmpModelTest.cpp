/*
 * Plays sines through the amplifier model and the built-in cabinet and checks what comes out. The
 * two response tests hand a processor to measuredDb as a callable and compare its gain at six
 * frequencies with tabulated values, to within 0.05 dB. The last test runs the amplifier models at
 * three drives, checking level, offset and allocations. Processing is in place, so a buffer holds
 * the input before the call and the output after it.
 */
#include "instruments/guitar/AmpModel.h"
#include "instruments/guitar/CabinetFilters.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace corvane::guitar
{
namespace
{
constexpr double rate = 48000.0;

/** The gain in dB a stereo processor gives a sine at the frequency, measured after it settled. */
double measuredDb (const std::function<void (float*, float*, int)>& process, double hz)
{
    const int n = 48000;
    // Both channels carry the same samples, so a processor that treats them differently fails the
    // equality check in the loop below.
    std::vector<float> left ((size_t) n), right ((size_t) n);
    for (int i = 0; i < n; ++i)
        left[(size_t) i] = right[(size_t) i] = (float) (0.01 * std::sin (2.0 * M_PI * hz * i / rate));
    process (left.data(), right.data(), n);
    double in = 0.0, out = 0.0;
    // The first half second is left out as settling time. The remaining 24000 samples hold whole
    // cycles at the tabulated frequencies, 25 of them at 50 Hz, so no partial cycle skews the
    // energies.
    for (int i = n / 2; i < n; ++i)
    {
        // The input is computed again because process has overwritten it.
        const auto x = 0.01 * std::sin (2.0 * M_PI * hz * i / rate);
        in += x * x;
        out += (double) left[(size_t) i] * left[(size_t) i];
        EXPECT_EQ (left[(size_t) i], right[(size_t) i]);
    }
    return 10.0 * std::log10 (out / in);
}

struct Response
{
    double hz, db;
};

// The cookbook designs' responses at 48 kHz, computed apart from the suite's filters.
TEST (AmpModel, CleanModelMatchesItsCookbookFilters)
{
    const Response expected[] { { 50, -6.849 },  { 200, -0.056 }, { 1000, 0.218 },
                                { 3000, 0.993 }, { 8000, -0.22 }, { 15000, -7.758 } };
    for (const auto& r : expected)
    {
        // A new model for each frequency keeps filter state of one sine out of the next
        // measurement.
        AmpModel amp;
        amp.prepare (rate, 0, 0.0);
        EXPECT_FALSE (amp.isSaturating());
        EXPECT_NEAR (measuredDb ([&] (float* l, float* rr, int n) { amp.process (l, rr, n); }, r.hz), r.db,
                     0.05)
            << r.hz;
    }
}

TEST (CabinetFilters, BuiltInCabinetMatchesItsCookbookFilters)
{
    const Response expected[] { { 50, -11.025 }, { 200, -1.1 },    { 1000, -1.393 },
                                { 3000, 0.188 }, { 8000, -9.044 }, { 15000, -24.898 } };
    for (const auto& r : expected)
    {
        CabinetFilters cabinet;
        cabinet.prepare (rate);
        EXPECT_NEAR (measuredDb ([&] (float* l, float* rr, int n) { cabinet.process (0, l, rr, n); }, r.hz),
                     r.db, 0.05)
            << r.hz;
    }
}

TEST (AmpModel, DrivenModelsStayBoundedWithoutDcAndAllocateNothing)
{
    for (int model = 0; model < AmpModel::modelCount; ++model)
        for (const double drive : { 0.0, 50.0, 100.0 })
        {
            // Model and drive share one number in the trace: model 2 at drive 50 shows as 2050.
            SCOPED_TRACE (model * 1000 + (int) drive);
            AmpModel amp;
            std::vector<float> left (24000), right (24000);
            for (size_t i = 0; i < left.size(); ++i)
                left[i] = right[i] = (float) (0.8 * std::sin (2.0 * M_PI * 220.0 * (double) i / rate));
            {
                // The buffers are made before the scope opens, so the count covers prepare and
                // process alone.
                const testing::CountingScope scope;
                amp.prepare (rate, model, drive);
                amp.process (left.data(), right.data(), (int) left.size());
                EXPECT_EQ (scope.counts().allocations, 0);
            }
            // Model 0 at drive 0 is the one combination expected to stay linear.
            EXPECT_EQ (amp.isSaturating(), model > 0 || drive > 0.0);
            double sum = 0.0, peak = 0.0;
            // These 12000 samples span 55 whole cycles of 220 Hz, so the tone sums to about zero
            // and the mean shows a constant offset.
            for (size_t i = 12000; i < left.size(); ++i)
            {
                sum += left[i];
                peak = std::max (peak, (double) std::abs (left[i]));
            }
            EXPECT_LT (std::abs (sum / 12000.0), 1e-3);
            EXPECT_GT (peak, 0.01);
            EXPECT_LT (peak, 1.5);
        }
}
} // namespace
} // namespace corvane::guitar
