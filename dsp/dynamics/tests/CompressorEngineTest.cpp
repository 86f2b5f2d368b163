/*
 * Runs sine tones through CompressorEngine and checks the samples it leaves in the buffers, the
 * gain changes and transfer readings it reports, and the settings it stores. A typical test fills
 * a Parameters, gets an engine from preparedEngine, feeds it a Stereo signal in blocks and then
 * reads the engine back. Processing overwrites the audio in place, so tests that compare against
 * the input copy it first. Bit-exact comparisons are used where two routes must give the same
 * result, and tolerances where a level is measured. Engines keep state between blocks, so compared
 * runs start from separate, freshly prepared ones.
 */
#include "dsp/dynamics/CompressorEngine.h"
#include "dsp/dynamics/tests/CompressorTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace corvane::dsp
{
namespace
{
using namespace testsignals;
using Parameters = CompressorEngine::Parameters;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// A call the engine cannot serve must return without writing a sample, even to the buffers that
// are valid. The 12 dB of makeup, about a factor of 4, is there so that processing the constant
// 0.5 by mistake would show up in the comparisons.
TEST (CompressorEngine, LeavesTheBuffersAloneWhenItCannotProcess)
{
    struct Case
    {
        const char* name;
        bool prepared;
        int channels;
        bool nullChannels;
        std::uint64_t samples;
        // Only one entry of the pointer array is null here, while nullChannels passes no array at
        // all. The default lets the other rows leave this field out.
        bool nullSecondBuffer = false;
    };
    const Case cases[] = {
        { "before prepare", false, 2, false, 256 },
        { "three channels", true, 3, false, 256 },
        { "no channels", true, 0, false, 256 },
        { "null channel array", true, 2, true, 256 },
        { "no samples", true, 2, false, 0 },
        { "a null buffer in the array", true, 2, false, 256, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Parameters loud;
        loud.makeup = 12.0;
        CompressorEngine engine;
        engine.setParameters (loud);
        if (c.prepared)
            engine.prepare (48000.0);
        // The third buffer backs the three-channel case, so that the pointer array really holds as
        // many channels as the call claims.
        std::vector<float> a (256, 0.5f), b (256, -0.5f), d (256, 0.25f);
        float* pointers[] = { a.data(), c.nullSecondBuffer ? nullptr : b.data(), d.data() };
        engine.process (c.nullChannels ? nullptr : pointers, c.channels, c.samples);
        EXPECT_EQ (a, std::vector<float> (256, 0.5f));
        EXPECT_EQ (b, std::vector<float> (256, -0.5f));
        EXPECT_EQ (d, std::vector<float> (256, 0.25f));
        EXPECT_EQ (engine.gainReductionDb (0), 0.0);
    }
}

/** A case of the sanitising table: one field set to `given` is stored as `stored`. */
template <typename Value>
struct Sanitised
{
    const char* name;
    Value Parameters::*field;
    Value given, stored;

    // Stores the setting through setParameters and reads it back, which needs no prepare. The
    // comparison is exact, and as NaN equals nothing, a NaN stored as given would fail it too.
    void check() const
    {
        SCOPED_TRACE (name);
        Parameters p;
        p.*field = given;
        CompressorEngine engine;
        engine.setParameters (p);
        EXPECT_EQ (engine.parameters().*field, stored);
    }
};

TEST (CompressorEngine, SanitisesEverySetting)
{
    // Finite values outside a range go to its nearest end, but NaN and the infinities go to a
    // fixed value for that field: an infinite threshold gives -18 and a minus infinite ratio gives
    // 4, not the lower limit 1. The pairs around a snapping point hold it from both sides: output
    // 0.0004 becomes 0 while 0.0006 stays, and mix 0.999996 becomes 1 while 0.99999 stays.
    const Sanitised<double> doubles[] = {
        { "mix 0.999996 is full wet", &Parameters::mix, 0.999996, 1.0 },
        { "mix 0.99999 stays", &Parameters::mix, 0.99999, 0.99999 },
        { "mix below 0", &Parameters::mix, -1.0, 0.0 },
        { "link 0.999996 is full", &Parameters::stereoLink, 0.999996, 1.0 },
        { "output 0.0004 is 0", &Parameters::output, 0.0004, 0.0 },
        { "output -0.0004 is 0", &Parameters::output, -0.0004, 0.0 },
        { "output 0.0006 stays", &Parameters::output, 0.0006, 0.0006 },
        { "output below -24", &Parameters::output, -30.0, -24.0 },
        { "threshold below -80", &Parameters::threshold, -100.0, -80.0 },
        { "ratio below 1", &Parameters::ratio, 0.5, 1.0 },
        { "knee above 24", &Parameters::knee, 30.0, 24.0 },
        { "attack 0", &Parameters::attack, 0.0, 0.01 },
        { "release above 2000", &Parameters::release, 5000.0, 2000.0 },
        { "makeup above 24", &Parameters::makeup, 30.0, 24.0 },
        { "lookahead above 20", &Parameters::lookahead, 25.0, 20.0 },
        { "key high-pass below 0", &Parameters::sidechainHP, -5.0, 0.0 },
        { "key low-pass below 20", &Parameters::sidechainLP, 5.0, 20.0 },
        { "band above 12000", &Parameters::bandFrequency, 20000.0, 12000.0 },
        { "link above 1", &Parameters::stereoLink, 2.0, 1.0 },
        { "upward range above 24", &Parameters::upwardRange, 40.0, 24.0 },
        { "NaN threshold", &Parameters::threshold, nan, -18.0 },
        { "NaN ratio", &Parameters::ratio, nan, 4.0 },
        { "NaN knee", &Parameters::knee, nan, 6.0 },
        { "NaN attack", &Parameters::attack, nan, 10.0 },
        { "NaN release", &Parameters::release, nan, 100.0 },
        { "NaN makeup", &Parameters::makeup, nan, 0.0 },
        { "NaN lookahead", &Parameters::lookahead, nan, 0.0 },
        { "NaN key high-pass", &Parameters::sidechainHP, nan, 0.0 },
        { "NaN key low-pass", &Parameters::sidechainLP, nan, 20000.0 },
        { "NaN band", &Parameters::bandFrequency, nan, 6000.0 },
        { "NaN mix", &Parameters::mix, nan, 1.0 },
        { "NaN output", &Parameters::output, nan, 0.0 },
        { "NaN link", &Parameters::stereoLink, nan, 1.0 },
        { "NaN upward range", &Parameters::upwardRange, nan, 24.0 },
        { "infinite threshold", &Parameters::threshold, infinity, -18.0 },
        { "minus infinite ratio", &Parameters::ratio, -infinity, 4.0 },
        { "infinite lookahead", &Parameters::lookahead, infinity, 0.0 },
    };
    for (const auto& c : doubles)
        c.check();
    // Slope is clamped to 1 to 8 and a model outside 0 to 6 falls back to 0, but an unknown mode
    // or detector is stored as it came. What those two do to the sound is settled during
    // processing, which the next test covers.
    const Sanitised<int> ints[] = {
        { "slope 0 is 1", &Parameters::slope, 0, 1 },
        { "slope 9 is 8", &Parameters::slope, 9, 8 },
        { "model 7 is clean", &Parameters::model, 7, 0 },
        { "model -1 is clean", &Parameters::model, -1, 0 },
        { "model 6 stays", &Parameters::model, 6, 6 },
        { "mode 7 is stored", &Parameters::mode, 7, 7 },
        { "detector 2 is stored", &Parameters::detector, 2, 2 },
    };
    for (const auto& c : ints)
        c.check();
}

/** The output of one second of a loud stereo sine through an engine with these settings. */
Stereo rendered (const Parameters& parameters, double rate = 48000.0)
{
    auto engine = preparedEngine (parameters, rate);
    auto audio = stereoSine (440.0, 0.8, rate, (std::size_t) rate);
    audio.right = sine (300.0, 0.5, rate, audio.frames());
    processInBlocks (engine, audio, 256);
    return audio;
}

// Pairs a setting that should be ignored or replaced with a plain one that must sound the same to
// the bit. For example mode 7 with model 3 has to match mode 0 with model 0, so an unknown mode
// drops the model as well.
TEST (CompressorEngine, UnknownModesCompressCleanlyAndUnknownDetectorsArePeak)
{
    struct Case
    {
        const char* name;
        int mode, model, detector;
        int referenceMode, referenceModel, referenceDetector;
    };
    const Case cases[] = {
        { "mode 7 compresses", 7, 0, 0, 0, 0, 0 },
        { "mode 7 ignores the model", 7, 3, 0, 0, 0, 0 },
        { "detector 2 is peak", 0, 0, 2, 0, 0, 0 },
        { "gate with Glue runs the clean gate", 2, 1, 0, 2, 0, 0 },
        { "gate with VCA runs the clean gate", 2, 6, 0, 2, 0, 0 },
        { "de-esser ignores the model", 3, 5, 0, 3, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Parameters p, reference;
        p.threshold = reference.threshold = -30.0;
        p.mode = c.mode, p.model = c.model, p.detector = c.detector;
        reference.mode = c.referenceMode, reference.model = c.referenceModel;
        reference.detector = c.referenceDetector;
        const auto out = rendered (p), expected = rendered (reference);
        EXPECT_EQ (out.left, expected.left);
        EXPECT_EQ (out.right, expected.right);
    }
    // And the settings above really do something, so the comparisons mean something.
    Parameters rmsDetector;
    rmsDetector.threshold = -30.0;
    rmsDetector.detector = CompressorEngine::rmsDetector;
    Parameters compress;
    compress.threshold = -30.0;
    // Equality above would also hold if the detector or the model never reached the sound. These
    // two show that in compress mode both change it.
    EXPECT_NE (rendered (rmsDetector).left, rendered (compress).left);
    Parameters glue = compress;
    glue.model = CompressorEngine::glueModel;
    EXPECT_NE (rendered (glue).left, rendered (compress).left);
}

// Readings belong to the settings they were taken under, so a change that takes effect has to drop
// them all. The comparison must be made on sanitised values: a NaN threshold turns into the -18
// already in force and therefore keeps the curve.
TEST (CompressorEngine, IdenticalSettingsKeepTheTransferCurveAndAnyChangeClearsIt)
{
    struct Case
    {
        const char* name;
        std::function<void (Parameters&)> change;
        bool keeps;
    };
    const Case cases[] = {
        { "identical", [] (Parameters&) {}, true },
        { "NaN threshold, sanitised to the same", [] (Parameters& p) { p.threshold = nan; }, true },
        { "bypass only", [] (Parameters& p) { p.bypass = true; }, false },
        { "listen only", [] (Parameters& p) { p.listen = true; }, false },
        { "threshold", [] (Parameters& p) { p.threshold = -17.0; }, false },
        { "slope", [] (Parameters& p) { p.slope = 2; }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Parameters p;
        auto engine = preparedEngine (p);
        // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt (2) = 0.354, which is the -9 dB looked
        // for below.
        auto audio = stereoSine (1000.0, 0.5, 48000.0, 4096);
        processInBlocks (engine, audio, 512);
        // An assertion that stops the test, because with no reading to begin with, finding none
        // after the change would prove nothing.
        ASSERT_TRUE (engine.transferPoints()[43].valid); // -9 dB RMS
        const auto before = engine.transferPoints();
        c.change (p);
        engine.setParameters (p);
        int valid = 0;
        for (const auto& point : engine.transferPoints())
            valid += point.valid ? 1 : 0;
        if (c.keeps)
        {
            EXPECT_GT (valid, 0);
            for (std::size_t i = 0; i < before.size(); ++i)
                EXPECT_EQ (engine.transferPoints()[i].valid, before[i].valid);
        }
        else
        {
            // Clearing resets the stored levels as well as the flags, so a cleared point reads
            // -120 dB.
            EXPECT_EQ (valid, 0);
            EXPECT_EQ (engine.transferPoints()[43].inputDb, -120.0);
        }
    }
}

// The tuple holds the sample rate first and the block size in frames second.
class CompressorRates : public ::testing::TestWithParam<std::tuple<double, int>>
{
};

// Holds the settled gain to the curve worked out by hand, both as the engine reports it and as
// measured on the audio, so the meter and the sound cannot drift apart.
TEST_P (CompressorRates, SteadySinesFollowTheStaticCurve)
{
    const auto [rate, block] = GetParam();
    struct Case
    {
        const char* name;
        int mode;
        // Caps the boost in dB. It matters to the upward expander rows; the others just carry 24.
        double threshold, ratio, knee, upwardRange;
        double levelDb; // RMS level read by the detector
        // Negative for a reduction and positive for a boost, the same sign gainReductionDb uses.
        double expectedDb;
    };
    // The compressor at -10 dB is 20 dB over its threshold: 20 * (1/4 - 1) = -15 dB. At the middle
    // of a 12 dB knee the overshoot counts as 6 * 6 / (2 * 12) = 1.5 dB, giving -1.125 dB. The
    // gate 10 dB under its threshold loses 10 * (4 - 1) = 30 dB, and 40 * 19 = 760 dB is held at
    // the floor of 80. The expander 20 dB over would add 20 * 3 = 60 dB but stops at its range of
    // 18.
    const Case cases[] = {
        { "hard knee compressor", 0, -30.0, 4.0, 0.0, 24.0, -10.0, (1.0 / 4.0 - 1.0) * 20.0 },
        { "hard knee compressor below", 0, -30.0, 4.0, 0.0, 24.0, -35.0, 0.0 },
        { "soft knee at the threshold", 0, -20.0, 4.0, 12.0, 24.0, -20.0, 1.5 * (1.0 / 4.0 - 1.0) },
        { "ratio 1 compressor", 0, -40.0, 1.0, 0.0, 24.0, -6.0, 0.0 },
        { "ratio 1 gate", 2, -20.0, 1.0, 0.0, 24.0, -50.0, 0.0 },
        { "gate below", 2, -20.0, 4.0, 0.0, 24.0, -30.0, -30.0 },
        { "gate floor", 2, 0.0, 20.0, 0.0, 24.0, -40.0, -80.0 },
        { "upward expander", 1, -30.0, 2.0, 0.0, 24.0, -20.0, 10.0 },
        { "upward expander range", 1, -30.0, 4.0, 0.0, 18.0, -10.0, 18.0 },
        { "upward expander range 0", 1, -30.0, 4.0, 0.0, 0.0, -10.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Parameters p;
        p.mode = c.mode, p.threshold = c.threshold, p.ratio = c.ratio, p.knee = c.knee;
        p.upwardRange = c.upwardRange;
        p.detector = CompressorEngine::rmsDetector;
        // Short times against the one second of signal, so the gain is steady by the time it is
        // read.
        p.attack = 1.0, p.release = 20.0;
        auto engine = preparedEngine (p, rate);
        // The level is an RMS value and a sine peaks sqrt (2) above its RMS: -10 dB is 0.316 RMS,
        // so an amplitude of 0.447.
        const double amplitude = fromDb (c.levelDb) * std::sqrt (2.0);
        auto audio = stereoSine (1000.0, amplitude, rate, (std::size_t) rate);
        const auto input = audio.left;
        processInBlocks (engine, audio, (std::size_t) block);
        // The RMS detector ripples by a few hundredths of a dB on a 1 kHz sine.
        EXPECT_NEAR (engine.gainReductionDb (0), c.expectedDb, 0.1);
        EXPECT_EQ (engine.gainReductionDb (1), engine.gainReductionDb (0));
        // Measures just the last tenth of a second, from frame 43200 at 48 kHz, to keep the attack
        // out of the result.
        const std::size_t tail = audio.frames() - (std::size_t) (rate * 0.1);
        EXPECT_NEAR (db (rms (audio.left, tail, audio.frames()) / rms (input, tail, input.size())),
                     c.expectedDb, 0.1);
        if (c.ratio == 1.0)
        {
            // Ratio 1 has to pass the samples through to the bit, which the 0.1 dB tolerance above
            // would not reveal.
            EXPECT_EQ (audio.left, input);
        }
    }
}

// State carried from one block to the next has to be complete: a filter, delay or envelope that
// restarted or stepped once per block would make the two runs differ. The settings switch on
// lookahead, key filters, partial linking, a dry share and makeup together so that all of these
// cross block boundaries.
TEST_P (CompressorRates, OutputDoesNotDependOnTheBlockSize)
{
    const auto [rate, block] = GetParam();
    // Counts through the models by number, so it relies on them having no gaps between clean and
    // VCA.
    for (int model = CompressorEngine::cleanModel; model <= CompressorEngine::vcaModel; ++model)
    {
        SCOPED_TRACE (model);
        Parameters p;
        p.model = model;
        p.threshold = -30.0;
        p.lookahead = 3.0;
        p.sidechainHP = 80.0;
        p.sidechainLP = 9000.0;
        p.slope = 3;
        p.stereoLink = 0.5;
        p.mix = 0.7;
        p.makeup = 4.0;
        auto whole = preparedEngine (p, rate);
        auto blocked = preparedEngine (p, rate);
        // 6000 frames is not a multiple of 64 or 512, so the signal does not divide evenly into
        // those blocks.
        auto reference = stereoSine (200.0, 0.9, rate, 6000);
        reference.right = sine (3100.0, 0.4, rate, 6000);
        auto audio = reference;
        processInBlocks (whole, reference, reference.frames());
        processInBlocks (blocked, audio, (std::size_t) block);
        EXPECT_EQ (audio.left, reference.left);
        EXPECT_EQ (audio.right, reference.right);
    }
}

// With equal channels, linking must yield exactly the level one channel would have, for the peak
// and the RMS detector and in each model. A link that rounded differently from the mono route
// would fail here.
TEST_P (CompressorRates, IdenticalLinkedChannelsMatchAMonoRun)
{
    const auto [rate, block] = GetParam();
    for (int model = CompressorEngine::cleanModel; model <= CompressorEngine::vcaModel; ++model)
        for (int detector : { 0, CompressorEngine::rmsDetector })
        {
            SCOPED_TRACE (::testing::Message() << "model " << model << " detector " << detector);
            Parameters p;
            p.model = model;
            p.detector = detector;
            p.threshold = -24.0;
            p.lookahead = 1.0;
            auto stereo = preparedEngine (p, rate);
            auto mono = preparedEngine (p, rate);
            auto both = stereoSine (150.0, 0.9, rate, 5000);
            // Scales the right channel and copies the result to the left, so both stay identical.
            // The factor is 0.2 for frames 0 to 699, 1.0 for 700 to 1399 and so on, which makes
            // the gain both fall and recover.
            for (std::size_t i = 0; i < both.frames(); ++i)
                both.left[i] = both.right[i] *= (float) (0.2 + 0.8 * (double) ((i / 700) % 2));
            auto single = both;
            processInBlocks (stereo, both, (std::size_t) block);
            processInBlocks (mono, single, (std::size_t) block, 1);
            EXPECT_EQ (both.left, single.left);
            EXPECT_EQ (both.right, single.left);
            EXPECT_EQ (stereo.gainReductionDb (1), mono.gainReductionDb (0));
        }
}

// Three rates by three block sizes, so each of the tests above that use this fixture runs nine
// times.
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, CompressorRates,
                          ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                              ::testing::Values (1, 64, 512)));

// With `external` set and no key passed, the engine must not fall back on the audio as its key.
// The loud audio then goes through the compressor untouched to the bit, while the gate sees
// nothing above its threshold and goes down to its floor.
TEST (CompressorEngine, ASilentExternalKeyLeavesTheCompressorAtUnityAndClosesTheGate)
{
    Parameters p;
    p.external = true;
    auto compressor = preparedEngine (p);
    auto audio = stereoSine (500.0, 0.9, 48000.0, 9600);
    const auto input = audio;
    processInBlocks (compressor, audio, 512);
    EXPECT_EQ (audio.left, input.left);
    EXPECT_EQ (audio.right, input.right);
    EXPECT_EQ (compressor.gainReductionDb (0), 0.0);

    p.mode = CompressorEngine::gateMode;
    p.release = 5.0;
    // A missing key and a key of zeros have to act alike. The second relies on Stereo starting out
    // as silence.
    for (int keyChannels : { 0, 2 })
    {
        SCOPED_TRACE (keyChannels);
        auto gate = preparedEngine (p);
        auto gated = input;
        Stereo silentKey (gated.frames());
        processInBlocks (gate, gated, 512, 2, keyChannels == 0 ? nullptr : &silentKey, keyChannels);
        EXPECT_NEAR (gate.gainReductionDb (0), -80.0, 1e-6);
        EXPECT_NEAR (gate.gainReductionDb (1), -80.0, 1e-6);
        // Looks at the second half only, once the gate has closed, and leaves 1 dB of room above
        // the -80 dB floor.
        EXPECT_LT (rms (gated.left, 4800, 9600), rms (input.left, 4800, 9600) * fromDb (-79.0));
    }
}

TEST (CompressorEngine, AMonoKeyDrivesBothChannelsAndListensOnChannelZero)
{
    Parameters p;
    p.external = true;
    p.stereoLink = 0.0; // even unlinked, channel 1 takes the level of the one key channel
    p.threshold = -30.0;
    auto engine = preparedEngine (p);
    // At 0.1 the audio peaks at -20 dB, 10 dB over the threshold, so no ratio could make it reduce
    // itself by more than 10 dB. Anything below -10 must come from the key, which peaks near -1
    // dB.
    auto audio = stereoSine (500.0, 0.1, 48000.0, 9600);
    auto key = stereoSine (700.0, 0.9, 48000.0, 9600);
    processInBlocks (engine, audio, 512, 2, &key, 1);
    EXPECT_LT (engine.gainReductionDb (0), -10.0);
    EXPECT_EQ (engine.gainReductionDb (1), engine.gainReductionDb (0));

    p.listen = true;
    auto listening = preparedEngine (p);
    auto heard = stereoSine (500.0, 0.1, 48000.0, 9600);
    processInBlocks (listening, heard, 512, 2, &key, 1);
    // Listening hands out the key itself, bit for bit at the default filter settings, and leaves
    // channel 1 silent rather than copying the key there.
    EXPECT_EQ (heard.left, key.left);
    EXPECT_EQ (heard.right, std::vector<float> (9600, 0.0f));
}

TEST (CompressorEngine, KeyChannelsAreHeldToTwo)
{
    // Channel 0 of the key is silent and channel 1 loud; unlinked, only channel 1 is reduced when
    // both key channels are read.
    struct Case
    {
        int keyChannels;
        bool reducesChannel1;
    };
    // A count of 5 is read as 2, and 0 or -1 as no key. With a count of 1, the silent channel 0
    // drives both sides, so channel 1 is not reduced although its own audio at 0.5 is far above
    // the threshold.
    const Case cases[] = { { 5, true }, { 2, true }, { 1, false }, { 0, false }, { -1, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.keyChannels);
        Parameters p;
        p.external = true;
        p.stereoLink = 0.0;
        p.threshold = -30.0;
        auto engine = preparedEngine (p);
        auto audio = stereoSine (500.0, 0.5, 48000.0, 4800);
        Stereo key (4800);
        key.right = sine (700.0, 0.9, 48000.0, 4800);
        processInBlocks (engine, audio, 480, 2, &key, c.keyChannels);
        EXPECT_EQ (engine.gainReductionDb (0), 0.0);
        // The two checks leave no middle ground: channel 1 is either clearly reduced or at exactly
        // 0 dB.
        EXPECT_EQ (engine.gainReductionDb (1) < -10.0, c.reducesChannel1);
        EXPECT_EQ (engine.gainReductionDb (1) == 0.0, !c.reducesChannel1);
    }
}

// A null key buffer silences just that key channel and processing goes on, unlike a null audio
// buffer, which makes the whole call do nothing.
TEST (CompressorEngine, ANullKeyBufferIsASilentKeyChannel)
{
    Parameters p;
    p.external = true;
    p.stereoLink = 0.0;
    p.threshold = -30.0;
    auto engine = preparedEngine (p);
    auto audio = stereoSine (500.0, 0.5, 48000.0, 4800);
    const auto loud = sine (700.0, 0.9, 48000.0, 4800);
    // Calls process directly, as the key here mixes a null pointer with a real buffer, which a
    // Stereo key would not express.
    for (std::size_t at = 0; at < audio.frames(); at += 480)
    {
        float* channels[] = { audio.left.data() + at, audio.right.data() + at };
        const float* key[] = { nullptr, loud.data() + at };
        engine.process (channels, 2, 480, key, 2);
    }
    EXPECT_EQ (engine.gainReductionDb (0), 0.0);
    EXPECT_LT (engine.gainReductionDb (1), -10.0);
}

TEST (CompressorEngine, DeEsserLowersTheSibilantBandOnly)
{
    struct Case
    {
        double frequency;
        double lowestDb, highestDb;
    };
    // The tone at 6000 Hz has to drop by more than 4 dB, yet by less than 40 so that muting it
    // would fail too. The tone at 200 Hz, just as far over the threshold, may move by 0.3 dB at
    // most.
    const Case cases[] = { { 6000.0, -40.0, -4.0 }, { 200.0, -0.3, 0.3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frequency);
        Parameters p;
        p.mode = CompressorEngine::deEsserMode;
        p.threshold = -30.0;
        p.ratio = 10.0;
        auto engine = preparedEngine (p);
        auto audio = stereoSine (c.frequency, 0.5, 48000.0, 24000);
        const auto input = audio.left;
        processInBlocks (engine, audio, 512);
        // Compares the second halves, after the gain has had 12000 frames to settle.
        const double changeDb = db (rms (audio.left, 12000, 24000) / rms (input, 12000, 24000));
        EXPECT_GT (changeDb, c.lowestDb);
        EXPECT_LT (changeDb, c.highestDb);
    }
}

// Bypass has to return the input to the bit even with mid/side on, and the low threshold would
// expose any compression left running. Listening may go through mid/side and back, so it gets 1e-6
// of room for rounding.
TEST (CompressorEngine, MidSideBypassAndListenComeBackAsLeftAndRight)
{
    Parameters p;
    p.midSide = true;
    p.bypass = true;
    p.threshold = -40.0;
    auto bypassed = preparedEngine (p);
    auto audio = stereoSine (500.0, 0.7, 48000.0, 2048);
    audio.right = sine (900.0, 0.3, 48000.0, 2048);
    const auto input = audio;
    processInBlocks (bypassed, audio, 512);
    EXPECT_EQ (audio.left, input.left);
    EXPECT_EQ (audio.right, input.right);

    p.bypass = false;
    p.listen = true;
    auto listening = preparedEngine (p);
    audio = input;
    processInBlocks (listening, audio, 512);
    for (std::size_t i = 0; i < audio.frames(); ++i)
    {
        ASSERT_NEAR (audio.left[i], input.left[i], 1e-6);
        ASSERT_NEAR (audio.right[i], input.right[i], 1e-6);
    }
}

// In a mono run the right buffer and the second gain change must both stay as they were, although
// the engine is handed a Stereo with two filled channels.
TEST (CompressorEngine, OneChannelLeavesTheSecondGainChangeAlone)
{
    Parameters p;
    p.threshold = -40.0;
    auto engine = preparedEngine (p);
    auto audio = stereoSine (500.0, 0.7, 48000.0, 4800);
    processInBlocks (engine, audio, 512, 1);
    EXPECT_LT (engine.gainReductionDb (0), -10.0);
    EXPECT_EQ (engine.gainReductionDb (1), 0.0);
    EXPECT_EQ (audio.right, sine (500.0, 0.7, 48000.0, 4800));
}

// Runs one engine on bad samples and a twin on zeros, then gives both the same good signal. Equal
// output in the second part shows that nothing bad stayed behind in the filters, envelopes or
// lookahead delay, where a single NaN could otherwise keep feeding back.
TEST (CompressorEngine, NonFiniteInputIsReadAsSilence)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (int mode = 0; mode <= 3; ++mode)
        for (int model = CompressorEngine::cleanModel; model <= CompressorEngine::vcaModel; ++model)
        {
            SCOPED_TRACE (::testing::Message() << "mode " << mode << " model " << model);
            Parameters p;
            p.mode = mode;
            p.model = model;
            p.threshold = -30.0;
            p.lookahead = 2.0;
            // Odd models detect from the bad key and even ones from the bad audio, so both ways
            // into the detector are covered.
            p.external = model % 2 == 1;
            auto poisoned = preparedEngine (p);
            auto clean = preparedEngine (p);
            Stereo dirtyAudio (2048), silentAudio (2048), dirtyKey (2048), silentKey (2048);
            for (std::size_t i = 0; i < 2048; ++i)
            {
                // The offset of one gives the two channels different kinds in a frame: frame 0 has
                // NaN on the left and plus infinity on the right. Over three frames each channel
                // meets all three.
                dirtyAudio.left[i] = dirtyKey.right[i] = bad[i % 3];
                dirtyAudio.right[i] = dirtyKey.left[i] = bad[(i + 1) % 3];
            }
            processInBlocks (poisoned, dirtyAudio, 512, 2, &dirtyKey, 2);
            processInBlocks (clean, silentAudio, 512, 2, &silentKey, 2);
            for (std::size_t i = 0; i < 2048; ++i)
            {
                // Assertions rather than expectations, so a failing run stops at its first bad
                // sample instead of reporting thousands.
                ASSERT_TRUE (std::isfinite (dirtyAudio.left[i]) && std::isfinite (dirtyAudio.right[i]));
                ASSERT_EQ (dirtyAudio.left[i], silentAudio.left[i]);
            }
            auto after = stereoSine (700.0, 0.8, 48000.0, 2048), expected = after;
            auto key = stereoSine (300.0, 0.9, 48000.0, 2048);
            processInBlocks (poisoned, after, 512, 2, &key, 2);
            processInBlocks (clean, expected, 512, 2, &key, 2);
            EXPECT_EQ (after.left, expected.left);
            EXPECT_EQ (after.right, expected.right);
            EXPECT_TRUE (std::isfinite (poisoned.gainReductionDb (0)));
            for (const auto& point : poisoned.transferPoints())
                EXPECT_TRUE (std::isfinite (point.inputDb) && std::isfinite (point.outputDb));
        }
}
} // namespace
} // namespace corvane::dsp
