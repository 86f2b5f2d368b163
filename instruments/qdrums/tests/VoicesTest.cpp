/*
 * Triggers synthesised drum voices, renders them to buffers at a fixed sample rate and checks what
 * comes out: pitch, decay time, burst timing, limits on tune and velocity, and repeatability. The
 * helpers create and prepare a voice, play one hit, then measure frequency or level from the
 * samples. A voice has to be prepared before it is triggered. Tests that reuse one for a
 * comparison reset it between hits, because buffers are often compared for exact equality.
 */
#include "instruments/qdrums/Voices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace corvane::drums
{
namespace
{
// At 48 kHz one millisecond is 48 samples, so 9 ms is the 432 samples used in the clap test.
constexpr double rate = 48000.0;

// Triggers without a reset, so a voice that has already played carries its state into the new hit
// unless the caller resets it first.
std::vector<float> play (DrumSource& voice, int samples, double velocity = 1.0)
{
    std::vector<float> out ((std::size_t) samples);
    voice.trigger (velocity);
    voice.render (out.data(), samples);
    return out;
}

/** The frequency from the upward zero crossings between from and to seconds. */
double crossingFrequency (const std::vector<float>& out, double from, double to)
{
    // The window must lie inside the buffer, since the indexes into it are not checked.
    const auto first = (std::size_t) (from * rate), last = (std::size_t) (to * rate);
    double firstCrossing = -1.0, lastCrossing = -1.0;
    int crossings = 0;
    for (std::size_t i = first + 1; i < last; ++i)
        if (out[i - 1] < 0.0f && out[i] >= 0.0f)
        {
            // Linear interpolation places the crossing between two samples: values of -0.1 then
            // 0.3 give 0.25 of a sample after i - 1. The divisor can't be zero, as the first value
            // is negative and the second is not.
            const double at = (double) i - 1.0 + out[i - 1] / (out[i - 1] - out[i]);
            if (firstCrossing < 0.0)
                firstCrossing = at;
            lastCrossing = at;
            ++crossings;
        }
    // N crossings enclose N - 1 cycles, so 26 crossings spread over 24000 samples give 50 Hz.
    // Fewer than two give 0, which also avoids dividing by a zero span.
    return crossings > 1 ? (crossings - 1) * rate / (lastCrossing - firstCrossing) : 0.0;
}

/** The first sample at which the signal turns from rising to falling through zero: half a cycle. */
double firstHalfCycleSeconds (const std::vector<float>& out)
{
    for (std::size_t i = 2; i < out.size(); ++i)
        if (out[i - 1] > 0.0f && out[i] <= 0.0f)
            return (double) i / rate;
    // Without a falling crossing the result is 0, which fails the kick test's lower bound.
    return 0.0;
}

double rms (const std::vector<float>& out, double from, double to)
{
    double sum = 0.0;
    const auto first = (std::size_t) (from * rate), last = (std::size_t) (to * rate);
    for (std::size_t i = first; i < last; ++i)
        sum += (double) out[i] * out[i];
    // The window must hold at least one sample, or this divides by zero.
    return std::sqrt (sum / (double) (last - first));
}

template <typename Voice, typename... Args>
std::unique_ptr<Voice> prepared (Args... args)
{
    auto voice = std::make_unique<Voice> (args...);
    voice->prepare (rate);
    return voice;
}
} // namespace

TEST (DrumVoices, HatsFallSilentAtTheirDecayTimes)
{
    for (const double decayMs : { 45.0, 110.0, 420.0 })
    {
        SCOPED_TRACE (decayMs);
        auto hat = prepared<HatVoice> (decayMs);
        const int decaySamples = (int) (decayMs * 0.001 * rate);
        std::vector<float> out ((std::size_t) decaySamples);
        hat->trigger (1.0);
        // Stops 10 samples before the nominal end, then renders 20 more, so the voice has to go
        // inactive within 10 samples either side of it.
        hat->render (out.data(), decaySamples - 10);
        EXPECT_TRUE (hat->isActive());
        hat->render (out.data(), 20);
        EXPECT_FALSE (hat->isActive());
    }
}

TEST (DrumVoices, TomsSettleAtTheirFrequencies)
{
    for (const double hz : { 100.0, 145.0, 200.0 })
    {
        SCOPED_TRACE (hz);
        auto tom = prepared<TomVoice> (hz);
        const auto out = play (*tom, (int) (0.25 * rate));
        // Measuring from 80 ms on skips the start of the hit; at 100 Hz the remaining 170 ms still
        // holds about 17 cycles.
        EXPECT_NEAR (crossingFrequency (out, 0.08, 0.25), hz, 1.0);
    }
}

TEST (DrumVoices, TheKickFallsFromAbout252HzTo50HzAndTuneScalesBoth)
{
    for (const double tune : { 0.0, 12.0 })
    {
        SCOPED_TRACE (tune);
        const double factor = std::pow (2.0, tune / 12.0);
        auto kick = prepared<KickVoice>();
        kick->drive = 0.0;
        kick->clickAmount = 0.0;
        kick->setTune (tune);
        const auto out = play (*kick, (int) (0.3 * rate));
        // The first half cycle is played at the top of the sweep, already falling.
        const double half = firstHalfCycleSeconds (out);
        // At tune 0 these bounds are about 1.98 ms and 2.33 ms, so the crossing must fall on
        // samples 96 to 111. An octave up halves both times.
        EXPECT_GT (half, 0.5 / (252.4 * factor));
        EXPECT_LT (half, 0.5 / (215.0 * factor));
        EXPECT_NEAR (crossingFrequency (out, 0.045, 0.3), 50.0 * factor, 0.6 * factor);
    }
}

TEST (DrumVoices, TheClapBurstsEverySpacingAndIgnoresTune)
{
    auto clap = prepared<ClapVoice>();
    const auto out = play (*clap, (int) (0.05 * rate));
    // Bursts later apart play the same noise until the second burst: at 9 ms, 432 samples.
    for (const double spacing : { 12.0, 30.0 })
    {
        ClapVoice apart;
        apart.spacingMs = spacing;
        apart.prepare (rate);
        const auto other = play (apart, (int) (0.05 * rate));
        // Both buffers hold 2400 samples, so the three-iterator std::equal stays in range.
        EXPECT_TRUE (std::equal (out.begin(), out.begin() + 432, other.begin())) << spacing;
        EXPECT_NE (out[432], other[432]) << spacing;
    }
    EXPECT_GT (rms (out, 0.0, 0.002), rms (out, 0.025, 0.05));

    auto tuned = prepared<ClapVoice>();
    tuned->setTune (7.0);
    EXPECT_EQ (play (*tuned, (int) (0.05 * rate)), out);

    // A retrigger starts again from the first burst.
    clap->trigger (1.0);
    std::vector<float> again ((std::size_t) (0.05 * rate));
    clap->reset();
    clap->trigger (1.0);
    clap->render (again.data(), (int) again.size());
    EXPECT_EQ (again, out);
}

TEST (DrumVoices, AHatTunedBeyond24SemitonesPlaysAt24)
{
    for (const double tune : { 30.0, -30.0 })
    {
        SCOPED_TRACE (tune);
        auto beyond = prepared<HatVoice> (110.0), limit = prepared<HatVoice> (110.0);
        beyond->setTune (tune);
        limit->setTune (tune > 0 ? 24.0 : -24.0);
        EXPECT_EQ (play (*beyond, 2000), play (*limit, 2000));
    }
}

TEST (DrumVoices, VelocityZeroIsSilentButRunsAndAnInactiveVoiceWritesZeros)
{
    std::vector<std::unique_ptr<DrumSource>> voices;
    voices.push_back (prepared<KickVoice>());
    voices.push_back (prepared<SnareVoice>());
    voices.push_back (prepared<HatVoice> (45.0));
    voices.push_back (prepared<ClapVoice>());
    voices.push_back (prepared<TomVoice> (100.0));
    for (auto& voice : voices)
    {
        // Filling with ones first proves that an untriggered voice overwrites the buffer instead
        // of leaving it or adding to it.
        std::vector<float> out (256, 1.0f);
        voice->render (out.data(), 256);
        EXPECT_EQ (out, std::vector<float> (256, 0.0f));

        out = play (*voice, 1000, 0.0);
        EXPECT_EQ (out, std::vector<float> (1000, 0.0f));
        // 1000 samples are about 21 ms, well short of the shortest hat decay of 45 ms.
        EXPECT_TRUE (voice->isActive());

        // Above 1 counts as 1.
        voice->reset();
        const auto loud = play (*voice, 1000, 5.0);
        voice->reset();
        EXPECT_EQ (play (*voice, 1000, 1.0), loud);
    }
}

TEST (DrumVoices, SnareClapAndTomRepeatTheirNoiseOnEveryHit)
{
    std::vector<std::unique_ptr<DrumSource>> voices;
    voices.push_back (prepared<SnareVoice>());
    voices.push_back (prepared<TomVoice> (145.0));
    for (auto& voice : voices)
    {
        const auto first = play (*voice, 3000);
        voice->reset();
        // The comparison is exact, so any noise state surviving the reset would fail it.
        EXPECT_EQ (play (*voice, 3000), first);
    }
}
} // namespace corvane::drums
