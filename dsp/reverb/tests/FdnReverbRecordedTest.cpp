/*
 * Renders test signals through FdnReverb and demands the recorded results down to the last bit, so
 * that a rewrite of the frame loop cannot alter the sound unnoticed. One table of cases feeds an
 * impulse through renderImpulse, and expectRecorded compares the result with stored samples and a
 * hash. A second table feeds noise through flagRenderHash with flags and hooks set, and compares
 * the hash alone. Both tables run again with the baseline kernels and must match the same hashes.
 * An intended change of the sound therefore needs new recorded values.
 */
#include "dsp/reverb/FdnReverb.h"
#include "dsp/reverb/tests/FdnReverbRecordedImpulses.h"
#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace corvane::dsp
{
namespace
{
struct RecordedCase
{
    const char* name;
    double rate;
    int channels;
    FdnReverb::Settings settings;
    FdnReverb::Settings later; ///< given at changeAt when that is not negative
    int changeAt;
    int frames;
    // Covers the processed channels only, so a mono case hashes the left side alone.
    std::uint64_t hash;
    // One row per compared frame, left in column 0 and right in column 1; column 1 is not read for
    // mono.
    const double (*spaced)[2];
};

const RecordedCase recordedCases[] = {
    { "defaults, stereo at 48 kHz",
      48000.0,
      2,
      {},
      {},
      -1,
      57600,
      recorded::defaultsStereo48kHash,
      recorded::defaultsStereo48kFrames },
    { "mono at 44.1 kHz",
      44100.0,
      1,
      { 3.3, 0.7, 3000.0, 5.0, 0.8, 1.5, 1.1 },
      {},
      -1,
      44100,
      recorded::mono44kHash,
      recorded::mono44kFrames },
    { "settings change at 96 kHz",
      96000.0,
      2,
      { 0.4, 1.9, 15000.0, 0.0, 1.0, 0.3, 0.4 },
      { 0.4, 1.9, 15000.0, 0.0, 0.5, 1.7, 0.4 },
      20000,
      48000,
      recorded::settingsChange96kHash,
      recorded::settingsChange96kFrames },
};

/** Runs one block of the impulse through a reverb; lets one rendering serve every entry point. */
using BlockRunner = std::function<void (FdnReverb&, double* left, double* right, int channels, int count)>;

// Both sides have full length even in a mono render, so runners can form a right pointer without
// checking the channel count.
struct Rendered
{
    std::vector<double> left, right;
};

// Builds a fresh reverb per call, so no tail leaks from one case into the next. The runner works
// in place: it receives the impulse and leaves the output in the same buffers.
Rendered renderImpulse (const RecordedCase& c, const BlockRunner& run)
{
    FdnReverb reverb;
    reverb.setParameters (c.settings);
    reverb.prepare (c.rate);
    Rendered out { std::vector<double> ((std::size_t) c.frames, 0.0),
                   std::vector<double> ((std::size_t) c.frames, 0.0) };
    // The two impulses differ in time and level, so swapped channels would change the result. Both
    // 1.0 and 0.5 are exact as float, which gives the float path the same input as the double
    // path.
    out.left[0] = 1.0;
    out.right[3] = 0.5;
    constexpr int block = 512;
    for (int at = 0; at < c.frames; at += block)
    {
        if (at == c.changeAt)
            reverb.setParameters (c.later);
        // The last block may be short: 57600 frames make 112 blocks of 512 and one of 256.
        run (reverb, out.left.data() + at, out.right.data() + at, c.channels,
             std::min (block, c.frames - at));
    }
    return out;
}

// Folds whole 64-bit values, left before right within a frame, so the order of samples and
// channels counts as well as their values.
std::uint64_t hashOf (const Rendered& rendered, int channels)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < rendered.left.size(); ++i)
        for (int k = 0; k < channels; ++k)
        {
            const double value = k == 0 ? rendered.left[i] : rendered.right[i];
            std::uint64_t bits = 0;
            // Hashing the bit pattern is stricter than comparing with ==, since 0.0 and -0.0 give
            // different hashes.
            std::memcpy (&bits, &value, sizeof bits);
            // A double widened from float has its low 29 bits zero, so the low 29 bits of this
            // hash then depend only on how many values were folded in. Stereo float cases of equal
            // length share them and differ in the upper bits.
            hash = (hash ^ bits) * 0x100000001b3ull;
        }
    return hash;
}

