/*
 * Checks finitePeak, the largest finite magnitude in a run of floats, against exact values under
 * the kernel forms that forEachKernelForm steps through. The runs vary in length and in where the
 * peak sits, so that wide steps, narrow steps and the leftover tail each get to hold it. Extreme
 * values, empty input and the processor's denormals-are-zero mode are covered as well.
 */
#include "dsp/meters/FinitePeak.h"
#include "dsp/simd/tests/KernelForms.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace corvane::dsp
{
namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// The peak sits in every lane and in the tail of runs of every length around the eight- and
// sixteen-wide steps, with louder non-finite samples elsewhere that must not count.
TEST (FinitePeak, FindsTheLargestFiniteMagnitudeWhereverItSits)
{
    simd_test::forEachKernelForm (
        []
        {
            for (int count : { 1, 2, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33, 47, 64, 67 })
                for (int at = 0; at < count; ++at)
                {
                    SCOPED_TRACE (::testing::Message() << count << " samples, peak at " << at);
                    std::vector<float> samples ((std::size_t) count);
                    // The background never exceeds 0.5 in magnitude, so the -0.9 placed below is
                    // the one finite peak, and being negative it also shows that the sign is
                    // dropped.
                    for (int i = 0; i < count; ++i)
                        samples[(std::size_t) i] = (i % 2 == 0 ? 0.25f : -0.5f) * (float) (i % 5) / 4.0f;
                    samples[(std::size_t) at] = -0.9f;
                    const int other = (at + 3) % count;
                    // In a run of one sample both positions are 0, and the peak has to stay.
                    // Elsewhere the position picks NaN, infinity or minus infinity in turn.
                    if (other != at)
                        samples[(std::size_t) other] = at % 3 == 0 ? nan : at % 3 == 1 ? infinity : -infinity;
                    EXPECT_EQ (finitePeak (samples.data(), count), 0.9f);
                }
        });
}

/** `count` zeros but for the samples given by position. */
std::vector<float> longRun (int count, std::initializer_list<std::pair<int, float>> placed)
{
    // Positions must lie below count, as nothing checks them; if one is given twice, the later
    // value stays.
    std::vector<float> samples ((std::size_t) count, 0.0f);
    for (const auto& [at, value] : placed)
        samples[(std::size_t) at] = value;
    return samples;
}

TEST (FinitePeak, CountsTheLargestFloatAndNothingThatIsNotFinite)
{
    struct Case
    {
        const char* name;
        std::vector<float> samples;
        float expected;
    };
    const float largest = std::numeric_limits<float>::max();
    const Case cases[] = {
        { "none", {}, 0.0f },
        { "silence", std::vector<float> (19, 0.0f), 0.0f },
        { "negative zeros", std::vector<float> (9, -0.0f), 0.0f },
        { "only non-finite", { nan, infinity, -infinity, nan, nan, infinity, -infinity, nan, nan }, 0.0f },
        { "the largest float", { 0.5f, nan, 1.0f, -largest, infinity, 0.0f, 0.0f, 0.0f, 2.0f }, largest },
        { "a subnormal alone", { 0.0f, 0.0f, 0.0f, -1e-40f, 0.0f, 0.0f, 0.0f, 0.0f }, 1e-40f },
        { "a long run of non-finite", longRun (40, { { 3, nan }, { 17, infinity }, { 33, -infinity } }),
          0.0f },
        { "the largest float in a long run",
          longRun (37, { { 20, -largest }, { 21, infinity }, { 5, 2.0f } }), largest },
        { "a subnormal alone in a long run", longRun (32, { { 25, -1e-40f } }), 1e-40f },
    };
    simd_test::forEachKernelForm (
        [&]
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.name);
                const float peak = finitePeak (c.samples.data(), (int) c.samples.size());
                EXPECT_EQ (peak, c.expected);
                // Negative zero compares equal to zero, so the line above would let it through;
                // the sign needs its own check.
                EXPECT_FALSE (std::signbit (peak));
            }
        });
}
#if defined(__SSE2__) || defined(_M_X64)
// An audio thread reads subnormals as zero: a run of them then has no peak, in every lane.
TEST (FinitePeak, SubnormalsReadAsZeroHaveNoPeak)
{
    simd_test::forEachKernelForm (
        []
        {
            // The control register belongs to the thread, so the old value is kept and put back
            // for the tests that follow.
            const unsigned saved = _mm_getcsr();
            _mm_setcsr (saved | 0x8040); // flush to zero, denormals are zero
            std::vector<float> samples (43, -1e-40f);
            const float peak = finitePeak (samples.data(), (int) samples.size());
            float peaks[3] = {};
            int next = 0;
            for (const int at : { 5, 35, 41 }) // in the wide steps, the narrow steps and the tail
            {
                samples[(std::size_t) at] = 0.125f;
                peaks[next++] = finitePeak (samples.data(), (int) samples.size());
                samples[(std::size_t) at] = -1e-40f;
            }
            // Restored before the checks: in this mode a comparison also reads subnormals as zero,
            // so a wrong peak of 1e-40 would pass as equal to 0.
            _mm_setcsr (saved);
            EXPECT_EQ (peak, 0.0f);
            for (const float tailPeak : peaks)
                EXPECT_EQ (tailPeak, 0.125f);
        });
}
#endif
} // namespace
} // namespace corvane::dsp
