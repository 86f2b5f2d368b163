/*
 * Checks the `response` and `maxDelayMs` calculations, first against the running engine and then
 * against values worked out by hand. The engine comparison drives sines through it with the LFO
 * held still and measures the level that comes out. The other tests need no audio: they look at
 * comb notches and peaks, settings whose response is flat, the limits on frequency, and the
 * longest delay for several variants. All of them work at the one sample rate taken from the
 * shared test signals.
 */
#include "effects/flanger/FlangerResponse.h"
#include "effects/flanger/FlangerEngine.h"
#include "effects/flanger/tests/FlangerTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace corvane::flanger
{
namespace
{
using test::sampleRate;
constexpr double twoPi = 6.283185307179586;

/** The engine's gain in dB at a frequency, measured on the left output with a still LFO: a sine
    on both inputs, settled for 0.3 s, then projected over 9600 samples (a whole number of cycles
    at every multiple of 5 Hz). */
double measuredDb (Settings settings, double frequency)
{
    // Zero depth takes the LFO out of the delay, which makes the engine a fixed filter whose gain
    // can be measured with a sine.
    settings.depth = 0.0;
    Engine engine;
    engine.setParameters (settings);
    engine.prepare (sampleRate);
    constexpr int settle = 14400, window = 9600;
    std::vector<float> left (settle + window), right;
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = (float) (0.2 * std::sin (twoPi * frequency * (double) i / sampleRate));
    right = left;
    engine.process (left.data(), right.data(), (int) left.size(), false);
    // Projecting on both sine and cosine gives the amplitude whatever phase the delay has added.
    // Each sum comes to half the window times its component, hence the factor 2 / window.
    double a = 0.0, b = 0.0;
    for (int i = settle; i < settle + window; ++i)
    {
        const double w = twoPi * frequency * i / sampleRate;
        a += left[(size_t) i] * std::sin (w);
        b += left[(size_t) i] * std::cos (w);
    }
    const double amplitude = 2.0 * std::sqrt (a * a + b * b) / window;
    // Relative to the input amplitude of 0.2, so 0 dB means unchanged.
    return 20.0 * std::log10 (amplitude / 0.2);
}

// The model is asked with an LFO value of 0, the counterpart of the still LFO in `measuredDb`.
TEST (FlangerResponse, MatchesTheEngineWithAStillLfo)
{
    struct Case
    {
        const char* what;
        Settings settings;
    };
    const Case cases[] = {
        { "through-zero, positive feedback", {} },
        { "standard", test::with ([] (Settings& s) { s.throughZero = false; }) },
        { "negative feedback", test::with (
                                   [] (Settings& s)
                                   {
                                       s.feedback = -0.7;
                                       s.manual = 2.5;
                                   }) },
        { "inverted wet", test::with (
                              [] (Settings& s)
                              {
                                  s.invert = true;
                                  s.mix = 0.7;
                                  s.feedback = 0.6;
                              }) },
        { "multi-stage", test::with (
                             [] (Settings& s)
                             {
                                 s.variant = 2;
                                 s.stages = 4;
                                 s.feedback = 0.5;
                             }) },
        { "extreme voicing, no low cut", test::with (
                                             [] (Settings& s)
                                             {
                                                 s.voicing = 2;
                                                 s.feedback = 0.6;
                                                 s.lowCut = 0.0;
                                             }) },
        { "auto gain and output", test::with (
                                      [] (Settings& s)
                                      {
                                          s.autoGain = true;
                                          s.output = -5.0;
                                          s.highCut = 2000.0;
                                      }) },
    };
    // All are multiples of 5 Hz, as the measuring window needs: 155 Hz makes exactly 31 cycles in
    // 9600 samples.
    const double frequencies[] = { 155.0, 345.0, 1230.0, 2715.0, 5005.0, 9870.0 };
    for (const auto& c : cases)
    {
        int compared = 0;
        for (const double f : frequencies)
        {
            const double model = response (c.settings, f, 0.0, sampleRate);
            if (model < -30.0) // beside a notch a hair of delay is decibels
                continue;
            ++compared;
            EXPECT_NEAR (measuredDb (c.settings, f), model, 0.5) << c.what << " at " << f << " Hz";
        }
        // The skip above must not empty a case, so at least half of the six frequencies have to be
        // compared.
        EXPECT_GE (compared, 3) << c.what;
    }
}

TEST (FlangerResponse, APlainCombHasItsNotchesAtOddHalfCycles)
{
    // 5 ms is 240 samples: notches at 100 Hz and its odd multiples, peaks of 0 dB between.
    const Settings comb = test::with (
        [] (Settings& s)
        {
            // Without feedback or through-zero only the direct sound and one delayed copy remain,
            // which gives a textbook comb.
            s.feedback = 0.0;
            s.throughZero = false;
            s.output = 2.0;
            s.depth = 1.0;
        });
    // Over 5 ms these make 0.5, 1.5 and 5.5 cycles, so the delayed copy arrives in opposite phase
    // and cancels.
    for (const double notch : { 100.0, 300.0, 1100.0 })
        EXPECT_LT (response (comb, notch, 0.0, sampleRate), -90.0) << notch;
    // Without the 2 dB of output gain this is -120 dB: a full cancellation reads as a finite
    // floor, not as minus infinity.
    EXPECT_NEAR (response (comb, 100.0, 0.0, sampleRate), -118.0, 1e-6);
    // Whole numbers of cycles, 1 and 5, add up in phase, leaving just the output gain of 2 dB.
    for (const double peak : { 200.0, 1000.0 })
        EXPECT_NEAR (response (comb, peak, 0.0, sampleRate), 2.0, 1e-9) << peak;
    // At the LFO's top the delay is 479 samples: the first notch moves down to 48000 / 958 Hz.
    EXPECT_LT (response (comb, 48000.0 / 958.0, 1.0, sampleRate), -90.0);
}

// In these settings the delay can't colour the sound: either no wet signal is heard, or only the
// wet one, and a single delay alone shifts phase but not level. The two LFO values confirm that
// moving the delay changes nothing.
TEST (FlangerResponse, FlatCasesReadTheirGainEverywhere)
{
    struct Case
    {
        const char* what;
        Settings settings;
        double db;
    };
    const Case cases[] = {
        { "mix 0 is the output gain",
          test::with (
              [] (Settings& s)
              {
                  s.mix = 0.0;
                  s.output = -7.5;
              }),
          -7.5 },
        { "mix 0 at the defaults", test::with ([] (Settings& s) { s.mix = 0.0; }), 0.0 },
        { "all wet without feedback",
          test::with (
              [] (Settings& s)
              {
                  s.mix = 1.0;
                  s.feedback = 0.0;
                  s.throughZero = false;
              }),
          0.0 },
    };
    for (const auto& c : cases)
        for (const double f : { 1.0, 97.0, 1000.0, 15000.0, 23000.0 })
            for (const double lfo : { -1.0, 0.3 })
                EXPECT_NEAR (response (c.settings, f, lfo, sampleRate), c.db, 1e-9) << c.what << " at " << f;
}

TEST (FlangerResponse, FrequenciesAreHeldToOneHertzAndBelowNyquist)
{
    const Settings s;
    // Exact equality is right here, since a frequency outside the range is replaced by the limit
    // before anything is computed. The upper limit is 23952 Hz at 48 kHz.
    EXPECT_EQ (response (s, 0.0, 0.2, sampleRate), response (s, 1.0, 0.2, sampleRate));
    EXPECT_EQ (response (s, -50.0, 0.2, sampleRate), response (s, 1.0, 0.2, sampleRate));
    EXPECT_EQ (response (s, 30000.0, 0.2, sampleRate), response (s, 0.499 * sampleRate, 0.2, sampleRate));
}

TEST (FlangerResponse, TheLongestDelay)
{
    // The base plus the largest swing: 5 ms, and three quarters of 5 ms less one sample, which is
    // 3.734 ms.
    EXPECT_NEAR (maxDelayMs ({}, sampleRate), 5.0 + (5.0 - 1000.0 / 48000.0) * 0.75, 1e-12);
    EXPECT_NEAR (maxDelayMs ({}, sampleRate), 8.734, 1e-3);
    // Eight stages: the last tap's base is (7 × 0.35 + 1) × 5 ms, at full depth almost twice that.
    const Settings eight = test::with (
        [] (Settings& s)
        {
            s.variant = 2;
            s.stages = 8;
            s.depth = 1.0;
        });
    // The result, about 34.48 ms, is the delay the settings ask for, with no cap at a line length.
    EXPECT_NEAR (maxDelayMs (eight, sampleRate), 2.0 * 17.25 - 1000.0 / 48000.0, 1e-9);
    // Read raw: a variant beyond multi-stage is none of the modes, a voicing of 5 is wide.
    const Settings beyond = test::with (
        [] (Settings& s)
        {
            s.variant = 7;
            s.stages = 8;
            s.voicing = 5;
        });
    EXPECT_NEAR (maxDelayMs (beyond, sampleRate), maxDelayMs ({}, sampleRate), 1e-12);
}
} // namespace
} // namespace corvane::flanger
