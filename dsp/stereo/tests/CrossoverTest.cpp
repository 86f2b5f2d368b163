/*
 * Checks the crossover through impulse responses, comparisons of designs and a look at its states.
 * A design is computed first and then handed to the crossover, which is why the clamp can be
 * tested on designs alone and the states on a crossover whose design is swapped.
 */
#include "dsp/stereo/Crossover.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::dsp
{
namespace
{
TEST (Crossover, LowAndHighSumToAnAllPassAtAnyFrequency)
{
    // A Linkwitz-Riley pair keeps the energy of an impulse: low + high is flat in magnitude.
    for (const double hz : { 5.0, 200.0, 5000.0, 20000.0 })
    {
        Crossover crossover;
        crossover.setDesign (Crossover::design (48000.0, hz));
        double energy = 0.0;
        // Two seconds, long enough for the slow tail of the 5 Hz sections to die away.
        for (int i = 0; i < 96000; ++i)
        {
            const double y = crossover.sum (i == 0 ? 1.0 : 0.0);
            energy += y * y;
        }
        // By Parseval's theorem a response of magnitude 1 at all frequencies has squared samples
        // that sum to 1.
        EXPECT_NEAR (energy, 1.0, 1e-6) << hz;
    }
}

TEST (Crossover, TheFrequencyIsHeldByTheClampGiven)
{
    const auto sameDesign = [] (const CrossoverDesign& a, const CrossoverDesign& b)
    { return a.lowPass == b.lowPass && a.highPass == b.highPass; };
    // The default clamp ends at 0.45 x 32000 = 14400 Hz.
    EXPECT_TRUE (sameDesign (Crossover::design (32000.0, 16000.0), Crossover::design (32000.0, 14400.0)));
    EXPECT_FALSE (sameDesign (Crossover::design (32000.0, 14000.0), Crossover::design (32000.0, 14400.0)));
    EXPECT_TRUE (sameDesign (Crossover::design (48000.0, 1.0), Crossover::design (48000.0, 5.0)));
    const FrequencyClamp wider { 1.0, 0.49, 30000.0 };
    // With 0.49 the limit is 15680 Hz, so 15000 is kept.
    EXPECT_FALSE (sameDesign (Crossover::design (32000.0, 15000.0, wider),
                              Crossover::design (32000.0, 14400.0, wider)));
    // Here 0.49 x 96000 = 47040 Hz, so the absolute limit of 30000 decides.
    EXPECT_TRUE (sameDesign (Crossover::design (96000.0, 40000.0, wider),
                             Crossover::design (96000.0, 30000.0, wider)));
}

TEST (Crossover, AnUnusableRateGivesPassThroughAndSetDesignKeepsTheStates)
{
    const auto broken = Crossover::design (0.0, 1000.0);
    EXPECT_EQ (broken.lowPass, passThroughCoefficients);
    EXPECT_EQ (broken.highPass, passThroughCoefficients);

    Crossover crossover;
    crossover.setDesign (Crossover::design (48000.0, 1000.0));
    crossover.split (1.0);
    const double held = crossover.lp1.s1;
    crossover.setDesign (Crossover::design (48000.0, 2000.0));
    EXPECT_EQ (crossover.lp1.s1, held);
    // Rules out that the check above compared zero with zero.
    EXPECT_NE (held, 0.0);
    crossover.reset();
    EXPECT_EQ (crossover.lp1.s1, 0.0);
    EXPECT_EQ (crossover.hp2.s2, 0.0);
}
} // namespace
} // namespace corvane::dsp
