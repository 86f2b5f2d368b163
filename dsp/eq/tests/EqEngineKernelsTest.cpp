/*
 * Checks the processor's own kernels and the baseline kernels against each other and against the
 * engine's scalar response. The level kernel is held to a tolerance of 1e-7 dB on its sum, while
 * the output stages and whole engine runs must match exactly. The baseline form is in force while
 * a ScopedBaselineKernels object lives, so each test picks its form through that object's scope.
 */
#include "dsp/eq/EqEngineKernels.h"
#include "dsp/eq/EqEngine.h"
#include "dsp/eq/tests/EqTestSignals.h"
#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace corvane::dsp
{
namespace
{
using namespace eqtest;

/** The same samples from the processor's own kernels and from the baseline's. */
template <typename Run>
void expectBothFormsAgree (Run&& run)
{
    // The first run must finish before the scope object exists, or both runs would use the
    // baseline. The callable runs twice, so it has to build its input and state afresh each time.
    const auto own = run();
    const simd::ScopedBaselineKernels baseline;
    EXPECT_EQ (run(), own);
}

TEST (EqEngineKernels, SummedLevelIsTheCascadesResponseInEitherForm)
{
    const double rate = 48000.0;
    std::array<double, eqkernels::levelPoints> frequencies {}, phi {}, phiSquared {};
    for (int j = 0; j < eqkernels::levelPoints; ++j)
    {
        // At 48 kHz this is the grid prepareAutoGainPoints lays out: 40 Hz to 16 kHz in equal
        // ratios of about 1.136, because 0.45 of the rate, 21.6 kHz, lies above the limit.
        frequencies[(std::size_t) j] = 40.0 * std::pow (16000.0 / 40.0, j / 47.0);
        const double s = std::sin (pi * frequencies[(std::size_t) j] / rate);
        phi[(std::size_t) j] = s * s;
        phiSquared[(std::size_t) j] = s * s * s * s;
    }
    const auto design = [&] (int shape, double hz, double db, double q)
    { return Biquad::designBand (shape, hz, db, q, rate); };
    const std::vector<std::vector<BiquadCoefficients>> cascades {
        {},
        { design (0, 1000.0, 6.0, 1.0) },
        { design (0, 100.0, 12.0, 0.3), design (1, 80.0, -9.0, 0.7), design (2, 12000.0, 4.0, 0.7),
          design (0, 2500.0, -12.0, 8.0), design (0, 650.0, 3.0, 2.0), design (0, 6000.0, -6.0, 1.0) },
        // A deep notch just beside one of the points and a high pass below them.
        { design (5, frequencies[20] * 1.001, 0.0, 8.0), design (4, 30.0, 0.0, 0.7) },
        { { std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0, 0.0, 0.0 } },
    };
    for (const bool baseline : { false, true })
    {
        // Filled in the second pass and destroyed at the end of it, so the first pass runs on the
        // processor's own kernels.
        std::optional<simd::ScopedBaselineKernels> forced;
        if (baseline)
            forced.emplace();
        for (std::size_t k = 0; k < cascades.size(); ++k)
        {
            const auto& sets = cascades[k];
            double expected = 0.0;
            for (double f : frequencies)
                expected += std::max (EqEngine::responseDb (sets.data(), (int) sets.size(), f, rate), -300.0);
            // The NaN cascade counts as -300 dB at each point, so 48 points sum to -14400 dB and
            // the sum itself must not turn into NaN.
            if (k == 4)
                expected = -300.0 * eqkernels::levelPoints;
            EXPECT_NEAR (
                eqkernels::summedLevelDb (sets.data(), (int) sets.size(), phi.data(), phiSquared.data()),
                expected, 1e-7)
                << "cascade " << k << (baseline ? ", baseline kernels" : ", this processor's kernels");
        }
    }
}

TEST (EqEngineKernels, OutputStagesGiveTheSameBitsInEitherForm)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 infinity = std::numeric_limits<double>::infinity();
    using eqkernels::Ramp;
    const Ramp off {}, gain { 0.7, 0.02, true }, saturation { 0.2, 0.01, true }, width { 1.2, 0.03, true };
    // Each stage runs alone, then the three run together; the last set has a gain of 1 and a
    // saturation of 0 whose second values are zero.
    for (const auto& stages : { std::array { gain, off, off }, std::array { off, saturation, off },
                                std::array { off, off, width }, std::array { gain, saturation, width },
                                std::array { Ramp { 1.0, 0.0, true }, Ramp { 0.0, 0.0, true }, off } })
        for (const int n : { 1, 3, 4, 7, 31, 32 })
            for (const bool stereo : { true, false })
                expectBothFormsAgree (
                    [&]
                    {
                        // outputStages works in place, so the input is rebuilt for each run.
                        // Indices 0, 3 and 6 get 2.5, NaN and minus infinity, which makes 7 the
                        // shortest length here that holds all three.
                        auto audio = noise (2, n, 99);
                        // Beyond full scale, not a number and infinity must pass the clip as the
                        // baseline passes them.
                        for (auto& channel : audio)
                            for (int i = 0; i < n; i += 3)
                                channel[(std::size_t) i] = static_cast<float> (i % 9 == 0   ? 2.5
                                                                               : i % 9 == 3 ? nan
                                                                                            : -infinity);
                        eqkernels::outputStages (audio[0].data(), stereo ? audio[1].data() : nullptr, n,
                                                 stages[0], stages[1], stages[2]);
                        // Compared as bits, so that NaNs compare too.
                        std::vector<std::uint32_t> bits;
                        // In a mono run the second buffer is compared too, although the kernel was
                        // given null for it.
                        for (const auto& channel : audio)
                            for (float sample : channel)
                            {
                                std::uint32_t b;
                                std::memcpy (&b, &sample, sizeof (b));
                                bits.push_back (b);
                            }
                        return bits;
                    });
}

TEST (EqEngineKernels, AGlidingEngineGivesTheSameBitsInEitherForm)
{
    // From one band to six, with mid and side bands making the two chains' lengths differ.
    for (const int enabled : { 1, 2, 3, 4, 5, 6 })
        for (const int blockSize : { 1, 7, 100, 512 })
        {
            SCOPED_TRACE (::testing::Message() << enabled << " bands in blocks of " << blockSize);
            expectBothFormsAgree (
                [&]
                {
                    EqEngine engine;
                    engine.prepare (48000.0, 512);
                    // Gains set after prepare glide, so the coefficients keep changing while the
                    // audio runs.
                    for (int band = 0; band < EqEngine::bandCount; ++band)
                    {
                        engine.setBandGain (band, band % 2 == 0 ? 6.0 : -4.0);
                        engine.setBandEnabled (band, band < enabled);
                    }
                    // With five bands enabled, 1 and 4 are side bands and 2 is a mid band, so two
                    // side bands stand against one mid band.
                    engine.setBandChannel (1, EqEngine::channelSide);
                    engine.setBandChannel (2, EqEngine::channelMid);
                    engine.setBandChannel (4, EqEngine::channelSide);
                    engine.setOutputGain (-3.0);
                    engine.setSaturation (60.0);
                    engine.setWidth (150.0);
                    // Neither 7 nor 100 divides 2048, so these block sizes do not fit the signal
                    // evenly.
                    auto audio = noise (2, 2048, 7);
                    process (engine, audio, blockSize);
                    return audio;
                });
        }
}
} // namespace
} // namespace corvane::dsp
