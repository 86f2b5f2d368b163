/*
 * Renders the same signals with the wide kernels and again under ScopedBaselineKernels, and
 * compares the two. The tests go from bare biquad cascades through single stages of the effect
 * chain to the whole chain, allowing differences of rounding size, and end with the cabinet and
 * room convolutions, which must match exactly. Each pass builds its processors and input afresh,
 * since state left from the first pass would show up as a difference. Signals go through in blocks
 * of uneven size, so state carried from block to block is tested too.
 */
#include "instruments/guitar/BiquadPairs.h"
#include "instruments/guitar/EffectChain.h"
#include "instruments/guitar/tests/CabinetLibraryFixture.h"

#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace corvane::guitar
{
namespace
{
constexpr double rate = 48000.0;

struct Rendering
{
    // Both channels have the same length. They hold the input first and are then processed in
    // place into the output.
    std::vector<float> left, right;
};

/** Every stage on, a chord of two detuned tones per side with a burst of noise, through blocks of
    changing size, with either a written cabinet and a convolved room or the built-in cabinet and
    the algorithmic room. */
Rendering render (bool impulses)
{
    // Declared before the chain, so the folder is deleted only after the chain is gone.
    Library library;
    EffectSettings s;
    s.compOn = s.driveOn = s.chorusOn = s.delayOn = s.ampOn = s.roomOn = true;
    s.ampModel = 2;
    s.ampDrive = 55.0;
    s.cab = 1;
    s.eqLow = 3.0;
    s.eqMid = -2.0;
    s.eqTone = 1.5;
    s.eqPresence = 2.0;
    s.eqAir = -1.0;
    s.ampBlend = 0.8;
    s.roomMix = 40.0;
    s.width = 140.0;
    EffectChain chain;
    chain.applySettings (s);
    chain.prepare (rate, 512);
    if (impulses)
    {
        // The taps decay from 0.3 at the start to below 0.001 at the last of the 300, so the
        // response ends without a noticeable step.
        std::vector<float> taps (300);
        for (size_t k = 0; k < taps.size(); ++k)
            taps[k] = (float) (std::exp (-0.02 * (double) k) * std::cos (0.37 * (double) k) * 0.3);
        // The 1 is the same cabinet number as in s.cab and in the selectImpulses call below. Only
        // the room library is loaded here, so the taps come from this loop and not from a file.
        EXPECT_TRUE (chain.impulseStages().fir().write (taps, 1));
        chain.loadRoomLibrary (library.folder);
        chain.selectImpulses (1, 0);
        // Without this check a room that failed to load would go unnoticed, and the comparison
        // would no longer cover the convolved room.
        EXPECT_TRUE (chain.impulseStages().isRoomReady (0));
    }

    const int n = 24000;
    Rendering out { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    // A fixed seed and wrapping unsigned arithmetic give both passes the same noise, sample for
    // sample.
    unsigned noise = 12345u;
    for (int i = 0; i < n; ++i)
    {
        const auto t = i / rate;
        noise = noise * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly; dividing by 2 to the 24th and
        // subtracting a half gives values from -0.5 up to just below 0.5. The burst is added on
        // the left and subtracted on the right, so the channels differ in it.
        const auto burst = i > 9000 && i < 9600 ? ((float) (noise >> 8) / 16777216.0f - 0.5f) : 0.0f;
        out.left[(size_t) i] =
            (float) (0.4 * std::sin (2.0 * M_PI * 196.0 * t) + 0.3 * std::sin (2.0 * M_PI * 247.2 * t)) +
            burst;
        out.right[(size_t) i] =
            (float) (0.35 * std::sin (2.0 * M_PI * 293.7 * t) + 0.3 * std::sin (2.0 * M_PI * 98.3 * t)) -
            burst;
    }
    // One round of these sizes is 1525 samples, and the lone sample and the odd counts shift where
    // later blocks begin.
    const int sizes[] { 512, 64, 1, 300, 7, 512, 129 };
    for (int done = 0, b = 0; done < n; ++b)
    {
        const auto count = std::min (sizes[b % 7], n - done);
        // Block 20 starts at sample 4446, after two full rounds and six more blocks, so the model
        // changes well before the noise burst.
        if (b == 20)
        {
            s.ampModel = 3; // a crossfade between models on the way
            chain.applySettings (s);
        }
        chain.process (out.left.data() + done, out.right.data() + done, count);
        done += count;
    }
    return out;
}

/** A noisy chord at 0.6, then silence long enough for every filter here to fall below 1e-30. */
Rendering testSignal (int n, int silentFrom)
{
    // The vectors start zeroed and the loop stops at silentFrom, so the rest is exact silence.
    Rendering out { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    unsigned noise = 777u;
    for (int i = 0; i < silentFrom; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const auto t = i / rate;
        const auto grit = (float) (noise >> 8) / 16777216.0f - 0.5f;
        out.left[(size_t) i] = (float) (0.4 * std::sin (2.0 * M_PI * 110.0 * t)) + 0.2f * grit;
        out.right[(size_t) i] = (float) (0.4 * std::sin (2.0 * M_PI * 3150.0 * t)) - 0.2f * grit;
    }
    return out;
}

/** The largest difference between two renderings over the first's peak. */
double relativeDifference (const Rendering& fast, const Rendering& plain)
{
    // Peak and length are both taken from plain, so fast must be at least as long.
    double peak = 0.0, worst = 0.0;
    for (size_t i = 0; i < plain.left.size(); ++i)
    {
        peak = std::max ({ peak, (double) std::abs (plain.left[i]), (double) std::abs (plain.right[i]) });
        worst = std::max ({ worst, (double) std::abs (fast.left[i] - plain.left[i]),
                            (double) std::abs (fast.right[i] - plain.right[i]) });
    }
    // Rules out two silent renderings passing as equal, and flags a peak too small to divide by.
    EXPECT_GT (peak, 0.01);
    return worst / peak;
}

/** What the wide form renders, then what the baseline does, from the same start. */
template <typename Render>
std::array<Rendering, 2> wideAndBaseline (Render&& render)
{
    std::array<Rendering, 2> outputs;
    for (int pass = 0; pass < 2; ++pass)
    {
        // Empty in the first pass, which therefore runs the wide form. In the second it holds the
        // baseline scope, which ends with the iteration, so later tests are not left on the
        // baseline. The callable must set up its own state each time it is called.
        std::optional<dsp::simd::ScopedBaselineKernels> baseline;
        if (pass == 1)
            baseline.emplace();
        outputs[(size_t) pass] = render();
    }
    return outputs;
}

/** Stage s of a cascade, a different design on each channel so that crossed lanes show. */
dsp::BiquadCoefficients cascadeDesign (int stage, int channel)
{
    using dsp::BiquadShape;
    struct Design
    {
        BiquadShape shape;
        // A q of zero marks a shelf, whose q is derived from its gain below.
        double hz, db, q;
    };
    constexpr std::array<Design, 8> designs { { { BiquadShape::highPass, 120.0, 0.0, 0.7071 },
                                                { BiquadShape::peak, 700.0, 3.0, 0.8 },
                                                { BiquadShape::lowShelf, 180.0, -4.0, 0.0 },
                                                { BiquadShape::highShelf, 5500.0, 2.0, 0.0 },
                                                { BiquadShape::lowPass, 7000.0, 0.0, 0.7071 },
                                                { BiquadShape::peak, 2400.0, -6.0, 0.8 },
                                                { BiquadShape::highShelf, 11000.0, -3.0, 0.0 },
                                                { BiquadShape::highPass, 40.0, 0.0, 0.5 } } };
    // The right channel runs three designs ahead: stage 0 takes design 0 on the left and 3 on the
    // right, and stage 6 on the right wraps round to design 1. No stage has the same design on
    // both sides.
    const auto& d = designs[(size_t) ((stage + 3 * channel) % 8)];
    const auto q = d.q > 0.0 ? d.q : dsp::Biquad::shelfQ (d.db, 1.0);
    return dsp::Biquad::section (d.shape, d.hz, d.db, q, rate, dsp::nyquistClamp);
}
} // namespace

TEST (ChainKernels, WideBiquadCascadesFollowThePlainStepsWithinFloatRounding)
{
    // Every stage count, plain and with each stage handed over alone, through blocks of changing
    // size, so a state handed from one block to the next in the wrong form shows as well.
    for (const bool oneByOne : { false, true })
        for (int stages = 1; stages <= maxBiquadStages; ++stages)
        {
            SCOPED_TRACE ((oneByOne ? "one by one, " : "in series, ") + std::to_string (stages));
            std::array<std::vector<dsp::BiquadState>, 2> finalStates;
            const auto outputs = wideAndBaseline (
                [&]
                {
                    // Made inside the callable, so both passes begin with cleared filter states.
                    std::array<std::vector<dsp::BiquadState>, 2> chains;
                    for (int c = 0; c < 2; ++c)
                        for (int s = 0; s < stages; ++s)
                            chains[(size_t) c].push_back ({ cascadeDesign (s, c), 0.0, 0.0 });
                    // 12000 samples of signal are followed by 138000 of silence, nearly three
                    // seconds at this rate, for the filters to ring out.
                    auto out = testSignal (150000, 12000);
                    std::array<dsp::BiquadState*, maxBiquadStages> leftOnes {}, rightOnes {};
                    // The pointers are taken only once the vectors are full, because a later
                    // push_back could move the states and leave them dangling.
                    for (int s = 0; s < stages; ++s)
                    {
                        leftOnes[(size_t) s] = &chains[0][(size_t) s];
                        rightOnes[(size_t) s] = &chains[1][(size_t) s];
                    }
                    const int sizes[] { 512, 1, 64, 7, 300, 2 };
                    for (int done = 0, b = 0; done < (int) out.left.size(); ++b)
                    {
                        const auto count = std::min (sizes[b % 6], (int) out.left.size() - done);
                        if (oneByOne)
                            processRoundedBiquadPairs (leftOnes.data(), rightOnes.data(), stages,
                                                       out.left.data() + done, out.right.data() + done,
                                                       count);
                        else
                            processBiquadPairs (chains[0].data(), chains[1].data(), stages,
                                                out.left.data() + done, out.right.data() + done, count, 0.8);
                        done += count;
                    }
                    // Without these instructions finalStates stays empty and the state checks
                    // below loop over nothing.
                    if (dsp::simd::hasAvx2Fma())
                        finalStates = chains;
                    return out;
                });
            // The bound is relative to the baseline's peak: at a peak of 0.5 the largest
            // difference allowed is 0.0000005.
            EXPECT_LE (relativeDifference (outputs[0], outputs[1]), 1e-6);
            // A long silence ends in exact silence with the wide form's states clear.
            EXPECT_EQ (outputs[0].left.back(), 0.0f);
            EXPECT_EQ (outputs[0].right.back(), 0.0f);
            for (const auto& chain : finalStates)
                for (const auto& state : chain)
                {
                    EXPECT_EQ (state.s1, 0.0);
                    EXPECT_EQ (state.s2, 0.0);
                }
        }
}

TEST (ChainKernels, EachWideStageFollowsItsBaselineWithinFloatRounding)
{
    struct Case
    {
        const char* name;
        // The entries are lambdas without captures, which convert to plain function pointers.
        void (*set) (EffectSettings&);
    };
    const Case cases[] {
        { "compressor",
          [] (EffectSettings& s) { s.compOn = true, s.compSustain = 90.0, s.compLevel = 70.0; } },
        { "drive", [] (EffectSettings& s) { s.driveOn = true, s.driveGain = 80.0, s.driveTone = 30.0; } },
        { "chorus",
          [] (EffectSettings& s) { s.chorusOn = true, s.chorusRate = 90.0, s.chorusDepth = 100.0; } },
        { "clean amplifier", [] (EffectSettings& s) { s.ampOn = true, s.ampModel = 0, s.ampDrive = 0.0; } },
        { "driven amplifier", [] (EffectSettings& s) { s.ampOn = true, s.ampModel = 2, s.ampDrive = 70.0; } },
        { "shelved amplifier",
          [] (EffectSettings& s) { s.ampOn = true, s.ampModel = 4, s.ampDrive = 20.0; } },
        { "built-in cabinet", [] (EffectSettings& s) { s.cab = 2; } },
        { "equaliser", [] (EffectSettings& s)
          { s.eqLow = 4.0, s.eqMid = -3.0, s.eqTone = 2.0, s.eqPresence = -1.5, s.eqAir = 3.0; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto outputs = wideAndBaseline (
            [&]
            {
                EffectSettings s;
                // The amplifier and cabinet are turned off before the case applies its own
                // settings, so a difference can be traced to the named stage. The order matters,
                // as the cabinet case sets cab again.
                s.ampOn = false;
                s.cab = -1;
                c.set (s);
                EffectChain chain;
                chain.applySettings (s);
                chain.prepare (rate, 512);
                auto out = testSignal (24000, 20000);
                // One round is 709 samples, with a block of 3 among the larger ones to exercise
                // short runs.
                const int sizes[] { 512, 3, 64, 130 };
                for (int done = 0, b = 0; done < (int) out.left.size(); ++b)
                {
                    const auto count = std::min (sizes[b % 4], (int) out.left.size() - done);
                    chain.process (out.left.data() + done, out.right.data() + done, count);
                    done += count;
                }
                return out;
            });
        EXPECT_LE (relativeDifference (outputs[0], outputs[1]), 1e-6);
    }
}

TEST (ChainKernels, TheWideKernelsSoundAsTheBaselineWithinFloatRounding)
{
    // The two renderings swap the cabinet and the room together, so between them both kinds of
    // each run in the full chain.
    for (const bool impulses : { false, true })
    {
        SCOPED_TRACE (impulses ? "written cabinet, convolved room" : "built-in cabinet, algorithmic room");
        Rendering outputs[2];
        for (int pass = 0; pass < 2; ++pass)
        {
            // Only the second pass fills this, so outputs[0] is the wide rendering and outputs[1]
            // the baseline.
            std::optional<dsp::simd::ScopedBaselineKernels> baseline;
            if (pass == 1)
                baseline.emplace();
            outputs[pass] = render (impulses);
        }
        float peak = 0.0f, worst = 0.0f;
        for (size_t i = 0; i < outputs[0].left.size(); ++i)
        {
            peak = std::max ({ peak, std::abs (outputs[1].left[i]), std::abs (outputs[1].right[i]) });
            worst = std::max ({ worst, std::abs (outputs[0].left[i] - outputs[1].left[i]),
                                std::abs (outputs[0].right[i] - outputs[1].right[i]) });
        }
        EXPECT_GT (peak, 0.1f);
        // This bound is absolute, unlike the relative one in the tests above, and the peak check
        // keeps it from being met by near silence.
        EXPECT_LE (worst, 1e-5f);
    }
}

TEST (ChainKernels, TheWideCabinetAndRoomKernelsGiveTheBaselinesBits)
{
    // Block sizes that walk the cabinet's history across its wrap in every phase, a tap count
    // short of the whole, and a room long enough to use both stages, from one channel (its
    // spectra shared by both) or two.
    std::vector<float> room (20000), roomRight (20000);
    // The two channels differ in decay and pitch, so a mix-up between them would change the
    // output. The left one starts at zero and the right one at one.
    for (size_t i = 0; i < room.size(); ++i)
    {
        room[i] = (float) (std::exp (-0.0003 * (double) i) * std::sin (0.05 * (double) i));
        roomRight[i] = (float) (std::exp (-0.0002 * (double) i) * std::cos (0.031 * (double) i));
    }
    struct Case
    {
        int tapCount, roomChannels;
    };
    // The 37 taps are not a multiple of eight, so the filter rounds them up to 40. Each case pairs
    // a tap count with a room of one or two channels.
    for (const auto [tapCount, roomChannels] : { Case { 512, 1 }, Case { 37, 2 } })
    {
        SCOPED_TRACE (tapCount);
        std::vector<float> taps ((size_t) tapCount);
        for (size_t k = 0; k < taps.size(); ++k)
            taps[k] = (float) (std::cos (0.3 * (double) k) / (1.0 + (double) k));
        Rendering outputs[2];
        for (int pass = 0; pass < 2; ++pass)
        {
            std::optional<dsp::simd::ScopedBaselineKernels> baseline;
            if (pass == 1)
                baseline.emplace();
            CabinetFir fir;
            ASSERT_TRUE (fir.write (taps));
            RoomConvolver convolver;
            convolver.prepare();
            // Both pointers are always passed; roomChannels tells how many of them count. The two
            // equal rates leave the room at its own length of 20000 samples.
            const float* channels[] { room.data(), roomRight.data() };
            convolver.setImpulse (
                RoomConvolver::makeImpulse (channels, roomChannels, (int) room.size(), rate, rate));
            auto& out = outputs[pass];
            const int n = 12000;
            out.left.resize ((size_t) n);
            out.right.resize ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                // A click every 97 samples on the left alone falls at changing places within the
                // blocks and puts sharp edges into a smooth tone.
                out.left[(size_t) i] = (float) std::sin (0.011 * i) * 0.5f + (i % 97 == 0 ? 0.4f : 0.0f);
                out.right[(size_t) i] = (float) std::cos (0.017 * i) * 0.5f;
            }
            const int sizes[] { 5, 512, 3, 64, 130, 1, 7 };
            for (int done = 0, b = 0; done < n; ++b)
            {
                const auto count = std::min (sizes[b % 7], n - done);
                // The room takes the cabinet's output, so a difference in the cabinet would also
                // pass through the convolution.
                fir.process (out.left.data() + done, out.right.data() + done, count);
                convolver.process (out.left.data() + done, out.right.data() + done, count);
                done += count;
            }
        }
        // Two silent outputs would be equal as well, so the wide one must first show some level.
        EXPECT_GT (*std::max_element (outputs[0].left.begin(), outputs[0].left.end()), 0.01f);
        // The vectors are compared element by element with no tolerance, so a single differing
        // sample fails the test.
        EXPECT_EQ (outputs[0].left, outputs[1].left);
        EXPECT_EQ (outputs[0].right, outputs[1].right);
    }
}
} // namespace corvane::guitar
