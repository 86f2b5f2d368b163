/*
 * Describes the built plug-in bundle to the shared hosted-product suite and adds two tests of what
 * is particular to this instrument. The description is built once, on first use, and building it
 * also writes a sine pack into the user's factory library. That order matters: each test gets its
 * instance through product(), so the default pack is on disk before an instance looks for it. The
 * parameter values are in plain units, such as dB, percent or a choice index, while the text
 * checks use the host's 0 to 1 range.
 */
#include "instruments/dorvik-keys/tests/KeysHostedPack.h"
#include "testing/HostedProductSuite.h"

#include <cmath>

namespace corvane::testing
{
namespace
{
using P = HostedParameter;

/** The sandboxed home's factory library, where the product finds its default pack. */
std::filesystem::path userLibrary()
{
    return std::filesystem::path (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                      .getFullPathName()
                                      .toStdString()) /
           "Corvane" / "factory-library";
}

std::filesystem::path defaultPack()
{
    // The static makes the first call write the two wave files and the manifest; later calls only
    // hand back the path. Folder name and manifest id are the same string.
    static const auto pack = corvane::keys::fixtures::writeSinePack (
        userLibrary() / "corvane.factory.keys.glass-air", "corvane.factory.keys.glass-air");
    return pack;
}

HostedProduct keysProduct()
{
    // Called for its effect on disk, not its result: an instance created without the pack would
    // have nothing to play.
    defaultPack();
    HostedProduct p;
    p.bundle = CORVANE_VST3_BUNDLE;
    p.name = "Dorvik Keys";
    p.category = "Instrument";
    p.acceptsMidi = true;
    p.editorSize = { 880, 593 };
    p.bypassId = {};
    p.offline = true;
    // Read as position, key and velocity: a C major chord at 0, then key 64 again with velocity 0,
    // which MIDI treats as a release, then key 72.
    p.notes = { { 0, 60, 100 }, { 0, 64, 90 }, { 0, 67, 80 }, { 700, 64, 0 }, { 1100, 72, 110 } };
    p.parameters = {
        P::number ("output", "Output", -60.0f, 12.0f, 0.0f, 0.0f, "dB"),
        P::number ("source1gain", "Source 1 gain", -60.0f, 12.0f, 0.0f, 0.0f, "dB"),
        P::onOff ("source1enabled", "Source 1 enabled", true),
        P::number ("source2gain", "Source 2 gain", -60.0f, 12.0f, 0.0f, 0.0f, "dB"),
        P::onOff ("source2enabled", "Source 2 enabled", true),
        P::number ("warmth", "Warmth", 0.0f, 100.0f, 0.01f, 0.0f, "%"),
        P::number ("wood", "Wood", 0.0f, 100.0f, 0.01f, 0.0f, "%"),
        P::number ("motion", "Motion", 0.0f, 100.0f, 0.01f, 0.0f, "%"),
        P::number ("space", "Space", 0.0f, 100.0f, 0.01f, 0.0f, "%"),
        P::number ("attack", "Attack", 0.0f, 2000.0f, 0.1f, 0.0f, "ms",
                   P::skewForCentre (0.0f, 2000.0f, 100.0f)),
        P::number ("tone", "Tone", 0.0f, 100.0f, 0.01f, 50.0f, "%"),
        P::number ("release", "Release", 0.0f, 5000.0f, 0.1f, 50.0f, "ms",
                   P::skewForCentre (0.0f, 5000.0f, 250.0f)),
        P::number ("blend", "Pure/Dream", 0.0f, 100.0f, 0.01f, 50.0f, "%"),
        P::choice ("mode", "Mode", { "Acoustic", "Electric", "Hybrid" }, 1),
    };
    // Each value differs from the default listed above, for example tone 70 against 50 and mode 0
    // against 1, so a state that was not restored cannot pass for one that was.
    p.changed = { { "output", -6.0f }, { "warmth", 60.0f }, { "wood", 45.0f },
                  { "motion", 30.0f }, { "space", 40.0f },  { "tone", 70.0f },
                  { "blend", 20.0f },  { "mode", 0.0f },    { "source2gain", -8.0f } };
    // The values shared with the changed set differ from it as well: warmth 25 against 60, space
    // 60 against 40. The foreign tone of 80 likewise matches neither the default 50 nor the
    // changed 70.
    p.donor = { { "warmth", 25.0f }, { "space", 60.0f } };
    p.foreignId = "tone";
    p.foreignValue = 80.0f;
    // The third step switches source 1 off and the fourth switches it on again, so both directions
    // are covered.
    p.phases = { { { "motion", 80.0f }, { "space", 70.0f } },
                 { { "mode", 2.0f }, { "blend", 95.0f }, { "attack", 300.0f } },
                 { { "source1enabled", 0.0f }, { "release", 2000.0f } },
                 { { "source1enabled", 1.0f }, { "wood", 90.0f }, { "tone", 10.0f } } };
    return p;
}

const HostedProduct& product()
{
    static const auto p = keysProduct();
    return p;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (DorvikKeys, HostedProductTest, ::testing::Values (product()));

namespace
{
TEST (DorvikKeysHosted, ShowsItsMacrosWithOneDecimalAndItsTail)
{
    auto keys = product().load();
    ASSERT_NE (keys, nullptr);
    EXPECT_DOUBLE_EQ (keys->getTailLengthSeconds(), 12.8);
    auto* warmth = findParameter (*keys, "warmth");
    ASSERT_NE (warmth, nullptr);
    // The argument is the normalised value: 0.125 of the range 0 to 100 is 12.5.
    EXPECT_EQ (warmth->getText (0.125f, 32), "12.5 %");
    auto* attack = findParameter (*keys, "attack");
    EXPECT_EQ (attack->getText (0.5f, 32), "100.0 ms") << "the centre skew puts 100 ms at the middle";
    auto* release = findParameter (*keys, "release");
    // 250 of 5000 is the same ratio, 0.05, as 100 of 2000, so the two time controls share one
    // curve.
    EXPECT_EQ (release->getText (0.5f, 32), "250.0 ms");
    // The way back from text has to cope with the unit: "37.5 %" becomes 0.375.
    EXPECT_NEAR (warmth->getValueForText ("37.5 %"), 0.375f, 1e-6f);
    EXPECT_EQ (findParameter (*keys, "mode")->getText (0.0f, 32), "Acoustic");
}

TEST (DorvikKeysHosted, PlaysItsDefaultPackFromTheUsersFactoryLibrary)
{
    auto keys = product().load();
    ASSERT_NE (keys, nullptr);
    // A silent instance would give exactly 0 here, since the buffer is cleared before each block.
    EXPECT_GT (corvane::keys::fixtures::noteEnergy (*keys), 1e-2);
    // The saved path shows that the sound came from the pack written here and not from one found
    // elsewhere.
    EXPECT_TRUE (chunkText (saveState (*keys)).contains (juce::String (defaultPack().string())));
}
} // namespace
} // namespace corvane::testing
