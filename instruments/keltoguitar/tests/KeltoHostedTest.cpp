/*
 * Describes the built plug-in to the shared hosted test suite, as plain data on its parameters,
 * notes and test values, and adds one test of a fresh instance. The parameter table is written out
 * by hand, so a changed name, range, default or choice in the plug-in has to be changed here as
 * well. Building the description also writes the default pack, which must be there before an
 * instance loads.
 */
#include "instruments/keltoguitar/tests/KeltoFixtures.h"
#include "testing/HostedProductSuite.h"

namespace corvane::testing
{
namespace
{
HostedParameter percent (const char* id, const char* name, float defaultValue)
{
    return HostedParameter::number (id, name, 0.0f, 100.0f, 0.1f, defaultValue, "%");
}

std::vector<HostedParameter> keltoParameters()
{
    std::vector<HostedParameter> list {
        HostedParameter::number ("output", "Output", -60.0f, 12.0f, 0.0f, 0.0f, "dB"),
        HostedParameter::number ("source1gain", "Source 1 gain", -60.0f, 12.0f, 0.0f, 0.0f, "dB"),
        HostedParameter::onOff ("source1enabled", "Source 1 enabled", true),
        HostedParameter::choice (
            "preset", "Preset",
            { "Bright Kelto Lead", "Warm Rhythm", "Soft Mi-Solo", "Clean Chime", "Dusty Strum" }, 0),
        HostedParameter::choice ("mode", "Mode", { "Rhythm", "Mi-Solo", "Kelto", "Lead" }, 2),
        HostedParameter::choice (
            "pattern", "Pattern",
            { "Kelto Pattern 1", "Kelto Pattern 2", "Kelto Pattern 3", "Kelto Pattern 4" }, 0),
        HostedParameter::onOff ("patternPlay", "Pattern Play", false),
        HostedParameter::onOff ("sync", "Sync", true),
        HostedParameter::choice ("division", "Division", { "1/4", "1/8", "1/16", "1/8T" }, 1),
    };
    const float steps[] = { 60, 0, 85, 0, 60, 0, 85, 0 };
    static const char* const stepIds[] = { "step1", "step2", "step3", "step4",
                                           "step5", "step6", "step7", "step8" };
    static const char* const stepNames[] = { "Step 1", "Step 2", "Step 3", "Step 4",
                                             "Step 5", "Step 6", "Step 7", "Step 8" };
    // The step ids count from 1 and the arrays from 0, so index 2 is step3 with a default of 85.
    for (int i = 0; i < 8; ++i)
        list.push_back (percent (stepIds[i], stepNames[i], steps[i]));
    for (const auto& p :
         { percent ("humanize", "Humanize", 30), percent ("swing", "Swing", 20),
           percent ("velocity", "Velocity", 70), percent ("bite", "Bite", 50), percent ("body", "Body", 55),
           percent ("tone", "Tone", 50), percent ("presence", "Presence", 45),
           percent ("picking", "Picking", 50), percent ("ghosts", "Ghosts", 30),
           percent ("octaves", "Octaves", 0), percent ("delay", "Delay", 20) })
        list.push_back (p);
    list.push_back (HostedParameter::choice (
        "ampModel", "Amp", { "Vintage Clean", "Bright Combo", "Warm Valve", "Crunch Stack" }, 0));
    for (const auto& p : { percent ("drive", "Drive", 25), percent ("space", "Space", 30),
                           percent ("air", "Air", 40), percent ("dryWet", "Dry / Wet", 70) })
        list.push_back (p);
    return list;
}

HostedProduct keltoProduct()
{
    // Runs first so that the instance finds a pack when it is loaded. The folder is written once
    // per process, so calling this function again for another test costs little.
    keltoguitar::fixtures::defaultPack();
    HostedProduct p;
    p.bundle = CORVANE_VST3_BUNDLE;
    p.name = "Kelto Guitar";
    p.category = "Instrument";
    p.acceptsMidi = true;
    p.editorSize = { 933, 629 };
    p.bypassId = {};
    p.offline = true;
    // Key 57 starts with velocity 90 and returns with velocity 0, which MIDI treats as a release.
    // Keys 52 and 64 get no release here, so they are still held when 67 arrives.
    p.notes = { { 0, 52, 100 }, { 0, 57, 90 }, { 0, 64, 80 }, { 700, 57, 0 }, { 1100, 67, 110 } };
    p.parameters = keltoParameters();
    // Each value differs from its default, drive 80 against 25 for instance, and the two sets
    // share no parameter. Keep it so when adding entries, or a value that was never restored could
    // look like one that was.
    p.changed = { { "drive", 80.0f }, { "tone", 15.0f }, { "mode", 0.0f }, { "body", 90.0f } };
    p.donor = { { "dryWet", 30.0f }, { "bite", 85.0f }, { "ampModel", 3.0f } };
    p.foreignId = "drive";
    // Neither the default of 25 nor the 80 used above, so the three cases can be told apart.
    p.foreignValue = 90.0f;
    p.phases = { { { "delay", 0.0f } },
                 { { "space", 0.0f } },
                 { { "mode", 3.0f }, { "octaves", 80.0f } },
                 { { "patternPlay", 1.0f }, { "sync", 0.0f } },
                 { { "delay", 60.0f }, { "space", 60.0f } } };
    return p;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (KeltoGuitar, HostedProductTest, ::testing::Values (keltoProduct()));

// A new instance finds its default pack in the factory library and starts on the first factory
// preset, whose values are the parameter defaults; a save names that preset.
TEST (KeltoGuitarBundle, ANewInstanceLoadsTheDefaultPackOnTheFirstPreset)
{
    const auto product = keltoProduct();
    auto instance = product.load();
    ASSERT_NE (instance, nullptr);
    // Output, sync, pattern play and the eight steps are left out of this list.
    const auto bright = std::map<juce::String, float> {
        { "source1gain", 0 }, { "mode", 2 },      { "pattern", 0 }, { "division", 1 }, { "humanize", 30 },
        { "swing", 20 },      { "velocity", 70 }, { "bite", 50 },   { "body", 55 },    { "tone", 50 },
        { "presence", 45 },   { "picking", 50 },  { "ghosts", 30 }, { "octaves", 0 },  { "delay", 20 },
        { "ampModel", 0 },    { "drive", 25 },    { "space", 30 },  { "air", 40 },     { "dryWet", 70 },
    };
    for (const auto& [id, value] : bright)
        EXPECT_NEAR (product.plainValue (*instance, id), value, 1e-4f) << id;

    const auto xml = juce::parseXML (chunkText (saveState (*instance)));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Bright Kelto Lead");
    // This holds only if the plug-in, loaded from its bundle, resolves the same user data folder
    // as the test process.
    EXPECT_EQ (juce::File (xml->getStringAttribute ("packPath")), keltoguitar::fixtures::defaultPack());
    // The pack loaded, not the fallback synth: the saved playback names its sound.
    const auto* playback = xml->getChildByName ("playback");
    // Stops here because the next line goes through the pointer.
    ASSERT_NE (playback, nullptr);
    const auto* sound = playback->getChildByName ("sound");
    ASSERT_NE (sound, nullptr);
    // This id comes from the manifest in pack.json, not from the folder name, so a match shows
    // that the manifest was read.
    EXPECT_EQ (sound->getStringAttribute ("pack"), "test.kelto");
    // The fixture's manifest names no articulation, yet the saved sound must still carry this one.
    EXPECT_EQ (sound->getStringAttribute ("articulation"), "open");
}
} // namespace corvane::testing
