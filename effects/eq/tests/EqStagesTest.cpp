/*
 * Runs the EQ processor on noise, constants or single impulses and compares what it renders with
 * the input, with a second processor's output or with a value worked out by hand. Each test builds
 * its processor with preparedWith and renders in place, so it keeps a copy of any input it needs
 * later. Settings passed to preparedWith are the starting state, while those passed to apply
 * afterwards arrive as ramps or glides, which two tests measure. Where two paths must agree to the
 * bit, the comparison is exact, and tolerances are kept for rounding and smoothing.
 */
#include "dsp/simd/WideKernels.h"
#include "effects/eq/tests/EqProcessorSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace corvane::eq::testing
{
namespace
{
// Exact comparison, so a NaN fails even against a NaN. The length comes from actual, so expected
// must hold at least as many samples. A failed ASSERT leaves only this helper: the first mismatch
// is reported and the calling test carries on.
void expectSame (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
    for (int channel = 0; channel < actual.getNumChannels(); ++channel)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i))
                << "channel " << channel << ", sample " << i;
}

// One unequal sample is enough. Both loops follow a, so b must be at least as large.
bool differs (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return true;
    return false;
}

float peakOf (const juce::AudioBuffer<float>& buffer, int channel, int from, int count)
{
    return buffer.getMagnitude (channel, from, count);
}

TEST (EqStages, BypassIsBitIdenticalWhileThePeaksAndAnalysersStillSeeTheSignal)
{
    auto eq = preparedWith ({ { "bypass", 1.0f },
                              { "band3_gain", 12.0f },
                              { "output", -6.0f },
                              { "width", 0.0f },
                              { "saturation", 80.0f } });
    const auto input = noise (2, 8192);
    auto buffer = input;
    render (*eq, buffer, 512);
    expectSame (buffer, input);

    // The peaks describe the latest block only. 8192 samples make 16 blocks of 512, so the last
    // one covers samples 7680 to 8191.
    EXPECT_EQ (eq->outputPeaks().left.load(), peakOf (input, 0, 8192 - 512, 512));
    EXPECT_EQ (eq->outputPeaks().right.load(), peakOf (input, 1, 8192 - 512, 512));
    for (auto* analyser : { &eq->preEqAnalyser(), &eq->postEqAnalyser() })
    {
        float bands[16];
        ASSERT_TRUE (analyser->computeMagnitudes (bands, 16, { 20.0, 20000.0 }, 0.0));
        const auto& window = analyser->lastWindow();
        ASSERT_EQ (window.size(), 4096u);
        for (size_t i = 0; i < window.size(); i += 97)
        {
            // The window holds the newest 4096 of the 8192 samples, oldest first, so window[0] is
            // sample 4096.
            const int at = 8192 - 4096 + (int) i;
            EXPECT_NEAR (window[i], (input.getSample (0, at) + input.getSample (1, at)) / 2.0f, 1e-7f) << i;
        }
    }
}

TEST (EqStages, AnalysersHearTheSignalBeforeAndAfterTheBands)
{
    // -20 dB is a factor of 0.1, so a second analyser that missed the output gain would read ten
    // times too high against the rendered buffer.
    auto eq = preparedWith ({ { "output", -20.0f } });
    auto buffer = noise (2, 4096);
    const auto input = buffer;
    // One block of exactly 4096 samples fills the window, so index i means the same sample in the
    // window and in the buffer.
    render (*eq, buffer, 4096);
    float bands[8];
    ASSERT_TRUE (eq->preEqAnalyser().computeMagnitudes (bands, 8, { 20.0, 20000.0 }, 0.0));
    ASSERT_TRUE (eq->postEqAnalyser().computeMagnitudes (bands, 8, { 20.0, 20000.0 }, 0.0));
    const auto& before = eq->preEqAnalyser().lastWindow();
    const auto& after = eq->postEqAnalyser().lastWindow();
    for (int i = 0; i < 4096; i += 61)
    {
        EXPECT_NEAR (before[(size_t) i], (input.getSample (0, i) + input.getSample (1, i)) / 2.0f, 1e-7f);
        EXPECT_NEAR (after[(size_t) i], (buffer.getSample (0, i) + buffer.getSample (1, i)) / 2.0f, 1e-7f);
    }
}

