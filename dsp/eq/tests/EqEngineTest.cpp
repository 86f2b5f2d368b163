/*
 * Runs the engine as a host would, setting parameters, preparing, then processing noise, sines and
 * impulses, and compares the samples or the smoothed values with expectations worked out in the
 * tests. The order of calls matters throughout: settings made before prepare take effect at once,
 * while settings made after it glide, and tests choose one or the other deliberately. Exact
 * comparisons cover the paths that must not alter a sample; tolerances cover filtered levels and
 * glides. The remaining tests cover replaced input, listening modes, auto gain, decay to zero and
 * allocation on the audio path.
 */
#include "dsp/eq/EqEngine.h"
#include "dsp/eq/tests/EqTestSignals.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <tuple>

namespace corvane::dsp
{
namespace
{
// With 0 dB the numerator must equal the normalised denominator, b1 = a1 and b2 = a2 with b0 = 1,
// so that the response is 1 at every frequency.
TEST (PeakingCoefficients, ZeroDecibelsIsTransparentAtAnySetting)
{
    for (const auto& [rate, frequency, q] :
         { std::tuple { 44100.0, 1000.0, 0.7 }, { 48000.0, 120.0, 4.0 }, { 96000.0, 18000.0, 0.3 } })
    {
        BiquadCoefficients c {};
        peakingCoefficients (c, rate, frequency, 0.0, q);
        EXPECT_DOUBLE_EQ (c[0], 1.0);
        EXPECT_DOUBLE_EQ (c[1], c[3]);
        EXPECT_DOUBLE_EQ (c[2], c[4]);
    }
}

TEST (PeakingCoefficients, GainAtTheCentreFrequencyIsTheRequestedBoost)
{
    BiquadCoefficients c {};
    const double rate = 48000.0, frequency = 2000.0;
    peakingCoefficients (c, rate, frequency, 6.0, 1.0);
    // At 2 kHz and 48 kHz w is pi / 12; the response is evaluated directly from the definition,
    // without the engine's own response code.
    const double w = 2.0 * 3.14159265358979323846 * frequency / rate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = std::polar (1.0, -2.0 * w);
    const auto response = (c[0] + c[1] * z1 + c[2] * z2) / (1.0 + c[3] * z1 + c[4] * z2);
    EXPECT_NEAR (20.0 * std::log10 (std::abs (response)), 6.0, 1e-9);
}

TEST (EqEngine, ResetGivesEveryBandUnitGainAndClearHistory)
{
    // The states are filled with 7.5 first, so that a slot the reset forgets shows up. Slot 0 must
    // come back as 1 and the rest as 0, which makes a fresh band pass its input through.
    EqEngine::BandStates states;
    for (auto& state : states)
        state.fill (7.5);
    EqEngine::resetBandStates (states);
    for (const auto& state : states)
    {
        EXPECT_EQ (state[0], 1.0);
        for (std::size_t i = 1; i < state.size(); ++i)
            EXPECT_EQ (state[i], 0.0);
    }
}

using namespace eqtest;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

/** Every sample of both, bit for bit. */
void expectSameSamples (const Audio& actual, const Audio& expected)
{
    // The sizes are checked first because the loops index both signals by the first one's lengths.
    // A fatal assertion leaves this helper but not the calling test.
    ASSERT_EQ (actual.size(), expected.size());
    for (std::size_t c = 0; c < actual.size(); ++c)
    {
        ASSERT_EQ (actual[c].size(), expected[c].size());
        for (std::size_t i = 0; i < actual[c].size(); ++i)
            if (actual[c][i] != expected[c][i])
            {
                // One report is enough: after the first mismatch a filter's later samples usually
                // differ as well. A NaN in either signal counts as a mismatch, since it is unequal
                // to itself.
                ADD_FAILURE() << "channel " << c << ", sample " << i << ": " << actual[c][i] << " instead of "
                              << expected[c][i];
                return;
            }
    }
}

// The parameter is a pair of sample rate and channel count; the three rates and two counts below
// give six runs of each test.
class EqEngineAtRate : public ::testing::TestWithParam<std::tuple<double, int>>
{
protected:
    double rate() const { return std::get<0> (GetParam()); }
    int channels() const { return std::get<1> (GetParam()); }
};

TEST_P (EqEngineAtRate, FlatBandsLeaveTheSignalBitIdentical)
{
    EqEngine engine;
    engine.prepare (rate(), 512);
    auto audio = noise (channels(), 20000);
    const auto input = audio;
    process (engine, audio, 512);
    // A comparison without tolerance: flat bands must not even pass through arithmetic that
    // rounds, such as a trip to mid and side and back.
    expectSameSamples (audio, input);

    // The audio still equals the input here, so it can be used again. With no band listened to,
    // the delta is output minus input and has to be exactly zero.
    engine.setMonitorBand (-1);
    engine.monitorMode = EqEngine::monitorDelta;
    process (engine, audio, 300);
    for (const auto& channel : audio)
        for (float sample : channel)
            ASSERT_EQ (sample, 0.0f) << "the delta of flat bands is silence";
}

TEST_P (EqEngineAtRate, BypassLeavesTheAudioUntouched)
{
    EqEngine engine;
    // Each of these settings would change the samples by itself, so a stage that bypass fails to
    // skip is caught.
    engine.setBandGain (2, 12.0);
    engine.setOutputGain (-6.0);
    engine.setSaturation (80.0);
    engine.setWidth (150.0);
    engine.autoGain = true;
    engine.prepare (rate(), 512);
    engine.bypass = true;
    auto audio = noise (channels(), 5000);
    const auto input = audio;
    process (engine, audio, 512);
    expectSameSamples (audio, input);
}

TEST_P (EqEngineAtRate, StaticBandsGiveTheSameSamplesInAnyBlockSize)
{
    const auto makeEngine = [this]
    {
        // Settings made before prepare do not glide. A glide would step at places that depend on
        // the block size, and the exact comparison below would then fail.
        EqEngine engine;
        engine.setBandGain (0, 5.0);
        engine.setBandGain (1, -8.0);
        engine.setBandChannel (1, EqEngine::channelMid);
        engine.setBandGain (3, 6.0);
        engine.setBandChannel (3, EqEngine::channelSide);
        engine.setBandType (4, EqEngine::notch);
        engine.setBandType (5, EqEngine::lowPass);
        engine.setLogFrequency (5, 15000.0);
        engine.setOutputGain (-3.0);
        engine.setSaturation (40.0);
        engine.setWidth (130.0);
        engine.prepare (rate(), 4096);
        return engine;
    };
    auto reference = noise (channels(), 9000);
    auto whole = makeEngine();
    // The reference asks for one block of 9000 samples, more than the 4096 given to prepare.
    process (whole, reference, 9000);
    // Sizes 31, 32 and 33 lie around the engine's 32-sample step, where an error in splitting a
    // block or carrying filter state over would show.
    for (int block : { 1, 31, 32, 33, 512, 4096 })
    {
        SCOPED_TRACE (::testing::Message() << "blocks of " << block);
        auto engine = makeEngine();
        auto audio = noise (channels(), 9000);
        process (engine, audio, block);
        expectSameSamples (audio, reference);
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndChannels, EqEngineAtRate,
                          ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                              ::testing::Values (1, 2)));

TEST (EqEngine, SettersReplaceInvalidValues)
{
    EqEngine engine;
    // Frequency and Q are held as base-two logarithms, for which zero, negative numbers and NaN
    // have no usable value; 1000 Hz and a Q of 0.7071 stand in.
    const double log1000 = std::log2 (1000.0), logDefaultQ = std::log2 (0.7071067811865476);
    for (double frequency : { 0.0, -5.0, nan })
    {
        engine.setLogFrequency (1, frequency);
        EXPECT_EQ (engine.band (1).logFrequency.target, log1000) << frequency;
    }
    for (double q : { 0.0, -1.0, nan })
    {
        engine.setBandQ (1, q);
        EXPECT_EQ (engine.band (1).logQ.target, logDefaultQ) << q;
    }
    engine.setBandGain (1, nan);
    EXPECT_EQ (engine.band (1).gain.target, 0.0);

    // Percentages become fractions limited to 0 to 1 for saturation and 0 to 2 for width, so 150 %
    // reads as 1 and 1.5. NaN gives each its neutral value: 0 for saturation, 1 for width.
    struct Case
    {
        double percent, saturation, width;
    };
    for (const auto& c : { Case { nan, 0.0, 1.0 }, Case { -10.0, 0.0, 0.0 }, Case { 50.0, 0.5, 0.5 },
                           Case { 150.0, 1.0, 1.5 }, Case { 500.0, 1.0, 2.0 } })
    {
        engine.setSaturation (c.percent);
        engine.setWidth (c.percent);
        // Preparing again after the setters makes the current values start at their targets, so a
        // single processed sample is enough for the exact checks below.
        engine.prepare (48000.0, 64);
        float left = 0.0f, right = 0.0f;
        float* channels[] = { &left, &right };
        engine.processBlock (channels, 2, 1);
        EXPECT_EQ (engine.smoothedSaturation().current, c.saturation) << c.percent << " %";
        EXPECT_EQ (engine.smoothedWidth().current, c.width) << c.percent << " %";
    }

    // An infinite rate is refused like a zero, negative or NaN one, and 44100 Hz is used instead.
    for (double rate : { 0.0, -48000.0, nan, infinity })
    {
        engine.prepare (rate, 512);
        EXPECT_EQ (engine.sampleRateInUse(), 44100.0) << rate;
    }
    // Neither 7 nor -1 names a band; the test asks no more than that these calls return.
    engine.setBandGain (7, 6.0);
    engine.setBandGain (-1, 6.0);
}

// A one-pole glide whose current value has become infinite cannot return, because infinity minus
// infinity is NaN. The current values therefore have to stay finite even while the targets are
// not.
TEST (EqEngine, InfiniteSettingsGlideBackToFiniteOnes)
{
    EqEngine engine;
    engine.prepare (48000.0, 512);
    for (double huge : { infinity, -infinity })
    {
        engine.setBandGain (2, huge);
        engine.setLogFrequency (2, infinity);
        engine.setBandQ (2, infinity);
        engine.setOutputGain (-infinity);
        // 4800 samples are 100 ms, five of the 20 ms time constants, so the glides run well
        // towards the infinite targets before finite ones return.
        auto audio = noise (2, 4800);
        process (engine, audio, 512);
    }
    engine.setBandGain (2, 6.0);
    engine.setLogFrequency (2, 1000.0);
    engine.setBandQ (2, 2.0);
    engine.setOutputGain (0.0);
    // 200 blocks of 512 are about 2.1 s, over 100 time constants, so what remains of the glide is
    // far below the 1e-6 tolerance.
    for (int i = 0; i < 200; ++i)
    {
        auto audio = noise (2, 512);
        process (engine, audio, 512);
    }
    const auto& band = engine.band (2);
    EXPECT_NEAR (band.gain.current, 6.0, 1e-6);
    EXPECT_NEAR (band.logFrequency.current, std::log2 (1000.0), 1e-6);
    EXPECT_NEAR (band.logQ.current, 1.0, 1e-6);
    EXPECT_NEAR (engine.smoothedOutputGainDb().current, 0.0, 1e-6);
    // The smoothed values could be right while the filter's state had turned to NaN, so the sound
    // itself is measured too.
    EXPECT_NEAR (measuredGainDb (engine, 1000.0, 48000.0), 6.0, 0.02);
}

TEST (EqEngine, GainGlidesOver20MillisecondsInStepsOf32Samples)
{
    const double rate = 48000.0;
    const auto makeEngine = [rate]
    {
        EqEngine engine;
        engine.prepare (rate, 512);
        engine.setBandGain (2, 12.0);
        return engine;
    };
    auto engine = makeEngine();
    auto audio = noise (2, 960);
    process (engine, audio, 960);
    // 960 samples at 48 kHz are exactly 20 ms, one time constant, by which the gain has covered
    // 63.2 % of the way, about 7.59 of 12 dB.
    EXPECT_NEAR (engine.band (2).gain.current / 12.0, 1.0 - std::exp (-1.0), 0.01);

    // The coefficients step once per 32 samples of a block: blocks that are multiples of 32 hear the
    // same glide, others step elsewhere.
    auto reference = noise (2, 4096);
    auto whole = makeEngine();
    process (whole, reference, 512);
    for (int block : { 32, 64, 4096 })
    {
        auto again = makeEngine();
        auto same = noise (2, 4096);
        process (again, same, block);
        expectSameSamples (same, reference);
    }
    auto shifted = makeEngine();
    auto other = noise (2, 4096);
    // A block of 48 splits into steps of 32 and 16 samples, so the coefficients change at other
    // places than in the reference and the output must differ.
    process (shifted, other, 48);
    EXPECT_NE (other, reference);
    // Within the first chunk the filter already uses the gain glided by one chunk.
    auto first = makeEngine();
    // Equal channels have no side signal, so the left output is the mid filter's impulse response
    // alone.
    float left[32] = {}, right[32] = {};
    left[0] = right[0] = 1.0f;
    float* channels[] = { left, right };
    first.processBlock (channels, 2, 32);
    BiquadState expected;
    // The glide moves by 1 - exp(-1 / 960) per sample; 32 samples cover 1 - exp(-32 / 960), or
    // 3.28 %, which puts the gain at about 0.393 dB.
    const double gain = 12.0 * (1.0 - std::pow (1.0 - (1.0 - std::exp (-1.0 / (rate * 0.02))), 32));
    // Type 0, 650 Hz and a Q of 1 are what band 2 has when nobody sets them, so changed defaults
    // break this expectation.
    expected.coefficients = Biquad::coefficients ({ 0, 650.0, gain, 1.0 }, rate);
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR (left[i], expected.process (i == 0 ? 1.0 : 0.0), 1e-6) << i;
}

TEST (EqEngine, SnapBandJumpsAtOnce)
{
    EqEngine engine;
    engine.prepare (44100.0, 512);
    engine.setBandGain (3, -9.0);
    engine.setLogFrequency (3, 5000.0);
    engine.setBandQ (3, 3.0);
    // No audio runs between the setters and the checks, so snapBand alone has to bring the current
    // values to their targets and design the coefficients again.
    engine.snapBand (3);
    const auto& band = engine.band (3);
    EXPECT_EQ (band.gain.current, -9.0);
    EXPECT_EQ (band.logFrequency.current, std::log2 (5000.0));
    EXPECT_EQ (band.logQ.current, std::log2 (3.0));
    const auto expected = Biquad::coefficients ({ 0, 5000.0, -9.0, 3.0 }, 44100.0);
    // A small tolerance is needed here, because frequency and Q have passed through a logarithm
    // and back while the expected set is designed from the plain numbers.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (band.coefficients[i], expected[i], 1e-12);
    EXPECT_NEAR (measuredGainDb (engine, 5000.0, 44100.0), -9.0, 0.02);
}

TEST (EqEngine, SideBandsLeaveMonoAndIdenticalChannelsAlone)
{
    for (int channels : { 1, 2 })
    {
        EqEngine engine;
        for (int band = 0; band < EqEngine::bandCount; ++band)
        {
            // The bands have gain, and band 3 becomes a high-pass, so any of them would be heard
            // if it reached the mid signal.
            engine.setBandGain (band, 9.0);
            engine.setBandChannel (band, EqEngine::channelSide);
        }
        engine.setBandType (3, EqEngine::highPass);
        engine.prepare (48000.0, 512);
        auto audio = noise (1, 10000);
        // Two identical channels have a side of (L - R) / 2 = 0, so the filters get silence and
        // both outputs must equal the input bit for bit.
        if (channels == 2)
            audio.push_back (audio[0]);
        const auto input = audio;
        process (engine, audio, 512);
        expectSameSamples (audio, input);
    }
}

TEST (EqEngine, MidAndSideBandsFilterTheirOwnSignal)
{
    EqEngine engine;
    engine.setBandGain (2, 12.0);
    engine.setLogFrequency (2, 1000.0);
    engine.setBandChannel (2, EqEngine::channelMid);
    engine.prepare (48000.0, 512);
    // Opposite channels are all side: a mid band leaves them alone, a side band boosts them.
    auto side = sine (2, 58000, 1000.0, 48000.0);
    // With R = -L the mid, (L + R) / 2, is zero and the side, (L - R) / 2, is L itself.
    for (auto& sample : side[1])
        sample = -sample;
    auto audio = side;
    process (engine, audio, 512);
    expectSameSamples (audio, side);

    // The band's gain settled when the engine was prepared, so just its channel changes here.
    engine.setBandChannel (2, EqEngine::channelSide);
    audio = side;
    process (engine, audio, 512);
    // Measuring from sample 48000 leaves a full second for the filter to settle, and 4800 samples
    // hold exactly 100 cycles of 1 kHz.
    const double in = amplitudeAt (side[0], 48000, 4800, 1000.0, 48000.0);
    EXPECT_NEAR (20.0 * std::log10 (amplitudeAt (audio[0], 48000, 4800, 1000.0, 48000.0) / in), 12.0, 0.05);
    EXPECT_NEAR (20.0 * std::log10 (amplitudeAt (audio[1], 48000, 4800, 1000.0, 48000.0) / in), 12.0, 0.05);
}

// Each case rings a band, takes it out of use, lets a block pass and brings it back. State kept
// from before would then sound although the input has long been silent, so it must be cleared
// along the way.
TEST (EqEngine, ABandThatComesBackNeverReplaysAnOldTail)
{
    struct Case
    {
        const char* what;
        float right; // with a left impulse of 1: -1 rings the side only, 1 the mid only
        // These are plain function pointers, so the lambdas in the table cannot capture anything.
        void (*leave) (EqEngine&);
        void (*comeBack) (EqEngine&);
    };
    const Case cases[] = {
        { "switched off and on", 0.0f, [] (EqEngine& e) { e.setBandEnabled (2, false); },
          [] (EqEngine& e) { e.setBandEnabled (2, true); } },
        { "moved to the mid and back", -1.0f,
          [] (EqEngine& e) { e.setBandChannel (2, EqEngine::channelMid); },
          [] (EqEngine& e) { e.setBandChannel (2, EqEngine::channelStereo); } },
        { "moved to the side and back", 1.0f,
          [] (EqEngine& e) { e.setBandChannel (2, EqEngine::channelSide); },
          [] (EqEngine& e) { e.setBandChannel (2, EqEngine::channelStereo); } },
        { "listened to another band and back", 0.0f, [] (EqEngine& e) { e.setMonitorBand (4); },
          [] (EqEngine& e) { e.setMonitorBand (-1); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EqEngine engine;
        // 100 Hz with a Q of 40 and 30 dB of boost still rings strongly after 512 samples, about
        // 11 ms, so a leftover state cannot have died away by itself.
        engine.setLogFrequency (2, 100.0);
        engine.setBandGain (2, 30.0);
        engine.setBandQ (2, 40.0);
        engine.prepare (48000.0, 512);
        // A long ringing tail.
        Audio ring (2, std::vector<float> (512));
        ring[0][0] = 1.0f;
        // Left 1 and right -1 give a mid of 0 and a side of 1: the side filter rings, and moving
        // the band to the mid leaves exactly that filter unused. Right 1 does the reverse.
        ring[1][0] = c.right;
        process (engine, ring, 512);
        c.leave (engine);
        Audio silence (2, std::vector<float> (512));
        // This block is not checked, since the engine may still be fading or finishing something
        // in it.
        process (engine, silence, 512);
        c.comeBack (engine);
        // Fresh zeros are needed because processing writes its output into the same buffer.
        silence = Audio (2, std::vector<float> (512));
        process (engine, silence, 512);
        int heard = 0;
        for (const auto& channel : silence)
            heard += (int) std::count_if (channel.begin(), channel.end(), [] (float x) { return x != 0.0f; });
        EXPECT_EQ (heard, 0);
    }
}

// Listening to a band replaces its filter by one that lets through the region it works on, at 0 dB
// in the passband whatever the band's own gain; the bells at +12 and -12 dB therefore share one
// set of numbers.
TEST (EqEngine, ListeningPlaysTheBandsRegion)
{
    const double rate = 48000.0;
    struct Case
    {
        const char* what;
        std::int32_t type;
        double gainDb;
        std::vector<std::pair<double, double>> gainsAt; // Hz, dB
    };
    // At the set frequency a second-order pass with a Q of 0.7071 is down by 1 / sqrt(2), or 3.01
    // dB, and a decade into the stop band by about 40 dB.
    const Case cases[] = {
        { "high shelf as a high-pass",
          EqEngine::highShelf,
          6.0,
          { { 2000.0, -3.01 }, { 200.0, -40.0 }, { 20000.0, 0.0 } } },
        { "low shelf as a low-pass", EqEngine::lowShelf, -6.0, { { 2000.0, -3.01 }, { 20000.0, -40.0 } } },
        // A band-pass of Q 0.7071 is 17.04 dB down a decade away: 1 + Q^2 (f/f0 - f0/f)^2 in power.
        { "boosting bell as a band-pass", EqEngine::bell, 12.0, { { 2000.0, 0.0 }, { 200.0, -17.04 } } },
        { "cutting bell as a band-pass", EqEngine::bell, -12.0, { { 2000.0, 0.0 }, { 200.0, -17.04 } } },
        { "notch as a band-pass", EqEngine::notch, 0.0, { { 2000.0, 0.0 } } },
        { "low-pass as itself", EqEngine::lowPass, 0.0, { { 2000.0, -3.01 }, { 20000.0, -40.0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (const auto& [frequency, expectedDb] : c.gainsAt)
        {
            // Each frequency gets its own engine, so neither filter state nor a glide carries over
            // between measurements.
            EqEngine engine;
            engine.setBandType (1, c.type);
            engine.setLogFrequency (1, 2000.0);
            engine.setBandGain (1, c.gainDb);
            engine.setBandQ (1, 0.7071067811865476);
            engine.prepare (rate, 512);
            engine.setMonitorBand (1);
            const double measured = measuredGainDb (engine, frequency, rate);
            // Deep in the stop band the figure is an upper bound: -40 accepts anything under -39.5
            // dB, as frequency warping near Nyquist makes a low-pass fall faster than the plain 40
            // dB per decade.
            if (expectedDb <= -20.0)
                EXPECT_LT (measured, expectedDb + 0.5) << frequency << " Hz";
            else
                EXPECT_NEAR (measured, expectedDb, 0.05) << frequency << " Hz";
        }
    }
}

TEST (EqEngine, ListeningToAnAnalogBandHearsItsWidenedQ)
{
    // A band-pass of 0 dB peak is 1 / (1 + Q^2 (r - 1/r)^2) in power, r the ratio of the warped
    // frequencies tan(pi f / rate): an octave above a +12 dB analog bell, whose Q of 1 widens to
    // 1.48, that is -7.78 dB rather than Q 1's -5.16 dB.
    const double rate = 48000.0;
    // The two tangents are about 0.1317 and 0.0655, so r is 2.0086 rather than 2, and (r - 1/r)
    // squared is 2.282.
    const double r = std::tan (pi * 2000.0 / rate) / std::tan (pi * 1000.0 / rate);
    for (const bool analog : { false, true })
    {
        EqEngine engine;
        engine.setBandType (2, EqEngine::bell);
        engine.setLogFrequency (2, 1000.0);
        engine.setBandGain (2, 12.0);
        engine.setBandQ (2, 1.0);
        engine.setAnalog (analog);
        engine.prepare (rate, 512);
        engine.setMonitorBand (2);
        // A Q of 1 gives 10 log10(1 + 2.282) = 5.16 dB of loss; 1.48 gives 10 log10(1 + 2.190 *
        // 2.282) = 7.78 dB.
        const double q = analog ? 1.48 : 1.0;
        const double expected = -10.0 * std::log10 (1.0 + q * q * (r - 1.0 / r) * (r - 1.0 / r));
        EXPECT_NEAR (measuredGainDb (engine, 2000.0, rate), expected, 0.05) << (analog ? "analog" : "plain");
    }
}

TEST (EqEngine, DeltaIsTheChangeAndMonoIsTheSum)
{
    // Three engines with equal settings process the same input, so the output of the plain one can
    // serve to predict the other two sample by sample.
    const auto makeEngine = []
    {
        EqEngine engine;
        engine.setBandGain (1, 9.0);
        engine.setBandGain (4, -6.0);
        engine.setBandChannel (4, EqEngine::channelSide);
        engine.setWidth (140.0);
        engine.prepare (44100.0, 512);
        return engine;
    };
    const auto input = noise (2, 8000);
    auto normal = input;
    auto plain = makeEngine();
    process (plain, normal, 512);

    auto delta = input;
    auto deltaEngine = makeEngine();
    deltaEngine.monitorMode = EqEngine::monitorDelta;
    process (deltaEngine, delta, 512);
    auto mono = input;
    auto monoEngine = makeEngine();
    monoEngine.monitorMode = EqEngine::monitorMono;
    process (monoEngine, mono, 512);
    for (std::size_t i = 0; i < input[0].size(); ++i)
    {
        // The difference is taken in float, as in this expression, so it must match exactly; the
        // delta includes the width stage as well as the bands.
        for (std::size_t c = 0; c < 2; ++c)
            ASSERT_EQ (delta[c][i], normal[c][i] - input[c][i]) << c << ", " << i;
        ASSERT_EQ (mono[0][i], mono[1][i]) << i;
        // The mono level is half the sum, so identical channels keep their level. A few units in
        // the last place are allowed here, while the two channels must equal each other exactly.
        ASSERT_FLOAT_EQ (mono[0][i], (normal[0][i] + normal[1][i]) / 2.0f) << i;
    }
}

/** The mean of the cascade's dB at the compensation's 48 points, computed here independently. */
double meanBoostDb (const std::vector<BiquadCoefficients>& sets, double rate)
{
    double sum = 0.0;
    // The points have to follow prepareAutoGainPoints: a change to their number, range or spacing
    // there must be repeated here.
    const double top = std::min (0.45 * rate, 16000.0);
    for (int j = 0; j < 48; ++j)
    {
        const double w = 2.0 * pi * 40.0 * std::pow (top / 40.0, j / 47.0) / rate;
        std::complex<double> h = 1.0;
        for (const auto& c : sets)
        {
            const auto z1 = std::polar (1.0, -w), z2 = std::polar (1.0, -2.0 * w);
            // Evaluated with ordinary complex division on the unit circle, sharing neither the
            // engine's response code nor the kernel that works from squared sines.
            h *= (c[0] + c[1] * z1 + c[2] * z2) / (1.0 + c[3] * z1 + c[4] * z2);
        }
        sum += 20.0 * std::log10 (std::abs (h));
    }
    return sum / 48.0;
}

TEST (EqEngine, AutoGainCompensatesTheMeanBoostWithin12Decibels)
{
    const double rate = 48000.0;
    EqEngine engine;
    engine.setLogFrequency (2, 1000.0);
    engine.setBandGain (2, 12.0);
    engine.setBandQ (2, 1.0);
    engine.autoGain = true;
    engine.prepare (rate, 512);
    const double expected = -meanBoostDb ({ Biquad::coefficients ({ 0, 1000.0, 12.0, 1.0 }, rate) }, rate);
    // Makes sure the compensation is large enough to mean something, since the check of the glide
    // divides by it.
    ASSERT_LT (expected, -1.0);

    // 2400 samples are 50 ms, one time constant of this glide, so 63.2 % of the compensation is
    // reached.
    auto audio = noise (2, 2400);
    process (engine, audio, 512);
    EXPECT_NEAR (engine.smoothedAutoGainDb().target, expected, 1e-9);
    EXPECT_NEAR (engine.smoothedAutoGainDb().current / expected, 1.0 - std::exp (-1.0), 0.01) << "50 ms";
    // A further second is 20 time constants, which leaves a remainder of about a billionth of the
    // way.
    audio = noise (2, 48000);
    process (engine, audio, 512);
    EXPECT_NEAR (engine.smoothedAutoGainDb().current, expected, 1e-6);
    // At 10 kHz the engine must give the compensation plus what the bell itself still does there,
    // so this proves that the gain reaches the audio and not just the smoothed value.
    EXPECT_NEAR (measuredGainDb (engine, 10000.0, rate),
                 expected +
                     20.0 * std::log10 (
                                [&]
                                {
                                    double db = 0.0;
                                    const auto c = Biquad::coefficients ({ 0, 1000.0, 12.0, 1.0 }, rate);
                                    engine.magnitudeResponse (&c, 1, std::vector<double> { 10000.0 }.data(),
                                                              1, &db, 1, rate);
                                    return std::pow (10.0, db / 20.0);
                                }()),
                 0.02);

    // These boosts lift the mean beyond 12 dB, where the clamp returns its bound itself, so the
    // comparison can be exact.
    engine.setBandGain (1, 30.0);
    engine.setBandType (3, EqEngine::lowShelf);
    engine.setBandGain (3, 30.0);
    audio = noise (2, 48000);
    process (engine, audio, 512);
    EXPECT_EQ (engine.smoothedAutoGainDb().target, -12.0);
}

TEST (EqEngine, AutoGainIsTheMeanOfTheWholeCascade)
{
    struct Band
    {
        std::int32_t type;
        double frequencyHz, gainDb, q;
    };
    struct Case
    {
        const char* what;
        double rate;
        std::vector<Band> bands;
    };
    const Case cases[] = {
        { "boost and cut",
          48000.0,
          { { EqEngine::bell, 300.0, 9.0, 2.0 }, { EqEngine::highShelf, 6000.0, -7.0, 0.7 } } },
        { "six bands, a notch and both passes",
          44100.0,
          { { EqEngine::lowShelf, 80.0, 5.0, 0.7 },
            { EqEngine::notch, 700.0, 0.0, 4.0 },
            { EqEngine::bell, 2000.0, -11.0, 0.5 },
            { EqEngine::highPass, 60.0, 0.0, 0.9 },
            { EqEngine::lowPass, 12000.0, 0.0, 3.0 },
            { EqEngine::bell, 9000.0, 4.0, 8.0 } } },
        { "a narrow resonance at 96 kHz", 96000.0, { { EqEngine::lowPass, 3000.0, 0.0, 40.0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EqEngine engine;
        std::vector<BiquadCoefficients> sets;
        for (int i = 0; i < EqEngine::bandCount; ++i)
        {
            // Slots the case leaves unused are set to a 0 dB bell, so that they add nothing to the
            // mean and stay out of the reference sets.
            const Band band =
                i < (int) c.bands.size() ? c.bands[(size_t) i] : Band { EqEngine::bell, 1000.0, 0.0, 1.0 };
            engine.setBandType (i, band.type);
            engine.setLogFrequency (i, band.frequencyHz);
            engine.setBandGain (i, band.gainDb);
            engine.setBandQ (i, band.q);
            if (i < (int) c.bands.size())
                sets.push_back (
                    Biquad::coefficients ({ band.type, band.frequencyHz, band.gainDb, band.q }, c.rate));
        }
        engine.autoGain = true;
        engine.prepare (c.rate, 512);
        // One short block is enough, because the target is checked and not the gliding value; the
        // band settings were settled by prepare.
        auto audio = noise (2, 64);
        process (engine, audio, 64);
        EXPECT_NEAR (engine.smoothedAutoGainDb().target,
                     std::clamp (-meanBoostDb (sets, c.rate), -12.0, 12.0), 1e-9);
    }
}

TEST (EqEngine, AutoGainMeasuresAfreshWhenBandsOrTheSwitchChange)
{
    const double rate = 48000.0;
    EqEngine engine;
    engine.setBandGain (2, 12.0);
    engine.setBandGain (4, -4.0);
    engine.autoGain = true;
    engine.prepare (rate, 512);
    auto audio = noise (2, 512);
    process (engine, audio, 512);
    const double both = engine.smoothedAutoGainDb().target;

    // Disabling a band must mark the measurement as out of date, otherwise the target would keep
    // the value for both bands.
    engine.setBandEnabled (2, false);
    process (engine, audio, 512);
    // Band 4 is now the one band with gain; 6000 Hz and a Q of 1 are its defaults, which this test
    // did not set.
    const auto bellAt6000 = Biquad::coefficients ({ 0, 6000.0, -4.0, 1.0 }, rate);
    EXPECT_NEAR (engine.smoothedAutoGainDb().target, -meanBoostDb ({ bellAt6000 }, rate), 1e-9)
        << "a disabled band no longer counts";

    engine.setBandEnabled (2, true);
    process (engine, audio, 512);
    // While the switch is off, updateAutoGain sets the target to 0 and asks for a new measurement.
    // Without that request the target would stay at 0 once the switch is on again, as no band has
    // changed.
    engine.autoGain = false;
    process (engine, audio, 512);
    EXPECT_EQ (engine.smoothedAutoGainDb().target, 0.0);
    engine.autoGain = true;
    process (engine, audio, 512);
    EXPECT_NEAR (engine.smoothedAutoGainDb().target, both, 1e-9) << "measured again when switched back on";
}

TEST (EqEngine, SaturationAndWidthShapeTheOutput)
{
    EqEngine engine;
    engine.setSaturation (100.0);
    engine.prepare (48000.0, 512);
    struct Case
    {
        float input, expected;
    };
    // At 100 % the curve is x - t^3 / 3, where t is x limited to the range -1 to 1: 0.5 gives 0.5
    // - 0.125 / 3, while 2 gives 2 - 1 / 3 = 5 / 3. Beyond full scale it therefore continues as a
    // straight line.
    for (const auto& c :
         { Case { 1.0f, 2.0f / 3.0f }, Case { 2.0f, 5.0f / 3.0f }, Case { -2.0f, -5.0f / 3.0f },
           Case { 0.5f, 0.5f - 0.125f / 3.0f }, Case { 0.0f, 0.0f } })
    {
        float sample = c.input;
        float* channels[] = { &sample };
        engine.processBlock (channels, 1, 1);
        EXPECT_FLOAT_EQ (sample, c.expected) << c.input;
    }

    const auto input = noise (2, 2000);
    // The two ends of the range: with left 0.5 and right 0.1 the mid is 0.3 and the side 0.2, so 0
    // % gives 0.3 on both channels and 200 % gives 0.7 and -0.1.
    for (double percent : { 0.0, 200.0 })
    {
        EqEngine wide;
        wide.setWidth (percent);
        wide.prepare (48000.0, 512);
        auto audio = input;
        process (wide, audio, 512);
        for (std::size_t i = 0; i < input[0].size(); ++i)
        {
            // Worked out in double, so that the check's own rounding stays well below the
            // tolerance.
            const double side = (double (audio[0][i]) - audio[1][i]) / 2.0;
            const double mid = (double (audio[0][i]) + audio[1][i]) / 2.0;
            ASSERT_NEAR (mid, (double (input[0][i]) + input[1][i]) / 2.0, 1e-7) << percent << " %, " << i;
            ASSERT_NEAR (side, percent / 100.0 * (double (input[0][i]) - input[1][i]) / 2.0, 1e-7)
                << percent << " %, " << i;
        }
    }
}

// The states must become exactly zero, not merely small, since an endless decay would end in
// denormal numbers, which can be very slow to compute with.
TEST (EqEngine, DecayingTailsFlushToZero)
{
    EqEngine engine;
    for (int band = 0; band < EqEngine::bandCount; ++band)
        engine.setBandGain (band, 10.0);
    // A resonance at 30 Hz with a Q of 30 needs about a third of a second or more to fall by a
    // factor of e. After 20 s plain decay would still leave a nonzero double, so the flush has to
    // do the rest.
    engine.setBandQ (0, 30.0);
    engine.setLogFrequency (0, 30.0);
    engine.prepare (96000.0, 512);
    Audio audio (2, std::vector<float> (96000 * 20));
    // Left 1 and right -0.5 give a mid of 0.25 and a side of 0.75, so both filters of each band
    // are excited.
    audio[0][0] = 1.0f;
    audio[1][0] = -0.5f;
    process (engine, audio, 512);
    for (int band = 0; band < EqEngine::bandCount; ++band)
        for (const auto* filter : { &engine.band (band).midFilter, &engine.band (band).sideFilter })
        {
            EXPECT_EQ (filter->s1, 0.0) << band;
            EXPECT_EQ (filter->s2, 0.0) << band;
        }
}

TEST (EqEngine, ResponseArithmeticHandlesEdges)
{
    // 1 - z^-1 vanishes at DC.
    EXPECT_EQ (EqEngine::bandResponse ({ 1.0, 0.0, 0.0, -1.0, 0.0 }, 0.0), std::complex<double> (0.0, 0.0));
    // An infinite denominator gives NaN from bandResponse itself; the -300 dB floor comes in when
    // a level in decibels is asked for.
    EXPECT_TRUE (std::isnan (EqEngine::bandResponse ({ 1.0, 0.0, 0.0, infinity, 0.0 }, 0.1).real()));
    // Coefficients so large that squaring the denominator would overflow: Smith's division still
    // finds H close to 1.
    const auto huge = EqEngine::bandResponse ({ 1.0, 1e300, 0.0, 1e300, 0.0 }, 0.1);
    EXPECT_NEAR (huge.real(), 1.0, 1e-12);
    EXPECT_NEAR (huge.imag(), 0.0, 1e-12);

    const BiquadCoefficients silent { 0.0, 0.0, 0.0, 0.0, 0.0 };
    const double frequencies[] = { 100.0, 1000.0, 10000.0 };
    // Filled with 7 so that an entry the call leaves alone can be told from one it writes; the
    // output count of 2 is the smaller one and decides.
    double out[] = { 7.0, 7.0, 7.0 };
    EqEngine::magnitudeResponse (&silent, 1, frequencies, 3, out, 2, 48000.0);
    EXPECT_EQ (out[0], -300.0);
    EXPECT_EQ (out[1], -300.0);
    EXPECT_EQ (out[2], 7.0) << "only min(counts) values are written";
    const auto lowPass = Biquad::coefficients ({ 3, 100.0, 0.0, 0.7 }, 48000.0);
    EXPECT_NEAR (EqEngine::responseDb (&lowPass, 1, 20000.0, 0.0), 0.0, 1e-9) << "no rate reads as DC";
    // At its own frequency a second-order low-pass has a magnitude equal to its Q, here 0.7, or
    // about -3.10 dB.
    EXPECT_NEAR (EqEngine::responseDb (&lowPass, 1, 100.0, 48000.0), 20.0 * std::log10 (0.7), 1e-6);
}

TEST (EqEngine, NothingOnTheAudioPathAllocates)
{
    EqEngine engine;
    engine.prepare (48000.0, 512);
    // The buffers are made before counting starts, because the vectors allocate memory themselves.
    auto audio = noise (2, 512);
    float* channels[] = { audio[0].data(), audio[1].data() };
    double frequencies[16], curve[16];
    for (int i = 0; i < 16; ++i)
        frequencies[i] = 30.0 * (i + 1);
    const testing::CountingScope scope;
    for (int round = 0; round < 8; ++round)
    {
        // Eight rounds with six types and three channels take each band through every type and
        // channel, with settings changing between blocks as they would in use.
        for (int band = 0; band < EqEngine::bandCount; ++band)
        {
            engine.setBandEnabled (band, round % 3 != 0);
            engine.setBandType (band, (band + round) % 6);
            engine.setLogFrequency (band, 100.0 * (band + round + 1));
            engine.setBandGain (band, round - 4.0);
            engine.setBandQ (band, 0.5 + round);
            engine.setBandChannel (band, (band + round) % 3);
        }
        engine.snapBand (round % 6);
        engine.setAnalog (round % 2 == 0);
        engine.setOutputGain (round - 3.0);
        engine.setSaturation (round * 10.0);
        engine.setWidth (round * 25.0);
        // Rounds 0 and 4 listen to a band and the others to none; with the auto gain, monitor and
        // bypass switches below, the rounds reach different branches of the processing.
        engine.setMonitorBand (round % 4 == 0 ? round % 6 : -1);
        engine.autoGain = round % 2 == 1;
        engine.monitorMode = round % 3;
        engine.bypass = round == 7;
        engine.processBlock (channels, 2, 512);
        // A shorter mono block straight after a stereo one checks that a change of channel count
        // or length allocates nothing either.
        engine.processBlock (channels, 1, 100);
        engine.responseCurve (frequencies, 16, curve, 16);
        engine.reset();
    }
    // Locks are counted along with allocations, since waiting for another thread would hold up the
    // audio just as an allocation might.
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::dsp