// The spaced samples come first because they name the frame that went wrong; the hash then covers
// the frames between them. A failed ASSERT leaves only this helper, so the caller's loop goes on
// to the next case.
void expectRecorded (const RecordedCase& c, const Rendered& rendered)
{
    SCOPED_TRACE (c.name);
    // The row advances once per everyNthFrame frames, so the table needs a row for each multiple
    // of that step below c.frames.
    for (int i = 0, row = 0; i < c.frames; i += recorded::everyNthFrame, ++row)
    {
        ASSERT_EQ (rendered.left[(std::size_t) i], c.spaced[row][0]) << "frame " << i;
        if (c.channels == 2)
        {
            ASSERT_EQ (rendered.right[(std::size_t) i], c.spaced[row][1]) << "frame " << i;
        }
    }
    EXPECT_EQ (hashOf (rendered, c.channels), c.hash);
}

void plainDouble (FdnReverb& reverb, double* left, double* right, int channels, int count)
{
    double* pointers[] = { left, right };
    reverb.process (pointers, channels, count);
}

// Hooks that are present but do nothing, so a run with them must match the run without hooks bit
// for bit.
void leaveLinesAlone (void*, std::array<double, FdnReverb::lineCount>&) {}
void leaveFrameAlone (void*, FdnReverb::OutputFrame&) {}

TEST (FdnReverbRecorded, DoublePathGivesTheRecordedImpulseResponses)
{
    for (const auto& c : recordedCases)
        expectRecorded (c, renderImpulse (c, plainDouble));
}

TEST (FdnReverbRecorded, HooksThatChangeNothingGiveTheRecordedImpulseResponses)
{
    for (const auto& c : recordedCases)
        expectRecorded (
            c, renderImpulse (c,
                              [] (FdnReverb& reverb, double* left, double* right, int channels, int count)
                              {
                                  // The runner is the only place with access to the reverb that
                                  // renderImpulse owns, so the same hook is set again before each
                                  // block.
                                  reverb.setOutputHook (leaveFrameAlone, nullptr);
                                  double* pointers[] = { left, right };
                                  reverb.process (pointers, channels, count, leaveLinesAlone, nullptr);
                              }));
}

TEST (FdnReverbRecorded, FloatPathGivesTheDoubleResultRoundedToFloat)
{
    for (const auto& c : recordedCases)
    {
        SCOPED_TRACE (c.name);
        const auto exact = renderImpulse (c, plainDouble);
        const auto rounded =
            renderImpulse (c,
                           [] (FdnReverb& reverb, double* left, double* right, int channels, int count)
                           {
                               // The samples are narrowed before the call and widened after it,
                               // because the shared renderer holds doubles only.
                               std::vector<float> leftFloat (left, left + count),
                                   rightFloat (right, right + count);
                               float* pointers[] = { leftFloat.data(), rightFloat.data() };
                               reverb.process (pointers, channels, count);
                               std::copy (leftFloat.begin(), leftFloat.end(), left);
                               std::copy (rightFloat.begin(), rightFloat.end(), right);
                           });
        for (std::size_t i = 0; i < exact.left.size(); ++i)
        {
            // Exact equality holds only if the float path computes in double and rounds once at
            // the end. An ASSERT here ends the whole test, so later cases do not run.
            ASSERT_EQ (rounded.left[i], (double) (float) exact.left[i]) << "frame " << i;
            ASSERT_EQ (rounded.right[i], (double) (float) exact.right[i]) << "frame " << i;
        }
    }
}

/** Scales the pair 2-3 and swaps 4 with 5, as a modulating user would move them. */
void stirLines (void*, std::array<double, FdnReverb::lineCount>& lines)
{
    // Neither factor exceeds 1 in magnitude and the swap keeps the levels, so this hook adds no
    // energy to the feedback loop.
    lines[2] *= 0.9;
    lines[3] *= -0.8;
    std::swap (lines[4], lines[5]);
}
void tiltFrame (void*, FdnReverb::OutputFrame& frame)
{
    frame.wetLeft *= 0.7;
    // Mixing in dryLeft makes the result depend on the dry fields too: a wetRight of 0.5 and a
    // dryLeft of 0.2 give 0.602.
    frame.wetRight = frame.wetRight * 1.2 + frame.dryLeft * 0.01;
}

/** A flag or a hook each user of the network leans on, through a render whose settings change
    midway, fed with noise and a few non-finite samples in blocks of uneven size. */
struct FlagCase
{
    const char* name;
    int channels;
    bool floats;
    FdnReverb::Settings first, later;
    // Null in the cases that run without hooks.
    FdnReverb::FeedbackHook feedback;
    FdnReverb::OutputHook output;
    std::uint64_t hash;
};

// Keeps the numeric settings the same, so that cases built here differ in their flags alone.
FdnReverb::Settings withFlags (bool freeze, bool longDecay, bool dryOnly)
{
    FdnReverb::Settings s { 3.1, 1.3, 7000.0, 12.0, 0.6, 1.4, 0.9 };
    s.freeze = freeze;
    s.longDecay = longDecay;
    s.dryOnly = dryOnly;
    return s;
}

