/*
 * Checks the envelope by counting samples and comparing levels at known positions, mostly at 48000
 * Hz, where 0.01 s is 480 samples. The first group covers the stages, their skipping and extreme
 * times; the EnvelopeRetime group changes settings while a note sounds. The last test runs two
 * equal envelopes side by side, one through next() and one through levels(), and demands identical
 * floats.
 */
#include "sampler/voices/Envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace corvane::sampler
{
namespace
{
// setSampleRate resets the envelope, so it comes first; the result is idle until noteOn.
Envelope makeEnvelope (double delay, double attack, double hold, double decay, double sustain, double release,
                       double rate = 48000.0)
{
    Envelope envelope;
    envelope.setSampleRate (rate);
    envelope.setParameters (delay, attack, hold, decay, sustain, release);
    return envelope;
}

/** How many samples until next() first returns 1. */
int samplesToTop (Envelope& envelope, int limit = 100000)
{
    // The sample that reaches 1 is included in the count. -1 means the limit ran out, which no
    // expected count can match.
    for (int n = 1; n <= limit; ++n)
        if (envelope.next() >= 1.0f)
            return n;
    return -1;
}

TEST (Envelope, AttackRisesLinearlyFromTheCurrentLevel)
{
    auto envelope = makeEnvelope (0, 0.01, 0, 0, 1, 0.1);
    envelope.noteOn();
    EXPECT_NEAR (envelope.next(), 1.0f / 480.0f, 1e-7f);
    EXPECT_NEAR (envelope.next(), 2.0f / 480.0f, 1e-7f);
    // Two samples were already taken above, so they are added back to make the full 480.
    EXPECT_EQ (samplesToTop (envelope) + 2, 480);

    // Retriggered from half way, it rises from there at the same slope.
    auto halfway = makeEnvelope (0, 0.02, 0, 0, 1, 0.1);
    halfway.noteOn();
    // 480 samples of a 960-sample attack bring the level to 0.5.
    for (int n = 0; n < 480; ++n)
        halfway.next();
    ASSERT_NEAR (halfway.level(), 0.5, 1e-9);
    halfway.setParameters (0, 0.01, 0, 0, 1, 0.1);
    // noteOn recounts the attack from the level it finds: half of the new 480 samples is 240.
    halfway.noteOn();
    EXPECT_EQ (samplesToTop (halfway), 240);
}

TEST (Envelope, ChangingTheAttackDuringTheAttackKeepsTheRemainingCount)
{
    auto envelope = makeEnvelope (0, 0.01, 0, 0, 1, 0.1);
    envelope.noteOn();
    for (int n = 0; n < 240; ++n)
        envelope.next();
    // 240 of 480 samples remain. The new time halves the slope to 1/960 but leaves that count
    // alone.
    envelope.setParameters (0, 0.02, 0, 0, 1, 0.1);
    const float before = envelope.next();
    EXPECT_NEAR (envelope.next() - before, 1.0f / 960.0f, 1e-6f);
    // 240 samples before the change and two after it make 242. The total is still 480, because the
    // last counted sample goes to 1 whatever the slope has reached.
    EXPECT_EQ (samplesToTop (envelope) + 242, 480);
}

TEST (Envelope, StagesOfZeroLengthAreSkippedAtOnce)
{
    auto envelope = makeEnvelope (0, 0, 0, 0, 1, 0);
    EXPECT_TRUE (envelope.finished());
    envelope.noteOn();
    // noteOn has already passed through all the empty stages, so the very first sample is at the
    // sustain level.
    EXPECT_EQ (envelope.next(), 1.0f);
    EXPECT_EQ (envelope.currentStage(), Envelope::sustainStage);
    envelope.noteOff();
    // With a zero release, noteOff itself makes the envelope idle, and no sample of the old level
    // follows.
    EXPECT_EQ (envelope.next(), 0.0f);
    EXPECT_TRUE (envelope.finished());
}

TEST (Envelope, DelayThenHoldThenDecayToSustain)
{
    auto envelope = makeEnvelope (0.001, 0, 0.001, 0.01, 0.25, 0.1);
    envelope.noteOn();
    std::vector<float> levels;
    for (int n = 0; n < 48 + 48 + 480 + 10; ++n)
        levels.push_back (envelope.next());
    // The delay is 48 samples, and the 48th, levels[47], already returns 1 because the empty
    // attack is skipped within it. Index 46 is therefore the last silent one. The hold then covers
    // 48 to 95 and the decay 96 to 575.
    EXPECT_EQ (levels[46], 0.0f);
    EXPECT_EQ (levels[48], 1.0f);
    EXPECT_EQ (levels[95], 1.0f);
    // 99.9 % of the way after the decay time, then exactly the sustain level.
    EXPECT_NEAR (levels[48 + 48 + 478], 0.25 + 0.75 * 0.001, 1e-4);
    EXPECT_EQ (levels.back(), 0.25f);
    EXPECT_EQ (envelope.currentStage(), Envelope::sustainStage);
}

TEST (Envelope, SustainZeroEndsIdleAfterTheDecay)
{
    auto envelope = makeEnvelope (0, 0, 0, 0.1, 0.0, 0.5);
    envelope.noteOn();
    for (int n = 0; n < 4800; ++n)
        envelope.next();
    // The decay is 4800 samples. Its last one lands on a sustain of 0, which is not above the
    // silent level, so the envelope ends without a noteOff.
    EXPECT_TRUE (envelope.finished());
    EXPECT_EQ (envelope.next(), 0.0f);
}

TEST (Envelope, ReleaseFalls60DecibelsOverItsTime)
{
    auto envelope = makeEnvelope (0, 0, 0, 0, 1, 1.0);
    envelope.noteOn();
    envelope.next();
    envelope.noteOff();
    float level = 1.0f;
    // One sample short of the 48000 of the release: the level is about 0.001 and the envelope
    // still runs. The next sample ends it by count, well above the silent level.
    for (int n = 0; n < 47999; ++n)
        level = envelope.next();
    EXPECT_NEAR (level, 0.001f, 1e-5f);
    EXPECT_FALSE (envelope.finished());
    envelope.next();
    EXPECT_TRUE (envelope.finished());

    // From a quiet sustain the level passes 1e-5 long before the release time is up.
    auto quiet = makeEnvelope (0, 0, 0, 0, 0.001, 1.0);
    quiet.noteOn();
    quiet.next();
    quiet.noteOff();
    int samples = 0;
    while (!quiet.finished() && samples < 48000)
    {
        quiet.next();
        ++samples;
    }
    // From 0.001 down to 1e-5 is 40 dB, and at 60 dB per 48000 samples that takes 32000.
    EXPECT_NEAR (samples, 32000, 10); // 40 of the 60 dB
}

TEST (Envelope, TimesTooLongToCountStayTheSlowest)
{
    // Such times once gave a meaningless sample count and so an instant stage.
    struct Case
    {
        const char* name;
        double attack, decay, release;
        bool releaseNote;
        float expected; // after a few samples
    };
    const Case cases[] = {
        { "an attack that never gets anywhere", 1e30, 0, 0.05, false, 0.0f },
        { "a decay that never leaves the top", 0, 1e30, 0.05, false, 1.0f },
        { "a release that never falls from the sustain", 0, 0, 1e30, true, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // 1e30 s is capped at 2^62 samples, so the attack step is about 2e-19 and the decay and
        // release factors are 1 to within rounding. A hundred samples cannot move the level
        // visibly.
        auto envelope = makeEnvelope (0, c.attack, 0, c.decay, 0.5, c.release);
        envelope.noteOn();
        envelope.next();
        if (c.releaseNote)
            envelope.noteOff();
        for (int n = 0; n < 100; ++n)
            envelope.next();
        EXPECT_NEAR (envelope.next(), c.expected, 1e-6f);
        EXPECT_FALSE (envelope.finished());
    }
}

TEST (Envelope, RateZeroMeans44100)
{
    // All three fail the test for a rate above 0, NaN included. The attack of 0.01 s then takes
    // 441 samples instead of 480.
    for (double rate : { 0.0, -5.0, std::nan ("") })
    {
        auto envelope = makeEnvelope (0, 0.01, 0, 0, 1, 0.1, rate);
        EXPECT_EQ (envelope.sampleRate(), 44100.0);
        envelope.noteOn();
        EXPECT_EQ (samplesToTop (envelope), 441);
    }
}
} // namespace
} // namespace corvane::sampler

namespace corvane::sampler
{
namespace
{
// Delay, hold and decay stay 0 and sustain stays 1, so a test varies just the two times it is
// about.
Envelope::Settings settingsOf (double attack, double release)
{
    Envelope::Settings settings;
    settings.attack = attack;
    settings.release = release;
    return settings;
}

TEST (EnvelopeRetime, AnAttackGoesOnFromItsLevelAtTheNewRate)
{
    auto envelope = makeEnvelope (0, 0.1, 0, 0, 1, 0.1);
    envelope.noteOn();
    for (int n = 0; n < 2400; ++n)
        envelope.next();
    ASSERT_NEAR (envelope.level(), 0.5, 1e-9);
    // About 0.01732 s, or 831 samples, chosen odd so that half of it is not whole: 415.5 must
    // round up to 416.
    const double attack = 0.001 * std::sqrt (300.0);
    envelope.retime (settingsOf (attack, 0.1));
    const auto samples = (int) std::llround (attack * 48000.0);
    EXPECT_EQ (samplesToTop (envelope), (int) std::ceil (0.5 * samples));

    auto instant = makeEnvelope (0, 0.1, 0, 0, 1, 0.1);
    instant.noteOn();
    instant.next();
    // One sample into the attack, its time becomes 0. No samples are left to count, so the next
    // one goes to 1.
    instant.retime (settingsOf (0.0, 0.1));
    EXPECT_EQ (samplesToTop (instant), 1) << "no attack left: full at the next sample";
}

TEST (EnvelopeRetime, AReleaseKeepsTheFractionThatWasLeft)
{
    struct Case
    {
        double newRelease;
        int samplesLeft; ///< after a quarter of a 1 s release
    };
    // 12000 of 48000 samples are used up before the change, which leaves three quarters. Of 24000
    // that is 18000, of 96000 it is 72000, and an unchanged time keeps 36000.
    for (const auto& [release, left] : { Case { 0.5, 18000 }, Case { 2.0, 72000 }, Case { 1.0, 36000 } })
    {
        auto envelope = makeEnvelope (0, 0, 0, 0, 1, 1.0);
        envelope.noteOn();
        envelope.next();
        envelope.noteOff();
        for (int n = 0; n < 12000; ++n)
            envelope.next();
        envelope.retime (settingsOf (0.0, release));
        int samples = 0;
        // The cap is above the longest expected count and stops the loop if the envelope does not
        // end.
        while (!envelope.finished() && samples < 200000)
        {
            envelope.next();
            ++samples;
        }
        EXPECT_EQ (samples, left) << release;
    }
}

TEST (EnvelopeRetime, OtherStagesKeepTheirCountersAndTakeTheNewLevels)
{
    auto envelope = makeEnvelope (0, 0, 0, 0, 0.8, 0.1);
    envelope.noteOn();
    envelope.next();
    ASSERT_EQ (envelope.currentStage(), Envelope::sustainStage);
    auto settings = settingsOf (0.0, 0.1);
    settings.sustain = 3.0;
    envelope.retime (settings);
    // The sustain stage reads its level anew for each sample, so the clamped value shows at once,
    // without a change of stage.
    EXPECT_EQ (envelope.next(), 1.0f) << "sustain clamped to 1";
    EXPECT_EQ (envelope.currentStage(), Envelope::sustainStage);
}
TEST (Envelope, LevelsInBlocksAreTheLevelsOfNext)
{
    // Builds an action that releases the note at one exact sample. With -1 it never fires, since
    // positions are counted from 0 upwards.
    const auto releaseAt = [] (int when)
    {
        return [when] (Envelope& e, int n)
        {
            if (n == when)
                e.noteOff();
        };
    };
    struct Case
    {
        const char* name;
        Envelope::Settings settings;
        std::vector<int> edges; ///< samples after noteOn where `at` acts; blocks end there
        std::function<void (Envelope&, int)> at;
    };
    const Case cases[] = {
        { "every stage, released in the sustain",
          { 0.002, 0.01, 0.003, 0.02, 0.4, 0.01 },
          { 3000 },
          releaseAt (3000) },
        { "released in the attack", { 0.0, 0.05, 0.0, 0.1, 0.5, 0.004 }, { 700 }, releaseAt (700) },
        { "released in the decay, long release",
          { 0.0, 0.001, 0.0, 0.2, 0.3, 0.5 },
          { 2000 },
          releaseAt (2000) },
        { "sustain zero ends after the decay", { 0.0, 0.003, 0.0, 0.01, 0.0, 0.1 }, {}, releaseAt (-1) },
        // From 0.005 the 60 dB of the release end below the silent level: it stops there.
        { "a quiet sustain falling silent before its release ends",
          { 0.0, 0.001, 0.0, 0.01, 0.005, 0.05 },
          { 1500 },
          releaseAt (1500) },
        { "instant stages", { 0.0, 0.0, 0.0, 0.0, 0.8, 0.0 }, { 900 }, releaseAt (900) },
        { "retimed in the attack and the release",
          { 0.0, 0.02, 0.0, 0.02, 0.6, 0.05 },
          { 300, 1500, 1700 },
          [] (Envelope& e, int n)
          {
              // At sample 300 of 960 the level is 0.3125, so the new 240-sample attack has 165
              // left. The release begins at 1500 in the sustain and is stretched at 1700, where
              // 2200 of 2400 samples become 8800 of 9600.
              if (n == 300)
                  e.retime ({ 0.0, 0.005, 0.0, 0.02, 0.6, 0.05 });
              if (n == 1500)
                  e.noteOff();
              if (n == 1700)
                  e.retime ({ 0.0, 0.005, 0.0, 0.02, 0.6, 0.2 });
          } },
    };
    for (const auto& c : cases)
        for (const int block : { 1, 7, 64, 512 })
        {
            SCOPED_TRACE (std::string (c.name) + ", blocks of " + std::to_string (block));
            const auto& s = c.settings;
            auto one = makeEnvelope (s.delay, s.attack, s.hold, s.decay, s.sustain, s.release);
            // Copied before noteOn, so both start from the same state and any difference comes
            // from levels().
            auto blocks = one;
            one.noteOn();
            blocks.noteOn();
            std::vector<float> out ((std::size_t) block);
            int n = 0;
            while (n < 60000 && !one.finished())
            {
                // Changes fall on block edges, as the sampler takes them between chunks.
                int length = block;
                // Cuts the block at the nearest edge ahead. With blocks of 512 and an edge at 700,
                // the lengths are 512 and then 188, so n lands exactly on 700 and the action
                // fires.
                for (const int edge : c.edges)
                    if (edge > n)
                        length = std::min (length, edge - n);
                const int written = blocks.levels (out.data(), length);
                int expected = 0;
                while (expected < length)
                {
                    const float level = one.next();
                    // Exact equality, with no tolerance: the block loops have to carry out the
                    // same arithmetic as next(), in the same order.
                    ASSERT_EQ (out[(std::size_t) expected], level) << "sample " << n + expected;
                    ++expected;
                    if (one.finished())
                        break;
                }
                ASSERT_EQ (written, expected) << "stops after the sample that ends it";
                ASSERT_EQ (blocks.finished(), one.finished());
                n += written;
                // Both envelopes get the change at the same position, after the samples before it
                // have been compared.
                c.at (one, n);
                c.at (blocks, n);
            }
            // Without this, a case that ran into the 60000-sample limit would pass with its ending
            // unchecked.
            EXPECT_TRUE (one.finished()) << "every case ends";
        }
}

} // namespace
} // namespace corvane::sampler
