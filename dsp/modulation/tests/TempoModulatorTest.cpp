/*
 * Drives TempoModulator with synthetic audio and judges it by its output and a few accessors.
 * Timing tests send a ramp whose values encode their own sample index, so that readDelays can turn
 * the output into read distances. Filter tests send a sine and compare its measured gain with a
 * closed-form response, while others compare two instances, or two ways of processing, on the same
 * seeded noise. Most of the work goes through prepared, which sets the parameters before the rate,
 * and run, which cuts the audio into blocks. A modulator keeps its state from one run to the next,
 * so the order of calls within a test matters.
 */
#include "dsp/modulation/TempoModulator.h"
#include "dsp/simd/tests/KernelForms.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

namespace corvane::dsp
{
namespace
{
using Settings = TempoModulator::Settings;

constexpr double pi = 3.14159265358979323846;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
// A ramp of this slope is exact in float far beyond the lengths used here, and linear interpolation
// reads it exactly: the output then says how far back each sample was read.
constexpr double rampStep = 1.0 / 131072.0;

// Two channels of equal length that start silent. The helpers take the frame count from left
// alone, so right must not become shorter.
struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (std::size_t frames)
        : left (frames, 0.0f)
        , right (frames, 0.0f)
    {
    }
};

// The generator is seeded afresh on each call, so equal lengths give equal audio and separate
// renders can be compared sample by sample. The channels are drawn in turn, so they differ from
// each other.
Stereo noise (std::size_t frames)
{
    Stereo audio (frames);
    std::mt19937 random (5);
    std::uniform_real_distribution<float> value (-0.5f, 0.5f);
    for (std::size_t i = 0; i < frames; ++i)
    {
        audio.left[i] = value (random);
        audio.right[i] = value (random);
    }
    return audio;
}

Stereo ramp (std::size_t frames)
{
    Stereo audio (frames);
    for (std::size_t i = 0; i < frames; ++i)
        audio.left[i] = audio.right[i] = (float) ((double) i * rampStep);
    return audio;
}

// Mono passes a null right channel, which leaves audio.right as it was. The block size must be
// positive, since the loop advances by it; 1300 frames in blocks of 512 are sent as 512, 512 and
// 276.
void run (TempoModulator& modulator, Stereo& audio, bool mono = false, int block = 512)
{
    for (std::size_t at = 0; at < audio.left.size(); at += (std::size_t) block)
        modulator.process (audio.left.data() + at, mono ? nullptr : audio.right.data() + at,
                           (int) std::min<std::size_t> ((std::size_t) block, audio.left.size() - at));
}

/** Every stage off but the voices; only the wet signal, one voice at a phase of its own. */
Settings plainWetVoice()
{
    // Delay and depth keep their defaults, which later tests take to be a centre of 12 ms and a
    // sweep that reaches 15 ms.
    Settings settings;
    settings.mix = 1.0;
    settings.voices = 1;
    settings.spread = 0.0;
    return settings;
}

// Takes a copy because setParameters writes the limited values back into its argument, so callers
// can go on changing their own settings for a second instance. Tests that check from the very
// first sample rely on settings given before prepare being in force at once, without a glide.
TempoModulator prepared (Settings settings, double rate = 48000.0)
{
    TempoModulator modulator;
    modulator.setParameters (settings);
    modulator.prepare (rate);
    return modulator;
}

/** How many samples back each output sample of a ramp was read. */
std::vector<double> readDelays (const std::vector<float>& output)
{
    std::vector<double> delays (output.size());
    // An output of 0.03125 at i = 4816 is ramp index 4096, so the read went 720 samples back. This
    // needs unit gain and a line already holding the ramp: while the output is still zero, the
    // result is simply i.
    for (std::size_t i = 0; i < output.size(); ++i)
        delays[i] = (double) i - output[i] / rampStep;
    return delays;
}

/** The frequency of a delay curve from its rising crossings of its middle, with hysteresis. */
double cycleFrequency (const std::vector<double>& delays, std::size_t from, double rate)
{
    // The start must lie inside the curve, since both iterators are dereferenced. It should also
    // skip the filling of the line, whose false delays would shift the middle.
    const auto [low, high] = std::minmax_element (delays.begin() + (long) from, delays.end());
    // For a sweep from 432 to 720 samples the middle is 576 and the guard 28.8: the detector arms
    // below 547.2 and counts the next value above 576. Ripple around the middle thus cannot count
    // twice.
    const double middle = (*low + *high) / 2.0, guard = (*high - *low) / 10.0;
    std::vector<std::size_t> rises;
    bool armed = false;
    for (std::size_t i = from; i < delays.size(); ++i)
    {
        if (delays[i] < middle - guard)
            armed = true;
        else if (armed && delays[i] > middle)
        {
            rises.push_back (i);
            armed = false;
        }
    }
    // A single rise bounds no full cycle. The 0 returned here fails a comparison with a positive
    // frequency instead of dividing by zero.
    if (rises.size() < 2)
        return 0.0;
    // The rises enclose one cycle fewer than their number: three rises at 30000, 54000 and 78000
    // at 48 kHz are two cycles in one second, hence 2 Hz.
    return (double) (rises.size() - 1) * rate / (double) (rises.back() - rises.front());
}

// A tempo, an index into the note divisions and the LFO frequency they must give. Index 1 is a
// quarter note, so 120 beats per minute give 2 Hz; index 4 is two bars, eight beats, so the same
// tempo gives 0.25 Hz.
struct SyncCase
{
    int division;
    double bpm;
    double hz;
};

class TempoModulatorSync : public ::testing::TestWithParam<SyncCase>
{
};

TEST_P (TempoModulatorSync, TheLfoFollowsTheTempoAndDivision)
{
    auto settings = plainWetVoice();
    settings.sync = true;
    settings.rate = 5.0; // ignored while synchronised
    settings.division = GetParam().division;
    settings.tempoBpm = GetParam().bpm;
    auto modulator = prepared (settings);
    // Three cycles and a second more: after the half second skipped by the measurement, at least
    // three full cycles remain, enough for two rises wherever the cycle starts. The slowest case
    // takes 13 s, or 624000 frames, which a float ramp of this step still holds exactly.
    const double seconds = 3.0 / GetParam().hz + 1.0;
    auto audio = ramp ((std::size_t) (seconds * 48000.0));
    run (modulator, audio);
    EXPECT_NEAR (cycleFrequency (readDelays (audio.left), 24000, 48000.0), GetParam().hz,
                 GetParam().hz * 0.002);
}

INSTANTIATE_TEST_SUITE_P (Divisions, TempoModulatorSync,
                          ::testing::Values (SyncCase { 1, 120.0, 2.0 }, SyncCase { 4, 120.0, 0.25 },
                                             SyncCase { 0, 60.0, 2.0 }, SyncCase { 2, 90.0, 0.75 },
                                             SyncCase { 3, 300.0, 1.25 }));

TEST (TempoModulator, DivisionNamesRunFromAnEighthToTwoBars)
{
    EXPECT_STREQ (TempoModulator::divisionNames[0], "1/8");
    EXPECT_STREQ (TempoModulator::divisionNames[1], "1/4");
    EXPECT_STREQ (TempoModulator::divisionNames[4], "2/1");
}

TEST (TempoModulator, MixZeroWithNeutralStagesIsTheInputTimesTheGains)
{
    struct Gains
    {
        double input, output;
    };
    for (const auto gains : { Gains { 0.0, 0.0 }, Gains { 6.0, -3.0 }, Gains { -24.0, 24.0 } })
        for (const bool mono : { false, true })
        {
            Settings settings;
            settings.mix = 0.0;
            settings.input = gains.input;
            settings.output = gains.output;
            // Feedback keeps the wet path busy, so a leak of it into the output at mix 0 would
            // show.
            settings.feedback = 0.6;
            auto modulator = prepared (settings);
            const auto input = noise (4096);
            auto audio = input;
            run (modulator, audio, mono);
            // Both gains are in decibels and add up: 6 and -3 make 3 dB, a factor of about 1.413,
            // and -24 with 24 must come back to 1. The tolerance below scales with this factor.
            const double gain = std::pow (10.0, (gains.input + gains.output) / 20.0);
            for (std::size_t i = 0; i < input.left.size(); ++i)
            {
                ASSERT_NEAR (audio.left[i], input.left[i] * gain, 1e-6 * gain) << i;
                if (!mono)
                {
                    ASSERT_NEAR (audio.right[i], input.right[i] * gain, 1e-6 * gain) << i;
                }
            }
        }
}

TEST (TempoModulator, AWetFadedOutStillFillsItsLinesAndTurnsItsLfo)
{
    // Settled at mix 0 the block takes a dry-only path; when the mix comes back the wet must read
    // the input that passed meanwhile at the LFO position it would have reached. A mix just above
    // zero keeps the full path and is the reference.
    for (const bool hostLfo : { false, true })
        for (const int block : { 64, 512 })
        {
            Settings wet;
            wet.mix = 0.5;
            wet.depth = 6.0;
            auto faded = prepared (wet);
            auto reference = prepared (wet);
            const auto input = noise (96000);
            auto a = input, b = input;
            std::vector<double> phases (input.left.size());
            // A host LFO of 0.7 Hz, wrapped into one turn. It is indexed by absolute frame, so
            // both modulators see the same phase at the same frame whatever the block size.
            for (std::size_t i = 0; i < phases.size(); ++i)
                phases[i] = std::fmod ((double) i * 0.7 / 48000.0, 1.0);
            // Plays one span of frames through both modulators, each with its own mix. Spans must
            // follow one another without gaps, because the lines carry the audio of earlier spans
            // into later ones.
            const auto play = [&] (double fadedMix, double referenceMix, std::size_t from, std::size_t to)
            {
                for (auto [m, audio, mix] :
                     { std::tuple (&faded, &a, fadedMix), std::tuple (&reference, &b, referenceMix) })
                {
                    auto settings = wet;
                    settings.mix = mix;
                    m->setParameters (settings);
                    for (std::size_t at = from; at < to; at += (std::size_t) block)
                    {
                        const int n = (int) std::min<std::size_t> ((std::size_t) block, to - at);
                        m->process (audio->left.data() + at, audio->right.data() + at, n,
                                    hostLfo ? phases.data() + at : nullptr);
                    }
                }
            };
            play (0.5, 0.5, 0, 12000);
            // The mix glides down for about half a second before it lands on 0.
            play (0.0, 1e-12, 12000, 84000);
            // The span before lasts 1.5 s, so about a second of it passes after the glide. That is
            // far more than the 50 ms a line holds: what the returning wet reads was written
            // entirely on the dry-only path.
            play (0.5, 0.5, 84000, 96000);
            double largest = 0.0;
            for (std::size_t i = 84000; i < 96000; ++i)
            {
                largest = std::max (largest, (double) std::abs (a.left[i] - input.left[i]));
                ASSERT_NEAR (a.left[i], b.left[i], 1e-5) << i << " host " << hostLfo << " block " << block;
                ASSERT_NEAR (a.right[i], b.right[i], 1e-5) << i << " host " << hostLfo << " block " << block;
            }
            // Two modulators that both stayed dry would agree with each other too; this rules that
            // out.
            EXPECT_GT (largest, 0.05); // the wet is back in
        }
}

TEST (TempoModulator, MonoFeedsBothLinesFromTheLeftAndWritesTheirAverage)
{
    Settings settings;
    // Width and a shelf away from neutral make the average hold with the stereo and equaliser
    // stages at work, not just for the bare voices.
    settings.stereoWidth = 1.6;
    settings.eqHigh = 4.0;
    auto mono = prepared (settings), stereo = prepared (settings);
    const auto input = noise (9600);
    auto monoAudio = input;
    run (mono, monoAudio, true);
    auto stereoAudio = input;
    // The reference hears the left input in both channels, which is what a mono call must feed to
    // its two lines. Its two outputs are then averaged by hand and compared with the single mono
    // output.
    stereoAudio.right = stereoAudio.left;
    run (stereo, stereoAudio);
    double difference = 0.0;
    for (std::size_t i = 0; i < input.left.size(); ++i)
    {
        ASSERT_NEAR (monoAudio.left[i], (stereoAudio.left[i] + stereoAudio.right[i]) / 2.0, 1e-6) << i;
        difference = std::max (difference, (double) std::abs (stereoAudio.left[i] - stereoAudio.right[i]));
    }
    EXPECT_GT (difference, 0.01); // the two channels' LFOs really differ
    // The right buffer was never handed over, so it must equal the input exactly.
    EXPECT_EQ (monoAudio.right, input.right);
}

TEST (TempoModulator, LinesHoldFiftyMillisecondsAndFourSamples)
{
    struct Case
    {
        double rate;
        int length;
    };
    // The length is a twentieth of the rate plus 4, so 44100 gives 2205 + 4 = 2209. The rate is
    // first held between 8000 and 384000, which is why 1000 gives 404 and 1.0e7 gives 19204. A
    // rate that is not finite counts as 48000.
    for (const auto c : { Case { 8000.0, 404 }, Case { 44100.0, 2209 }, Case { 48000.0, 2404 },
                          Case { 96000.0, 4804 }, Case { 384000.0, 19204 }, Case { 1000.0, 404 },
                          Case { 1.0e7, 19204 }, Case { nan, 2404 }, Case { infinity, 2404 } })
    {
        TempoModulator modulator;
        modulator.prepare (c.rate);
        EXPECT_EQ (modulator.lineLength(), c.length) << c.rate;
    }
}

TEST (TempoModulator, VoicesAboveTheCountFadeOutOverTwentyMilliseconds)
{
    Settings settings;
    settings.voices = 8;
    auto modulator = prepared (settings);
    // The count drops with no new prepare in between, so voices 2 to 7 must fade rather than stop.
    settings.voices = 2;
    modulator.setParameters (settings);
    // These 960 frames are 20 ms at 48 kHz, one time constant of the fade, hence the expected
    // weight of exp (-1), about 0.368.
    auto audio = noise (960);
    run (modulator, audio);
    EXPECT_EQ (modulator.voiceWeight (1), 1.0);
    for (int voice = 2; voice < 8; ++voice)
        EXPECT_NEAR (modulator.voiceWeight (voice), std::exp (-1.0), 1e-9) << voice;
    auto rest = noise (48000);
    run (modulator, rest);
    // After some 51 time constants a pure decay would still be near 1e-22. The exact comparison
    // therefore requires the weight to land on 0.
    EXPECT_EQ (modulator.voiceWeight (7), 0.0);
}

TEST (TempoModulator, DepthAboveTheDelayNeverReadsLessThanOneSampleBack)
{
    for (const double rate : { 8000.0, 48000.0, 96000.0 })
    {
        // With a delay of 1 ms and a depth of 10 ms the sweep would reach ahead of the input. At
        // 8000 Hz the delay is 8 samples, so the depth must shrink to 7 and the reads must range
        // from 1 to 15 samples back.
        auto settings = plainWetVoice();
        settings.delay = 1.0;
        settings.depth = 10.0;
        settings.rate = 8.0;
        auto modulator = prepared (settings, rate);
        auto audio = ramp ((std::size_t) rate);
        run (modulator, audio);
        const auto delays = readDelays (audio.left);
        // The first tenth of a second is left out, because a line that is still filling yields
        // output 0 and so a false delay of i, starting at 0.
        const auto [low, high] = std::minmax_element (delays.begin() + (long) (rate / 10.0), delays.end());
        EXPECT_GE (*low, 1.0 - 0.05) << rate;
        EXPECT_LT (*low, 1.0 + 0.05) << rate;
        // The depth is limited, not the read clipped: the sweep is symmetric about the delay.
        EXPECT_NEAR (*high, 2.0 * rate / 1000.0 - 1.0, 0.05) << rate;
    }
}

TEST (TempoModulator, ADelayAHairAboveWholeSamplesWrapsToTheFirstSampleOfTheLine)
{
    // The read position lands a rounding error below zero, which wraps to the line's length itself.
    for (const double rate : { 8000.0, 48000.0, 96000.0 })
    {
        auto settings = plainWetVoice();
        settings.depth = 0.0;
        settings.delay = std::nextafter (1.0, 2.0);
        auto modulator = prepared (settings, rate);
        // One millisecond in whole samples: 8, 48 or 96. The impulse at frame 0 must come out at
        // exactly this frame, where the read position falls next to the start of the line.
        const auto behind = (std::size_t) (rate / 1000.0);
        // Four times the delay is at most 384 frames and shorter than the line at each of these
        // rates, so writing never comes round again. The extra frames would reveal an echo or a
        // second read of the impulse.
        Stereo audio (4 * behind);
        audio.left[0] = audio.right[0] = 1.0f;
        run (modulator, audio);
        for (std::size_t i = 0; i < audio.left.size(); ++i)
        {
            const float expected = i == behind ? 1.0f : 0.0f;
            EXPECT_NEAR (audio.left[i], expected, 1e-6) << rate << " at " << i;
            EXPECT_NEAR (audio.right[i], expected, 1e-6) << rate << " at " << i;
        }
    }
}

TEST (TempoModulator, HostPhasesReplaceTheInternalLfo)
{
    auto settings = plainWetVoice();
    auto modulator = prepared (settings);
    auto audio = ramp (4800);
    std::vector<double> phases (audio.left.size(), 0.25);
    // One phase that is not a number must spoil neither its own output sample, which has to stay
    // finite, nor the delays read after it.
    phases[2400] = nan;
    for (std::size_t at = 0; at < audio.left.size(); at += 480)
        modulator.process (audio.left.data() + at, audio.right.data() + at, 480, phases.data() + at);
    const auto delays = readDelays (audio.left);
    // A quarter cycle is the top of the sine: centre delay plus depth, 15 ms.
    for (std::size_t i = 1000; i < delays.size(); ++i)
    {
        if (i != 2400)
        {
            ASSERT_NEAR (delays[i], 720.0, 0.05) << i;
        }
    }
    EXPECT_TRUE (std::isfinite (audio.left[2400]));
}

TEST (TempoModulator, TheFirstRandomDrawOfVoiceZeroIsTheFirstXorshiftOfItsSeed)
{
    Settings settings;
    settings.shape = TempoModulator::random;
    settings.voices = 8;
    auto modulator = prepared (settings);
    // One frame is enough for each voice and channel to hold its first draw.
    auto audio = noise (1);
    run (modulator, audio);
    // A 32-bit draw divided by 2^31, less 1, lands in [-1, 1); this one gives about -0.663.
    EXPECT_DOUBLE_EQ (modulator.heldRandom (0, 0), 723471715.0 / 2147483648.0 - 1.0);
    std::vector<double> held;
    for (int voice = 0; voice < 8; ++voice)
        for (int channel = 0; channel < 2; ++channel)
            held.push_back (modulator.heldRandom (voice, channel));
    // Sorting brings equal values together, so adjacent_find reports a repeat among the 16 held
    // values wherever it occurred. Two voices or channels sharing a seed would move in step and
    // fail here.
    std::sort (held.begin(), held.end());
    EXPECT_EQ (std::adjacent_find (held.begin(), held.end()), held.end());
}

TEST (TempoModulator, RandomBackToSineFadesOutOverAboutTwentyMilliseconds)
{
    auto settings = plainWetVoice();
    settings.rate = 4.0;
    settings.depth = 5.0;
    auto sine = prepared (settings);
    settings.shape = TempoModulator::random;
    auto random = prepared (settings);
    // Must be a multiple of the block of 480, here 50 blocks: the switch below tests for equality,
    // and any other value would leave the shape random to the end.
    const std::size_t change = 24000;
    auto sineAudio = ramp (change * 2), randomAudio = ramp (change * 2);
    for (std::size_t at = 0; at < sineAudio.left.size(); at += 480)
    {
        if (at == change)
        {
            settings.shape = TempoModulator::sine;
            random.setParameters (settings);
        }
        sine.process (sineAudio.left.data() + at, sineAudio.right.data() + at, 480);
        random.process (randomAudio.left.data() + at, randomAudio.right.data() + at, 480);
    }
    const auto sineDelays = readDelays (sineAudio.left), randomDelays = readDelays (randomAudio.left);
    // The largest gap, in samples, between the two read positions over a half-open range of
    // frames. Both modulators get the same ramp, so the gap comes from the LFO shape alone.
    const auto largestDifference = [&] (std::size_t from, std::size_t to)
    {
        double largest = 0.0;
        for (std::size_t i = from; i < to; ++i)
            largest = std::max (largest, std::abs (sineDelays[i] - randomDelays[i]));
        return largest;
    };
    const double before = largestDifference (change - 4800, change);
    // Proves that the random shape was well away from the sine beforehand; without a gap to close,
    // the later limits would mean nothing.
    ASSERT_GT (before, 20.0);
    // Still there a millisecond after the change, a trace after 100 ms, gone after 200 ms.
    EXPECT_GT (largestDifference (change, change + 48), 0.5 * largestDifference (change - 48, change));
    // With a time constant of about 20 ms, 100 ms leave exp (-5), about 0.7 percent, within the 2
    // percent allowed. After 200 ms even the widest possible gap, 480 samples at this depth, is
    // down to about 0.02.
    EXPECT_LT (largestDifference (change + 4800, change + 4900), 0.02 * before);
    EXPECT_LT (largestDifference (change + 9600, change * 2), 0.1);
}

/** The cookbook's shelf with its slope parameter and its peak, written out independently. */
double cookbookDb (int shape, double f0, double gainDb, double shapeParameter, double f, double rate)
{
    // Dividing by 40 rather than 20 makes a the square root of the linear gain, since the formulas
    // use it once in the numerator and once in the denominator. A peak of 6 dB has a = 1.413 and
    // reaches a * a = 1.995 at f0.
    const double a = std::pow (10.0, gainDb / 40.0), w0 = 2.0 * pi * f0 / rate;
    const double c = std::cos (w0), sn = std::sin (w0);
    double b[3], d[3];
    if (shape == 0)
    {
        // For the peak, shapeParameter is the Q; for the shelves below it is the slope.
        const double alpha = sn / (2.0 * shapeParameter);
        b[0] = 1 + alpha * a, b[1] = -2 * c, b[2] = 1 - alpha * a;
        d[0] = 1 + alpha / a, d[1] = -2 * c, d[2] = 1 - alpha / a;
    }
    else
    {
        const double alpha = sn / 2.0 * std::sqrt ((a + 1 / a) * (1 / shapeParameter - 1) + 2);
        // One set of formulas serves both shelves: s = 1 gives the low shelf, and s = -1 flips the
        // signs that turn it into the high shelf.
        const double r = 2 * std::sqrt (a) * alpha, s = shape == 1 ? 1.0 : -1.0;
        b[0] = a * ((a + 1) - s * (a - 1) * c + r);
        b[1] = s * 2 * a * ((a - 1) - s * (a + 1) * c);
        b[2] = a * ((a + 1) - s * (a - 1) * c - r);
        d[0] = (a + 1) + s * (a - 1) * c + r;
        d[1] = -s * 2 * ((a - 1) + s * (a + 1) * c);
        d[2] = (a + 1) + s * (a - 1) * c - r;
    }
    const auto z = std::polar (1.0, -2.0 * pi * f / rate);
    // The coefficients are not normalised by d[0], because a common factor cancels in this ratio.
    const auto h = (b[0] + b[1] * z + b[2] * z * z) / (d[0] + d[1] * z + d[2] * z * z);
    return 20.0 * std::log10 (std::abs (h));
}

// Returns the gain at f alone, in decibels. The first second lets the filters and lines settle,
// also from an earlier call on the same modulator, and is not measured. The frequency must be a
// whole number of hertz for the sum to cover whole cycles; harmonics made by saturation then
// cancel out of it.
double sineGainDb (TempoModulator& modulator, double f, double rate, double amplitude = 0.25)
{
    const auto frames = (std::size_t) rate;
    Stereo audio (2 * frames);
    for (std::size_t i = 0; i < audio.left.size(); ++i)
        audio.left[i] = audio.right[i] = (float) (amplitude * std::sin (2.0 * pi * f * (double) i / rate));
    run (modulator, audio);
    // The second second holds whole cycles of every integer frequency.
    std::complex<double> sum;
    for (std::size_t i = frames; i < 2 * frames; ++i)
        sum += (double) audio.left[i] * std::polar (1.0, -2.0 * pi * f * (double) i / rate);
    // A sine of amplitude A over N frames sums to A * N / 2 in magnitude, so doubling and dividing
    // by N and A leaves the plain gain.
    return 20.0 * std::log10 (2.0 * std::abs (sum) / (double) frames / amplitude);
}

TEST (TempoModulator, EachEqualiserBandIsTheCookbookShelfOrPeak)
{
    struct Band
    {
        int shape; // 0 peak, 1 low shelf, 2 high shelf
        double gainDb;
        double rate;
    };
    for (const auto band : { Band { 1, 9.0, 48000.0 }, Band { 1, -12.0, 44100.0 }, Band { 0, -6.0, 48000.0 },
                             Band { 0, 12.0, 96000.0 }, Band { 2, 12.0, 48000.0 }, Band { 2, -7.5, 8000.0 },
                             Band { 0, 5.0, 2000.0 } })
    {
        Settings settings;
        // With the wet mixed out, the equaliser is what shapes the measured sine.
        settings.mix = 0.0;
        (band.shape == 1 ? settings.eqLow : band.shape == 0 ? settings.eqMid : settings.eqHigh) = band.gainDb;
        auto modulator = prepared (settings, band.rate);
        // Read back rather than taken from the case, because a rate of 2000 is raised to 8000 and
        // the expected curve must use the rate in force.
        const double rate = modulator.sampleRate();
        // The corner is held below 0.45 of the rate: at 8000 Hz the high shelf sits at 3600 Hz
        // instead of 6000.
        const double f0 = std::min (0.45 * rate, band.shape == 1 ? 200.0 : band.shape == 0 ? 1000.0 : 6000.0);
        for (const double f : { 40.0, 200.0, 700.0, 1000.0, 1500.0, 3000.0, 6000.0, 12000.0 })
        {
            // Frequencies close to or above half the rate cannot be measured; at 8000 Hz this
            // drops 6000 and 12000.
            if (f >= 0.49 * rate)
                continue;
            const double expected =
                cookbookDb (band.shape, f0, band.gainDb, band.shape == 0 ? 0.7 : 0.9, f, rate);
            EXPECT_NEAR (sineGainDb (modulator, f, rate), expected, 0.05)
                << "shape " << band.shape << " gain " << band.gainDb << " at " << rate << " Hz, " << f
                << " Hz";
        }
    }
}

TEST (TempoModulator, ToneAndCharactersFilterTheWetAsTheirOnePoles)
{
    constexpr double rate = 48000.0;
    using Response = std::complex<double> (*) (std::complex<double> z);
    struct Stage
    {
        const char* name;
        double tone;
        int character;
        double colour;
        Response response; // of z = e^-jw, with the saturation linear at a small level
    };
    const Stage stages[] = {
        { "tone 500 Hz", 500.0, TempoModulator::clean, 0.0,
          [] (std::complex<double> z)
          {
              // The coefficient is about 0.063. The response below is 1 at z = 1, so low
              // frequencies pass unchanged.
              const double g = 1.0 - std::exp (-2.0 * pi * 500.0 / rate);
              return g / (1.0 - (1.0 - g) * z);
          } },
        { "vintage at full colour", 20000.0, TempoModulator::vintage, 1.0,
          [] (std::complex<double> z) { return 0.35 / (1.0 - 0.65 * z); } },
        { "vintage at no colour", 20000.0, TempoModulator::vintage, 0.0,
          [] (std::complex<double> z) { return 0.65 + 0.35 * (0.35 / (1.0 - 0.65 * z)); } },
        { "shimmer at full colour", 20000.0, TempoModulator::shimmer, 1.0,
          [] (std::complex<double> z) { return 2.1 - 1.1 * (0.6 / (1.0 - 0.4 * z)); } },
        { "warm", 20000.0, TempoModulator::warm, 1.0,
          [] (std::complex<double>) { return std::complex<double> (1.0); } },
    };
    for (const auto& stage : stages)
    {
        // One voice without depth: the wet is the input 12 ms late, so only the stage shapes it.
        auto settings = plainWetVoice();
        settings.depth = 0.0;
        settings.tone = stage.tone;
        settings.character = stage.character;
        settings.colour = stage.colour;
        auto modulator = prepared (settings);
        for (const double f : { 100.0, 1000.0, 5000.0, 15000.0 })
        {
            // Only magnitudes are compared, so the 12 ms delay, a pure phase shift, needs no term.
            // The stages set to a tone of 20000 Hz have no tone factor either, so that setting
            // must pass the signal flat.
            const double expected =
                20.0 * std::log10 (std::abs (stage.response (std::polar (1.0, -2.0 * pi * f / rate))));
            // At amplitude 0.01 the tanh curve departs from a straight line by less than 0.001 dB,
            // which lets warm count as a gain of 1.
            EXPECT_NEAR (sineGainDb (modulator, f, rate, 0.01), expected, 0.05)
                << stage.name << " at " << f << " Hz";
        }
    }
}

TEST (TempoModulator, WarmSaturatesALoudWet)
{
    auto settings = plainWetVoice();
    settings.depth = 0.0;
    settings.character = TempoModulator::warm;
    settings.colour = 1.0;
    auto modulator = prepared (settings);
    // tanh (1.4 x) / 1.4 at x = 2 is 0.71: the peak falls by about 9 dB.
    EXPECT_LT (sineGainDb (modulator, 1000.0, 48000.0, 2.0), -6.0);
}

TEST (TempoModulator, ZeroWidthFoldsTheWetToMono)
{
    auto settings = plainWetVoice();
    settings.stereoWidth = 0.0;
    settings.spread = 0.5;
    settings.voices = 3;
    auto modulator = prepared (settings);
    const auto input = noise (9600);
    auto audio = input;
    run (modulator, audio);
    for (std::size_t i = 0; i < audio.left.size(); ++i)
        ASSERT_NEAR (audio.left[i], audio.right[i], 1e-6) << i;

    settings.stereoWidth = 2.0;
    auto wide = prepared (settings);
    settings.stereoWidth = 1.0;
    auto plain = prepared (settings);
    auto wideAudio = input, plainAudio = input;
    run (wide, wideAudio);
    run (plain, plainAudio);
    // Width 2 doubles the side and keeps the mid.
    for (std::size_t i = 0; i < input.left.size(); ++i)
    {
        // Half the difference is the side and half the sum the mid. A plain pair of 0.3 and 0.1
        // has mid 0.2 and side 0.1, so width 2 must give 0.4 and 0.
        const double side = (plainAudio.left[i] - plainAudio.right[i]) / 2.0;
        ASSERT_NEAR ((wideAudio.left[i] - wideAudio.right[i]) / 2.0, 2.0 * side, 1e-5) << i;
        ASSERT_NEAR (wideAudio.left[i] + wideAudio.right[i], plainAudio.left[i] + plainAudio.right[i], 1e-5)
            << i;
    }
}

TEST (TempoModulator, SettingsThatAreNotFiniteTakeTheDefaultsAndOthersAreClamped)
{
    Settings broken;
    // Each double field of Settings that this test covers appears here and again in the list
    // below; a new one has to be added to both.
    for (double* field :
         { &broken.rate, &broken.depth, &broken.delay, &broken.spread, &broken.mix, &broken.feedback,
           &broken.stereoWidth, &broken.tone, &broken.input, &broken.output, &broken.phase, &broken.eqLow,
           &broken.eqMid, &broken.eqHigh, &broken.colour, &broken.tempoBpm })
        *field = nan;
    broken.rate = infinity;
    broken.tone = -infinity;
    TempoModulator modulator;
    modulator.setParameters (broken);
    const Settings defaults;
    const auto fields = [] (const Settings& s)
    {
        return std::vector<double> { s.rate,        s.depth,  s.delay,  s.spread,  s.mix,   s.feedback,
                                     s.stereoWidth, s.tone,   s.input,  s.output,  s.phase, s.eqLow,
                                     s.eqMid,       s.eqHigh, s.colour, s.tempoBpm };
    };
    // The defaults must appear both in the caller's struct, which setParameters rewrites, and in
    // the stored settings. A NaN left in either would fail, as it equals nothing.
    EXPECT_EQ (fields (broken), fields (defaults));
    EXPECT_EQ (fields (modulator.settings()), fields (defaults));

    // Each field set here lies outside its range and must land on the nearest limit, the indices
    // included: shape 9 becomes 3 and character -1 becomes 0.
    Settings wild;
    wild.rate = 100.0;
    wild.depth = -1.0;
    wild.voices = 0;
    wild.feedback = -3.0;
    wild.tone = 100.0;
    wild.shape = 9;
    wild.character = -1;
    wild.division = 7;
    wild.tempoBpm = 1000.0;
    modulator.setParameters (wild);
    EXPECT_EQ (wild.rate, 8.0);
    EXPECT_EQ (wild.depth, 0.0);
    EXPECT_EQ (wild.voices, 1);
    EXPECT_EQ (wild.feedback, -0.95);
    EXPECT_EQ (wild.tone, 500.0);
    EXPECT_EQ (wild.shape, 3);
    EXPECT_EQ (wild.character, 0);
    EXPECT_EQ (wild.division, 4);
    EXPECT_EQ (wild.tempoBpm, 300.0);
    // The struct now holds the limited values, so this second call tests the upper limit of the
    // voices alone.
    wild.voices = 40;
    modulator.setParameters (wild);
    EXPECT_EQ (modulator.settings().voices, 8);
}

TEST (TempoModulator, ProcessBeforePrepareLeavesTheBufferUntouched)
{
    TempoModulator modulator;
    Settings settings;
    // A gain of 12 dB would change the noise visibly, so unchanged buffers show that nothing was
    // processed, in stereo or in mono.
    settings.input = 12.0;
    modulator.setParameters (settings);
    const auto input = noise (256);
    auto audio = input;
    run (modulator, audio);
    run (modulator, audio, true);
    EXPECT_EQ (audio.left, input.left);
    EXPECT_EQ (audio.right, input.right);
}

TEST (TempoModulator, NonFiniteInputIsSilence)
{
    Settings settings;
    // With strong feedback a bad sample that entered a line would keep coming round, which is why
    // the whole buffer is checked and not just the two spoilt frames.
    settings.feedback = 0.9;
    auto modulator = prepared (settings);
    auto audio = noise (4800);
    audio.left[100] = std::numeric_limits<float>::quiet_NaN();
    audio.right[200] = std::numeric_limits<float>::infinity();
    run (modulator, audio);
    for (std::size_t i = 0; i < audio.left.size(); ++i)
        ASSERT_TRUE (std::isfinite (audio.left[i]) && std::isfinite (audio.right[i])) << i;
}

/** A stretch of a steady-run comparison: these settings from this frame on. */
struct Stretch
{
    std::size_t from;
    Settings settings;
};

struct FormCase
{
    const char* name;
    double rate;
    int block;
    bool mono;
    // There must be at least one stretch, and they must be in ascending order. The first applies
    // from the start, whatever its frame says.
    std::vector<Stretch> stretches;
};

// Applies the changes to the defaults in the order given, so a later one wins where two touch the
// same field. Plain function pointers are taken, so the lambdas passed in must not capture.
Settings with (std::initializer_list<void (*) (Settings&)> changes)
{
    Settings settings;
    for (const auto change : changes)
        change (settings);
    return settings;
}

/** The output of these settings over noise, each stretch set at the first block that reaches it. */
Stereo renderStretches (const FormCase& c, bool frameByFrame)
{
    TempoModulator modulator;
    // A copy, since the case is const and setParameters writes to its argument.
    auto first = c.stretches.front().settings;
    modulator.setParameters (first);
    modulator.prepare (c.rate);
    modulator.runFrameByFrame (frameByFrame);
    auto audio = noise ((std::size_t) c.rate);
    std::size_t next = 1;
    for (std::size_t at = 0; at < audio.left.size(); at += (std::size_t) c.block)
    {
        // Settings change between blocks, never inside one: a stretch from frame 20000 in blocks
        // of 256 starts at 20224. At most one stretch is taken per block, so stretches closer
        // together than a block would lag behind.
        if (next < c.stretches.size() && at >= c.stretches[next].from)
        {
            auto settings = c.stretches[next++].settings;
            modulator.setParameters (settings);
        }
        const int count = (int) std::min<std::size_t> ((std::size_t) c.block, audio.left.size() - at);
        modulator.process (audio.left.data() + at, c.mono ? nullptr : audio.right.data() + at, count);
    }
    return audio;
}

TEST (TempoModulator, SteadyRunsGiveTheFrameByFrameBitsInEveryKernelForm)
{
    const auto twoVoices = [] (Settings& s)
    {
        s.voices = 2;
        s.depth = 3.5;
        s.phase = 90.0;
    };
    const auto eight = [] (Settings& s) { s.voices = 8; };
    const auto stages = [] (Settings& s)
    {
        s.feedback = -0.6;
        s.stereoWidth = 1.7;
        s.tone = 3000.0;
        s.eqLow = 4.0;
        s.eqMid = -3.0;
        s.eqHigh = 2.0;
        s.input = 3.0;
        s.output = -4.0;
    };
    const auto warm = [] (Settings& s)
    {
        s.character = TempoModulator::warm;
        s.colour = 0.8;
    };
    const auto vintage = [] (Settings& s) { s.character = TempoModulator::vintage; };
    const auto shimmer = [] (Settings& s) { s.character = TempoModulator::shimmer; };
    // The depth exceeds the delay, which brings the one-sample limit on the read distance into the
    // comparison.
    const auto deep = [] (Settings& s)
    {
        s.delay = 1.5;
        s.depth = 10.0;
        s.rate = 8.0;
    };
    const auto slow = [] (Settings& s)
    {
        s.rate = 0.05;
        s.delay = 30.0;
        s.depth = 0.0;
        s.spread = 0.2;
    };
    const auto triangle = [] (Settings& s) { s.shape = TempoModulator::triangle; };
    const auto synced = [] (Settings& s)
    {
        s.sync = true;
        s.tempoBpm = 174.0;
        s.division = 0;
    };
    // The odd block sizes leave a short last block, such as 33 frames after 1191 blocks of 37, and
    // blocks of one frame leave no run to group.
    const FormCase cases[] = {
        { "two voices, neutral stages", 48000.0, 512, false, { { 0, with ({ twoVoices }) } } },
        { "two voices in odd blocks", 44100.0, 37, false, { { 0, with ({ twoVoices }) } } },
        { "single frames", 8000.0, 1, false, { { 0, with ({ twoVoices, stages }) } } },
        { "every stage, eight voices", 96000.0, 700, false, { { 0, with ({ eight, stages, warm }) } } },
        { "vintage and shimmer in turn",
          48000.0,
          256,
          false,
          { { 0, with ({ stages, vintage }) }, { 20000, with ({ stages, shimmer }) } } },
        { "mono", 192000.0, 512, true, { { 0, with ({ eight, stages }) } } },
        { "sweep deeper than the delay", 48000.0, 333, false, { { 0, with ({ deep, stages }) } } },
        { "slowest sweep, no depth", 8000.0, 64, false, { { 0, with ({ slow }) } } },
        { "settings moved mid-run",
          48000.0,
          128,
          false,
          { { 0, with ({ twoVoices }) },
            { 9000, with ({ eight, stages }) },
            { 19000, with ({ triangle }) },
            { 29000, with ({ synced, twoVoices }) } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Rendered once, frame by frame, outside the loop over kernel forms, so each form is held
        // to the same reference rather than to one of its own.
        const auto reference = renderStretches (c, true);
        simd_test::forEachKernelForm (
            [&]
            {
                const auto runs = renderStretches (c, false);
                for (std::size_t i = 0; i < runs.left.size(); ++i)
                {
                    // Exact equality on purpose: a tolerance would hide a kernel that rounds
                    // differently. A failure here leaves just the lambda.
                    ASSERT_EQ (runs.left[i], reference.left[i]) << "left at " << i;
                    ASSERT_EQ (runs.right[i], reference.right[i]) << "right at " << i;
                }
            });
    }
}

TEST (TempoModulator, EveryStageOnAndOffAllocatesNothingAfterPrepare)
{
    TempoModulator modulator;
    modulator.prepare (48000.0);
    auto audio = noise (512);
    std::vector<double> phases (512, 0.3);
    // Counting starts after prepare and after the test's own buffers are built, so their
    // allocations do not count.
    testing::CountingScope scope;
    for (int shape = 0; shape < 4; ++shape)
        for (int character = 0; character < 4; ++character)
        {
            Settings settings;
            settings.shape = shape;
            settings.character = character;
            settings.colour = 0.7;
            settings.tone = 3000.0;
            settings.stereoWidth = 0.4;
            settings.eqLow = 3.0 * shape;
            settings.eqHigh = -2.0 * character;
            // The shapes run with 1, 3, 5 and 7 voices, and shape 0 and character 0 leave their
            // shelves at 0 dB, so stages are switched both on and off between blocks.
            settings.voices = 1 + 2 * shape;
            settings.sync = character % 2 == 1;
            modulator.setParameters (settings);
            modulator.process (audio.left.data(), audio.right.data(), 512);
            // A null right channel together with host phases covers the mono and host-driven paths
            // within the same count.
            modulator.process (audio.left.data(), nullptr, 512, phases.data());
            modulator.processStereo (audio.left.data(), audio.right.data(), 512);
        }
    // Reset falls inside the count as well, and processing must go on after it without another
    // prepare.
    modulator.reset();
    modulator.process (audio.left.data(), audio.right.data(), 512);
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::dsp