std::uint64_t flagRenderHash (const FlagCase& c)
{
    FdnReverb reverb;
    reverb.setParameters (c.first);
    reverb.prepare (44100.0);
    reverb.setOutputHook (c.output, nullptr);
    const int frames = 30000;
    Rendered audio { std::vector<double> ((std::size_t) frames), std::vector<double> ((std::size_t) frames) };
    std::uint32_t seed = 11;
    for (int i = 0; i < frames; ++i)
    {
        // Unsigned arithmetic wraps by definition, so the noise is the same on every platform. The
        // top 24 bits scale to -0.5 up to just below 0.5; the first sample is about -0.26.
        seed = seed * 1664525u + 1013904223u;
        // The noise stops at frame 9000, long before the settings change, so the change acts on a
        // decaying tail.
        audio.left[(std::size_t) i] = i < 9000 ? (double) (seed >> 8) / 16777216.0 - 0.5 : 0.0;
        audio.right[(std::size_t) i] = i < 9000 ? audio.left[(std::size_t) i] * -0.6 : 0.0;
    }
    audio.left[777] = std::numeric_limits<double>::quiet_NaN();
    audio.right[778] = std::numeric_limits<double>::infinity();
    const int blocks[] = { 1, 511, 64, 333, 2048 };
    for (int at = 0, b = 0; at < frames; at += blocks[b % 5], ++b)
    {
        // True once, at the first block start at or past 15000. Five blocks add up to 2957 frames,
        // so starts run 14785, 14786, 15297, and the change lands at 15297. Adding 4 rather than
        // subtracting 1 keeps the index of the previous block from going negative.
        if (at >= 15000 && at - blocks[(b + 4) % 5] < 15000)
            reverb.setParameters (c.later);
        const int count = std::min (blocks[b % 5], frames - at);
        if (c.floats)
        {
            std::vector<float> left (audio.left.begin() + at, audio.left.begin() + at + count),
                right (audio.right.begin() + at, audio.right.begin() + at + count);
            float* pointers[] = { left.data(), right.data() };
            reverb.process (pointers, c.channels, count, c.feedback, nullptr);
            std::copy (left.begin(), left.end(), audio.left.begin() + at);
            std::copy (right.begin(), right.end(), audio.right.begin() + at);
        }
        else
        {
            double* pointers[] = { audio.left.data() + at, audio.right.data() + at };
            reverb.process (pointers, c.channels, count, c.feedback, nullptr);
        }
    }
    return hashOf (audio, c.channels);
}

// Hashes recorded from the network as it was before its frame loop was restructured.
const FlagCase flagCases[] = {
    { "freezing midway", 2, false, withFlags (false, false, false), withFlags (true, false, false), nullptr,
      nullptr, 0xb9ff4b018c09fc90ull },
    { "frozen from the start, thawing", 2, true, withFlags (true, false, false),
      withFlags (false, false, false), nullptr, nullptr, 0x34dc33680d55a2a5ull },
    { "long decay switched on", 2, false, withFlags (false, false, false), withFlags (false, true, false),
      nullptr, nullptr, 0xbe4307c8c079fd61ull },
    { "dry only, then wet, mono", 1, false, withFlags (false, false, true), withFlags (false, true, false),
      nullptr, nullptr, 0xc175257c65f2bfa2ull },
    { "both hooks", 2, false, withFlags (false, false, false), withFlags (true, true, false), stirLines,
      tiltFrame, 0x5b9b083436f81d75ull },
    { "both hooks, mono floats", 1, true, withFlags (false, true, false), withFlags (false, false, true),
      stirLines, tiltFrame, 0xc2d517e78f747ae5ull },
    // The pre-delay's reader on its writer's slot, then none at all, while the lines shrink.
    { "longest pre-delay and lines, then none and the shortest",
      2,
      true,
      { 2.0, 2.0, 5000.0, 250.0, 0.7, 1.0, 1.2 },
      { 2.0, 0.5, 5000.0, 0.0, 0.7, 1.0, 1.2 },
      nullptr,
      nullptr,
      0xfd58119a6d55a2a5ull },
};

TEST (FdnReverbRecorded, FlagsAndHooksGiveTheRecordedOutput)
{
    for (const auto& c : flagCases)
        EXPECT_EQ (flagRenderHash (c), c.hash) << c.name;
}

// The frame loop is built for two instruction sets and chosen by the processor it runs on.
TEST (FdnReverbRecorded, BaselineInstructionsGiveTheRecordedOutput)
{
    // Must be a named object that lives through both loops; a temporary would end before the first
    // render.
    const simd::ScopedBaselineKernels baseline;
    for (const auto& c : recordedCases)
        expectRecorded (c, renderImpulse (c, plainDouble));
    for (const auto& c : flagCases)
        EXPECT_EQ (flagRenderHash (c), c.hash) << c.name;
}
} // namespace
} // namespace corvane::dsp
