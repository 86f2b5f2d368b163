/*
 * Checks the compressor models, which share one path: detect turns a sample into a level in dB,
 * computeGain turns the level into a target gain, smooth moves the channel's gain towards that
 * target, and some models then colour the sample. Settings arrive as one record through configure,
 * which leaves the running state alone. Block forms and shortcuts are compared with the plain
 * call-by-call path on a second model with equal settings. AnyModel wraps the models so that one
 * loop can drive them all.
 */
#include "dsp/dynamics/CompressorModels.h"
#include "dsp/dynamics/tests/CompressorTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace corvane::dsp
{
namespace
{
using namespace testsignals;
using dynamics::softKnee;

// The braces fill the record by position, so the arguments must stay in the order of its fields.
// Attack and release are in milliseconds, levels and knee in dB.
CompressorModelParameters record (double rate, double threshold, double ratio, double knee, double attack,
                                  double release)
{
    return { rate, threshold, ratio, knee, attack, release };
}

// Gives a model with fresh state and the given settings, so two calls with one record start out
// identical.
template <typename Model>
Model configured (const CompressorModelParameters& parameters)
{
    Model model;
    model.configure (parameters);
    return model;
}

// The hold lasts 1.5 ms: 72 frames at 48 kHz, and 66 at 44.1 kHz, where the exact figure is 66.15.
TEST (PunchModel, HoldsBeforeEachAttackThatFollowsARelease)
{
    struct Case
    {
        double rate;
        int hold;
    };
    const Case cases[] = { { 48000.0, 72 }, { 44100.0, 66 }, { 96000.0, 144 }, { 8000.0, 12 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        auto punch = configured<PunchModel> (record (c.rate, -18.0, 4.0, 6.0, 1.0, 100.0));
        EXPECT_EQ (punch.holdSamples(), c.hold);
        EXPECT_EQ (punch.smooth (0, 0.0), 0.0); // a release step: the hold is armed
        // For the length of the hold the gain must not move at all, hence the exact comparison.
        // The call after the loop is the first that may attack.
        for (int i = 0; i < c.hold; ++i)
            ASSERT_EQ (punch.smooth (0, -20.0), 0.0) << "frame " << i;
        const double attacked = punch.smooth (0, -20.0);
        EXPECT_LT (attacked, 0.0);
        // Builds up some reduction, so the second hold is checked at a gain other than zero.
        for (int i = 0; i < 200; ++i)
            punch.smooth (0, -20.0);
        const double reduced = punch.smooth (0, -20.0);
        // A target equal to the gain counts as release and arms the hold again.
        const double rearmed = punch.smooth (0, reduced);
        EXPECT_NEAR (rearmed, reduced, 1e-12);
        // The deeper target would pull the gain down at once if the hold had not been armed again.
        for (int i = 0; i < c.hold; ++i)
            ASSERT_EQ (punch.smooth (0, -40.0), rearmed) << "frame " << i;
        EXPECT_LT (punch.smooth (0, -40.0), rearmed);
        // Channel 1 was never called, so its gain must still be at rest.
        EXPECT_EQ (punch.state (1).gain, 0.0);
    }
}

// The attack and release times are the time taken to move 20 dB, which makes the step per frame
// constant whatever the distance to the target.
TEST (VcaModel, MovesInStraightLinesWithoutOvershoot)
{
    struct Case
    {
        double attack, release, rate;
        // 10 ms at 48 kHz is 480 frames, so the gain falls 20 / 480 dB a frame. In the last case
        // 0.01 ms at 8 kHz is 0.08 of a frame, a step of 250 dB that has to stop at the target on
        // the first call.
        double fallPerFrame, risePerFrame;
    };
    const Case cases[] = {
        { 10.0, 100.0, 48000.0, 20.0 / 480.0, 20.0 / 4800.0 },
        { 1.0, 50.0, 96000.0, 20.0 / 96.0, 20.0 / 4800.0 },
        { 0.01, 5.0, 8000.0, 20.0 / 0.08, 20.0 / 40.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.attack << " ms at " << c.rate);
        auto vca = configured<VcaModel> (record (c.rate, -18.0, 4.0, 6.0, c.attack, c.release));
        double previous = 0.0;
        // The limit just keeps a gain that never arrives from looping forever; the check after the
        // loop then reports it.
        for (int i = 1; i < 100000; ++i)
        {
            const double gain = vca.smooth (0, -20.0);
            ASSERT_GE (gain, -20.0);
            // The max lets the last step be shorter than the others, so the gain lands on the
            // target exactly and the equality below can hold.
            ASSERT_NEAR (gain, std::max (-20.0, previous - c.fallPerFrame), 1e-9);
            previous = gain;
            if (gain == -20.0)
                break;
        }
        EXPECT_EQ (previous, -20.0);
        // Rising from -20 to -5 dB takes 15 dB of release steps: 3600 frames in the first case, 30
        // in the last.
        for (int i = 0; i < 100000 && previous < -5.0; ++i)
        {
            const double gain = vca.smooth (0, -5.0);
            ASSERT_LE (gain, -5.0);
            ASSERT_NEAR (gain, std::min (-5.0, previous + c.risePerFrame), 1e-9);
            previous = gain;
        }
        EXPECT_EQ (previous, -5.0);
    }
}

// The knee passed in is 0 and must be ignored, since this model takes both its knee and its
// working ratio from the ratio setting.
TEST (OptoModel, RemapsTheRatioAndWidensTheKnee)
{
    struct Case
    {
        double ratio;
        double opticalRatio, opticalKnee;
    };
    // Ratio 12 lies halfway between 4 and 20, and its expected values lie halfway too: 11.5
    // between 3 and 20, and 13 between 18 and 8.
    const Case cases[] = {
        { 4.0, 3.0, 18.0 }, { 1.0, 1.0, 18.0 }, { 20.0, 20.0, 8.0 }, { 12.0, 11.5, 13.0 }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ratio);
        auto opto = configured<OptoModel> (record (48000.0, -20.0, c.ratio, 0.0, 10.0, 100.0));
        // The offsets run from below the knee to far above it. For ratio 4 the working ratio is 3,
        // so the knee's output is multiplied by 1/3 - 1, or -2/3.
        for (double over : { -12.0, -4.0, 0.0, 3.0, 10.0, 30.0 })
            EXPECT_NEAR (opto.computeGain (-20.0 + over),
                         softKnee (over, c.opticalKnee) * (1.0 / c.opticalRatio - 1.0), 1e-9)
                << "over " << over;
    }
}

// The memory is updated on calls 8 and 16 and must stay exactly the same in between.
TEST (OptoModel, ItsMemoryMovesOnEveryEighthCall)
{
    auto opto = configured<OptoModel> (record (48000.0, -20.0, 4.0, 6.0, 10.0, 100.0));
    for (int call = 1; call <= 7; ++call)
    {
        opto.smooth (0, -20.0);
        ASSERT_EQ (opto.state (0).memory, 0.0) << "call " << call;
    }
    opto.smooth (0, -20.0);
    const double first = opto.state (0).memory;
    EXPECT_GT (first, 0.0);
    for (int call = 9; call <= 15; ++call)
    {
        opto.smooth (0, -20.0);
        ASSERT_EQ (opto.state (0).memory, first);
    }
    opto.smooth (0, -20.0);
    EXPECT_GT (opto.state (0).memory, first);
    // The count has to be cleared along with the memory, or the first update after a reset would
    // come too early.
    opto.reset();
    EXPECT_EQ (opto.state (0).memory, 0.0);
    EXPECT_EQ (opto.state (0).memoryCount, 0);
}

// smoothRun may split its work at the memory updates, but the gains must equal those of smooth to
// the last bit.
TEST (OptoModel, ARunIsSmoothedAsCallByCallWhereverItsMemoryMoves)
{
    // Runs of uneven lengths start at every count of the memory, and cross one or several moves.
    const std::size_t runs[] = { 1, 7, 8, 9, 3, 64, 2, 15 };
    auto byRuns = configured<OptoModel> (record (48000.0, -30.0, 6.0, 6.0, 1.0, 50.0));
    auto byCalls = byRuns;
    // The targets swing between 0 and -30 dB and are cut to a tenth for 350 frames out of each
    // 700, so the gain both attacks and releases.
    std::vector<double> targets (2400), gains (2400);
    for (std::size_t i = 0; i < targets.size(); ++i)
        targets[i] = -30.0 * (0.5 + 0.5 * std::sin (0.013 * (double) i)) * (i % 700 < 350 ? 1.0 : 0.1);
    // smoothRun works in place: targets go in, gains come out. The copy leaves targets intact for
    // the second model.
    gains = targets;
    for (std::size_t at = 0, r = 0; at < gains.size(); ++r)
    {
        const std::size_t count = std::min (runs[r % std::size (runs)], gains.size() - at);
        byRuns.smoothRun (1, gains.data() + at, count);
        at += count;
    }
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        const double expected = byCalls.smooth (1, targets[i]);
        // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as equal.
        ASSERT_EQ (std::memcmp (&gains[i], &expected, sizeof expected), 0) << "frame " << i;
    }
    EXPECT_TRUE (byRuns.state (1).tied() == byCalls.state (1).tied());
    // The step is compared on its own, in addition to the tied() values.
    EXPECT_EQ (byRuns.state (1).releaseStep, byCalls.state (1).releaseStep);
}

// Two copies with the same state take one release call, one of them after a change of release.
// Their steps are then compared, so the new time must already count although the memory was not
// updated.
TEST (OptoModel, AReleaseChangeTakesEffectOnTheNextCallBetweenMemoryUpdates)
{
    // The slow stage releases in steps inversely proportional to sqrt (release / 100).
    const double releases[] = { 400.0, 25.0, 100.0 };
    for (const double release : releases)
    {
        SCOPED_TRACE (release);
        auto steady = configured<OptoModel> (record (48000.0, -20.0, 4.0, 6.0, 10.0, 100.0));
        // 4803 is 600 * 8 + 3, so the loop stops three calls past a memory update and the single
        // call below cannot trigger another.
        for (int call = 0; call < 4803; ++call)
            steady.smooth (0, -20.0);
        ASSERT_EQ (steady.state (0).memoryCount, 3) << "the next call leaves the memory alone";
        // Copying carries the smoothed state over, and configure then changes the release without
        // disturbing it.
        auto changed = steady;
        changed.configure (record (48000.0, -20.0, 4.0, 6.0, 10.0, release));
        const double before = steady.state (0).slowReduction;
        // The steps are divided by each other below, so there must be some reduction to release.
        ASSERT_GT (before, 0.1);
        steady.smooth (0, 0.0);
        changed.smooth (0, 0.0);
        EXPECT_EQ (steady.state (0).memory, changed.state (0).memory);
        // Release 400 gives steps half as large, sqrt (100 / 400) = 0.5, and release 25 gives
        // steps twice as large. Release 100 is no change at all and must give 1.
        EXPECT_NEAR ((before - changed.state (0).slowReduction) / (before - steady.state (0).slowReduction),
                     std::sqrt (100.0 / release), 1e-9);
    }
}

// The extra five percent applies at ratios 19 and 20 but not at 18. At ratio 20 the factor is
// (1/20 - 1) * 1.05 = -0.9975. The knee of 20 passed in must give way to the model's own 3 dB.
TEST (FetModel, ReducesFivePercentMoreAtTheHighestRatios)
{
    struct Case
    {
        double ratio, scale;
    };
    const Case cases[] = { { 18.0, 1.0 }, { 19.0, 1.05 }, { 20.0, 1.05 }, { 4.0, 1.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ratio);
        auto fet = configured<FetModel> (record (48000.0, -30.0, c.ratio, 20.0, 10.0, 100.0));
        for (double over : { -2.0, 0.0, 1.0, 12.0 })
            EXPECT_NEAR (fet.computeGain (-30.0 + over),
                         (1.0 / c.ratio - 1.0) * c.scale * softKnee (over, 3.0), 1e-9)
                << "over " << over;
    }
    // At ratio 1, once released, there is nothing to reduce or to colour.
    auto fet = configured<FetModel> (record (48000.0, -30.0, 1.0, 6.0, 10.0, 100.0));
    // A full-scale sample lies 30 dB over the threshold, yet 1/1 - 1 is zero, so the target and
    // the smoothed gain are zero as well.
    EXPECT_EQ (fet.smooth (0, fet.computeGain (fet.detect (0, 1.0))), 0.0);
    EXPECT_EQ (fet.colour (0, 0.7, 0.0), 0.7);
}

// Right at the threshold the gain depends on the ratio and the knee width alone, which makes this
// one reading enough to tell the knee in use.
template <typename Model>
double gainAtThreshold (double knee)
{
    Model model;
    model.configure (record (48000.0, -20.0, 4.0, knee, 10.0, 100.0));
    return model.computeGain (-20.0);
}

TEST (CompressorModels, KneesAreTheirOwn)
{
    struct Case
    {
        const char* name;
        double (*atThreshold) (double knee);
        double expected; // at ratio 4, for both knee settings
    };
    // -0.75 is 1/4 - 1. Opto differs because it works at ratio 3 when set to 4.
    const Case cases[] = {
        { "Glue keeps a 6 dB knee", &gainAtThreshold<GlueModel>, softKnee (0.0, 6.0) * -0.75 },
        { "Vintage 12 dB", &gainAtThreshold<VintageModel>, softKnee (0.0, 12.0) * -0.75 },
        { "Opto 18 dB", &gainAtThreshold<OptoModel>, softKnee (0.0, 18.0) * (1.0 / 3.0 - 1.0) },
        { "FET 3 dB", &gainAtThreshold<FetModel>, softKnee (0.0, 3.0) * -0.75 },
        { "VCA 2 dB", &gainAtThreshold<VcaModel>, softKnee (0.0, 2.0) * -0.75 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Two different knee settings must give the same gain, which shows that the setting has no
        // effect at these widths.
        EXPECT_NEAR (c.atThreshold (0.0), c.expected, 1e-12);
        EXPECT_NEAR (c.atThreshold (2.0), c.expected, 1e-12);
    }
    // Punch halves the knee, Glue widens only narrow ones.
    EXPECT_NEAR (gainAtThreshold<PunchModel> (12.0), softKnee (0.0, 6.0) * -0.75, 1e-12);
    // 12 dB is wider than the 6 dB minimum, so Glue uses it as given.
    EXPECT_NEAR (gainAtThreshold<GlueModel> (12.0), softKnee (0.0, 12.0) * -0.75, 1e-12);
}

/** The five operations of every model, so one table can drive them all. */
struct AnyModel
{
    const char* name;
    std::function<double (int, double)> detect;
    std::function<double (double)> computeGain;
    std::function<double (int, double)> smooth;
    // Empty for models without colour, so test it before calling.
    std::function<double (int, double, double)> colour;
    std::function<void (const CompressorModelParameters&)> configure;
};

// The lambdas hold a reference to the model, so it must outlive the returned wrapper, and calls
// through the wrapper change the model itself.
template <typename Model>
AnyModel wrap (const char* name, Model& model)
{
    AnyModel any { name,
                   [&model] (int c, double level) { return model.detect (c, level); },
                   [&model] (double level) { return model.computeGain (level); },
                   [&model] (int c, double target) { return model.smooth (c, target); },
                   nullptr,
                   [&model] (const CompressorModelParameters& p) { model.configure (p); } };
    // The branch is dropped at compile time when hasColour is false, so such a model need not have
    // a colour member.
    if constexpr (Model::hasColour)
        any.colour = [&model] (int c, double s, double g) { return model.colour (c, s, g); };
    return any;
}

// Owns one model of each kind. The wrappers from all() point into this object, so it has to stay
// alive and in place while they are used.
struct AllModels
{
    GlueModel glue;
    PunchModel punch;
    VintageModel vintage;
    OptoModel opto;
    FetModel fet;
    VcaModel vca;

    std::vector<AnyModel> all()
    {
        return { wrap ("Glue", glue), wrap ("Punch", punch), wrap ("Vintage", vintage),
                 wrap ("Opto", opto), wrap ("FET", fet),     wrap ("VCA", vca) };
    }
};

// The limit on reduction must hold in smooth whatever target it is given.
TEST (CompressorModels, NoGainChangeBelowMinus120Decibels)
{
    AllModels models;
    for (auto& model : models.all())
    {
        SCOPED_TRACE (model.name);
        model.configure (record (48000.0, -80.0, 20.0, 0.0, 0.01, 5.0));
        double lowest = 0.0;
        // A target of -1000 dB with a very short attack drives the gain to its limit. i & 1
        // alternates the channels, so each gets 10000 calls.
        for (int i = 0; i < 20000; ++i)
            lowest = std::min (lowest, model.smooth (i & 1, -1000.0));
        EXPECT_GE (lowest, -120.0);
        EXPECT_LT (lowest, -100.0);
        // 400 dB is 480 dB over the threshold, and ratio 20 would ask for 480 * -0.95 = -456 dB.
        // Vintage and FET stop at -120 already here; the others return the lower value and leave
        // the limit to smooth.
        const double floored = model.computeGain (400.0);
        const bool floors = std::string (model.name) == "Vintage" || std::string (model.name) == "FET";
        EXPECT_EQ (floored == -120.0, floors);
        EXPECT_LE (floored, -120.0);
    }
}

// At a gain of 0 dB or above, colour must return the sample exactly and leave its memory alone.
TEST (CompressorModels, ColourLeavesUnchangedSamplesAlone)
{
    AllModels models;
    for (auto& model : models.all())
    {
        if (!model.colour)
            continue;
        SCOPED_TRACE (model.name);
        model.colour (0, 0.5, -20.0); // some colour memory to keep
        // Reads the colour memory from the model itself, as the wrapper does not offer it. The
        // other models report 0, which makes the comparison below trivial for them.
        const auto mean = [&]
        {
            const std::string name = model.name;
            return name == "Vintage" ? models.vintage.colourMean (0)
                   : name == "Opto"  ? models.opto.colourMean (0)
                                     : 0.0;
        };
        const double meanBefore = mean();
        for (double sample : { 0.3, -0.9, 1.7, 0.0 })
        {
            EXPECT_EQ (model.colour (0, sample, 0.0), sample);
            EXPECT_EQ (model.colour (0, sample, 3.0), sample);
        }
        EXPECT_EQ (mean(), meanBefore);
        // The counterpart: with real reduction the sample must change, so a colour that did
        // nothing would fail.
        EXPECT_NE (model.colour (0, 0.8, -15.0), 0.8);
    }
}

// Equality is exact here, so the block form has to do the same arithmetic as the single call, not
// just come close.
TEST (CompressorModels, AColouredRunIsEachSampleColouredToTheBit)
{
    // Odd length, so the last value takes the one-at-a-time path; gains at, above and below unity.
    const double samples[] = { 0.3, -0.9, 1.7, 0.0, -0.05, 0.8, -2.5 };
    const double gainsDb[] = { -20.0, 0.0, -3.5, -40.0, 3.0, -0.25, -15.0 };
    PunchModel punch;
    FetModel fet;
    // Ratio 20 puts FET in the range where it reduces five percent more; Punch keeps its default
    // settings.
    CompressorModelParameters heavy;
    heavy.ratio = 20.0;
    fet.configure (heavy);
    // The model is taken by const reference, so colour and colourRun must both be callable without
    // changing it.
    const auto check = [&] (const auto& model)
    {
        double run[std::size (samples)];
        // colourRun overwrites its buffer, so the samples are copied for each model.
        std::copy (std::begin (samples), std::end (samples), run);
        model.colourRun (0, run, gainsDb, std::size (samples));
        for (std::size_t i = 0; i < std::size (samples); ++i)
            EXPECT_EQ (run[i], model.colour (0, samples[i], gainsDb[i])) << i;
    };
    check (punch);
    check (fet);
}

// A channel number picks its state by channel & 1, so 2 reaches channel 0 and 3 reaches channel 1,
// and no index can run past the two states.
TEST (CompressorModels, ChannelArgumentsUseTheLowestBit)
{
    struct Case
    {
        int channel;
        int addressed;
    };
    const Case cases[] = { { 0, 0 }, { 1, 1 }, { 2, 0 }, { 3, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channel);
        GlueModel glue;
        VcaModel vca;
        PunchModel punch;
        glue.detect (c.channel, 0.5);
        vca.smooth (c.channel, -10.0);
        punch.detect (c.channel, 0.25);
        EXPECT_GT (glue.state (c.addressed).meanSquare, 0.0);
        // The other channel must stay untouched, or left and right would influence each other.
        EXPECT_EQ (glue.state (1 - c.addressed).meanSquare, 0.0);
        EXPECT_LT (vca.state (c.addressed).gain, 0.0);
        EXPECT_EQ (vca.state (1 - c.addressed).gain, 0.0);
        // The peak takes a louder sample at once, so a single call already stores 0.25 exactly.
        EXPECT_EQ (punch.state (c.addressed).peak, 0.25);
        EXPECT_EQ (punch.state (1 - c.addressed).peak, 0.0);
    }
}

// The models measure in different ways but must agree on a sine. Its mean square lies 3 dB below
// its peak, so a model that averages has to make up that difference.
TEST (CompressorModels, DetectorsReadASineAtItsPeakLevel)
{
    AllModels models;
    const auto tone = sine (1000.0, 0.5, 48000.0, 48000);
    for (auto& model : models.all())
    {
        SCOPED_TRACE (model.name);
        double highestDb = -200.0;
        for (std::size_t i = 0; i < tone.size(); ++i)
        {
            const double levelDb = model.detect (0, tone[i]);
            // The last 480 samples are ten whole cycles of the 1 kHz tone, read after almost a
            // second of settling. The highest reading counts because the level may ripple within a
            // cycle.
            if (i >= tone.size() - 480)
                highestDb = std::max (highestDb, levelDb);
        }
        EXPECT_NEAR (highestDb, db (0.5), 0.1);
        // Non-finite samples go to channel 1, away from the state that was just measured. The
        // detector must still return a usable level.
        EXPECT_TRUE (std::isfinite (model.detect (1, std::numeric_limits<double>::quiet_NaN())));
        EXPECT_TRUE (std::isfinite (model.detect (1, std::numeric_limits<double>::infinity())));
    }
}

// A NaN in any field falls back to that field's default, and values out of range are brought to
// the nearest limit. Each is shown by matching a model that was given the expected values
// directly.
TEST (CompressorModels, ConfigureHoldsTheRecordAndKeepsTheState)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto held = configured<VcaModel> (record (nan, nan, nan, nan, nan, nan));
    auto fallback = configured<VcaModel> (record (48000.0, -18.0, 4.0, 6.0, 10.0, 100.0));
    auto wide = configured<VcaModel> (record (1.0e9, -500.0, 100.0, 99.0, 1.0e6, 1.0e6));
    // The limits: 384 kHz, -80 dB, ratio 20, 200 ms and 2000 ms. The knee differs from the one in
    // wide without harm, because VCA uses its own 2 dB knee.
    auto edges = configured<VcaModel> (record (384000.0, -80.0, 20.0, 6.0, 200.0, 2000.0));
    for (double level : { -100.0, -20.0, 0.0 })
    {
        EXPECT_EQ (held.computeGain (level), fallback.computeGain (level));
        EXPECT_EQ (wide.computeGain (level), edges.computeGain (level));
    }
    EXPECT_EQ (held.smooth (0, -10.0), fallback.smooth (0, -10.0));
    EXPECT_EQ (wide.smooth (0, -10.0), edges.smooth (0, -10.0));
    // A new record changes the coefficients only.
    const double gain = held.state (0).gain;
    // Each setting but the knee changes here, yet the gain reached so far must stay exactly as it
    // was, so a change while audio runs causes no jump.
    held.configure (record (96000.0, -30.0, 2.0, 6.0, 50.0, 500.0));
    EXPECT_EQ (held.state (0).gain, gain);
}
// Runs two equal models side by side: fast takes its target from targetFor, full goes through
// detect and computeGain. Both go on to smooth, so a difference in detector state would show up in
// later gains as well.
template <typename Model>
void expectShortcutMatchesTheFullPath (const char* name)
{
    // Bursts that cross every knee from far below to far above, at several settings.
    const auto burst = sine (900.0, 1.0, 48000.0, 9600);
    for (double threshold : { -40.0, -18.0, -3.0 })
        for (double knee : { 0.0, 6.0, 24.0 })
            for (double ratio : { 1.5, 4.0, 20.0 })
            {
                SCOPED_TRACE (::testing::Message() << name << " threshold " << threshold << " knee " << knee
                                                   << " ratio " << ratio);
                const auto parameters = record (48000.0, threshold, ratio, knee, 2.0, 60.0);
                auto fast = configured<Model> (parameters), full = configured<Model> (parameters);
                for (std::size_t i = 0; i < burst.size(); ++i)
                {
                    // The envelope climbs from -70 to nearly +10 dB in 2400 frames and then drops
                    // back, four times over the 9600 samples. Each sudden drop also tests how the
                    // shortcut handles a detector that is still falling.
                    const double envelope = fromDb (-70.0 + 80.0 * (double) (i % 2400) / 2400.0);
                    const double level = std::abs (burst[i]) * envelope;
                    // The smoothed gains are compared, not the targets.
                    const double a = fast.smooth (0, fast.targetFor (0, level));
                    const double b = full.smooth (0, full.computeGain (full.detect (0, level)));
                    ASSERT_NEAR (a, b, 1e-9) << "frame " << i;
                }
            }
}

TEST (CompressorModels, TheQuietShortcutGivesTheSameGainAsDetectAndComputeGain)
{
    expectShortcutMatchesTheFullPath<GlueModel> ("Glue");
    expectShortcutMatchesTheFullPath<PunchModel> ("Punch");
    expectShortcutMatchesTheFullPath<VintageModel> ("Vintage");
    expectShortcutMatchesTheFullPath<OptoModel> ("Opto");
    expectShortcutMatchesTheFullPath<FetModel> ("FET");
    expectShortcutMatchesTheFullPath<VcaModel> ("VCA");
}

// The block counterpart of the check above: targetsFor must give what detect and computeGain give
// frame by frame, however the signal is cut up.
template <typename Model>
void expectRunsMatchTheFullPath (const char* name)
{
    // Runs of uneven lengths, one longer than the pieces the block form reads at once.
    const std::size_t runs[] = { 1, 7, 64, 100, 2, 65 };
    const auto burst = sine (900.0, 1.0, 48000.0, 9600);
    for (double threshold : { -40.0, -18.0, -3.0 })
        for (double knee : { 0.0, 6.0, 24.0 })
        {
            SCOPED_TRACE (::testing::Message() << name << " threshold " << threshold << " knee " << knee);
            const auto parameters = record (48000.0, threshold, 4.0, knee, 2.0, 60.0);
            auto block = configured<Model> (parameters), full = configured<Model> (parameters);
            // Levels are prepared up front because targetsFor reads one array and writes another.
            std::vector<double> levels (burst.size()), targets (burst.size());
            for (std::size_t i = 0; i < burst.size(); ++i)
                levels[i] = std::abs (burst[i]) * fromDb (-70.0 + 80.0 * (double) (i % 2400) / 2400.0);
            for (std::size_t at = 0, r = 0; at < levels.size(); ++r)
            {
                // The run lengths repeat in a cycle, and the last run is cut so it does not pass
                // the end of the buffers.
                const std::size_t count = std::min (runs[r % std::size (runs)], levels.size() - at);
                // Channel 1 is used so that a block form that always worked on channel 0 would be
                // caught.
                block.targetsFor (1, levels.data() + at, targets.data() + at, count);
                at += count;
            }
            for (std::size_t i = 0; i < levels.size(); ++i)
                ASSERT_NEAR (targets[i], full.computeGain (full.detect (1, levels[i])), 1e-9)
                    << "frame " << i;
            // The detector ends where frame-by-frame detection leaves it, and channel 0 is untouched.
            EXPECT_TRUE (block.state (1).tied() == full.state (1).tied());
            // A freshly configured model serves as the picture of an unused channel.
            EXPECT_TRUE (block.state (0).tied() == configured<Model> (parameters).state (0).tied());
        }
}

// Here the targets themselves are compared, before smoothing could hide a difference between them.
TEST (CompressorModels, ARunOfLevelsGivesTheTargetsOfDetectAndComputeGain)
{
    expectRunsMatchTheFullPath<GlueModel> ("Glue");
    expectRunsMatchTheFullPath<PunchModel> ("Punch");
    expectRunsMatchTheFullPath<VintageModel> ("Vintage");
    expectRunsMatchTheFullPath<OptoModel> ("Opto");
    expectRunsMatchTheFullPath<FetModel> ("FET");
    expectRunsMatchTheFullPath<VcaModel> ("VCA");
}
} // namespace
} // namespace corvane::dsp