TEST (EqStages, ABlockOf100SamplesRunsAs32_32_32And4)
{
    // The output gain is ramped linearly inside each piece, so its slope changes only where a
    // piece ends.
    auto eq = preparedWith ({});
    apply (*eq, { { "output", -12.0f } });
    juce::AudioBuffer<float> buffer (2, 100);
    // With a constant 1 as input, the rendered samples are the gain curve itself.
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, 100);
    const auto input = buffer;
    render (*eq, buffer, 100);
    for (int i = 1; i < 99; ++i)
    {
        // The second difference is zero along a straight line. Sample 32 still lies on the line of
        // the first piece and the slope turns there, so the bend shows at 32 and not at 31. It
        // needs both neighbours, hence the loop from 1 to 98.
        const float bend = (buffer.getSample (0, i + 1) - buffer.getSample (0, i)) -
                           (buffer.getSample (0, i) - buffer.getSample (0, i - 1));
        const bool pieceEnds = i == 32 || i == 64 || i == 96;
        EXPECT_EQ (std::abs (bend) > 1e-5f, pieceEnds) << "at sample " << i << ", bend " << bend;
    }

    // A second processor gets the same gain change but receives the pieces as separate blocks.
    // Equal bits show that one block of 100 is split at the same places.
    auto pieces = preparedWith ({});
    apply (*pieces, { { "output", -12.0f } });
    auto piecewise = input;
    juce::MidiBuffer midi;
    int start = 0;
    for (int length : { 32, 32, 32, 4 })
    {
        // This buffer refers to the samples of piecewise rather than copying them, so each
        // processed piece lands in its place there.
        juce::AudioBuffer<float> block (piecewise.getArrayOfWritePointers(), 2, start, length);
        pieces->processBlock (block, midi);
        start += length;
    }
    expectSame (piecewise, buffer);
}

TEST (EqStages, DeltaOfAnUntouchedSignalIsSilence)
{
    auto eq = preparedWith ({ { "monitor", 2.0f } });
    auto buffer = noise (2, 4096);
    render (*eq, buffer, 512);
    // Exactly zero, not merely small: with no band at work, the two signals Delta subtracts must
    // match to the bit.
    EXPECT_EQ (buffer.getMagnitude (0, 0, 4096), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 4096), 0.0f);

    // What a band adds is what Delta lets through.
    auto boosted = preparedWith ({ { "monitor", 2.0f }, { "band3_gain", 6.0f } });
    auto changed = noise (2, 4096);
    render (*boosted, changed, 512);
    EXPECT_GT (changed.getMagnitude (0, 0, 4096), 0.01f);
}

TEST (EqStages, MonoMonitorGivesBothChannelsTheMidAfterTheWidth)
{
    // Width changes the side only, so even at 200 % the mid stays (left + right) / 2.
    auto eq = preparedWith ({ { "monitor", 1.0f }, { "width", 200.0f } });
    auto buffer = noise (2, 4096);
    const auto input = buffer;
    render (*eq, buffer, 512);
    for (int i = 0; i < 4096; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;
        ASSERT_NEAR (buffer.getSample (0, i), (input.getSample (0, i) + input.getSample (1, i)) / 2.0f, 1e-6f)
            << i;
    }
}

TEST (EqStages, OnAMonoBlockASideBandDoesNothingAndAMidBandFilters)
{
    const auto input = noise (1, 4096);
    auto output = [&] (float channel)
    {
        auto eq = preparedWith ({ { "band3_gain", 12.0f }, { "band3_channel", channel } }, 48000.0, 1);
        auto buffer = input;
        render (*eq, buffer, 512);
        return buffer;
    };
    // A single channel has no side, so 12 dB on a side band must leave every bit alone.
    expectSame (output (2.0f), input);
    const auto mid = output (1.0f);
    EXPECT_TRUE (differs (mid, input));
    expectSame (mid, output (0.0f)); // on one channel the mid is the signal
}

TEST (EqStages, ASoloedBandIsHeardAloneEvenWhenSwitchedOff)
{
    const auto input = noise (2, 4096);
    // Each call builds a new processor, so no filter state passes from one result to the next.
    auto soloed = [&] (float on)
    {
        auto eq = preparedWith ({ { "band3_on", on }, { "band3_gain", 9.0f }, { "band3_q", 4.0f } });
        // The solo index counts from 0 while the parameter ids count from 1, so 2 is band3.
        eq->soloBand() = 2;
        auto buffer = input;
        render (*eq, buffer, 512);
        return buffer;
    };
    const auto heard = soloed (1.0f);
    EXPECT_TRUE (differs (heard, input));
    expectSame (soloed (0.0f), heard);
    // A narrow band-pass keeps little of white noise.
    EXPECT_LT (heard.getRMSLevel (0, 0, 4096), 0.5f * input.getRMSLevel (0, 0, 4096));
}

