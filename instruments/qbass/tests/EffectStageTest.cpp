/*
 * Drives the compressor, saturation, amp and room of an EffectStage, mostly with constants, and
 * checks levels in dB, exact samples or the counters the stage exposes. Sections fade and leave
 * tails, so many tests run a stretch of audio before they measure, or count samples until a
 * section stops. The amp voicings are also tested apart from the stage: their linear filters
 * against a reference script, and their stereo path against the single-channel one. A last test
 * runs several sections at once and counts allocations.
 */
#include "instruments/qbass/EffectStage.h"
#include "testing/AllocationCounter.h"
#include "testing/ReferenceScript.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace corvane::qbass
{
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// The settings are listed as comp, saturate, room, amp and cab. They are applied after prepare,
// and each caller owns a fresh stage, so no tail carries over between cases.
std::unique_ptr<EffectStage> prepared (const EffectStage::Settings& settings)
{
    auto stage = std::make_unique<EffectStage>();
    stage->prepare (rate, block);
    stage->setParameters (settings);
    return stage;
}

/** Runs a constant through the stage, block by block, and returns the last block's left channel. */
std::vector<float> runConstant (EffectStage& stage, float value, int samples)
{
    std::vector<float> left (block), right (block);
    // Whole blocks are run, so the length is rounded up: 48000 samples become 94 blocks, or 48128.
    for (int done = 0; done < samples; done += block)
    {
        std::fill (left.begin(), left.end(), value);
        std::fill (right.begin(), right.end(), value);
        stage.process (left.data(), right.data(), block);
    }
    return left;
}

TEST (QBassEffectStage, TheDefaultsLeaveTheSignalUntouched)
{
    auto stagePointer = prepared ({});
    auto& stage = *stagePointer;
    std::vector<float> left (block, 1.3f), right (block, -0.95f);
    // The buffers are not refilled, so each pass takes the last one's output and even a tiny
    // change would add up. The value 1.3 lies above full scale and would show a clip.
    for (int i = 0; i < 4; ++i)
        stage.process (left.data(), right.data(), block);
    EXPECT_EQ (left, std::vector<float> (block, 1.3f));
    EXPECT_EQ (right, std::vector<float> (block, -0.95f));
}

TEST (QBassEffectStage, SettingsRepeatedEveryBlockKeepASectionOnAndAChangeStillLands)
{
    // Each case turns on one section alone, so no other section can hide that it stopped.
    for (const auto& [name, on] : { std::pair { "comp", EffectStage::Settings { 50.0, 0.0, 0.0, 0, 0 } },
                                    std::pair { "saturate", EffectStage::Settings { 0.0, 50.0, 0.0, 0, 0 } },
                                    std::pair { "amp", EffectStage::Settings { 0.0, 0.0, 0.0, 3, 0 } },
                                    std::pair { "room", EffectStage::Settings { 0.0, 0.0, 50.0, 0, 0 } } })
    {
        SCOPED_TRACE (name);
        auto stage = prepared ({});
        // A section that runs ends in the soft clip, which bends 1.3; with none running it passes.
        const auto blockUntouched = [&] (const EffectStage::Settings& settings)
        {
            stage->setParameters (settings);
            std::vector<float> left (block, 1.3f), right (block, 1.3f);
            stage->process (left.data(), right.data(), block);
            // The last sample is compared exactly, and both channels have to match for the block
            // to count as untouched.
            return left[block - 1] == 1.3f && right[block - 1] == 1.3f;
        };
        // Two seconds of the same settings, 188 blocks: a repeat brings no change, yet must not
        // let the section fall asleep.
        for (int done = 0; done < 2 * (int) rate; done += block)
            ASSERT_FALSE (blockUntouched (on)) << done;
        // A reset or a new prepare stops the tails; the next block's repeat starts them again.
        stage->reset();
        EXPECT_FALSE (blockUntouched (on)) << "after a reset";
        // The stage stays at 44.1 kHz from here on, so the 96000 samples below last about 2.2
        // seconds.
        stage->prepare (44100.0, block);
        EXPECT_FALSE (blockUntouched (on)) << "after a prepare";
        // The results are ignored here because the section may still be fading or ringing out;
        // only the block after the loop has to be untouched.
        for (int done = 0; done < 2 * (int) rate; done += block)
            blockUntouched ({});
        EXPECT_TRUE (blockUntouched ({})) << "the defaults, repeated, let the section stop";
        EXPECT_FALSE (blockUntouched (on)) << "and a change after the repeats starts it again";
    }
}

TEST (QBassEffectStage, FullCompressionThresholdRatioAndMakeUp)
{
    EffectStage::Settings settings;
    settings.comp = 100.0;
    auto stagePointer = prepared (settings);
    auto& stage = *stagePointer;
    // A second of audio lets the gain settle before the last sample is read. 0.01 is -40 dB, below
    // the knee, which spans -33 to -27 dB.
    const auto quiet = runConstant (stage, 0.01f, 48000);
    EXPECT_NEAR (stage.compressorThresholdDb(), -30.0, 1e-6);
    EXPECT_NEAR (stage.compressorRatio(), 5.0, 1e-6);
    EXPECT_NEAR (stage.compressorMakeUpDb(), 5.12, 1e-6);
    // Far below the knee only the make-up is heard; far above, 4 dB of every 5 are taken away.
    EXPECT_NEAR (20.0 * std::log10 (quiet.back() / 0.01), 5.12, 0.02);
    // At the threshold the 6 dB knee takes (0 + 3)^2 x 0.8 / 12 = 0.6 dB.
    const auto atThreshold = (float) std::pow (10.0, -30.0 / 20.0);
    const auto knee = runConstant (stage, atThreshold, 48000);
    EXPECT_NEAR (20.0 * std::log10 (knee.back() / atThreshold), 5.12 - 0.6, 0.02);
    const auto loud = runConstant (stage, 0.5f, 48000);
    // 0.5 is about -6.02 dB, so it lies 23.98 dB over the threshold. At ratio 5 the compressor
    // takes 0.8 of that, 19.18 dB, and with the make-up the net gain is about -14.06 dB.
    const double overDb = 20.0 * std::log10 (0.5) + 30.0;
    EXPECT_NEAR (20.0 * std::log10 (loud.back() / 0.5), 5.12 - overDb * 0.8, 0.05);
}

TEST (QBassEffectStage, ChangingTheAmpCrossfadesFor25ms)
{
    EffectStage::Settings settings;
    settings.amp = 1;
    auto stagePointer = prepared (settings);
    auto& stage = *stagePointer;
    // Longer than a crossfade of 1200 samples, so none is left from the start when the amp
    // changes.
    runConstant (stage, 0.2f, 4096);
    settings.amp = 3;
    stage.setParameters (settings);
    // 25 ms at 48 kHz are 1200 samples. The count is set by setParameters itself, before any audio
    // runs.
    EXPECT_EQ (stage.crossfadeRemaining(), 1200);
    std::vector<float> left (1199, 0.1f), right (1199, 0.1f);
    // Stopping one sample short pins the length exactly. The call is also longer than the prepared
    // block of 512, and the count must still go down by all 1199.
    stage.process (left.data(), right.data(), 1199);
    EXPECT_EQ (stage.crossfadeRemaining(), 1);
    stage.process (left.data(), right.data(), 1);
    EXPECT_EQ (stage.crossfadeRemaining(), 0);
    EXPECT_EQ (stage.ampModel(), 3);
}

TEST (QBassEffectStage, TheRoomLevelFollowsTheAmountAndSwitchesOff)
{
    const struct
    {
        // The level is linear in dB, -30 + 0.3 x amount: an amount of 1 gives -29.7 dB and 50
        // gives -15 dB.
        double room, levelDb;
    } cases[] = { { 100.0, 0.0 }, { 1.0, -29.7 }, { 50.0, -15.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.room);
        EffectStage::Settings settings;
        settings.room = c.room;
        auto stagePointer = prepared (settings);
        auto& stage = *stagePointer;
        // Silence will do, as the level read below is the room's gain and not its signal; the run
        // gives it time to settle.
        runConstant (stage, 0.0f, 48000);
        EXPECT_NEAR (20.0 * std::log10 (stage.roomStage().reverbLevel()), c.levelDb, 1e-6);
    }
    EffectStage::Settings settings;
    settings.room = 40.0;
    auto stagePointer = prepared (settings);
    auto& stage = *stagePointer;
    runConstant (stage, 0.1f, 4800);
    settings.room = 0.0;
    stage.setParameters (settings);
    // At amount 0 the room goes on running while its level fades, so it must still be active right
    // after the change.
    EXPECT_TRUE (stage.roomStage().reverbActive());
    int samples = 0;
    // The limit of 480000 samples, ten seconds, keeps a room that never stops from hanging the
    // test.
    while (stage.roomStage().reverbActive() && samples < 480000)
    {
        runConstant (stage, 0.1f, block);
        samples += block;
    }
    EXPECT_FALSE (stage.roomStage().reverbActive());
    // 1e-6 is -120 dB, so the room may stop only once its level is that low.
    EXPECT_LT (stage.roomStage().reverbLevel(), 1e-6);
}

/** The magnitude in dB of the voicing's linear filters (before and after the curve), by FFT of
    their impulse response, at bins k of an n-point transform. */
std::vector<double> measuredAmpDb (const AmpVoicing& voicing, const std::vector<int>& bins, int order)
{
    const int n = 1 << order;
    // The transform works in place and needs room for 2n floats, though only the first n hold
    // input.
    std::vector<float> data ((std::size_t) (2 * n), 0.0f);
    std::array<dsp::BiquadState, AmpVoicing::shapingFilters + 1> filters {};
    for (int f = 0; f < AmpVoicing::shapingFilters; ++f)
        filters[(std::size_t) f].coefficients = voicing.shaping()[(std::size_t) f];
    // The low-pass goes last, in the extra slot. The curve between the filters is left out: it is
    // not linear, so an impulse response could not describe it.
    filters.back().coefficients = voicing.lowPass();
    for (int i = 0; i < n; ++i)
    {
        // A single 1 followed by zeros has a flat spectrum, so the transform of the output is the
        // response of the whole chain.
        double x = i == 0 ? 1.0 : 0.0;
        for (auto& filter : filters)
            x = filter.process (x);
        data[(std::size_t) i] = (float) x;
    }
    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data());
    std::vector<double> db;
    // After the transform, index k holds the magnitude at k x rate / n.
    for (const int k : bins)
        db.push_back (20.0 * std::log10 ((double) data[(std::size_t) k]));
    return db;
}

