/*
 * Drives CharacterStage with synthetic two-source audio and checks both the samples it produces
 * and the values it reports about itself. A Segment holds the sources and their mix, and its run
 * hands them to the stage, which writes its result over left and right, so the tests copy the
 * input before running. Settings given to prepare hold from the first sample, while settings
 * changed afterwards glide to their targets over the blocks that follow; each test picks the route
 * that suits what it measures. Where one stage is compared with another, both get identical input
 * and must agree within 1e-5. Noise comes from generators with fixed seeds, so a failure repeats
 * exactly.
 */
#include "instruments/dorvik-keys/CharacterStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace corvane::keys
{
namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.141592653589793;

/** Two sources and their mix, as the melodic base hands a segment to the stage. */
struct Segment
{
    // Each vector starts as length zeros. Tests that fill only left and right therefore hand the
    // stage silent sources next to a sounding mix.
    explicit Segment (int length)
        : s1l (length)
        , s1r (length)
        , s2l (length)
        , s2r (length)
        , left (length)
        , right (length)
    {
    }

    /** Source 1 a sine, source 2 another one, both on both channels; the output their sum. */
    void fillSines (int start = 0)
    {
        // start is the position of the segment's first sample in a longer signal. Passing block *
        // 64 for successive blocks of 64 keeps the sines continuous across block borders, where
        // restarting at 0 would add a click to each block.
        for (std::size_t k = 0; k < left.size(); ++k)
        {
            const double t = (double) ((int) k + start) / rate;
            s1l[k] = s1r[k] = (float) (0.3 * std::sin (2.0 * pi * 220.0 * t));
            s2l[k] = s2r[k] = (float) (0.2 * std::sin (2.0 * pi * 530.0 * t));
            // The mix has to be the exact float sum of the sources, since that is what the stage
            // is given to pass on when its macros are neutral.
            left[k] = s1l[k] + s2l[k];
            right[k] = s1r[k] + s2r[k];
        }
    }

    void fillNoise (std::mt19937& random)
    {
        std::uniform_real_distribution<float> level (-0.5f, 0.5f);
        for (std::size_t k = 0; k < left.size(); ++k)
        {
            s1l[k] = level (random);
            s1r[k] = level (random);
            s2l[k] = level (random);
            s2r[k] = level (random);
            left[k] = s1l[k] + s2l[k];
            right[k] = s1r[k] + s2r[k];
        }
    }

    void silence()
    {
        // The mix is cleared with the sources because the stage receives it as input too and
        // leaves its previous output there.
        for (auto* channel : { &s1l, &s1r, &s2l, &s2r, &left, &right })
            std::fill (channel->begin(), channel->end(), 0.0f);
    }

    void run (CharacterStage& stage, bool mono = false)
    {
        // The pointers are taken afresh for each run and not kept in the segment, so a copied
        // segment (b = a) refers to its own samples. Mono withholds only the right output; both
        // sources stay stereo.
        const sampler::StereoBus buses[] = { { s1l.data(), s1r.data() }, { s2l.data(), s2r.data() } };
        stage.process (buses, 2, left.data(), mono ? nullptr : right.data(), (int) left.size());
    }

    std::vector<float> s1l, s1r, s2l, s2r, left, right;
};

CharacterSettings neutral()
{
    // The default member values are the neutral settings. Changing a default in CharacterSettings
    // changes what the tests built on this function start from, and the bit-for-bit test below
    // would show it.
    return {};
}

TEST (CharacterStage, NeutralMacrosLeaveTheAudioBitForBit)
{
    CharacterStage stage;
    stage.prepare (rate, 256, neutral());
    std::mt19937 random (7);
    Segment segment (256);
    for (int block = 0; block < 20; ++block)
    {
        // Setting the same values again before each block must not count as a change that wakes
        // the processing.
        stage.setSettings (neutral());
        segment.fillNoise (random);
        const auto left = segment.left, right = segment.right;
        segment.run (stage);
        // Exact equality is intended: even a multiplication by a gain that is almost 1, or a
        // filter that is nearly flat, would alter some samples and fail here.
        ASSERT_EQ (segment.left, left) << block;
        ASSERT_EQ (segment.right, right) << block;
    }
}

TEST (CharacterStage, LeavingALongNeutralStretchSoundsAsLeavingAShortOne)
{
    // At 2^15 Hz the neutral LFO's steps are exact and repeat every 2^16 samples, so a stretch one
    // LFO cycle longer leaves the same phase; what differs is only how much of the stretch the
    // chorus was run over rather than remembered. The tails (the samples after the shared head)
    // straddle the chorus line's length in every way its replay must count them.
    constexpr double exactRate = 32768.0;
    // 65536 samples at 32768 Hz last two seconds, one cycle of the 0.5 Hz chorus LFO. Its phase
    // step is 0.5 / 32768 = 2^-16, which a double holds exactly, so no rounding builds up over the
    // extra cycle.
    constexpr int cycle = 65536;
    struct Case
    {
        int tail;
        bool mono;
    };
    for (const auto c : { Case { 420, false }, Case { 1734, false }, Case { 1735, false },
                          Case { 20000, false }, Case { 1000, true } })
    {
        std::mt19937 random ((unsigned) c.tail);
        std::uniform_real_distribution<float> level (-0.5f, 0.5f);
        // One input serves both stages: the longer run plays it whole, the shorter one starts at
        // sample 65536 and plays just the last c.tail samples. The last thing both hear is thus
        // the same.
        std::vector<float> inputLeft ((std::size_t) (cycle + c.tail)), inputRight (inputLeft.size());
        for (std::size_t k = 0; k < inputLeft.size(); ++k)
        {
            inputLeft[k] = level (random);
            inputRight[k] = level (random);
        }
        const auto feed = [&] (CharacterStage& stage, std::size_t from)
        {
            // The final block may be short: a tail of 1734 is fed as 512, 512, 512 and 198
            // samples. As 65536 is a multiple of 512, both stages see the shared tail cut at the
            // same places.
            for (auto at = from; at < inputLeft.size(); at += 512)
            {
                const auto n = std::min<std::size_t> (512, inputLeft.size() - at);
                Segment segment ((int) n);
                // Only the mix is filled and the sources stay silent. That is enough here because
                // a neutral stage leaves left and right as they came.
                std::copy_n (inputLeft.begin() + (std::ptrdiff_t) at, n, segment.left.begin());
                std::copy_n (inputRight.begin() + (std::ptrdiff_t) at, n, segment.right.begin());
                const auto left = segment.left, right = segment.right;
                segment.run (stage, c.mono);
                ASSERT_EQ (segment.left, left) << "neutral at " << at;
                ASSERT_EQ (segment.right, right) << "neutral at " << at;
            }
        };
        CharacterStage longer, shorter;
        longer.prepare (exactRate, 512, neutral());
        shorter.prepare (exactRate, 512, neutral());
        feed (longer, 0);
        feed (shorter, (std::size_t) cycle);

        // Modulation ends the neutral stretch and brings in the chorus, whose delay line must now
        // hold the recent input although the audio passed through unaltered until this point. A
        // wrong or missing stretch of history would show as a difference between the two stages.
        longer.setModulation (1.0);
        shorter.setModulation (1.0);
        std::mt19937 after (3);
        Segment a (512), b (512);
        for (int block = 0; block < 6; ++block)
        {
            a.fillNoise (after);
            // The copy is made before either run, because run overwrites the mix in place.
            b = a;
            a.run (longer, c.mono);
            b.run (shorter, c.mono);
            for (std::size_t k = 0; k < 512; ++k)
            {
                ASSERT_NEAR (a.left[k], b.left[k], 1e-5) << c.tail << ", block " << block << " at " << k;
                ASSERT_NEAR (a.right[k], b.right[k], 1e-5) << c.tail << ", block " << block << " at " << k;
            }
        }
    }
}

TEST (CharacterStage, UnpreparedItPassesAudioUntouched)
{
    // These macros would change the sound clearly on a prepared stage, so unchanged output shows
    // that the missing prepare is what holds the processing back.
    CharacterSettings loud;
    loud.warmth = loud.wood = loud.motion = loud.space = 1.0;
    CharacterStage stage;
    stage.setSettings (loud);
    std::mt19937 random (3);
    Segment segment (128);
    segment.fillNoise (random);
    const auto left = segment.left;
    segment.run (stage);
    EXPECT_EQ (segment.left, left);
}

TEST (CharacterStage, BlendWeighsTheTwoSources)
{
    struct Case
    {
        double blend, gain1, gain2;
    };
    // The expected gains fit a law in which the favoured source stays at 1 and the other fades on
    // a quarter sine. At blend 0.25 source 2 gets sin(pi / 4), about 0.707, and at 0.75 source 1
    // gets cos(pi / 4). At the ends the fading source reaches 0.
    for (const auto& c : { Case { 0.0, 1.0, 0.0 }, Case { 1.0, 0.0, 1.0 },
                           Case { 0.25, 1.0, std::sin (pi / 4.0) }, Case { 0.75, std::cos (pi / 4.0), 1.0 } })
    {
        CharacterSettings settings;
        settings.blend = c.blend;
        CharacterStage stage;
        // The blend goes in through prepare so that its gains apply from sample 0; set afterwards,
        // it would still be gliding during the samples compared.
        stage.prepare (rate, 256, settings);
        Segment segment (256);
        segment.fillSines();
        const auto s1 = segment.s1l, s2 = segment.s2l;
        segment.run (stage);
        // Before the reverb's pre-delay has passed, the blend is all that is heard.
        for (std::size_t k = 0; k < 256; ++k)
        {
            const double expected = c.gain1 * s1[k] + c.gain2 * s2[k];
            ASSERT_NEAR (segment.left[k], expected, 1e-5) << c.blend << " at " << k;
            ASSERT_NEAR (segment.right[k], expected, 1e-5) << c.blend << " at " << k;
        }
    }
}

TEST (CharacterStage, ModesOffsetTheMacros)
{
    struct Case
    {
        const char* what;
        CharacterSettings settings;
        CharacterStage::Values expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The initialisers are positional: warmth, wood, motion, space, attack in ms, tone, release in
    // ms, blend, then the mode, which the expected values lack. The ceilings hold after the mode's
    // offset: Acoustic takes an attack of 1995 to 2003, which is cut to 2000, and a wood of 0.95
    // to 1.15, cut to 1. Values that are not finite fall back to the neutral ones, not to a
    // range's edge, so tone and blend become 0.5 and release 50.
    const Case cases[] = {
        { "acoustic adds wood and attack",
          { 0, 0, 0, 0, 0, 0.5, 50, 0.5, 0 },
          { 0, 0.2, 0, 0, 8, 0.5, 50, 0.5 } },
        { "acoustic holds the ceilings",
          { 0, 0.95, 0, 0, 1995, 0.5, 50, 0.5, 0 },
          { 0, 1, 0, 0, 2000, 0.5, 50, 0.5 } },
        { "hybrid adds motion, space and blend",
          { 0, 0, 0.5, 0.9, 0, 0.5, 50, 0.95, 2 },
          { 0, 0, 0.62, 1, 0, 0.5, 50, 1 } },
        { "electric adds nothing",
          { 0.1, 0.2, 0.3, 0.4, 5, 0.6, 70, 0.8, 1 },
          { 0.1, 0.2, 0.3, 0.4, 5, 0.6, 70, 0.8 } },
        { "an unknown mode adds nothing",
          { 0, 0, 0, 0, 0, 0.5, 50, 0.5, 7 },
          { 0, 0, 0, 0, 0, 0.5, 50, 0.5 } },
        { "clamped", { -1, 2, 3, -4, 9000, 1.5, -3, -1, 1 }, { 0, 1, 1, 0, 2000, 1, 0, 0 } },
        { "not finite", { nan, nan, nan, nan, nan, nan, nan, nan, 1 }, { 0, 0, 0, 0, 0, 0.5, 50, 0.5 } },
    };
    for (const auto& c : cases)
    {
        const auto values = CharacterStage::sanitise (c.settings);
        // A NaN that slipped through would fail as well, since no comparison with NaN holds.
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR (values[i], c.expected[i], 1e-12) << c.what << ", macro " << i;
    }
}

TEST (CharacterStage, AcousticAloneAddsWoodResonanceAndEightMillisecondsOfAttack)
{
    CharacterSettings acoustic;
    acoustic.mode = 0;
    CharacterStage stage;
    stage.prepare (rate, 256, acoustic);
    // The attack macro is 0, so the 8 ms are the mode's own offset. Release stays at its default
    // of 50 ms, reported as -1 to mean that no time of its own applies.
    EXPECT_DOUBLE_EQ (stage.attackSeconds(), 0.008);
    EXPECT_DOUBLE_EQ (stage.releaseSeconds(), -1.0);
    Segment segment (256);
    segment.fillSines();
    const auto dry = segment.left;
    segment.run (stage);
    double difference = 0.0;
    for (std::size_t k = 0; k < dry.size(); ++k)
        difference = std::max (difference, (double) std::abs (segment.left[k] - dry[k]));
    EXPECT_GT (difference, 1e-3) << "the resonances are heard";
}

/** The steady level, in dB, of a sine at hz through a filter of these coefficients. */
double measuredGainDb (const dsp::BiquadCoefficients& coefficients, double hz)
{
    dsp::BiquadState filter;
    filter.coefficients = coefficients;
    // The first second lets the filter's transient die away and is not counted. The second one
    // spans whole cycles for any whole number of hertz, so the two sums do not depend on where in
    // a cycle the measuring starts.
    const int settle = (int) rate, measure = (int) rate;
    double in = 0.0, out = 0.0;
    for (int k = 0; k < settle + measure; ++k)
    {
        const double x = std::sin (2.0 * pi * hz * k / rate);
        const double y = filter.process (x);
        if (k >= settle)
        {
            in += x * x;
            out += y * y;
        }
    }
    // The sums are of squares, so the factor is 10; it gives the same decibels as 20 times the
    // logarithm of the amplitude ratio.
    return 10.0 * std::log10 (out / in);
}

TEST (CharacterStage, WoodWarmthAndToneFiltersHaveTheCookbookResponses)
{
    // The expected levels are the cookbook's, evaluated on the unit circle in Python from the
    // published formulas (band-pass of 0 dB peak at Q 2; shelves at Q 0.70710678) at 48 kHz.
    CharacterSettings full;
    // Warmth and tone at full give the shelves their largest gains: about +3 dB low and -3 dB high
    // for warmth, -6 dB low and +6 dB high for tone. The wood filters are read directly, so the
    // wood macro can stay at its default.
    full.warmth = 1.0;
    full.tone = 1.0;
    CharacterStage stage;
    stage.prepare (rate, 256, full);

    struct Case
    {
        const char* what;
        const dsp::BiquadCoefficients& coefficients;
        std::vector<std::pair<double, double>> hzAndDb;
    };
    // Each shelf is sampled at its corner, where it has half its gain in dB (1.5 of 3 at 180 Hz, 3
    // of 6 at 1000 Hz), and towards both sides. The target coefficients are used, so no block has
    // to be processed first.
    const Case cases[] = {
        { "wood 180 Hz",
          stage.woodCoefficients (0),
          { { 90, -10.0005 }, { 180, 0.0 }, { 500, -13.8742 }, { 2200, -27.7732 } } },
        { "wood 500 Hz", stage.woodCoefficients (1), { { 180, -13.8742 }, { 500, 0.0 }, { 1100, -11.218 } } },
        { "wood 1100 Hz",
          stage.woodCoefficients (2),
          { { 500, -11.218 }, { 1100, 0.0 }, { 2200, -10.0678 } } },
        { "warmth low shelf", stage.shelfTarget (0), { { 50, 2.9819 }, { 180, 1.5 }, { 1000, 0.0032 } } },
        { "warmth high shelf",
          stage.shelfTarget (1),
          { { 1000, -0.0109 }, { 4000, -1.5 }, { 12000, -2.9843 } } },
        { "tone low shelf", stage.shelfTarget (2), { { 50, -6.0 }, { 1000, -3.0 }, { 4000, -0.0231 } } },
        { "tone high shelf", stage.shelfTarget (3), { { 180, 0.0068 }, { 1000, 3.0 }, { 12000, 5.9999 } } },
    };
    for (const auto& c : cases)
        for (const auto& [hz, db] : c.hzAndDb)
            EXPECT_NEAR (measuredGainDb (c.coefficients, hz), db, 0.02) << c.what << " at " << hz << " Hz";
}

TEST (CharacterStage, ToneMovesGraduallyNotInOneStep)
{
    CharacterStage stage;
    // Preparing with neutral settings and changing the tone afterwards is what makes it glide.
    // Given to prepare, 0.7 would be reached at once.
    stage.prepare (rate, 64, neutral());
    CharacterSettings brighter;
    brighter.tone = 0.7;
    stage.setSettings (brighter);
    Segment segment (64);
    std::vector<double> tones;
    std::vector<double> highShelfB0;
    for (int block = 0; block < 200; ++block)
    {
        segment.fillSines (block * 64);
        segment.run (stage);
        tones.push_back (stage.smoothedValues()[CharacterStage::tone]);
        highShelfB0.push_back (stage.shelfCurrent (3)[0]);
    }
    const double target = stage.shelfTarget (3)[0];
    EXPECT_GT (tones.front(), 0.5);
    EXPECT_LT (tones.front(), 0.55) << "one block moves only a little";
    // With tone at 0.5 the shelf is flat and its first coefficient is 1. After one block of 64
    // samples, about 1.3 ms, it may have covered less than a fifth of the way to its target.
    EXPECT_LT (std::abs (highShelfB0.front() - 1.0), std::abs (target - 1.0) * 0.2);
    for (std::size_t i = 1; i < tones.size(); ++i)
        ASSERT_GE (tones[i], tones[i - 1]) << "it moves one way";
    // The 200 blocks last about 0.27 s. The glide must end exactly on the target, not merely come
    // close, or the stage could not count as settled.
    EXPECT_DOUBLE_EQ (tones.back(), 0.7) << "and lands";
    EXPECT_DOUBLE_EQ (highShelfB0.back(), target);
}

TEST (CharacterStage, TheReverbStopsAfterItsTailOrAfterSilence)
{
    CharacterSettings roomy;
    roomy.space = 0.6;
    CharacterStage stage;
    stage.prepare (rate, 512, roomy);
    std::mt19937 random (11);
    Segment segment (512);
    for (int block = 0; block < 10; ++block)
    {
        segment.fillNoise (random);
        segment.run (stage);
    }
    // The full tail is 7.712 s, or 370176 samples at 48 kHz. After ten blocks of noise the count
    // is only one block below that, so each sounding block starts it anew; a single countdown
    // would already have lost 5120 samples.
    EXPECT_EQ (stage.reverbTailSamples(), std::llround (7.712 * rate) - 512);

    // The send falls silent: the reverb runs on until its output has been silent for 2048 samples
    // or its tail ran out, and not a block longer.
    CharacterSettings dry;
    stage.setSettings (dry);
    segment.silence();
    int blocks = 0;
    // 370176 samples make 723 blocks of 512. The limit lies beyond that, so the loop ends even if
    // the count does not reach zero, and the checks after it then report the failure.
    const int limit = (int) std::ceil (7.712 * rate / 512.0) + 1;
    while (stage.reverbTailSamples() > 0 && blocks < limit)
    {
        // The previous run left the reverb's output in left and right, which must not go back in
        // as the next block's mix.
        segment.silence();
        segment.run (stage);
        ++blocks;
    }
    EXPECT_EQ (stage.reverbTailSamples(), 0);
    EXPECT_LE (blocks, limit - 1);
    segment.silence();
    segment.run (stage);
    for (const float sample : segment.left)
        ASSERT_EQ (sample, 0.0f) << "the reverb no longer runs";
}

TEST (CharacterStage, TheDreamSideFeedsTheReverbWithSpaceAtZero)
{
    CharacterSettings dream;
    // Space stays at its default of zero, so a running reverb tail can only come from the blend
    // lying past the middle.
    dream.blend = 0.8;
    CharacterStage stage;
    stage.prepare (rate, 512, dream);
    std::mt19937 random (5);
    Segment segment (512);
    segment.fillNoise (random);
    segment.run (stage);
    EXPECT_GT (stage.reverbTailSamples(), 0);
}

TEST (CharacterStage, FullModulationAtMotionZeroGivesTheTremoloAndChorusDepths)
{
    CharacterStage stage;
    stage.prepare (rate, 512, neutral());
    stage.setModulation (1.0);
    Segment segment (512);
    // 40 blocks of 512 are about 0.43 s, long enough for the smoothed modulation to land exactly
    // on 1. Motion is 0, so the depths checked below come from the modulation alone.
    for (int block = 0; block < 40; ++block)
    {
        segment.fillSines (block * 512);
        segment.run (stage);
    }
    EXPECT_DOUBLE_EQ (stage.smoothedModulation(), 1.0);
    EXPECT_DOUBLE_EQ (stage.tremoloDepth(), 0.2);
    EXPECT_DOUBLE_EQ (stage.chorusSettings().depth, 2.0);
    EXPECT_DOUBLE_EQ (stage.chorusSettings().mix, 0.12);
    EXPECT_EQ (stage.chorusSettings().voices, 2);
    EXPECT_DOUBLE_EQ (stage.chorusSettings().rate, 0.5);

    // The target itself is checked, without running a block: a NaN must be replaced on entry,
    // because once in a smoothed value it would stay there.
    stage.setModulation (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (stage.modulationTarget(), 0.0);
}

TEST (CharacterStage, ProcessesOnlyTheFirstMaximumBlockOfALongerSegment)
{
    CharacterSettings warm;
    warm.warmth = 1.0;
    CharacterStage stage;
    stage.prepare (rate, 64, warm);
    Segment segment (128);
    segment.fillSines();
    const auto dry = segment.left;
    segment.run (stage);
    // The segment is twice the prepared maximum of 64. The first half must be coloured by the
    // warmth, while the second half keeps the exact samples it came with.
    EXPECT_NE (std::vector<float> (segment.left.begin(), segment.left.begin() + 64),
               std::vector<float> (dry.begin(), dry.begin() + 64));
    EXPECT_EQ (std::vector<float> (segment.left.begin() + 64, segment.left.end()),
               std::vector<float> (dry.begin() + 64, dry.end()));
}

TEST (CharacterStage, AMonoOutputGetsTheAverageOfBothSides)
{
    CharacterSettings settings;
    settings.blend = 0.0;
    CharacterStage stage;
    stage.prepare (rate, 128, settings);
    Segment segment (128);
    segment.fillSines();
    // The right side becomes the left inverted at half level, so the average is 0.25 times the
    // left. Taking the left alone would give 1 times and adding both 0.5 times, and either would
    // fail. The mix is not rebuilt, as blend 0 makes the output from source 1.
    for (std::size_t k = 0; k < 128; ++k)
        segment.s1r[k] = -segment.s1l[k] * 0.5f;
    const auto s1l = segment.s1l, s1r = segment.s1r;
    segment.run (stage, true);
    for (std::size_t k = 0; k < 128; ++k)
        ASSERT_NEAR (segment.left[k], (s1l[k] + s1r[k]) * 0.5f, 1e-5) << k;
}

TEST (CharacterStage, EnvelopeTimesReportTheirDefaultsAsThePacksOwn)
{
    struct Case
    {
        double attackMs, releaseMs, attackSeconds, releaseSeconds;
    };
    // A time at its default, 0 ms for attack or 50 ms for release, is reported as -1, and any
    // other value as seconds. The cases just beside the defaults show that a small step away
    // counts: 0.1 ms gives 0.0001 s and 51 ms gives 0.051 s.
    for (const auto& c : { Case { 0.0, 50.0, -1.0, -1.0 }, Case { 0.1, 50.0, 0.0001, -1.0 },
                           Case { 0.0, 51.0, -1.0, 0.051 }, Case { 380.0, 1400.0, 0.38, 1.4 } })
    {
        CharacterSettings settings;
        settings.attackMs = c.attackMs;
        settings.releaseMs = c.releaseMs;
        CharacterStage stage;
        stage.prepare (rate, 64, neutral());
        stage.setSettings (settings);
        // No audio is run here, so the times have to jump to their new targets; otherwise they
        // would still be those of the neutral settings.
        stage.snapEnvelopeTimes();
        EXPECT_DOUBLE_EQ (stage.attackSeconds(), c.attackSeconds) << c.attackMs;
        EXPECT_DOUBLE_EQ (stage.releaseSeconds(), c.releaseSeconds) << c.releaseMs;
    }
}
TEST (CharacterStage, SettledMacrosSoundAsTheyDoWhileAnEnvelopeTimeGlides)
{
    // The envelope times change nothing the stage itself plays, but keep it from settling: the same
    // macros then take the sample-by-sample path on one stage and the settled one on the other.
    struct Case
    {
        const char* name;
        CharacterSettings settings;
        bool mono;
    };
    const Case cases[] = {
        { "warmth", { 0.4, 0, 0, 0, 0, 0.5, 50, 0.5, 1 }, false },
        { "wood", { 0, 0.3, 0, 0, 0, 0.5, 50, 0.5, 1 }, false },
        { "tone", { 0, 0, 0, 0, 0, 0.7, 50, 0.5, 1 }, false },
        { "blend", { 0, 0, 0, 0, 0, 0.5, 50, 0.25, 1 }, false },
        { "motion", { 0, 0, 0.35, 0, 0, 0.5, 50, 0.5, 1 }, false },
        { "every macro, Hybrid", { 0.4, 0.3, 0.35, 0.45, 0, 0.65, 50, 0.7, 2 }, false },
        { "every macro, mono", { 0.4, 0.3, 0.35, 0.45, 0, 0.65, 50, 0.7, 2 }, true },
    };
    for (const auto& c : cases)
    {
        CharacterStage settled, gliding;
        settled.prepare (rate, 256, c.settings);
        gliding.prepare (rate, 256, c.settings);
        // Only the envelope times differ from the settled stage's settings, so any difference
        // heard must come from the path taken.
        auto later = c.settings;
        later.attackMs = 400.0;
        later.releaseMs = 900.0;
        gliding.setSettings (later);
        settled.setSettings (c.settings);
        std::mt19937 random (5);
        Segment a (256), b (256);
        for (int block = 0; block < 8; ++block)
        {
            a.fillNoise (random);
            b = a;
            a.run (settled, c.mono);
            b.run (gliding, c.mono);
            // This guards the comparison itself: if the attack had already arrived, both stages
            // would be on the settled path and their agreement would prove nothing. The eight
            // blocks last about 43 ms.
            ASSERT_NE (gliding.smoothedValues()[CharacterStage::attack], 400.0) << "still gliding";
            for (std::size_t k = 0; k < 256; ++k)
            {
                ASSERT_NEAR (a.left[k], b.left[k], 1e-5) << c.name << ", block " << block << " at " << k;
                if (!c.mono)
                {
                    ASSERT_NEAR (a.right[k], b.right[k], 1e-5)
                        << c.name << ", block " << block << " at " << k;
                }
            }
        }
    }
}

TEST (CharacterStage, EveryMacroAtEveryRateGivesFiniteOutputAndPreparesAgain)
{
    // The macros sit at high values, and Hybrid adds to some already at 1, so the clamping is
    // exercised as well. One stage serves all twelve pairs of rate and block size, so each prepare
    // must replace what the last one left.
    CharacterSettings loud { 1.0, 1.0, 1.0, 1.0, 2000.0, 1.0, 5000.0, 1.0, 2 };
    CharacterStage stage;
    for (const double sampleRate : { 22050.0, 44100.0, 96000.0, 192000.0 })
        for (const int block : { 1, 37, 512 })
        {
            stage.prepare (sampleRate, block, loud);
            stage.setModulation (1.0);
            std::mt19937 random (1);
            Segment segment (block);
            // The count rounds up to cover at least 4096 samples: 4097 blocks of 1, 111 blocks of
            // 37 or 9 blocks of 512.
            for (int b = 0; b < 4096 / block + 1; ++b)
            {
                segment.fillNoise (random);
                segment.run (stage);
                for (std::size_t k = 0; k < segment.left.size(); ++k)
                    ASSERT_TRUE (std::isfinite (segment.left[k]) && std::isfinite (segment.right[k]))
                        << sampleRate << " Hz, block " << block;
            }
        }
}
} // namespace
} // namespace corvane::keys