TEST (EqStages, EveryChangeOfTheSoloedBandStartsItsListeningAfresh)
{
    // Solo indices count from 0 and -1 means no band is soloed. The case { 2, -1 }, 2 plays one
    // block with band3 soloed, one with it released, then solos it again.
    struct Case
    {
        const char* what;
        std::vector<int> before; // the solo band of each earlier block
        int last;
    };
    const Case cases[] = {
        { "another band soloed before", { 4 }, 2 },
        { "the same band, released and soloed again", { 2, -1 }, 2 },
        { "released: the bands play again", { 2 }, -1 },
    };
    const auto earlier = noise (2, 512, 11);
    const auto last = noise (2, 512, 12);
    const Settings settings { { "band3_gain", 9.0f }, { "band5_gain", -6.0f }, { "band5_q", 6.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto eq = preparedWith (settings);
        for (int band : c.before)
        {
            eq->soloBand() = band;
            auto buffer = earlier;
            render (*eq, buffer, 512);
        }
        eq->soloBand() = c.last;
        auto buffer = last;
        render (*eq, buffer, 512);

        // The reference has never heard the earlier noise, so filter state surviving the change of
        // solo would show up as a difference.
        auto fresh = preparedWith (settings);
        fresh->soloBand() = c.last;
        auto expected = last;
        render (*fresh, expected, 512);
        expectSame (buffer, expected);
    }
}

TEST (EqStages, AutoGainCompensatesWithin12DecibelsAndGlidesBackWhenSwitchedOff)
{
    auto bell = preparedWith ({ { "autoGain", 1.0f }, { "band3_gain", 6.0f }, { "band3_q", 1.0f } });
    auto buffer = noise (2, 48000);
    render (*bell, buffer, 512);
    // A reference to the engine's live state: later renders change what it reads, so the starting
    // value has to be copied before the glide.
    const auto& compensation = bell->engine().smoothedAutoGainDb();
    EXPECT_LT (compensation.target, -0.1);
    EXPECT_GE (compensation.target, -12.0);
    // 48000 samples are 20 time constants of 50 ms, which leaves about 2e-9 of the distance.
    EXPECT_NEAR (compensation.current, compensation.target, 1e-6);

    Settings loud { { "autoGain", 1.0f } };
    for (int band = 1; band <= 6; ++band)
    {
        loud["band" + juce::String (band) + "_type"] = 0.0f;
        loud["band" + juce::String (band) + "_gain"] = 24.0f;
        loud["band" + juce::String (band) + "_q"] = 0.3f;
    }
    auto boosted = preparedWith (loud);
    auto other = noise (2, 512);
    render (*boosted, other, 512);
    // Six wide boosts of 24 dB call for more than 12 dB of compensation, so the target sits
    // exactly on the limit. One short block is enough because the target is checked, not the
    // gliding value.
    EXPECT_EQ (boosted->engine().smoothedAutoGainDb().target, -12.0);

    // Off: the compensation glides to 0 dB with a 50 ms time constant, e^-1 of the way left after
    // 2400 samples at 48 kHz.
    const double start = compensation.current;
    apply (*bell, { { "autoGain", 0.0f } });
    auto glide = noise (2, 2400);
    render (*bell, glide, 2400);
    EXPECT_EQ (compensation.target, 0.0);
    EXPECT_NEAR (compensation.current, start * std::exp (-1.0), 1e-6 * std::abs (start));
}

TEST (EqStages, PeaksOfEachBlock)
{
    struct Case
    {
        int leftAt;
        float left;
        int rightAt;
        float right, expectedRight;
    };
    // Inside the vectors and in the tail of a block of 300; an infinity is held as the peak.
    const float infinity = std::numeric_limits<float>::infinity();
    // In vectors of eight, 300 samples are 37 vectors and a tail of 4, so positions 296, 298 and
    // 299 fall in the tail.
    for (const bool baseline : { false, true })
        for (const auto& c :
             { Case { 17, -0.75f, 250, 0.5f, 0.5f }, Case { 299, 0.25f, 296, -0.125f, 0.125f },
               Case { 3, 0.5f, 298, -infinity, infinity } })
        {
            // The optional creates the override only in the baseline pass and keeps it until the
            // iteration ends, so it covers both building the processor and rendering.
            std::optional<dsp::simd::ScopedBaselineKernels> baselineKernels;
            if (baseline)
                baselineKernels.emplace();
            auto eq = preparedWith ({});
            juce::AudioBuffer<float> stereo (2, 300);
            // A new AudioBuffer has undefined contents, and a stray value could exceed the one
            // sample under test.
            stereo.clear();
            stereo.setSample (0, c.leftAt, c.left);
            stereo.setSample (1, c.rightAt, c.right);
            render (*eq, stereo, 300);
            EXPECT_EQ (eq->outputPeaks().left.load(), std::abs (c.left)) << baseline << " " << c.leftAt;
            EXPECT_EQ (eq->outputPeaks().right.load(), c.expectedRight) << baseline << " " << c.rightAt;
        }

    auto eq = preparedWith ({});

    auto single = preparedWith ({}, 48000.0, 1);
    juce::AudioBuffer<float> mono (1, 300);
    mono.clear();
    mono.setSample (0, 99, 0.625f);
    render (*single, mono, 300);
    EXPECT_EQ (single->outputPeaks().left.load(), 0.625f);
    // On one channel the right peak repeats the left.
    EXPECT_EQ (single->outputPeaks().right.load(), 0.625f);

    // A block without samples must be accepted and gives peaks of 0.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    eq->processBlock (empty, midi);
    EXPECT_EQ (eq->outputPeaks().left.load(), 0.0f);
    EXPECT_EQ (eq->outputPeaks().right.load(), 0.0f);
}
} // namespace
} // namespace corvane::eq::testing
