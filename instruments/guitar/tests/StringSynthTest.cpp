/*
 * Plays a string synth sample by sample and checks its pitch, voice use, rejected notes, voice
 * lifetimes and output level. Each test prepares a fresh synth before the first note, and time
 * passes only through rendering, so the number of samples asked for is the clock. Some tests drop
 * the rendered samples because they need only the time to pass. Pitch is measured as the
 * whole-sample lag at which the output best matches itself.
 */
#include "instruments/guitar/StringSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvane::guitar
{
namespace
{
std::vector<float> render (StringSynth& synth, int samples)
{
    std::vector<float> out ((std::size_t) samples);
    for (auto& sample : out)
        sample = synth.renderSample();
    return out;
}

/** The lag between minLag and maxLag where the signal best matches itself. */
int bestLag (const std::vector<float>& signal, int minLag, int maxLag)
{
    // The range should hold a single period, as a signal also matches itself at multiples: 80 to
    // 140 holds 109 but not 218. On a tie the shorter lag stays, because only a higher score
    // replaces it.
    int best = minLag;
    double bestScore = -1.0e300;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        double score = 0.0;
        for (std::size_t i = 0; i + (std::size_t) lag < signal.size(); ++i)
            score += signal[i] * signal[i + (std::size_t) lag];
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

TEST (GuitarStringSynth, PlaysAtThePitchOfItsNoteAndTheFullWheelRaisesATone)
{
    StringSynth synth;
    synth.prepare (48000.0);
    synth.noteOn (69, 1, 100, 0.8, 0.0);
    // int (48000 / 440) = 109 samples, the loop filter adding under a sample.
    const int plain = bestLag (render (synth, 4800), 80, 140);
    EXPECT_GE (plain, 109);
    EXPECT_LE (plain, 110);

    synth.setBendTarget (16383);
    render (synth, 4800); // the bend settles in a few milliseconds
    const int bent = bestLag (render (synth, 4800), 80, 140);
    // Two semitones up: int (109 / 2^(2/12)) = 97.
    EXPECT_GE (bent, 97);
    EXPECT_LE (bent, 98);
}

TEST (GuitarStringSynth, TheThirteenthNoteTakesTheOldestVoiceAndANoteItsOwn)
{
    StringSynth synth;
    synth.prepare (48000.0);
    for (int note = 40; note < 52; ++note)
    {
        synth.noteOn (note, 1, 100, 0.5, 0.0);
        // Ten samples pass between notes, so the twelve start at different times and note 40 is
        // the oldest.
        render (synth, 10);
    }
    EXPECT_EQ (synth.activeVoices(), 12);
    synth.noteOn (45, 1, 100, 0.5, 0.0); // retriggers its own voice
    EXPECT_EQ (synth.activeVoices(), 12);
    EXPECT_TRUE (synth.isPlaying (40));
    // All twelve voices are taken, so this new note ends note 40 and leaves 41 sounding.
    synth.noteOn (60, 1, 100, 0.5, 0.0);
    EXPECT_FALSE (synth.isPlaying (40));
    EXPECT_TRUE (synth.isPlaying (41));
    EXPECT_TRUE (synth.isPlaying (45));
    EXPECT_TRUE (synth.isPlaying (60));
}

TEST (GuitarStringSynth, IgnoresWhatItCannotPlay)
{
    StringSynth synth;
    synth.prepare (48000.0);
    // Each call breaks one argument: a note above 127, a channel below 1 or above 16, then a
    // velocity of 0.
    synth.noteOn (128, 1, 100, 0.5, 0.0);
    synth.noteOn (60, 0, 100, 0.5, 0.0);
    synth.noteOn (60, 17, 100, 0.5, 0.0);
    synth.noteOn (60, 1, 0, 0.5, 0.0);
    EXPECT_EQ (synth.activeVoices(), 0);
}

TEST (GuitarStringSynth, HeldVoicesEndAfterTwelveSecondsAndReleasedOnesFade)
{
    StringSynth synth;
    synth.prepare (48000.0);
    synth.noteOn (40, 1, 127, 1.0, 0.0);
    synth.noteOn (50, 1, 127, 1.0, 0.0);
    render (synth, 100);
    synth.releaseNote (50, 1);
    render (synth, 48000);
    EXPECT_TRUE (synth.isPlaying (40));
    EXPECT_FALSE (synth.isPlaying (50));
    // With the second already rendered, note 40 has been held for just over 13 seconds.
    render (synth, 12 * 48000);
    EXPECT_EQ (synth.activeVoices(), 0);
}

TEST (GuitarStringSynth, TheOutputStaysWithinItsLimit)
{
    StringSynth synth;
    synth.prepare (44100.0);
    for (int note = 30; note < 42; ++note)
        synth.noteOn (note, 1, 127, 1.0, 0.0);
    float peak = 0.0f;
    for (float sample : render (synth, 44100))
        peak = std::max (peak, std::abs (sample));
    // The lower bound keeps a silent synth from passing the limit check.
    EXPECT_GT (peak, 0.1f);
    EXPECT_LE (peak, 1.5f);
}
} // namespace
} // namespace corvane::guitar