TEST (QBassEffectStage, AmpFiltersAreTheCookbookDesigns)
{
    constexpr int order = 14;
    // With 16384 points a bin is about 2.93 Hz wide, so bin 10 is 29.3 Hz, bin 341 is 999 Hz and
    // bin 6000 is 17578 Hz. Whole bins spare any interpolation between the two sides.
    const std::vector<int> bins { 5, 10, 34, 68, 170, 239, 341, 512, 853, 1024, 1536, 2219, 4096, 6000 };
    std::ostringstream input;
    // Indexed by model number. The empty first entry holds the place of model 0, which both loops
    // skip; a new model needs its own entry here, or the loop reads past the end.
    const char* stages[] = {
        "",
        "stage highpass 30 0.707\nstage lowshelf 100 2\nstage peak 700 1.5 0.7\nstage lowpass 6500 0.707\n",
        "stage highpass 30 0.707\nstage lowshelf 100 3\nstage peak 500 2 0.8\nstage highshelf 3000 -4\n"
        "stage lowpass 4500 0.707\n",
        "stage highpass 35 0.707\nstage lowshelf 100 2\nstage peak 650 -5 0.8\nstage peak 3000 4 1.0\n"
        "stage lowpass 12000 0.707\n",
        "stage highpass 60 0.707\nstage lowpass 4500 0.707\n",
    };
    // All models go into one input, a case for each, so the script runs once and returns its rows
    // in the same order.
    for (int model = 1; model < AmpModel::count; ++model)
    {
        input << "case " << rate << "\n" << stages[model] << "freqs";
        for (const int k : bins)
            input << " " << k * rate / (1 << order);
        input << "\nend\n";
    }
    std::string failure;
    const auto reference = testing::runReferenceScript (testing::scriptBeside (__FILE__, "amp_reference.py"),
                                                        input.str(), failure);
    // The rows start at model 1, hence the index model - 1 below. Stopping on a wrong count keeps
    // that index in range and prints why the script failed.
    ASSERT_EQ (reference.size(), (std::size_t) AmpModel::count - 1) << failure;
    for (int model = 1; model < AmpModel::count; ++model)
    {
        SCOPED_TRACE (model);
        AmpVoicing voicing;
        voicing.design (AmpModel::model (model), rate);
        const auto measured = measuredAmpDb (voicing, bins, order);
        for (std::size_t b = 0; b < bins.size(); ++b)
            EXPECT_NEAR (measured[b], reference[(std::size_t) model - 1][b], 0.05) << "bin " << bins[b];
    }
}

