/*
 * Pins the hash's exact results and the decibel floor with known numbers, so a changed constant or
 * rounding rule shows up here.
 */
#include "effects/face/FaceHash.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane::drawing
{
namespace
{
TEST (FaceHash, StartsFromItsBasisAndFoldsEachValueIn)
{
    FaceHash hash;
    EXPECT_EQ (hash.value(), 1469598103934665603ull);
    hash.add (1);
    EXPECT_EQ (hash.value(), 0x44bd2ad473ccf5e6ull);

    // 2.5 and 3.0 share a hash: the half rounds away from zero here, whereas knobReadout would
    // turn 2.5 into 2.
    const std::pair<double, std::uint64_t> rounded[] = {
        { 2.5, 0x44bd28d473ccf280ull },
        { 3.0, 0x44bd28d473ccf280ull },
        { -2.5, 0xbb42d52b8c330a1aull },
    };
    for (const auto& [v, expected] : rounded)
    {
        FaceHash h;
        h.addRounded (v);
        EXPECT_EQ (h.value(), expected) << v;
    }
    FaceHash notANumber, large;
    // NaN has no integer value, so it is folded in as the fixed number 32767.
    notANumber.addRounded (std::numeric_limits<double>::quiet_NaN());
    large.add (32767);
    EXPECT_EQ (notANumber.value(), large.value());
}

TEST (FaceHash, TextsAndBitsTellValuesApart)
{
    const auto of = [] (const juce::String& text, float v)
    {
        FaceHash h;
        h.addText (text);
        h.addBits (v);
        return h.value();
    };
    EXPECT_EQ (of ("view=1;", 0.5f), of ("view=1;", 0.5f));
    EXPECT_NE (of ("view=1;", 0.5f), of ("view=2;", 0.5f));
    EXPECT_NE (of ("view=1;", 0.5f), of ("view=1;", std::nextafter (0.5f, 1.0f)));
    // 0.0 and -0.0 compare equal as floats, but their bits differ.
    EXPECT_NE (of ("", 0.0f), of ("", -0.0f));
}

TEST (FaceHash, MeterDecibelsAreFlooredAt120Below)
{
    // 1e-9 would be -180 dB and is raised to -120; zero and negative levels, which have no real
    // logarithm, land there too.
    const std::pair<double, double> cases[] = {
        { 1.0, 0.0 }, { 0.1, -20.0 }, { 0.0, -120.0 }, { -1.0, -120.0 }, { 1e-9, -120.0 }
    };
    for (const auto& [level, db] : cases)
        EXPECT_NEAR (meterDecibels (level), db, 1e-9) << level;
}
} // namespace
} // namespace corvane::drawing
