/*
 * Checks the reverb's flags, hooks and settings from the outside, by rendering noise or a single
 * impulse and measuring the output. Where a flag or hook is judged by its effect, twin reverbs
 * usually get the same input and differ in that one thing, so a difference in the output must come
 * from it. Levels and decays are compared in decibels with a tolerance, whereas the different ways
 * of running the feedback must agree exactly. Audio is processed in place, so an input needed
 * later is copied first.
 */
#include "dsp/reverb/FdnReverb.h"
#include "dsp/reverb/tests/ReverbTestSignals.h"
#include "dsp/simd/WideKernels.h"
#include "dsp/simd/tests/KernelForms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane::dsp
{
namespace
{
using namespace reverbtest;

constexpr double rate = 48000.0;

double decibels (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

// With the flag on, the output must equal the input exactly although the mix is 0.7, so the dry
// signal passes at full level and not at its 0.3 share. The second half feeds silence: whatever
// sounds then was already circulating in the network while the wet part was muted.
TEST (FdnReverbFlags, DryOnlySilencesTheWetPartWhileTheTailKeepsBuilding)
{
    auto settings = FdnReverb::Settings {};
    settings.mix = 0.7;
    settings.dryOnly = true;
    auto reverb = preparedReverb (rate, settings);
    const auto input = noise (9600);
    auto audio = input;
    processInBlocks (reverb, audio, 512);
    EXPECT_EQ (audio.left, input.left);
    EXPECT_EQ (audio.right, input.right);

    settings.dryOnly = false;
    reverb.setParameters (settings);
    Stereo after (4800);
    processInBlocks (reverb, after, 512);
    EXPECT_GT (rms (after.left, 0, 4800), 0.01);
}

// The first second after freezing is skipped, which leaves the 20 ms ramp far behind. The next
// second becomes the reference, and each of the nine that follow must lie within 0.5 dB of it.
TEST (FdnReverbFlags, FreezeHoldsTheTailForTenSeconds)
{
    auto settings = wetOnly();
    auto frozen = preparedReverb (rate, settings);
    auto head = noise (24000);
    processInBlocks (frozen, head, 512);
    settings.freeze = true;
    frozen.setParameters (settings);
    Stereo tail (11 * 48000);
    processInBlocks (frozen, tail, 512);

    const double first = rms (tail.left, 48000, 48000) + rms (tail.right, 48000, 48000);
    // A silent tail would turn the ratio below into 0 / 0, so the test stops here unless there is
    // something to hold.
    ASSERT_GT (first, 0.01);
    for (std::size_t second = 2; second < 11; ++second)
    {
        const double level = rms (tail.left, second * 48000, 48000) + rms (tail.right, second * 48000, 48000);
        EXPECT_NEAR (decibels (level / first), 0.0, 0.5) << "second " << second;
    }
}

// Twin reverbs get the same start and freeze together; then one is fed silence and the other late
// noise. At 48 kHz the 20 ms ramp lasts 960 frames, so noise from frame 240 still slips in, while
// noise from frame 1200 must leave both outputs equal. This needs wet-only settings, as a dry
// share would carry the noise straight to the output.
TEST (FdnReverbFlags, FrozenTailTakesNoNewInputOnceTheRampIsDone)
{
    struct Case
    {
        const char* name;
        std::size_t inputAfterFreeze; // frames
        bool inputReachesTheTail;
    };
    const Case cases[] = {
        { "5 ms after freezing", 240, true },
        { "25 ms after freezing", 1200, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto settings = wetOnly();
        auto quiet = preparedReverb (rate, settings);
        auto loud = preparedReverb (rate, settings);
        auto start = noise (9600);
        auto startCopy = start;
        processInBlocks (quiet, start, 512);
        processInBlocks (loud, startCopy, 512);
        settings.freeze = true;
        quiet.setParameters (settings);
        loud.setParameters (settings);

        Stereo silence (24000);
        auto withInput = noise (24000);
        for (std::size_t i = 0; i < c.inputAfterFreeze; ++i)
            withInput.left[i] = withInput.right[i] = 0.0;
        processInBlocks (quiet, silence, 512);
        processInBlocks (loud, withInput, 512);
        EXPECT_EQ (silence.left != withInput.left, c.inputReachesTheTail);
        EXPECT_EQ (silence.right != withInput.right, c.inputReachesTheTail);
    }
}

/** Decibels the wet tail of an impulse falls from the window at `fromSeconds` to the one at
    `toSeconds` (100 ms windows, both channels). */
double tailDrop (FdnReverb::Settings settings, double fromSeconds, double toSeconds,
                 FdnReverb::FeedbackHook hook = nullptr)
{
    auto reverb = preparedReverb (rate, settings);
    // The extra 0.2 s leaves room for the 100 ms window that starts at `toSeconds`.
    Stereo audio ((std::size_t) ((toSeconds + 0.2) * rate));
    audio.left[0] = audio.right[0] = 1.0;
    for (std::size_t at = 0; at < audio.left.size(); at += 512)
    {
        double* channels[] = { audio.left.data() + at, audio.right.data() + at };
        reverb.process (channels, 2, (int) std::min<std::size_t> (512, audio.left.size() - at), hook,
                        nullptr);
    }
    const auto window = (std::size_t) (0.1 * rate);
    const auto level = [&] (double seconds)
    {
        const auto from = (std::size_t) (seconds * rate);
        return rms (audio.left, from, window) + rms (audio.right, from, window);
    };
    // Positive when the tail falls: a level ten times lower in the later window gives 20.
    return decibels (level (fromSeconds) / level (toSeconds));
}

TEST (FdnReverbFlags, LongDecayFallsAtTheSixtySecondRate)
{
    auto settings = wetOnly();
    // The top of the range, to keep the low-pass's own loss small next to the 6 dB being measured.
    settings.damping = 20000.0;
    settings.decay = 1.0;
    settings.longDecay = true;
    // 60 dB per 60 s: 6 dB over six seconds (the damping low-pass takes a little more), where the
    // 1 s decay it replaces would fall 360 dB and the longest plain decay, 8 s, 45 dB.
    EXPECT_NEAR (tailDrop (settings, 4.0, 10.0), 6.0, 2.5);
}

// The first part runs through the whole glide before its impulse arrives, so the eased level has
// settled. The second part clears both reverbs and sends the impulse in the very first frame, when
// the level has barely left 1.
TEST (FdnReverbFlags, LongDecayEasesTheInputToItsShareOfTheLevel)
{
    // Before the first recirculation (twice the shortest line) the wet output is the input alone.
    auto settings = wetOnly();
    auto plain = preparedReverb (rate, settings);
    auto switched = preparedReverb (rate, settings);
    settings.longDecay = true;
    switched.setParameters (settings);

    const std::size_t glide = 24000; // 25 time constants of the 20 ms glide
    // After 25 time constants about e^-25, or 1.4e-11, of the step is left, well within the 1e-9
    // allowed below.
    Stereo plainOut (glide + 2852), switchedOut (glide + 2852);
    plainOut.left[glide] = switchedOut.left[glide] = 1.0;
    processInBlocks (plain, plainOut, 512);
    processInBlocks (switched, switchedOut, 512);
    // If nothing sounded here, comparing 0 with 0.64 times 0 would pass and prove nothing.
    ASSERT_NE (plainOut.left[glide + 1426], 0.0);
    for (std::size_t i = glide + 1426; i < glide + 2852; ++i)
        ASSERT_NEAR (switchedOut.left[i], 0.64 * plainOut.left[i], 1e-9) << i;
    // Right after switching the input has not eased yet.
    Stereo early (2852), plainEarly (2852);
    early.left[0] = plainEarly.left[0] = 1.0;
    // The order matters: reset puts the input level where the flags lead it, so the flag must be
    // off at the reset to start from 1, and on afterwards to begin the glide. With the flag on at
    // the reset the level would start at 0.64 and miss the 0.9 bound.
    settings.longDecay = false;
    switched.setParameters (settings);
    switched.reset();
    plain.reset();
    settings.longDecay = true;
    switched.setParameters (settings);
    processInBlocks (switched, early, 512);
    processInBlocks (plain, plainEarly, 512);
    EXPECT_GT (std::abs (early.left[1426]), 0.9 * std::abs (plainEarly.left[1426]));
}

// Here the flags are set before the first frame, so no glide may show: the frozen network gives
// exactly 0, and the eased impulse has its 0.64 from frame 0, which permits a tighter tolerance of
// 1e-12.
TEST (FdnReverbFlags, ResetStartsTheRampsWhereTheFlagsLeadThem)
{
    auto settings = wetOnly();
    settings.freeze = true;
    auto frozen = preparedReverb (rate, settings);
    auto audio = noise (9600);
    processInBlocks (frozen, audio, 512);
    EXPECT_EQ (rms (audio.left, 0, 9600) + rms (audio.right, 0, 9600), 0.0) << "input entered a frozen tail";

    settings.freeze = false;
    auto plain = preparedReverb (rate, settings);
    settings.longDecay = true;
    auto eased = preparedReverb (rate, settings);
    Stereo plainOut (2852), easedOut (2852);
    plainOut.left[0] = easedOut.left[0] = 1.0;
    processInBlocks (plain, plainOut, 512);
    processInBlocks (eased, easedOut, 512);
    ASSERT_NE (plainOut.left[1426], 0.0);
    for (std::size_t i = 1426; i < 2852; ++i)
        ASSERT_NEAR (easedOut.left[i], 0.64 * plainOut.left[i], 1e-12) << i;
}

// Takes a further 6 dB from the tail on each trip round the feedback.
void halveLines (void*, std::array<double, FdnReverb::lineCount>& lines)
{
    for (auto& value : lines)
        value *= 0.5;
}

TEST (FdnReverbHooks, FeedbackHookThatHalvesTheLinesShortensTheDecay)
{
    auto settings = wetOnly();
    const double plain = tailDrop (settings, 0.2, 0.5);
    const double halved = tailDrop (settings, 0.2, 0.5, halveLines);
    EXPECT_NEAR (plain, 9.0, 3.0); // a 2 s decay falls 9 dB in 0.3 s
    // Twenty decibels are a little over three halvings, which the tail must go through within 0.3
    // s.
    EXPECT_GT (halved, plain + 20.0);
}

struct SeenPairs
{
    std::array<int, FdnReverb::lineCount> nonZero {};
    long calls = 0;
};

TEST (FdnReverbHooks, FeedbackHookSeesEveryLineOncePerSample)
{
    auto reverb = preparedReverb (rate, wetOnly());
    auto audio = noise (4000);
    SeenPairs seen;
    for (std::size_t at = 0; at < 4000; at += 500)
    {
        double* channels[] = { audio.left.data() + at, audio.right.data() + at };
        reverb.process (
            channels, 2, 500,
            [] (void* context, std::array<double, FdnReverb::lineCount>& lines)
            {
                auto& s = *static_cast<SeenPairs*> (context);
                ++s.calls;
                for (std::size_t j = 0; j < lines.size(); ++j)
                    s.nonZero[j] += lines[j] != 0.0 ? 1 : 0;
            },
            &seen);
    }
    EXPECT_EQ (seen.calls, 4000);
    // A count above zero is enough, because a line stays silent until the first sound has
    // travelled through it.
    for (const int count : seen.nonZero)
        EXPECT_GT (count, 0);
}

/** A hook with state carried from frame to frame, the kind a run at a time must not disturb. */
struct Squeeze
{
    double level = 0.0;
    int longestRun = 0;

    // Each line is shaped by a level that already includes it and the lines before it, so a
    // skipped, repeated or reordered frame disturbs the frames after it and shows in the final
    // level too.
    void frame (std::array<double, FdnReverb::lineCount>& lines)
    {
        for (auto& line : lines)
        {
            level += (std::abs (line) - level) * 0.01;
            line = line / (1.0 + level) + 0.3 * std::sin (line);
        }
    }
};

// Runs one reverb with the sample hook and its twin with the run hook, each with its own Squeeze,
// and asks for equal output and an equal final state. The decay changes once, in the first block
// that begins at or after frame 1500: with blocks of 512 that is frame 1536, since 1536 - 512 =
// 1024 is still below 1500.
TEST (FdnReverbHooks, RunHookGivesTheSampleHooksOutput)
{
    struct Case
    {
        const char* what;
        double rate, size;
        bool freeze, mono;
        int block;
        bool baselineRuns; ///< the runs on the baseline instruction set, the samples as chosen
    };
    const Case cases[] = {
        { "stereo", 48000.0, 1.0, false, false, 512, false },
        { "odd blocks at the shortest lines", 8000.0, 0.5, false, false, 37, false },
        { "frozen", 44100.0, 2.0, true, false, 100, false },
        { "mono", 96000.0, 1.0, false, true, 1, false },
        { "stereo, runs on the baseline", 48000.0, 1.0, false, false, 512, true },
        { "frozen, odd blocks, runs on the baseline", 44100.0, 0.5, true, false, 37, true },
        { "mono, runs on the baseline", 96000.0, 1.0, false, true, 64, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto settings = wetOnly();
        settings.size = c.size;
        settings.freeze = c.freeze;
        settings.mix = 0.6;
        auto bySample = preparedReverb (c.rate, settings), byRun = preparedReverb (c.rate, settings);
        const auto audio = noise (3000);
        std::vector<float> left (audio.left.begin(), audio.left.end()),
            right (audio.right.begin(), audio.right.end());
        auto expectedLeft = left, expectedRight = right;
        Squeeze sampleState, runState;
        const int channelCount = c.mono ? 1 : 2;
        for (int at = 0; at < 3000; at += c.block)
        {
            const int count = std::min (c.block, 3000 - at);
            if (at >= 1500 && at - c.block < 1500)
            {
                settings.decay = 0.7; // a change midway
                bySample.setParameters (settings);
                byRun.setParameters (settings);
            }
            float* expected[] = { expectedLeft.data() + at, expectedRight.data() + at };
            bySample.process (
                expected, channelCount, count,
                [] (void* context, std::array<double, FdnReverb::lineCount>& lines)
                { static_cast<Squeeze*> (context)->frame (lines); },
                &sampleState);
            float* channels[] = { left.data() + at, right.data() + at };
            // Built after the sample reverb has run and destroyed at the end of this pass of the
            // loop, so the baseline holds for the run hook's reverb alone.
            std::optional<simd::ScopedBaselineKernels> baseline;
            if (c.baselineRuns)
                baseline.emplace();
            byRun.processRuns (
                channels, channelCount, count,
                [] (void* context, std::array<double, FdnReverb::lineCount>* frames, int frameCount)
                {
                    auto& state = *static_cast<Squeeze*> (context);
                    state.longestRun = std::max (state.longestRun, frameCount);
                    for (int i = 0; i < frameCount; ++i)
                        state.frame (frames[i]);
                },
                &runState);
        }
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_EQ (left[i], expectedLeft[i]) << i;
            ASSERT_EQ (right[i], expectedRight[i]) << i;
        }
        EXPECT_EQ (runState.level, sampleState.level);
        // A block of 37 exceeds the limit, so its longest run must be 32; blocks of 1 give runs of
        // 1.
        EXPECT_EQ (runState.longestRun, std::min (c.block, FdnReverb::maxRunFrames));
    }
}

/** Settings for one stretch of a comparison, from this frame on. */
struct Stretch
{
    // Not read for the first stretch, whose settings go in at preparation.
    int from;
    FdnReverb::Settings settings;
};

// Uses a mix of 0.7 so that dry and wet both weigh in the comparison; `change` is called without a
// check and must not be null.
FdnReverb::Settings hall (void (*change) (FdnReverb::Settings&))
{
    auto settings = FdnReverb::Settings {};
    settings.mix = 0.7;
    change (settings);
    return settings;
}

// Makes the hook's effect visible in stereo; with one channel both sides hold the same value, so
// the swap changes nothing there.
void swapWetSides (void*, FdnReverb::OutputFrame& frame)
{
    std::swap (frame.wetLeft, frame.wetRight);
}

// Not null but without effect: process has a hook to call for each frame, yet the output must stay
// just as it is with no hook.
void leaveLinesAlone (void*, std::array<double, FdnReverb::lineCount>&) {}

// The output with the idle hook is rendered once per sample type and serves as the reference for
// renders without a hook, repeated under each kernel form. Equality is exact, so even a different
// rounding order in one form would fail.
TEST (FdnReverbHooks, WithoutAFeedbackHookTheRunsGiveTheFrameByFrameBits)
{
    struct Case
    {
        const char* what;
        double rate;
        int block;
        bool mono, outputHook;
        std::vector<Stretch> stretches;
    };
    const auto plain = [] (FdnReverb::Settings&) {};
    const Case cases[] = {
        { "defaults", 48000.0, 512, false, false, { { 0, hall (plain) } } },
        { "shortest lines, no pre-delay, odd blocks",
          8000.0,
          37,
          false,
          false,
          { { 0, hall (
                     [] (FdnReverb::Settings& s)
                     {
                         s.size = 0.5;
                         s.preDelayMs = 0.0;
                     }) } } },
        { "longest pre-delay and lines",
          44100.0,
          700,
          false,
          false,
          { { 0, hall (
                     [] (FdnReverb::Settings& s)
                     {
                         s.size = 2.0;
                         s.preDelayMs = 250.0;
                     }) } } },
        { "mono with the output hook", 96000.0, 64, true, true, { { 0, hall (plain) } } },
        { "freeze on and off, long decay, mix and width moving",
          48000.0,
          256,
          false,
          true,
          { { 0, hall (plain) },
            { 9000, hall ([] (FdnReverb::Settings& s) { s.freeze = true; }) },
            { 20000, hall (
                         [] (FdnReverb::Settings& s)
                         {
                             s.longDecay = true;
                             s.mix = 0.2;
                             s.width = 1.8;
                         }) },
            { 30000, hall ([] (FdnReverb::Settings& s) { s.dryOnly = true; }) } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // `sample` only carries the type; its value is not used. Each call builds its own reverb
        // and input, so the renders share no state.
        const auto render = [&c] (bool frameByFrame, auto sample)
        {
            using Sample = decltype (sample);
            auto reverb = preparedReverb (c.rate, c.stretches.front().settings);
            if (c.outputHook)
                reverb.setOutputHook (swapWetSides, nullptr);
            const auto audio = noise (40000);
            std::vector<Sample> left (audio.left.begin(), audio.left.end()),
                right (audio.right.begin(), audio.right.end());
            // NaN never equals itself, so the comparisons below fail if one is left in the output,
            // even when both renders produce it. The test thus also requires that this sample does
            // not come out as NaN.
            left[5000] = std::numeric_limits<Sample>::quiet_NaN();
            right[7000] = std::numeric_limits<Sample>::infinity();
            std::size_t next = 1;
            for (int at = 0; at < (int) left.size(); at += c.block)
            {
                // A stretch begins with the first block that starts at or after its frame: with
                // blocks of 256, a `from` of 9000 takes effect at 9216. At most one stretch is
                // taken per block.
                if (next < c.stretches.size() && at >= c.stretches[next].from)
                    reverb.setParameters (c.stretches[next++].settings);
                Sample* channels[] = { left.data() + at, right.data() + at };
                const int count = std::min (c.block, (int) left.size() - at);
                reverb.process (channels, c.mono ? 1 : 2, count, frameByFrame ? leaveLinesAlone : nullptr);
            }
            return std::make_pair (left, right);
        };
        const auto expectedFloats = render (true, 0.0f);
        const auto expectedDoubles = render (true, 0.0);
        simd_test::forEachKernelForm (
            [&]
            {
                const auto floats = render (false, 0.0f);
                const auto doubles = render (false, 0.0);
                for (std::size_t i = 0; i < floats.first.size(); ++i)
                {
                    ASSERT_EQ (floats.first[i], expectedFloats.first[i]) << "left at " << i;
                    ASSERT_EQ (floats.second[i], expectedFloats.second[i]) << "right at " << i;
                    ASSERT_EQ (doubles.first[i], expectedDoubles.first[i]) << "left at " << i;
                    ASSERT_EQ (doubles.second[i], expectedDoubles.second[i]) << "right at " << i;
                }
            });
    }
}

TEST (FdnReverbHooks, OutputHookThatSwapsTheWetSidesSwapsThem)
{
    auto settings = FdnReverb::Settings {};
    settings.width = 1.6;
    auto plain = preparedReverb (rate, settings);
    auto swapped = preparedReverb (rate, settings);
    swapped.setOutputHook (
        [] (void*, FdnReverb::OutputFrame& frame) { std::swap (frame.wetLeft, frame.wetRight); }, nullptr);
    auto input = noise (6000);
    auto plainOut = input;
    auto swappedOut = input;
    processInBlocks (plain, plainOut, 512);
    processInBlocks (swapped, swappedOut, 512);
    for (std::size_t i = 0; i < 6000; ++i)
    {
        // The output is wet × mix + dry × (1 − mix): take the dry share away and compare the wet.
        const double mix = 0.3; // stored from the start, so the glide stands still
        const double plainWetLeft = plainOut.left[i] - input.left[i] * (1.0 - mix);
        const double plainWetRight = plainOut.right[i] - input.right[i] * (1.0 - mix);
        ASSERT_NEAR (swappedOut.left[i] - input.left[i] * (1.0 - mix), plainWetRight, 1e-12) << i;
        ASSERT_NEAR (swappedOut.right[i] - input.right[i] * (1.0 - mix), plainWetLeft, 1e-12) << i;
    }
    // Guards against wet sides that were equal to begin with, for which a missing swap would pass
    // unnoticed.
    EXPECT_NE (plainOut.left, swappedOut.left);
}

// Infinity is not clamped to the end of the range: a decay of plus infinity gives 2, not 8. The
// reverb is not prepared here, so setParameters must sanitise and store the settings before
// prepare as well.
TEST (FdnReverbSettings, NonFiniteFieldsTakeTheirDefaults)
{
    const double values[] = { std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity() };
    const FdnReverb::Settings defaults;
    using Field = double FdnReverb::Settings::*;
    const std::pair<const char*, Field> fields[] = {
        { "decay", &FdnReverb::Settings::decay },
        { "size", &FdnReverb::Settings::size },
        { "damping", &FdnReverb::Settings::damping },
        { "preDelayMs", &FdnReverb::Settings::preDelayMs },
        { "mix", &FdnReverb::Settings::mix },
        { "width", &FdnReverb::Settings::width },
        { "diffusion", &FdnReverb::Settings::diffusion },
    };
    for (const auto& [name, field] : fields)
        for (const double value : values)
        {
            SCOPED_TRACE (std::string (name) + " = " + std::to_string (value));
            FdnReverb::Settings given;
            given.decay = 3.0; // not the default, so a default here comes from sanitising
            given.*field = value;
            FdnReverb reverb;
            reverb.setParameters (given);
            EXPECT_EQ (reverb.settings().*field, defaults.*field);
        }
}

// The expected values follow 4 x decay + pre-delay + 0.5 s, so the first row is 8 + 0.02 + 0.5 =
// 8.52. The fourth row's 20 s and 300 ms are clamped to 8 s and 250 ms and give 32.75, the same as
// the third row despite its larger size. Long decay counts as 60 s, 240 + 0.52 = 240.52, and
// freeze wins when both flags are set.
TEST (FdnReverbSettings, TailLengthFollowsDecayAndPreDelayAndTheFlags)
{
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        double decay, size, preDelayMs;
        bool freeze, longDecay;
        double seconds;
    };
    const Case cases[] = {
        { 2.0, 1.0, 20.0, false, false, 8.52 },    { 0.1, 0.5, 0.0, false, false, 0.9 },
        { 8.0, 2.0, 250.0, false, false, 32.75 },  { 20.0, 1.0, 300.0, false, false, 32.75 },
        { 2.0, 1.0, 20.0, false, true, 240.52 },   { 2.0, 1.0, 20.0, true, false, infinity },
        { 3.0, 0.7, 100.0, true, true, infinity },
    };
    for (const auto& c : cases)
    {
        FdnReverb::Settings settings;
        settings.decay = c.decay;
        settings.size = c.size;
        settings.preDelayMs = c.preDelayMs;
        settings.freeze = c.freeze;
        settings.longDecay = c.longDecay;
        auto reverb = preparedReverb (44100.0, settings);
        if (std::isinf (c.seconds))
            EXPECT_EQ (reverb.tailLengthSeconds(), infinity) << c.decay;
        else
            EXPECT_NEAR (reverb.tailLengthSeconds(), c.seconds, 1e-12) << c.decay << " " << c.preDelayMs;
    }
}

} // namespace
} // namespace corvane::dsp