TEST (QBassEffectStage, AmpPairsSoundAsEachChannelAlone)
{
    // Loud enough to drive the curve and the clean band, with chunks that split the inner pieces.
    std::vector<float> left (3000), right (3000);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        // The channels get different signals, so swapped channels or filter state shared between
        // them would show.
        left[i] = (float) (0.9 * std::sin (0.011 * (double) i) + 0.3 * std::sin (0.37 * (double) i));
        right[i] = (float) (0.6 * std::sin (0.05 * (double) i + 1.0));
    }
    for (int model = 0; model < AmpModel::count; ++model)
    {
        SCOPED_TRACE (model);
        // Two voicings of the same design, since each keeps filter state from chunk to chunk and
        // the two paths must not disturb each other.
        AmpVoicing pair, single;
        pair.design (AmpModel::model (model), rate);
        single.design (AmpModel::model (model), rate);
        auto pairLeft = left, pairRight = right, singleLeft = left, singleRight = right;
        for (std::size_t start = 0; start < left.size(); start += 300)
        {
            pair.processPair (pairLeft.data() + start, pairRight.data() + start, 300);
            // The last argument picks the channel whose state is used, so one voicing can run left
            // and right in turn.
            single.process (singleLeft.data() + start, 300, 0);
            single.process (singleRight.data() + start, 300, 1);
        }
        // The comparison is exact, so the paired path has to round just as the single one does; a
        // tolerance would hide a drift.
        EXPECT_EQ (pairLeft, singleLeft);
        EXPECT_EQ (pairRight, singleRight);
    }
}

TEST (QBassEffectStage, ProcessingAllocatesNothing)
{
    EffectStage::Settings settings { 60.0, 50.0, 40.0, 2, 0 };
    auto stagePointer = prepared (settings);
    auto& stage = *stagePointer;
    std::vector<float> left (block, 0.3f), right (block, -0.2f);
    // Counting starts once the stage is prepared and the buffers exist, so only setParameters and
    // process are measured.
    const testing::CountingScope counting;
    for (int i = 0; i < 40; ++i)
    {
        // The amp steps through 0, 1, 2 and 3, ten rounds each. A round is 768 samples, so each
        // 1200-sample crossfade finishes before the next change.
        settings.amp = i / 10;
        stage.setParameters (settings);
        stage.process (left.data(), right.data(), block);
        // A null right channel runs the mono path, here with half a block, between the stereo
        // calls.
        stage.process (left.data(), nullptr, block / 2);
    }
    EXPECT_EQ (counting.counts().allocations, 0);
}
} // namespace
} // namespace corvane::qbass
