/*
 * Tests samples held wholly in memory, both loaded from WAV files and built straight from frames.
 * The file tests write a counting WAV into a fresh folder, load it under a byte budget and compare
 * frames with countingValue, which computes the stored value again from frame and channel. The
 * values are 16-bit integers over 32768, which a float holds exactly, so plain equality is enough.
 */
#include "sampler/samples/ResidentSample.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::sampler
{
namespace
{
using namespace fixtures;

TEST (ResidentSample, MonoFileKeepsOneValuePerFrame)
{
    const auto path = freshFolder ("resident") / "mono.wav";
    countingWav (path, 5000, 1);
    // The budget is an exact fit: 4 bytes, one float, for each mono frame. Stereo takes 8.
    const auto sample = loadResidentSample (path, 4 * 5000);
    EXPECT_TRUE (sample->isMono());
    EXPECT_EQ (sample->info().frames, 5000u);
    EXPECT_EQ (sample->info().channels, 1);
    for (std::uint64_t f : { 0u, 4095u, 4096u, 4999u })
    {
        const auto read = sample->frame (f);
        EXPECT_TRUE (read.delivered);
        EXPECT_EQ (read.value.left, countingValue (f, 0));
        EXPECT_EQ (read.value.right, countingValue (f, 0));
    }
    // An index just past the end counts as delivered silence, not as a missing frame.
    const auto past = sample->frame (5000);
    EXPECT_TRUE (past.delivered);
    EXPECT_EQ (past.value.left, 0.0f);
}

TEST (ResidentSample, StereoNeverCollapses)
{
    const auto folder = freshFolder ("stereo");
    // Both sides carry the same values, yet the file says stereo.
    Bytes raw;
    for (int f = 0; f < 100; ++f)
        for (int side = 0; side < 2; ++side)
            putLe (raw, (std::uint64_t) (f * 100), 2);
    soxWav (folder / "twin.wav", raw, "signed", 16, 2);
    const auto twin = loadResidentSample (folder / "twin.wav", 8 * 100);
    EXPECT_FALSE (twin->isMono());
    EXPECT_EQ (twin->info().channels, 2);

    countingWav (folder / "stereo.wav", 100, 2);
    const auto stereo = loadResidentSample (folder / "stereo.wav", 8 * 100);
    // Frame 42 stores 42 * 7 - 30000 = -29706 on the left and -29703 on the right, so swapped or
    // merged sides would show.
    EXPECT_EQ (stereo->frame (42).value.left, countingValue (42, 0));
    EXPECT_EQ (stereo->frame (42).value.right, countingValue (42, 1));

    // Declared mono with differing sides keeps both.
    ResidentSample uneven ({ { 0.5f, 0.25f } }, 48000.0, 1);
    EXPECT_FALSE (uneven.isMono());
    EXPECT_EQ (uneven.frame (0).value.right, 0.25f);
}

TEST (ResidentSample, BudgetIsCheckedPerFrameSize)
{
    const auto folder = freshFolder ("budget");
    countingWav (folder / "mono.wav", 1000, 1);
    countingWav (folder / "stereo.wav", 1000, 2);
    struct Case
    {
        const char* file;
        std::uint64_t budget;
        bool fits;
    };
    // Each file is tried at its exact size and one byte below, which pins the limit as inclusive:
    // 1000 mono frames fit in 4000 bytes but not in 3999.
    for (const auto& c : { Case { "mono.wav", 4000, true }, Case { "mono.wav", 3999, false },
                           Case { "stereo.wav", 8000, true }, Case { "stereo.wav", 7999, false } })
    {
        SCOPED_TRACE (std::string (c.file) + " " + std::to_string (c.budget));
        if (c.fits)
        {
            EXPECT_NE (loadResidentSample (folder / c.file, c.budget), nullptr);
            continue;
        }
        try
        {
            loadResidentSample (folder / c.file, c.budget);
            ADD_FAILURE() << "loaded over budget";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ (e.what(), "Resident sample exceeds memory budget");
        }
    }
}

TEST (ResidentSample, RefusesUnplayableBuffers)
{
    // Placed below on the right side of the second frame, so a check of just the first frame or
    // the left side would miss it.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<StereoFrame> frames;
        double rate;
        int channels;
        const char* error;
    };
    // The two messages tell a bad shape or rate from bad sample values. The value cases have a
    // valid rate and channel count, so that they get as far as the data check.
    const std::vector<Case> cases {
        { "no frames", {}, 48000.0, 1, "Invalid resident sample" },
        { "zero rate", { {} }, 0.0, 1, "Invalid resident sample" },
        { "infinite rate", { {} }, std::numeric_limits<double>::infinity(), 1, "Invalid resident sample" },
        { "three channels", { {} }, 48000.0, 3, "Invalid resident sample" },
        { "not a number", { {}, { 0.0f, nan } }, 48000.0, 2, "Nonfinite sample data" },
        { "infinity",
          { { std::numeric_limits<float>::infinity(), 0.0f } },
          48000.0,
          1,
          "Nonfinite sample data" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        try
        {
            ResidentSample sample (c.frames, c.rate, c.channels);
            ADD_FAILURE() << "accepted";
        }
        catch (const std::invalid_argument& e)
        {
            // An exception of another type is not caught here and fails the test through the
            // framework.
            EXPECT_STREQ (e.what(), c.error);
        }
    }
}
} // namespace
} // namespace corvane::sampler
