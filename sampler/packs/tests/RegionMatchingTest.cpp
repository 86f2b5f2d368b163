/*
 * Checks which notes a Region answers and at what gain, then how a RegionTable gathers the
 * answering regions. Key and velocity fades multiply into gainFor, and a region whose gain comes
 * to zero does not match even inside its range. The table test covers the indices written and the
 * count returned when the buffer is too small.
 */
#include "sampler/packs/Instrument.h"

#include <gtest/gtest.h>

namespace corvane::sampler
{
namespace
{
// Other fields keep their defaults, which have to accept velocity 100 and an attack for the tests
// below to hold.
Region keys (int low, int high)
{
    Region region;
    region.keyLow = low;
    region.keyHigh = high;
    return region;
}

TEST (RegionMatching, KeyFadeRampsFromTheEdge)
{
    auto region = keys (60, 72);
    region.keyFadeIn = 4;
    struct Case
    {
        int note;
        float gain;
        bool matches;
    };
    // The gain is (note - keyLow) / keyFadeIn, capped at 1: key 61 gives 1/4, 63 gives 3/4 and 64
    // gives 4/4. Key 60 gives 0 and so does not match.
    for (const auto& c : { Case { 59, 0.0f, false }, Case { 60, 0.0f, false }, Case { 61, 0.25f, true },
                           Case { 63, 0.75f, true }, Case { 64, 1.0f, true }, Case { 72, 1.0f, true },
                           Case { 73, 1.0f, false } })
    {
        SCOPED_TRACE (c.note);
        // Gain is compared only inside the key range; for 59 and 73 just the refusal by matches
        // counts.
        if (c.note >= 60 && c.note <= 72)
        {
            EXPECT_EQ (region.gainFor (c.note, 100), c.gain);
        }
        EXPECT_EQ (region.matches (c.note, 100, 0, false, -1), c.matches);
    }

    // Fades at both ends and on velocity multiply.
    region.keyFadeOut = 2;
    region.velLow = 1;
    region.velHigh = 127;
    region.velFadeOut = 27;
    // Key 71 is one below the top of a fade of 2, so 1/2. Velocity 100 is 27 below 127, the full
    // width of its fade; 114 is 13 below.
    EXPECT_FLOAT_EQ (region.gainFor (71, 100), 0.5f * (27.0f / 27.0f));
    EXPECT_FLOAT_EQ (region.gainFor (71, 114), 0.5f * (13.0f / 27.0f));
    // Key 72 and velocity 127 lie inside their ranges, but each is the point where its fade
    // reaches zero.
    EXPECT_FALSE (region.matches (72, 100, 0, false, -1));
    EXPECT_FALSE (region.matches (66, 127, 0, false, -1));
}

TEST (RegionMatching, TriggerLegatoAndArticulation)
{
    auto attack = keys (0, 127);
    auto legato = keys (0, 127);
    legato.trigger = 2;
    auto release = keys (0, 127);
    release.trigger = 1;
    auto staccato = keys (0, 127);
    staccato.articulation = 3;

    struct Case
    {
        const char* name;
        const Region& region;
        int trigger;
        bool legatoFlag;
        int articulation;
        bool matches;
    };
    // Triggers are 0 for attack, 1 for release and 2 for legato; articulation -1 stands for any,
    // on the region or in the request.
    const Case cases[] {
        { "attack answers an attack", attack, 0, false, -1, true },
        { "legato ignores an attack without the flag", legato, 0, false, -1, false },
        { "legato answers an attack with the flag", legato, 0, true, -1, true },
        { "attack still answers with the flag", attack, 0, true, -1, true },
        { "release ignores a flagged attack", release, 0, true, -1, false },
        { "legato answers a legato request", legato, 2, false, -1, true },
        { "release answers a release", release, 1, false, -1, true },
        { "any articulation answers articulation 5", attack, 0, false, 5, true },
        { "articulation 3 answers any", staccato, 0, false, -1, true },
        { "articulation 3 answers 3", staccato, 0, false, 3, true },
        { "articulation 3 ignores 2", staccato, 0, false, 2, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.region.matches (60, 100, c.trigger, c.legatoFlag, c.articulation), c.matches) << c.name;
}

TEST (RegionMatching, TableCountsBeyondTheBuffer)
{
    std::vector<Region> regions { keys (0, 50), keys (40, 80), keys (60, 127), keys (45, 45), keys (0, 127) };
    // Key 45 lies in regions 0, 1, 3 and 4, but region 4 answers only from velocity 101, so
    // velocity 100 finds three and 120 finds four.
    regions[4].velLow = 101;
    const RegionTable table { regions.data(), regions.size() };

    std::uint64_t out[4] { 99, 99, 99, 99 };
    EXPECT_EQ (table.match (45, 100, out, 4, 0, false, -1), 3u);
    EXPECT_EQ (out[0], 0u);
    EXPECT_EQ (out[1], 1u);
    EXPECT_EQ (out[2], 3u);
    // Entries past the matches keep their old content.
    EXPECT_EQ (out[3], 99u);

    std::uint64_t one[1] { 99 };
    // The return value counts every match while only the first index fits, so a caller can tell
    // that its buffer was too short.
    EXPECT_EQ (table.match (45, 120, one, 1, 0, false, -1), 4u);
    EXPECT_EQ (one[0], 0u);
    EXPECT_EQ (table.match (45, 120, nullptr, 0, 0, false, -1), 4u);
    EXPECT_EQ (RegionTable {}.match (45, 120, one, 1, 0, false, -1), 0u);
}
} // namespace
} // namespace corvane::sampler
