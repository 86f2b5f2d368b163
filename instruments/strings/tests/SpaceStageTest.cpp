/*
 * Drives a SpaceStage directly with chosen settings and short buffers, then checks its derived
 * values and the audio it writes. The stage works in place and adds its wet signal to the dry
 * input, so the tests read repeats straight from the buffer or subtract a saved dry copy. Each
 * test prepares its own stage before applying settings, and nothing but the sample rate and the
 * helpers is shared. Some call reset after the settings, while the fade-in test leaves it out
 * because it needs the gain to start at zero.
 */
#include "instruments/strings/SpaceStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvane::strings
{
namespace
{
constexpr double rate = 48000.0;

SpaceSettings settingsOf (int type, int room, double size, double damping, double mix)
{
    SpaceSettings settings;
    settings.type = type;
    settings.room = room;
    settings.size = size;
    settings.damping = damping;
    settings.mix = mix;
    return settings;
}

TEST (SpaceStage, MixIsALevelFromMinusThirtyToZeroDecibels)
{
    SpaceStage stage;
    stage.prepare (rate, 256);
    // Zero and below are fully off, and just above zero the gain jumps to -30 dB (0.0316). Mix 50
    // lies halfway at -15 dB, and 10^(-15/20) = 0.177828. Values above 100 are held at 0 dB.
    const std::vector<std::pair<double, double>> cases { { 0, 0 },     { -5, 0 },    { 50, 0.177828 },
                                                         { 100, 1.0 }, { 150, 1.0 }, { 0.001, 0.0316 } };
    for (const auto& [mix, gain] : cases)
    {
        stage.setSettings (settingsOf (0, 0, 50, 50, mix));
        EXPECT_NEAR (stage.targetWetGain(), gain, 1e-4) << mix;
    }
}

TEST (SpaceStage, RoomsSetTheReverbDecayAndTheRoomTypeIgnoresThem)
{
    SpaceStage stage;
    stage.prepare (rate, 256);
    struct Case
    {
        int type, room;
        double size, decay;
    };
    // Type 1 takes its decay from size alone, 0.175 at size 0 and 0.525 at size 100, whatever the
    // room. Room 9 checks that an out-of-range index still gives a usable decay.
    for (const auto& c : { Case { 0, 3, 0, 0.45 }, Case { 0, 0, 50, 2.2 }, Case { 3, 2, 100, 8.0 },
                           Case { 1, 2, 0, 0.175 }, Case { 1, 4, 100, 0.525 }, Case { 0, 9, 0, 0.75 } })
    {
        stage.setSettings (settingsOf (c.type, c.room, c.size, 50, 30));
        EXPECT_NEAR (stage.reverb().settings().decay, std::min (c.decay, 8.0), 1e-9)
            << c.type << " " << c.room;
    }
}

TEST (SpaceStage, TheEchoRepeatsEveryEightTenthsWithItsFeedbackAndHoldsSixSeconds)
{
    SpaceStage stage;
    stage.prepare (rate, 512);
    stage.setSettings (settingsOf (2, 0, 100, 0, 100));
    EXPECT_DOUBLE_EQ (stage.echoSeconds(), 0.8);
    EXPECT_DOUBLE_EQ (stage.echoFeedback(), 0.65);
    EXPECT_EQ (stage.tailSamples(), (std::uint64_t) (6.0 * rate));
    stage.reset();

    // At 48 kHz this is 120000 samples, enough for the third repeat at 115200. The last block is
    // shorter than 512, hence the min in the loop.
    const int length = (int) (2.5 * rate);
    std::vector<float> left ((std::size_t) length, 0.0f), right ((std::size_t) length, 0.0f);
    left[0] = right[0] = 1.0f;
    for (int done = 0; done < length; done += 512)
        stage.process (left.data() + done, right.data() + done, std::min (512, length - done));
    // Rounds instead of truncating, since a product just under a whole number would read the
    // sample before the repeat.
    const auto echoAt = [&] (double seconds) { return left[(std::size_t) std::lround (seconds * rate)]; };
    EXPECT_NEAR (echoAt (0.8), 1.0f, 1e-5f);
    EXPECT_NEAR (echoAt (1.6), 0.65f, 1e-5f);
    EXPECT_NEAR (echoAt (2.4), 0.65f * 0.65f, 1e-5f);
    EXPECT_EQ (left[100], 0.0f);
}

/** Goertzel power of a frequency over a block. */
double powerAt (const std::vector<float>& x, double frequency)
{
    // The result is not normalised by length, so only blocks of equal length can be compared.
    const double w = 2.0 * 3.14159265358979323846 * frequency / rate;
    double s1 = 0.0, s2 = 0.0;
    for (const float v : x)
    {
        const double s0 = v + 2.0 * std::cos (w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - 2.0 * std::cos (w) * s1 * s2;
}

/** The stage's wet output for a 440 Hz tone, the last second of two. */
std::vector<float> tailOf (int type)
{
    SpaceStage stage;
    stage.prepare (rate, 512);
    stage.setSettings (settingsOf (type, 0, 50, 50, 100));
    stage.reset();
    const int length = (int) (2.0 * rate);
    std::vector<float> left ((std::size_t) length), right ((std::size_t) length);
    for (int i = 0; i < length; ++i)
        left[(std::size_t) i] = right[(std::size_t) i] =
            0.25f * (float) std::sin (2.0 * 3.14159265358979 * 440.0 * i / rate);
    std::vector<float> dry = left;
    for (int done = 0; done < length; done += 512)
        stage.process (left.data() + done, right.data() + done, std::min (512, length - done));
    // Skips the first second, while the tail is still building up. The 48000 samples kept hold
    // whole cycles of both 440 and 880 Hz, so the fundamental does not leak into the octave's
    // reading.
    std::vector<float> wet;
    for (int i = length / 2; i < length; ++i)
        wet.push_back (left[(std::size_t) i] - dry[(std::size_t) i]);
    return wet;
}

TEST (SpaceStage, ShimmerAddsTheOctaveToTheTail)
{
    const auto hall = tailOf (0);
    const auto shimmer = tailOf (3);
    EXPECT_GT (powerAt (shimmer, 880.0), 20.0 * powerAt (hall, 880.0));
    EXPECT_GT (powerAt (shimmer, 880.0), 0.05 * powerAt (shimmer, 440.0));
}

TEST (SpaceStage, ItSleepsOneTailAfterTheMixWentToZero)
{
    SpaceStage stage;
    stage.prepare (rate, 512);
    EXPECT_FALSE (stage.isActive());
    stage.setSettings (settingsOf (0, 3, 0, 50, 50));
    EXPECT_TRUE (stage.isActive());
    std::vector<float> left (512, 0.1f), right (512, 0.1f);
    stage.process (left.data(), right.data(), 512);
    stage.setSettings (settingsOf (0, 3, 0, 50, 0));
    const auto tail = stage.tailSamples();
    std::uint64_t run = 0, belowSince = 0;
    bool wasBelow = false;
    // The 20 second limit ends the loop if the stage never falls asleep; the assertion after it
    // then fails.
    while (stage.isActive() && run < 20 * (std::uint64_t) rate)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        stage.process (left.data(), right.data(), 512);
        run += 512;
        if (!wasBelow && stage.currentWetGain() < 1e-5)
        {
            wasBelow = true;
            // Taken after run has advanced, so the gain may have crossed the threshold up to one
            // block earlier. The lower bound below allows for that with its extra 512.
            belowSince = run;
        }
    }
    ASSERT_FALSE (stage.isActive());
    EXPECT_GT (run - belowSince + 512, tail);
    EXPECT_LE (run - belowSince, tail + 1024);

    // Asleep it touches nothing, and a mono output is never touched.
    std::fill (left.begin(), left.end(), 0.3f);
    stage.process (left.data(), right.data(), 512);
    EXPECT_EQ (left[7], 0.3f);
    // Wakes the stage again, so that the missing right channel is the only reason left for the
    // buffer to stay unchanged.
    stage.setSettings (settingsOf (0, 0, 50, 50, 100));
    stage.process (left.data(), nullptr, 512);
    EXPECT_EQ (left[7], 0.3f);
}

TEST (SpaceStage, ItFadesInFromSilenceAndWorksLargeBlocksInPieces)
{
    SpaceStage small, large;
    small.prepare (rate, 64);
    large.prepare (rate, 4096);
    for (auto* stage : { &small, &large })
        stage->setSettings (settingsOf (0, 1, 50, 50, 100));
    EXPECT_EQ (small.currentWetGain(), 0.0);
    std::vector<float> a (4096), b (4096), ra (4096), rb (4096);
    for (int i = 0; i < 4096; ++i)
        a[(std::size_t) i] = b[(std::size_t) i] = ra[(std::size_t) i] = rb[(std::size_t) i] =
            (float) std::sin (i * 0.01);
    // The small stage gets 64 times its prepared block size in one call. Matching the large stage
    // shows that neither the fade nor the reverb depends on how the block is split.
    small.process (a.data(), ra.data(), 4096);
    large.process (b.data(), rb.data(), 4096);
    for (int i = 0; i < 4096; i += 97)
        EXPECT_FLOAT_EQ (a[(std::size_t) i], b[(std::size_t) i]) << i;
}
} // namespace
} // namespace corvane::strings
