/*
 * Describes one plug-in to a shared suite of hosted tests and adds a test of its own.
 * qbassProduct() fills in the description: the bundle, the parameter table and several sets of
 * values to apply. The suite is instantiated with it once, and the extra test loads an instance
 * from the same description and judges by level whether samples or the synth are heard. That test
 * needs the sine pack on disk before its instance is made, which the global environment sees to.
 */
#include "instruments/qbass/tests/SinePack.h"
#include "testing/HostedProductSuite.h"

namespace corvane::qbass
{
namespace
{
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;

/** Puts the default pack into the sandboxed factory library before any instance is made. */
struct DefaultPackEnvironment : ::testing::Environment
{
    // An existing pack.json is kept, so a pack left by an earlier run is used again instead of
    // being written anew.
    void SetUp() override { fixtures::installDefaultPack(); }
};

// GoogleTest takes ownership of the environment and deletes it, so nothing here may. The
// initialiser registers it, and SetUp then runs before the first test.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new DefaultPackEnvironment);

HostedProduct qbassProduct()
{
    using P = HostedParameter;
    HostedProduct p;
    p.bundle = CORVANE_VST3_BUNDLE;
    p.name = "qBass";
    p.category = "Instrument";
    p.acceptsMidi = true;
    p.hasEditor = true;
    p.editorSize = { 933, 700 };
    p.bypassId = {};
    p.offline = true;
    p.notes = { { 0, 40, 100 }, { 0, 47, 90 }, { 700, 47, 0 }, { 1100, 45, 110 } };
    // Fixes the range, step and unit, so a row below states no more than its id, name and default.
    const auto percent = [] (const char* id, const char* name, float defaultValue)
    { return P::number (id, name, 0.0f, 100.0f, 0.1f, defaultValue, "%"); };
    p.parameters = { P::number ("output", "Output", -60.0f, 12.0f, 0.0f, 0.0f, "dB") };
    // Adds ten entries, source1gain and source1enabled up to source5enabled, with source 1 alone
    // enabled by default. With output before them and the twenty below, the table holds 31.
    for (int s = 1; s <= 5; ++s)
    {
        const juce::String n (s);
        p.parameters.push_back (
            P::number ("source" + n + "gain", "Source " + n + " gain", -60.0f, 12.0f, 0.0f, 0.0f, "dB"));
        p.parameters.push_back (P::onOff ("source" + n + "enabled", "Source " + n + " enabled", s == 1));
    }
    for (auto parameter : {
             percent ("drive", "Drive", 0),
             percent ("body", "Body", 50),
             percent ("punch", "Punch", 0),
             percent ("tone", "Tone", 50),
             percent ("character", "Character", 0),
             percent ("attack", "Attack", 0),
             percent ("release", "Release", 100),
             percent ("noise", "Noise", 0),
             percent ("width", "Width", 0),
             percent ("comp", "Comp", 0),
             percent ("saturate", "Saturate", 0),
             percent ("room", "Room", 0),
             P::choice ("amp", "Amp", { "Clean DI", "Tube", "Vintage", "Modern", "Fuzz" }, 0),
             P::choice ("cab", "Cab", { "No cab", "1x15", "4x10", "8x10", "DI + Cab" }, 0),
             P::number ("presettrim", "Preset Trim", -12.0f, 12.0f, 0.1f, 0.0f, "dB"),
             P::onOff ("seqrun", "Rhythm", false),
             P::choice ("seqrate", "Rhythm Rate", { "1/4", "1/8", "1/16", "1/32" }, 1),
             percent ("seqswing", "Swing", 0),
             P::onOff ("seqfollow", "Rhythm Sync", true),
             P::number ("seqtempo", "Rhythm Tempo", 40.0f, 240.0f, 1.0f, 120.0f, "BPM"),
         })
        p.parameters.push_back (parameter);
    // Plain values, each unlike its default in the table above: body 70 against 50, release 60
    // against 100. For a choice the number is an index, so amp 2 is "Vintage".
    p.changed = { { "output", -3.0f }, { "drive", 30.0f },     { "body", 70.0f },      { "punch", 40.0f },
                  { "tone", 62.0f },   { "character", 20.0f }, { "attack", 10.0f },    { "release", 60.0f },
                  { "noise", 20.0f },  { "width", 30.0f },     { "comp", 40.0f },      { "saturate", 30.0f },
                  { "room", 20.0f },   { "amp", 2.0f },        { "presettrim", -3.0f } };
    // Drive is 0 by default, 30 in the changed set, 55 here and 77 as the foreign value, so a
    // reading tells which of them was applied.
    p.donor = { { "drive", 55.0f }, { "amp", 3.0f } };
    p.foreignId = "drive";
    p.foreignValue = 77.0f;
    // The first phase sets nothing. The fifth switches the rhythm on at index 2, "1/16", and the
    // last sets seqrun back to 0 explicitly.
    p.phases = {
        {},
        { { "drive", 40.0f }, { "punch", 50.0f }, { "body", 20.0f }, { "character", 60.0f } },
        { { "noise", 60.0f },
          { "width", 70.0f },
          { "tone", 80.0f },
          { "attack", 40.0f },
          { "release", 40.0f } },
        { { "comp", 60.0f },
          { "saturate", 50.0f },
          { "room", 50.0f },
          { "amp", 4.0f },
          { "presettrim", 4.0f } },
        { { "seqrun", 1.0f }, { "seqrate", 2.0f }, { "seqswing", 40.0f } },
        { { "seqrun", 0.0f }, { "amp", 1.0f } },
    };
    return p;
}

INSTANTIATE_TEST_SUITE_P (QBass, HostedProductTest, ::testing::Values (qbassProduct()));

TEST (QBassHosted, ANewInstanceLoadsTheDefaultPackAndPlaysIt)
{
    const auto p = qbassProduct();
    auto instance = p.load();
    ASSERT_NE (instance, nullptr);
    instance->setNonRealtime (true);
    instance->prepareToPlay (p.sampleRate, p.blockSize);
    juce::AudioBuffer<float> buffer (instance->getTotalNumOutputChannels(), p.blockSize);
    float peak = 0.0f;
    for (int block = 0; block < 8; ++block)
    {
        // processBlock works in place, so without this the last block's output would come in again
        // as input.
        buffer.clear();
        juce::MidiBuffer midi;
        // One note at the first sample and no release, so it is held through all eight blocks. Key
        // 40 is the pack's root key.
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
        instance->processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, 0, p.blockSize));
    }
    // The pack's sine is 0.4: the fallback synth's tone would stay near 0.2.
    EXPECT_GT (peak, 0.3f);
}
} // namespace
} // namespace corvane::qbass
