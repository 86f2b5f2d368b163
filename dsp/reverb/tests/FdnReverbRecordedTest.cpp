#include "dsp/reverb/FdnReverb.h"
#include "dsp/reverb/tests/FdnReverbRecordedImpulses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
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
    std::uint64_t hash;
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

struct Rendered
{
    std::vector<double> left, right;
};

Rendered renderImpulse (const RecordedCase& c, const BlockRunner& run)
{
    FdnReverb reverb;
    reverb.setParameters (c.settings);
    reverb.prepare (c.rate);
    Rendered out { std::vector<double> ((std::size_t) c.frames, 0.0),
                   std::vector<double> ((std::size_t) c.frames, 0.0) };
    out.left[0] = 1.0;
    out.right[3] = 0.5;
    constexpr int block = 512;
    for (int at = 0; at < c.frames; at += block)
    {
        if (at == c.changeAt)
            reverb.setParameters (c.later);
        run (reverb, out.left.data() + at, out.right.data() + at, c.channels,
             std::min (block, c.frames - at));
    }
    return out;
}

std::uint64_t hashOf (const Rendered& rendered, int channels)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < rendered.left.size(); ++i)
        for (int k = 0; k < channels; ++k)
        {
            const double value = k == 0 ? rendered.left[i] : rendered.right[i];
            std::uint64_t bits = 0;
            std::memcpy (&bits, &value, sizeof bits);
            hash = (hash ^ bits) * 0x100000001b3ull;
        }
    return hash;
}

void expectRecorded (const RecordedCase& c, const Rendered& rendered)
{
    SCOPED_TRACE (c.name);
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
                               std::vector<float> leftFloat (left, left + count),
                                   rightFloat (right, right + count);
                               float* pointers[] = { leftFloat.data(), rightFloat.data() };
                               reverb.process (pointers, channels, count);
                               std::copy (leftFloat.begin(), leftFloat.end(), left);
                               std::copy (rightFloat.begin(), rightFloat.end(), right);
                           });
        for (std::size_t i = 0; i < exact.left.size(); ++i)
        {
            ASSERT_EQ (rounded.left[i], (double) (float) exact.left[i]) << "frame " << i;
            ASSERT_EQ (rounded.right[i], (double) (float) exact.right[i]) << "frame " << i;
        }
    }
}
} // namespace
} // namespace corvane::dsp
