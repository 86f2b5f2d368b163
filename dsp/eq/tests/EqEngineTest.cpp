#include "dsp/eq/EqEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <tuple>

namespace corvane::dsp
{
namespace
{
TEST (PeakingCoefficients, ZeroDecibelsIsTransparentAtAnySetting)
{
    for (const auto& [rate, frequency, q] :
         { std::tuple { 44100.0, 1000.0, 0.7 }, { 48000.0, 120.0, 4.0 }, { 96000.0, 18000.0, 0.3 } })
    {
        BiquadCoefficients c {};
        peakingCoefficients (c, rate, frequency, 0.0, q);
        EXPECT_DOUBLE_EQ (c[0], 1.0);
        EXPECT_DOUBLE_EQ (c[1], c[3]);
        EXPECT_DOUBLE_EQ (c[2], c[4]);
    }
}

TEST (PeakingCoefficients, GainAtTheCentreFrequencyIsTheRequestedBoost)
{
    BiquadCoefficients c {};
    const double rate = 48000.0, frequency = 2000.0;
    peakingCoefficients (c, rate, frequency, 6.0, 1.0);
    const double w = 2.0 * 3.14159265358979323846 * frequency / rate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = std::polar (1.0, -2.0 * w);
    const auto response = (c[0] + c[1] * z1 + c[2] * z2) / (1.0 + c[3] * z1 + c[4] * z2);
    EXPECT_NEAR (20.0 * std::log10 (std::abs (response)), 6.0, 1e-9);
}

TEST (EqEngine, ResetGivesEveryBandUnitGainAndClearHistory)
{
    EqEngine::BandStates states;
    for (auto& state : states)
        state.fill (7.5);
    EqEngine::resetBandStates (states);
    for (const auto& state : states)
    {
        EXPECT_EQ (state[0], 1.0);
        for (std::size_t i = 1; i < state.size(); ++i)
            EXPECT_EQ (state[i], 0.0);
    }
}
} // namespace
} // namespace corvane::dsp
