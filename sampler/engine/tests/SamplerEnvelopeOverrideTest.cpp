/*
 * Checks how envelope overrides act on notes that already sound and on notes started later. Attack
 * and release overrides reach a sounding note by rescaling the part of the stage still ahead of
 * it, while decay and sustain wait for the next note. Constant samples make the output follow the
 * envelope alone, so the tests measure time by rendering single frames and counting them until a
 * level or silence is reached.
 */
#include "sampler/engine/tests/SamplerFixtures.h"

#include <cmath>

namespace corvane::sampler
{
namespace
{
using fixtures::Recorder;

/** One constant source whose region rises over 100 ms and releases over 200 ms. */
Sampler slowSampler()
{
    // At 48 kHz the attack is 4800 frames and the release 9600. The sample's 400000 frames outlast
    // both, so a voice that falls silent does so through its envelope and not by running out of
    // sample.
    auto instrument = fixtures::singleSample (fixtures::constantSample (0.5f, 400000));
    instrument.regions[0].attack = 0.1;
    instrument.regions[0].release = 0.2;
    return fixtures::prepared (std::move (instrument));
}

/** Frames rendered until the output reaches at least level, or -1 within the limit. */
int framesUntilAtLeast (Sampler& sampler, Recorder& recorder, float level, int limit)
{
    // Rendering one frame per call makes the count exact; it includes the frame that reached the
    // level.
    for (int n = 1; n <= limit; ++n)
    {
        recorder.render (sampler, 1);
        if (recorder.last() >= level)
            return n;
    }
    return -1;
}

// Counts frames until the voice itself is gone, not until the output reads zero. Gives -1 if a
// voice is still active at the limit.
int framesUntilSilent (Sampler& sampler, Recorder& recorder, int limit)
{
    for (int n = 1; n <= limit; ++n)
    {
        recorder.render (sampler, 1);
        if (sampler.activeVoices() == 0)
            return n;
    }
    return -1;
}

// The output of the same constant under an instant envelope. Measuring it lets the tests state
// levels as shares of full instead of assuming the engine's gain.
float fullLevel()
{
    auto sampler = fixtures::prepared (fixtures::singleSample (fixtures::constantSample (0.5f, 1000)));
    fixtures::play (sampler, { 0 });
    Recorder recorder;
    recorder.render (sampler, 4);
    return recorder.last();
}

// The remaining half of the rise must take half of the new attack. Here attack is about 0.01732 s,
// which rounds to 831 frames; half is 415.5, so the top is reached on frame 416. One frame earlier
// the level is about 0.9994 of full, which the 0.9999 threshold still tells apart.
TEST (SamplerEnvelopeOverride, ASoundingAttackFinishesAtTheNewRate)
{
    const float full = fullLevel();
    auto sampler = slowSampler();
    fixtures::play (sampler, { 0 });
    Recorder recorder;
    recorder.render (sampler, 2400); // half of the pack's 100 ms
    ASSERT_NEAR (recorder.last(), 0.5f * full, 1e-3f * full);
    const double attack = 0.001 * std::sqrt (300.0);
    sampler.setEnvelopeOverride (attack, -1.0);
    const int expected = (int) std::ceil (0.5 * (double) std::llround (attack * 48000.0));
    EXPECT_EQ (framesUntilAtLeast (sampler, recorder, full * 0.9999f, 10000), expected);

    // A later note starts with the override too.
    sampler.allNotesOff();
    // The old voice has to be gone first, or its output would add to the new note's and reach the
    // threshold early.
    framesUntilSilent (sampler, recorder, 100000);
    fixtures::play (sampler, { 0 });
    EXPECT_EQ (framesUntilAtLeast (sampler, recorder, full * 0.9999f, 10000),
               (int) std::llround (attack * 48000.0));
}

TEST (SamplerEnvelopeOverride, AMovedReleaseRescalesWhatRemainsAndNoneRestoresThePack)
{
    struct Case
    {
        double moved, back;
        int left; ///< frames to silence after a quarter of the pack's 200 ms
    };
    // The pack's release is 9600 frames; a quarter in, 7200 remain.
    for (const auto& [moved, back, left] :
         { Case { 0.4, -1.0, 7200 }, Case { 0.4, NAN, 7200 }, Case { 0.1, 0.1, 3600 } })
    {
        // A fresh sampler for each case, so no override carries over from the one before.
        auto sampler = slowSampler();
        // The zero attack puts the note at full level before its release begins.
        sampler.setEnvelopeOverride (0.0, moved);
        fixtures::play (sampler, { 0 });
        Recorder recorder;
        recorder.render (sampler, 16);
        sampler.noteOff (60, 1, 0);
        // Uses up a quarter of the moved release, so three quarters of the envelope remain. For
        // 0.4 s that is 4800 of 19200 frames, and going back to the pack's 9600 leaves 7200; for
        // 0.1 s it is 1200 of 4800, leaving 3600.
        recorder.render (sampler, (int) std::llround (moved * 48000.0 / 4.0));
        sampler.setEnvelopeOverride (0.0, back);
        const int frames = framesUntilSilent (sampler, recorder, 100000);
        EXPECT_NEAR (frames, left, 1) << moved << " then " << back;
    }

    // Back to none, a new note releases over the pack's own time.
    auto sampler = slowSampler();
    sampler.setEnvelopeOverride (-1.0, 0.4);
    sampler.setEnvelopeOverride (-1.0, -1.0);
    fixtures::play (sampler, { 0 });
    Recorder recorder;
    // Longer than the pack's 4800-frame attack, so the release starts from full level.
    recorder.render (sampler, 6000);
    sampler.noteOff (60, 1, 0);
    EXPECT_NEAR (framesUntilSilent (sampler, recorder, 100000), 9600, 1);
}

TEST (SamplerEnvelopeOverride, DecayAndSustainReachOnlyLaterNotes)
{
    const float full = fullLevel();
    struct Case
    {
        double decay, sustain;
        float settled; ///< share of the full level a later note settles at
    };
    // A sustain of 2.0 is held at full level, and a negative decay or a sustain that is not a
    // number leaves the pack's value in place.
    for (const auto& [decay, sustain, settled] :
         { Case { 0.01, 0.25, 0.25f }, Case { 0.01, 2.0, 1.0f }, Case { -1.0, NAN, 0.5f } })
    {
        // The pack decays to half over 50 ms.
        auto instrument = fixtures::singleSample (fixtures::constantSample (0.5f, 400000));
        instrument.regions[0].attack = 0.0;
        instrument.regions[0].decay = 0.05;
        instrument.regions[0].sustain = 0.5;
        auto sampler = fixtures::prepared (std::move (instrument));
        fixtures::play (sampler, { 0 });
        Recorder recorder;
        // Stops 16 frames into the 2400-frame decay, so the override arrives while the sounding
        // note still has most of its decay to go.
        recorder.render (sampler, 16);
        sampler.setDecaySustain (decay, sustain);
        recorder.render (sampler, 24000);
        EXPECT_NEAR (recorder.last(), 0.5f * full, 1e-3f * full) << "a sounding note keeps the pack's";

        sampler.allNotesOff();
        framesUntilSilent (sampler, recorder, 100000);
        fixtures::play (sampler, { 0 });
        recorder.render (sampler, 24000);
        EXPECT_NEAR (recorder.last(), settled * full, 1e-3f * full) << decay << ", " << sustain;
    }
}

// The setters must be harmless on a sampler that was never given an instrument through prepare.
TEST (SamplerEnvelopeOverride, WithoutAPreparedEngineNothingHappens)
{
    Sampler sampler;
    sampler.setEnvelopeOverride (0.1, 0.1);
    sampler.setDecaySustain (0.1, 0.5);
    EXPECT_EQ (sampler.activeVoices(), 0);
}
} // namespace
} // namespace corvane::sampler
